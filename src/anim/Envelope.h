#pragma once

#include "anim/EnvelopeKey.h"
#include "core/ScriptReader.h"

#include <istream>
#include <map>
#include <memory>
#include <ostream>
#include <vector>

// A keyframed float curve over show time, read from and written to the
// "{ Envelope" block of the scripts.
//
// Span shapes (the later key of a span decides): 0 TCB, 1 Hermite, 2 Bezier,
// 3 linear, 4 stepped, 5 2-D Bezier, 6 like 1 and 2.
// Behaviours before the first and after the last key: 0 reset, 1 constant,
// 2 repeat, 3 oscillate, 4 offset repeat, 5 linear.
class Envelope : public ScriptReader {
public:
    enum Shape : unsigned short {
        SHAPE_TCB = 0,
        SHAPE_HERMITE = 1,
        SHAPE_BEZIER = 2,
        SHAPE_LINEAR = 3,
        SHAPE_STEPPED = 4,
        SHAPE_BEZIER2D = 5,
        SHAPE_HERMITE2 = 6,
    };
    enum Behavior : unsigned short {
        BEHAVIOR_RESET = 0,
        BEHAVIOR_CONSTANT = 1,
        BEHAVIOR_REPEAT = 2,
        BEHAVIOR_OSCILLATE = 3,
        BEHAVIOR_OFFSET_REPEAT = 4,
        BEHAVIOR_LINEAR = 5,
    };

    Envelope();
    ~Envelope() override;
    Envelope(const Envelope&) = delete;
    Envelope& operator=(const Envelope&) = delete;

    // Reads one block and adds its keys; errors throw std::runtime_error.
    bool load(std::istream& in);
    bool write(std::ostream& out, int indent) const;
    float evaluate(float t) const;

    // Takes ownership; the key goes after every key whose time is <= its own.
    void addKey(EnvelopeKey* key);
    // Adds a key with the values of the given one, placed as above.
    void addKey(const EnvelopeKey& values);
    void setBehaviors(unsigned short pre, unsigned short post);
    void setChannel(int number) { channel = number; }
    // Adds copies of all keys to other and copies channel and behaviours.
    void copyKeysTo(Envelope& other) const;
    Envelope* clone() const;

    int channel = 0;
    int keyCount = 0;
    EnvelopeKey* first = nullptr;
    unsigned short preBehavior = BEHAVIOR_CONSTANT;
    unsigned short postBehavior = BEHAVIOR_CONSTANT;

private:
    // Links the key after every key whose time is <= its own; `from`, when
    // given, and every key before it are known to be no later than it.
    void place(EnvelopeKey* key, EnvelopeKey* from);
    // The last key from `from` on (from the first when null) whose time is
    // <= t, by a walk; null when there is none.
    EnvelopeKey* lastNoLaterThan(float t, EnvelopeKey* from) const;
    // Links the key right after `before` (first when null).
    void linkAfter(EnvelopeKey* key, EnvelopeKey* before);
    // A key of the given values, not linked yet.
    EnvelopeKey* newKey(const EnvelopeKey& values);
    // Adds the keys as addKey would one by one, in time order; sorts them.
    void addKeys(std::vector<EnvelopeKey>& keys);
    // The key lines of a block up to its "}"; errors throw.
    void readKeys(std::istream& in, int expected, std::vector<EnvelopeKey>& keys);

    // The span that holds t, found from the one the last evaluation used.
    const EnvelopeKey* findSpan(float t) const;

    // A key time that is not a number breaks the time order that the span
    // cache and the placing of a key after the last one rely on.
    bool timesOrdered = true;
    bool ownKeyUsed = false;
    EnvelopeKey* last = nullptr;
    // Every key by time, in list order, once the envelope holds many and a
    // key goes before the last one: such a key then finds its place in the
    // log of the keys, where a walk would pass every key before it.
    std::unique_ptr<std::multimap<float, EnvelopeKey*>> byTime;
    // The first key added by value is kept here rather than on its own: most
    // envelopes hold one or two keys, and the channels of a keyframer are made
    // by the thousand.
    EnvelopeKey ownKey;
    // The first key of the span the last evaluation used; evaluation times
    // mostly move on a little from frame to frame.
    mutable const EnvelopeKey* lastSpan = nullptr;
};
