// The key search the interpolating track kinds share: which key an end
// holds, or which span t falls in and where inside it.
#include "anim/KeyTrack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Where the search put t: the key held at an end, or span i at fraction u.
struct Place {
    // Index of the key handed back when t sits at or beyond an end, copied from the stored value;
    // it stays -1 when the search reports a span instead.
    int held = -1;
    int span = -1;
    float u = 0.0f;
};
// The result for an empty track, kept apart from -1 and from every key index so the no-keys case
// can be told from a held key.
constexpr int NO_KEYS = -2;

// Stores one Place per key that holds the key's own index, so the search result names the chosen
// key or span directly instead of an interpolated value.
class ProbeTrack : public KeyTrack {
public:
    explicit ProbeTrack(const std::vector<float>& keyTimes)
    {
        allocateKeys(values, int(keyTimes.size()), Place());
        for (size_t i = 0; i < keyTimes.size(); ++i)
            storeKey(values, keyTimes[i], Place{int(i), -1, 0.0f});
    }
    Place at(float t, bool closed) const
    {
        // The cases show what closed changes: on an interior key, open reports the span starting
        // there at u 0, while closed reports the span ending there at u 1.
        return valueAt(t, values, Place{NO_KEYS, -1, 0.0f}, [](int i, float u) { return Place{-1, i, u}; }, closed);
    }
    bool storeKeyForTest(float time) { return storeKey(values, time, Place()); }
    bool write(std::ostream&) const override { return true; }

    std::vector<Place> values;
};

struct SearchCase {
    const char* title;
    std::vector<float> times;
    float t;
    bool closed;
    Place expected;
};

// Worked fraction: keys 0, 1, 5 at t 2 fall in span 1 with u (2 - 1) / (5 - 1) = 0.25. With two
// keys at time 1, open picks span 2, the one after the repeated key.
const SearchCase searchCases[] = {
    {"no keys", {}, 1.0f, false, {NO_KEYS, -1, 0.0f}},
    {"one key, before it", {1}, 0.0f, false, {0, -1, 0.0f}},
    {"one key, after it", {1}, 5.0f, true, {0, -1, 0.0f}},
    {"before the first", {0, 1, 2}, -1.0f, false, {0, -1, 0.0f}},
    {"on the first", {0, 1, 2}, 0.0f, false, {0, -1, 0.0f}},
    {"inside the first span", {0, 1, 2}, 0.25f, false, {-1, 0, 0.25f}},
    {"on a middle key, open", {0, 1, 2}, 1.0f, false, {-1, 1, 0.0f}},
    {"on a middle key, closed", {0, 1, 2}, 1.0f, true, {-1, 0, 1.0f}},
    {"inside the last span", {0, 1, 2}, 1.5f, false, {-1, 1, 0.5f}},
    {"on the last", {0, 1, 2}, 2.0f, false, {2, -1, 0.0f}},
    {"after the last", {0, 1, 2}, 9.0f, true, {2, -1, 0.0f}},
    {"not a number holds the first", {0, 1, 2}, NAN, false, {0, -1, 0.0f}},
    {"keys of one time, open", {0, 1, 1, 2}, 1.0f, false, {-1, 2, 0.0f}},
    {"keys of one time, closed", {0, 1, 1, 2}, 1.0f, true, {-1, 0, 1.0f}},
    {"unequal spans", {0, 1, 5}, 2.0f, false, {-1, 1, 0.25f}},
};

} // namespace

TEST(KeyTrackSearch, EndsSpansAndFractions)
{
    for (const SearchCase& c : searchCases) {
        SCOPED_TRACE(c.title);
        ProbeTrack track(c.times);
        const Place place = track.at(c.t, c.closed);
        EXPECT_EQ(place.held, c.expected.held);
        EXPECT_EQ(place.span, c.expected.span);
        EXPECT_FLOAT_EQ(place.u, c.expected.u);
    }
}

TEST(KeyTrackSearch, KeysPastTheCapacityAreDropped)
{
    ProbeTrack track({0, 1});
    EXPECT_FALSE(track.storeKeyForTest(2.0f));
    // The capacity comes from the key count given to allocateKeys, so the third key is refused and
    // count stays 2.
    EXPECT_EQ(track.count, 2);
}
