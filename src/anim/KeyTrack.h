#pragma once

#include <ostream>
#include <vector>

// A sorted list of timed keys with its own interpolation, one of the tracks
// of a TrackKeyframer. Keys are added in time order up to the capacity set
// by allocate; keys beyond it are dropped.
class KeyTrack {
public:
    // Most keys a track accepts; a larger count is refused by allocate.
    static constexpr int MAX_KEYS = 1 << 20;

    virtual ~KeyTrack();
    virtual void prepare();
    virtual void release();
    // Writes the "NumKeys " line and one "Key " line per key.
    virtual bool write(std::ostream& out) const = 0;

    int count = 0;
    int capacity = 0;
    std::vector<float> times;

protected:
    // Sets the capacity to n (0..MAX_KEYS) and empties the track.
    bool allocateTimes(int n);
    // The index the next key goes to, or -1 when the track is full.
    int nextSlot() const;
    // At or before the first key, or t is no number.
    bool atOrBeforeFirst(float t) const { return !(t > times[0]); }
    // At or after the last key; a one-key track is always at an end.
    bool atOrAfterLast(float t) const { return !(t < times[count - 1]); }
    // The span i with times[i] <= t < times[i + 1] (t <= times[i + 1] when
    // closed) for a t strictly inside the keys; never past the last span.
    int findSpan(float t, bool closed = false) const;
    // Where t lies in span i, 0..1; 1 for a span of zero length.
    float spanFraction(int i, float t) const;
    void writeCount(std::ostream& out) const;

    // The key search every interpolating kind shares: `none` without keys,
    // the first or last value at or past the ends, and inside the keys the
    // kind's own between(i, u) for span i at fraction u (`closed`: the span
    // test t <= times[i + 1]).
    template <class Value, class Between>
    Value valueAt(float t, const std::vector<Value>& values, const Value& none, Between between,
                  bool closed = false) const
    {
        if (count == 0)
            return none;
        if (atOrBeforeFirst(t))
            return values[0];
        if (atOrAfterLast(t))
            return values[count - 1];
        const int i = findSpan(t, closed);
        return between(i, spanFraction(i, t));
    }
    // Capacity n for the times and the values, each value `fill`.
    template <class Value>
    bool allocateKeys(std::vector<Value>& values, int n, const Value& fill)
    {
        if (!allocateTimes(n))
            return false;
        values.assign(n, fill);
        return true;
    }
    // A key in the next slot; false when the track is full.
    template <class Value>
    bool storeKey(std::vector<Value>& values, float time, const Value& value)
    {
        const int slot = nextSlot();
        if (slot < 0)
            return false;
        times[slot] = time;
        values[slot] = value;
        ++count;
        return true;
    }
};
