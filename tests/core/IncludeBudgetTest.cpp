#include "core/IncludeBudget.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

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

// A load: a top-level script, then the reads `next` gives it for i = 0, 1, ...
// until it gives none. The number of reads let through before one was
// refused, or -1 when none was.
int refusedAt(IncludeBudget& budget, const IncludeBudget::Source& top,
              const std::function<bool(int, IncludeBudget::Source&)>& next)
{
    IncludeBudget::Read load(budget, top, {"Test script", "top", ""});
    IncludeBudget::Source source;
    for (int i = 0; next(i, source); ++i) {
        try {
            IncludeBudget::Read read(budget, source, {"Test script", "s" + std::to_string(i), "top line 1"});
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(),
                         ("PARSE ERROR! Test script includes read more than the scripts hold: s" + std::to_string(i))
                             .c_str());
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
        std::function<bool(int, IncludeBudget::Source&)> next;
        int refusedAfter; // -1: loads; else the reads let through, give or take 2%
    };
    const LoadCase cases[] = {
        // 256 scripts each include one 64 KiB library.
        {"a library read by 256 scripts", disk(0, 256 * 25),
         [](int i, IncludeBudget::Source& s) {
             s = i % 2 == 0 ? disk(1 + i / 2, 40) : disk(1000, 64 * KiB);
             return i < 512;
         },
         -1},
        {"a 100-byte script read 1,000 times", disk(0, 1000 * 23),
         [](int i, IncludeBudget::Source& s) {
             s = disk(1, 100);
             return i < 1000;
         },
         -1},
        {"a script of 1,000 different scripts", disk(0, 1000 * 23),
         [](int i, IncludeBudget::Source& s) {
             s = disk(1 + i, 64 * KiB);
             return i < 1000;
         },
         -1},
        // Empty scripts hold nothing, so credit nothing.
        {"2,000 empty scripts, then a 64 KiB one again and again", disk(0, 349 * KiB),
         [](int i, IncludeBudget::Source& s) {
             s = i < 2000 ? disk(1 + i, 0) : disk(20000, 64 * KiB);
             return i < 4600;
         },
         2000 + int((IncludeBudget::ALLOWANCE + 4 * 413 * KiB - 349 * KiB - 2001 * IncludeBudget::READ_COST)
                    / (64 * KiB + IncludeBudget::READ_COST))},
        // Archive entries by their data: names that share them hold them once,
        // and so do data that overlap.
        {"1,000 names of one entry's data", entry(0, 64 * KiB),
         [](int i, IncludeBudget::Source& s) {
             s = entry(100 * KiB, MiB);
             return i < 1000;
         },
         int((IncludeBudget::ALLOWANCE + 4 * (MiB + 64 * KiB)) / (MiB + IncludeBudget::READ_COST))},
        {"1,000 entries whose data overlap", entry(0, 64 * KiB),
         [](int i, IncludeBudget::Source& s) {
             s = entry(100 * KiB + std::uint64_t(i) * 50, MiB);
             return i < 1000;
         },
         int((IncludeBudget::ALLOWANCE + 4 * (MiB + 64 * KiB)) / (MiB + IncludeBudget::READ_COST))},
        {"1,000 entries side by side", entry(0, 64 * KiB),
         [](int i, IncludeBudget::Source& s) {
             s = entry(100 * KiB + std::uint64_t(i) * MiB, MiB);
             return i < 1000;
         },
         -1},
    };
    IncludeBudget budget;
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        int at = refusedAt(budget, c.top, c.next);
        if (c.refusedAfter < 0) {
            EXPECT_EQ(at, -1);
            continue;
        }
        EXPECT_NEAR(at, c.refusedAfter, c.refusedAfter / 50 + 1);
        EXPECT_NE(log.text().find("Test script include \"s" + std::to_string(at)
                                  + "\" at top line 1 refused: the load would read "),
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
