/*
 * Checks that seeding the shared generator replays the same sequence, that every value stays
 * between 0 and RANDOM_MAX, and that seed 1 follows the run-time library's sequence.
 */
#include "core/Random.h"

#include <gtest/gtest.h>

#include <vector>

TEST(RandomTest, SeedReplaysAndStaysInRange)
{
    seedRandom(1234);
    std::vector<int> first;
    for (int i = 0; i < 1000; ++i)
        first.push_back(random0To32767());
    seedRandom(1234);
    bool sawHigh = false;
    for (int i = 0; i < 1000; ++i) {
        int v = random0To32767();
        EXPECT_EQ(v, first[i]);
        EXPECT_GE(v, 0);
        EXPECT_LE(v, RANDOM_MAX);
        // Values that never came near the top would still pass the range checks, so seeing one
        // above 30000 shows the upper range is reached.
        sawHigh = sawHigh || v > 30000;
    }
    EXPECT_TRUE(sawHigh);
    // The run-time library's generator seeded with 1 starts 41, 18467, 6334.
    seedRandom(1);
    EXPECT_EQ(random0To32767(), 41);
    EXPECT_EQ(random0To32767(), 18467);
    EXPECT_EQ(random0To32767(), 6334);
}
