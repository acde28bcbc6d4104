#include "core/IncludeBudget.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr std::uint64_t KiB = 1024;
constexpr std::uint64_t MiB = 1024 * KiB;

IncludeBudget::Source disk(int inode, std::uint64_t bytes)
{
    return IncludeBudget::diskFile("1:" + std::to_string(inode), bytes, true);
}

IncludeBudget::Source entry(std::uint64_t dataOffset, std::uint64_t bytes)
{
    return IncludeBudget::archiveEntry("2:1", dataOffset, bytes, bytes);
}

// One read of a load: where its bytes lie, and 1 when the top-level script
// names it, 2 when the last read of depth 1 does.
struct Step {
    IncludeBudget::Source source;
    int depth = 1;
};

const char* const READ_MORE = "read more than the scripts hold";
const char* const READ_AGAIN = "read one script again too often";

// A load: a top-level script, then the reads `next` gives it for i = 0, 1, ...
// until it gives none. The number of reads let through before one was
// refused, or -1 when none was; `refusal` gets what the refusal said.
int refusedAt(IncludeBudget& budget, const IncludeBudget::Source& top, const std::function<bool(int, Step&)>& next,
              std::string& refusal)
{
    IncludeBudget::Read load(budget, top, {"Test script", "top", ""});
    std::vector<std::unique_ptr<IncludeBudget::Read>> open;
    Step step;
    for (int i = 0; next(i, step); ++i) {
        open.resize(std::size_t(step.depth - 1));
        const std::string name = "s" + std::to_string(i);
        try {
            open.push_back(std::make_unique<IncludeBudget::Read>(budget, step.source,
                                                                 IncludeBudget::Reader{"Test script", name, "top line 1"}));
        } catch (const std::runtime_error& error) {
            refusal = error.what();
            const std::string prefix = "PARSE ERROR! Test script includes ";
            EXPECT_EQ(refusal.substr(0, prefix.size()), prefix);
            EXPECT_EQ(refusal.substr(refusal.size() - name.size() - 2), ": " + name);
            refusal = refusal.substr(prefix.size(), refusal.size() - prefix.size() - name.size() - 2);
            return i;
        }
    }
    return -1;
}

} // namespace

TEST(IncludeBudgetTest, LoadsAreBoundByWhatTheirSourcesHold)
{
    struct LoadCase {
        const char* what;
        IncludeBudget::Source top;
        std::function<bool(int, Step&)> next;
        int refusedAfter; // -1: loads; else the reads let through, give or take 2%
        const char* refusal;
    };
    const std::uint64_t RC = IncludeBudget::READ_COST;
    // Refused when the reads spend more than the allowance and four times
    // what the sources hold.
    const std::uint64_t allowed = IncludeBudget::ALLOWANCE + 4 * (MiB + 64 * KiB);
    const LoadCase cases[] = {
        // 256 scripts each include one 64 KiB library.
        {"a library read by 256 scripts", disk(0, 256 * 25),
         [](int i, Step& s) {
             s = i % 2 == 0 ? Step{disk(1 + i / 2, 40), 1} : Step{disk(1000, 64 * KiB), 2};
             return i < 512;
         },
         -1, nullptr},
        {"a 100-byte script read 1,000 times", disk(0, 1000 * 23),
         [](int i, Step& s) {
             s = {disk(1, 100)};
             return i < 1000;
         },
         -1, nullptr},
        {"a 1 MiB script read five times", disk(0, 5 * 23),
         [](int i, Step& s) {
             s = {disk(1, MiB)};
             return i < 5;
         },
         -1, nullptr},
        {"a script of 1,000 different scripts", disk(0, 1000 * 23),
         [](int i, Step& s) {
             s = {disk(1 + i, 64 * KiB)};
             return i < 1000;
         },
         -1, nullptr},
        // Empty scripts hold nothing, so credit nothing.
        {"2,000 empty scripts, then a 64 KiB one again and again, each time from an empty script", disk(0, 349 * KiB),
         [](int i, Step& s) {
             s = i < 2000 ? Step{disk(1 + i, 0)} : Step{disk(i % 2 ? 20000 : 30000 + i, i % 2 ? 64 * KiB : 0), 1 + i % 2};
             return i < 8000;
         },
         2000 + 2 * int((IncludeBudget::ALLOWANCE + 4 * 413 * KiB - 349 * KiB - 2001 * RC) / (64 * KiB + 2 * RC)), READ_MORE},
        {"a 64 KiB script again and again from one script", disk(0, 349 * KiB),
         [](int i, Step& s) {
             s = {disk(1, 64 * KiB)};
             return i < 2600;
         },
         1 + int(IncludeBudget::REPEAT_ALLOWANCE / (64 * KiB)), READ_AGAIN},
        // Archive entries by their data: names that share them hold them once,
        // and so do data that overlap.
        {"1,000 names of one entry's data, each from an empty script", entry(0, 64 * KiB),
         [](int i, Step& s) {
             s = i % 2 == 0 ? Step{disk(1 + i, 0), 1} : Step{entry(100 * KiB, MiB), 2};
             return i < 2000;
         },
         2 * int((allowed - 64 * KiB - RC) / (MiB + 2 * RC)) + 1, READ_MORE},
        {"1,000 entries whose data overlap, each from an empty script", entry(0, 64 * KiB),
         [](int i, Step& s) {
             s = i % 2 == 0 ? Step{disk(1 + i, 0), 1} : Step{entry(100 * KiB + std::uint64_t(i) * 25, MiB), 2};
             return i < 2000;
         },
         2 * int((allowed - 64 * KiB - RC) / (MiB + 2 * RC)) + 1, READ_MORE},
        {"1,000 names of one entry's data from one script", entry(0, 64 * KiB),
         [](int i, Step& s) {
             s = {entry(100 * KiB, MiB)};
             return i < 1000;
         },
         1 + int(IncludeBudget::REPEAT_ALLOWANCE / MiB), READ_AGAIN},
        // The including script is known by its data too: one entry under
        // 1,000 names reads the library again each time.
        {"1,000 names of one entry, each including a 64 KiB library", entry(0, 64 * KiB),
         [](int i, Step& s) {
             s = i % 2 == 0 ? Step{entry(100 * KiB, 40), 1} : Step{disk(1, 64 * KiB), 2};
             return i < 2000;
         },
         2 * (1 + int(IncludeBudget::REPEAT_ALLOWANCE / (64 * KiB))) + 1, READ_AGAIN},
        {"1,000 entries side by side", entry(0, 64 * KiB),
         [](int i, Step& s) {
             s = {entry(100 * KiB + std::uint64_t(i) * MiB, MiB)};
             return i < 1000;
         },
         -1, nullptr},
    };
    IncludeBudget budget;
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        std::string refusal;
        int at = refusedAt(budget, c.top, c.next, refusal);
        if (c.refusedAfter < 0) {
            EXPECT_EQ(at, -1) << refusal;
            continue;
        }
        EXPECT_NEAR(at, c.refusedAfter, c.refusedAfter / 50 + 1);
        EXPECT_EQ(refusal, c.refusal);
        const char* why = c.refusal == READ_MORE ? "the load would read "
                                                 : "the including script would read this script again for ";
        EXPECT_NE(log.text().find("Test script include \"s" + std::to_string(at) + "\" at top line 1 refused: " + why),
                  std::string::npos)
            << log.text();
    }
}

TEST(IncludeBudgetTest, AReadOfUnknownSizeStopsWhereItPassesTheBudget)
{
    IncludeBudget budget;
    for (int load = 0; load < 2; ++load) {
        // A compressed script of 1 KiB on disk that decompresses without end.
        IncludeBudget::Read read(budget, IncludeBudget::diskFile("1:1", KiB, false), {"Test script", "bomb", ""});
        std::uint64_t taken = 0;
        try {
            for (;;) {
                budget.charge(4096);
                taken += 4096;
            }
        } catch (const std::runtime_error&) {
        }
        // Each load counts afresh.
        EXPECT_LE(budget.spent() - 4096, IncludeBudget::ALLOWANCE + 4 * KiB);
        EXPECT_GT(taken + 8192, IncludeBudget::ALLOWANCE + 4 * KiB - IncludeBudget::READ_COST);
        EXPECT_EQ(budget.held(), KiB);
    }
}

TEST(IncludeBudgetTest, AReadOfUnknownSizeAgainStopsWhereItPassesWhatOneScriptMayReadAgain)
{
    IncludeBudget budget;
    IncludeBudget::Read load(budget, disk(0, KiB), {"Test script", "top", ""});
    // A compressed script of 1 KiB on disk that decompresses to 5 MiB, named
    // twice by the top-level script: the second read is stopped at 4 MiB.
    std::uint64_t taken[2] = {0, 0};
    for (int read = 0; read < 2; ++read) {
        IncludeBudget::Read bomb(budget, IncludeBudget::diskFile("1:1", KiB, false), {"Test script", "bomb", "top line 1"});
        try {
            while (taken[read] < 5 * MiB) {
                budget.charge(4096);
                taken[read] += 4096;
            }
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "PARSE ERROR! Test script includes read one script again too often: bomb");
        }
    }
    EXPECT_EQ(taken[0], 5 * MiB);
    EXPECT_EQ(taken[1], IncludeBudget::REPEAT_ALLOWANCE);
}
