#include "core/IncludeBudget.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

// Repeats of one source inside a load whose first reads took `firstBytes`;
// the number of repeats that were let through before one was refused.
int repeatsUntilRefused(IncludeBudget& budget, std::uint64_t firstBytes, std::uint64_t repeatBytes)
{
    IncludeBudget::Read top(budget, "top", "Test script", "top");
    budget.charge(firstBytes);
    int repeats = -1; // the first read of "again" is no repeat
    try {
        for (;;) {
            IncludeBudget::Read again(budget, "again", "Test script", "again");
            budget.charge(repeatBytes);
            ++repeats;
        }
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "PARSE ERROR! Test script includes read the same scripts too often: again");
    }
    return repeats;
}

} // namespace

TEST(IncludeBudgetTest, ScriptsReadOnceAreNeverRefused)
{
    IncludeBudget budget;
    IncludeBudget::Read top(budget, "", "Test script", "top");
    for (int i = 0; i < 20000; ++i) {
        IncludeBudget::Read read(budget, "source " + std::to_string(i), "Test script", "s");
        budget.charge(1 << 20);
    }
}

TEST(IncludeBudgetTest, RepeatsGetTheirShareOfWhatWasReadOnce)
{
    IncludeBudget budget;
    // The floor alone, and more when the first reads took more.
    int fewBytes = repeatsUntilRefused(budget, 0, 0);
    EXPECT_GT(fewBytes, 0);
    int manyBytes = repeatsUntilRefused(budget, 10 << 20, 0);
    EXPECT_GT(manyBytes, fewBytes);
    // Repeats that take bytes of their own are fewer; each load starts afresh,
    // so the same figures come again.
    EXPECT_LT(repeatsUntilRefused(budget, 10 << 20, 100000), manyBytes);
    EXPECT_EQ(repeatsUntilRefused(budget, 0, 0), fewBytes);
}
