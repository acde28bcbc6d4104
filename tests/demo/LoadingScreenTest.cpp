/*
 * Tests the loading screen's tile table without GL. buildTiles lays 24 columns by 13 rows of tiles
 * over a 640 by 480 screen and leaves the remaining slots zero. shuffle, driven by the shared
 * random generator, permutes the whole table and gives the same order for the same seed.
 */
#include "demo/LoadingScreen.h"

#include "core/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <tuple>

namespace {
typedef LoadingScreen::Tile Tile;

// A slot is empty when all six fields are zero.
bool isZero(const Tile& t)
{
    return t.x == 0 && t.y == 0 && t.w == 0 && t.h == 0 && t.s == 0 && t.t == 0;
}

// The six fields as one tuple, so tiles can be compared directly and counted in a multiset.
std::tuple<float, float, float, float, float, float> key(const Tile& t)
{
    return std::make_tuple(t.x, t.y, t.w, t.h, t.s, t.t);
}
} // namespace

TEST(LoadingScreen, TwentyFourColumnsThirteenRowsAndSixteenEmptySlots)
{
    EXPECT_EQ(LoadingScreen::columns(), 24);
    EXPECT_EQ(LoadingScreen::rows(), 13);

    Tile table[LoadingScreen::SLOTS];
    LoadingScreen::buildTiles(table);
    // 640 / 24 = 26.67 wide and 480 / 13 = 36.92 high.
    const float w = 640.0f / 24;
    const float h = 480.0f / 13;
    for (int r = 0; r < 13; ++r) {
        for (int c = 0; c < 24; ++c) {
            const Tile& t = table[r * 24 + c];
            EXPECT_FLOAT_EQ(t.x, c * w);
            EXPECT_FLOAT_EQ(t.y, r * h);
            EXPECT_FLOAT_EQ(t.w, w);
            EXPECT_FLOAT_EQ(t.h, h);
            EXPECT_FLOAT_EQ(t.s, c * w);
            // t runs down as y runs up: row 0 has t = 480, row 1 has 480 - 36.92 = 443.08.
            EXPECT_FLOAT_EQ(t.t, 480.0f - r * h);
        }
    }
    // 24 × 13 = 312 tiles fill slots 0 to 311; the shuffle test counts the zero slots after them
    // as 16.
    for (int i = 312; i < LoadingScreen::SLOTS; ++i)
        EXPECT_TRUE(isZero(table[i])) << i;
    // The tiles cover the 640 by 480 screen.
    const Tile& last = table[311];
    EXPECT_NEAR(last.x + last.w, 640.0f, 1e-3);
    EXPECT_NEAR(last.y + last.h, 480.0f, 1e-3);
}

TEST(LoadingScreen, AFixedSeedShufflesIntoTheSamePermutation)
{
    Tile ordered[LoadingScreen::SLOTS];
    LoadingScreen::buildTiles(ordered);

    Tile first[LoadingScreen::SLOTS];
    Tile second[LoadingScreen::SLOTS];
    LoadingScreen::buildTiles(first);
    LoadingScreen::buildTiles(second);
    seedRandom(1234);
    LoadingScreen::shuffle(first);
    seedRandom(1234);
    LoadingScreen::shuffle(second);

    std::multiset<std::tuple<float, float, float, float, float, float>> before, after;
    int moved = 0;
    for (int i = 0; i < LoadingScreen::SLOTS; ++i) {
        before.insert(key(ordered[i]));
        after.insert(key(first[i]));
        EXPECT_EQ(key(first[i]), key(second[i])) << i;
        if (key(first[i]) != key(ordered[i]))
            ++moved;
    }
    // Every slot once, the empty ones included, and the order really changed.
    EXPECT_EQ(before, after);
    // More than half the slots must differ from their ordered place, so a shuffle that barely
    // moves the table fails.
    EXPECT_GT(moved, LoadingScreen::SLOTS / 2);
    int zeros = int(std::count_if(first, first + LoadingScreen::SLOTS, isZero));
    EXPECT_EQ(zeros, 16);
}
