/*
 * Checks readKeyFloats, readKeyInts and readKeyInt, which skip a line's first word and read up to
 * count numbers after it. A token that cannot be parsed ends the scan. A float that parses as nan
 * or infinity, including 1e50, which overflows a float, keeps its slot but is neither stored nor
 * counted. Integers beyond the int range are clamped to INT_MAX or INT_MIN.
 */
#include "core/KeyNumbers.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

// Fields start at -7 so that a field left alone shows.
struct FloatCase {
    const char* line;
    // The most numbers the call may read.
    int count;
    // The expected return: slots actually written, which can be fewer than the tokens consumed.
    int set;
    // Expected contents of all four slots, with slot i matching the i-th token after the key.
    std::vector<float> values;
};

struct IntCase {
    const char* line;
    int count;
    int read;
    std::vector<int> values;
};

} // namespace

TEST(KeyNumbers, FloatsAfterTheKey)
{
    const FloatCase cases[] = {
        {"Size 1 2 3", 3, 3, {1, 2, 3, -7}},
        {"Color\t1 0.5 0.25 1", 4, 4, {1, 0.5f, 0.25f, 1}},
        {"Size 1 2 3 4 5", 2, 2, {1, 2, -7, -7}},
        {"Size 1", 3, 1, {1, -7, -7, -7}},
        {"Size", 1, 0, {-7, -7, -7, -7}},
        {"", 1, 0, {-7, -7, -7, -7}},
        {"Size nan inf 3", 3, 1, {-7, -7, 3, -7}},
        {"Size -inf 1e50 -1e50 2", 4, 1, {-7, -7, -7, 2}},
        {"Size 1 x 3", 3, 1, {1, -7, -7, -7}},
        {"Size 0x1p1 -.5e1", 2, 2, {2, -5, -7, -7}},
        {"Size 1 2 3 4", 0, 0, {-7, -7, -7, -7}},
    };
    for (const FloatCase& c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<float> values(4, -7.0f);
        EXPECT_EQ(readKeyFloats(c.line, values.data(), c.count), c.set);
        EXPECT_EQ(values, c.values);
    }
}

TEST(KeyNumbers, IntsAfterTheKeyClampedToInt)
{
    const IntCase cases[] = {
        {"Count 3 4 5", 3, 3, {3, 4, 5}},
        {"Count 7 8", 1, 1, {7, -7, -7}},
        {"Count 99999999999 -99999999999 -5", 3, 3, {INT_MAX, INT_MIN, -5}},
        {"Count 2 x 4", 3, 1, {2, -7, -7}},
        {"Count 3.9 2", 3, 1, {3, -7, -7}},
        {"Count +", 3, 0, {-7, -7, -7}},
        {"Count", 3, 0, {-7, -7, -7}},
    };
    for (const IntCase& c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<int> values(3, -7);
        EXPECT_EQ(readKeyInts(c.line, values.data(), c.count), c.read);
        EXPECT_EQ(values, c.values);

        // readKeyInt must agree with the first slot of readKeyInts. On failure it returns false
        // and leaves the target untouched.
        int one = -7;
        EXPECT_EQ(readKeyInt(c.line, one), c.read > 0);
        EXPECT_EQ(one, c.read > 0 ? c.values[0] : -7);
    }
}
