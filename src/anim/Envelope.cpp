#include "anim/Envelope.h"

#include "core/LineScan.h"
#include "core/Logger.h"
#include "core/WriteIndent.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr unsigned short MAX_SHAPE = 6;
constexpr unsigned short MAX_BEHAVIOR = 5;
// Below this many keys, a key that goes before the last is placed by a walk.
constexpr int INDEXED_FROM = 32;

// Wraps v into [lo, hi) and counts the whole cycles it was moved by (positive
// after the range, negative before it). The cycle count stays a float so that
// far times cannot overflow an integer.
float range(float v, float lo, float hi, float* cycles)
{
    float r = hi - lo;
    if (r == 0.0f) {
        if (cycles)
            *cycles = 0.0f;
        return lo;
    }
    float v2 = v - r * static_cast<float>(std::floor(static_cast<double>(v - lo) / r));
    if (cycles) {
        float n = -std::trunc((v2 - v) / r + (v2 > v ? 0.5f : -0.5f));
        *cycles = std::isfinite(n) ? n : 0.0f;
    }
    return v2;
}

// Share of a span in the wider span around a key; 0 when both are empty.
float spanShare(float span, float wider)
{
    return wider != 0.0f ? span / wider : 0.0f;
}

bool isHermiteLike(unsigned short shape)
{
    return shape == Envelope::SHAPE_HERMITE || shape == Envelope::SHAPE_BEZIER
        || shape == Envelope::SHAPE_HERMITE2;
}

// Tangent leaving key0 towards key1, by key0's shape.
float outgoing(const EnvelopeKey* key0, const EnvelopeKey* key1)
{
    const EnvelopeKey* before = key0->prev;
    float s = before ? spanShare(key1->time - key0->time, key1->time - before->time) : 0.0f;
    float d = key1->value - key0->value;
    switch (key0->shape) {
    case Envelope::SHAPE_TCB: {
        float a = (1.0f - key0->tension) * (1.0f + key0->continuity) * (1.0f + key0->bias);
        float b = (1.0f - key0->tension) * (1.0f - key0->continuity) * (1.0f - key0->bias);
        return before ? s * (a * (key0->value - before->value) + b * d) : b * d;
    }
    case Envelope::SHAPE_LINEAR:
        return before ? s * (key0->value - before->value + d) : d;
    case Envelope::SHAPE_BEZIER2D: {
        float out = key1->time - key0->time;
        if (std::fabs(key0->param[2]) > 1e-5f)
            return out * key0->param[3] / key0->param[2];
        return out * key0->param[3] * 100000.0f;
    }
    default:
        if (isHermiteLike(key0->shape))
            return before ? key0->param[1] * s : key0->param[1];
        return 0.0f;
    }
}

// Tangent arriving at key1 from key0, by key1's shape.
float incoming(const EnvelopeKey* key0, const EnvelopeKey* key1)
{
    const EnvelopeKey* after = key1->next;
    float s = after ? spanShare(key1->time - key0->time, after->time - key0->time) : 0.0f;
    float d = key1->value - key0->value;
    switch (key1->shape) {
    case Envelope::SHAPE_TCB: {
        float a = (1.0f - key1->tension) * (1.0f - key1->continuity) * (1.0f + key1->bias);
        float b = (1.0f - key1->tension) * (1.0f + key1->continuity) * (1.0f - key1->bias);
        return after ? s * (b * (after->value - key1->value) + a * d) : a * d;
    }
    case Envelope::SHAPE_LINEAR:
        return after ? s * (after->value - key1->value + d) : d;
    case Envelope::SHAPE_BEZIER2D: {
        float in = key1->time - key0->time;
        if (std::fabs(key1->param[0]) > 1e-5f)
            return in * key1->param[1] / key1->param[0];
        return in * key1->param[1] * 100000.0f;
    }
    default:
        if (isHermiteLike(key1->shape))
            return after ? key1->param[0] * s : key1->param[0];
        return 0.0f;
    }
}

float bezier(float v0, float v1, float v2, float v3, float u)
{
    float w = 1.0f - u;
    return w * w * w * v0 + 3.0f * w * w * u * v1 + 3.0f * w * u * u * v2 + u * u * u * v3;
}

// X(u) within this of t ends the search for a 2-D Bezier span's u.
constexpr float TIME_TOLERANCE = 0.0001f;
// Where the tolerance is never reached (the time curve folds back, or times
// so far from 0 that X's rounding exceeds it), the search ends after this
// many halvings with the u it has then.
constexpr int MOST_HALVINGS = 64;

// The u at which the time curve X with control times x0..x3 reaches t, by
// halving [0, 1]: u = 0.5; while |t - X(u)| > the tolerance, u becomes the
// upper bound when X(u) > t, else the lower one, and u their midpoint.
float halvingSearch(float x0, float x1, float x2, float x3, float t)
{
    float u0 = 0.0f, u1 = 1.0f, u = 0.5f;
    for (int halving = 0; halving < MOST_HALVINGS; ++halving) {
        // The rounded difference keeps the sign of the exact one, so it
        // answers both tests: |t - X(u)| > the tolerance, and X(u) > t.
        const float miss = t - bezier(x0, x1, x2, x3, u);
        if (miss > TIME_TOLERANCE)
            u0 = u;
        else if (miss < -TIME_TOLERANCE)
            u1 = u;
        else
            break;
        u = u0 + (u1 - u0) / 2.0f;
    }
    return u;
}

float bezier2(const EnvelopeKey* key0, const EnvelopeKey* key1, float t)
{
    bool handles = key0->shape == Envelope::SHAPE_BEZIER2D;
    float x1 = handles ? key0->time + key0->param[2] : key0->time + (key1->time - key0->time) / 3.0f;
    float x2 = key1->time + key1->param[0];
    float u = halvingSearch(key0->time, x1, x2, key1->time, t);

    float y1 = handles ? key0->value + key0->param[3] : key0->value + key0->param[1] / 3.0f;
    float y2 = key1->value + key1->param[1];
    return bezier(key0->value, y1, y2, key1->value, u);
}

// What a behaviour makes of a time outside the keys: either a final value,
// or a time inside the keys plus an offset for the value found there.
struct Outside {
    bool done;
    float value;
};

Outside applyBehavior(unsigned short behavior, float& t, float& offset,
                      const EnvelopeKey* first, const EnvelopeKey* last, bool before)
{
    const EnvelopeKey* end = before ? first : last;
    float cycles = 0.0f;
    switch (behavior) {
    case Envelope::BEHAVIOR_RESET:
        return {true, 0.0f};
    case Envelope::BEHAVIOR_CONSTANT:
        return {true, end->value};
    case Envelope::BEHAVIOR_REPEAT:
        t = range(t, first->time, last->time, nullptr);
        return {false, 0.0f};
    case Envelope::BEHAVIOR_OSCILLATE:
        t = range(t, first->time, last->time, &cycles);
        // Odd cycles run backwards: mirror inside [first, last].
        if (std::fmod(cycles, 2.0f) != 0.0f)
            t = last->time + first->time - t;
        return {false, 0.0f};
    case Envelope::BEHAVIOR_OFFSET_REPEAT:
        t = range(t, first->time, last->time, &cycles);
        offset = cycles * (last->value - first->value);
        return {false, 0.0f};
    case Envelope::BEHAVIOR_LINEAR: {
        const EnvelopeKey* inner = before ? first->next : last->prev;
        float span = before ? inner->time - first->time : last->time - inner->time;
        if (span == 0.0f)
            return {true, end->value};
        float slope = (before ? outgoing(first, inner) : incoming(inner, last)) / span;
        return {true, end->value + slope * (t - end->time)};
    }
    default:
        return {false, 0.0f};
    }
}

[[noreturn]] void fail(const char* message)
{
    throw std::runtime_error(message);
}

// The values of a key, field by field: the keys added are mostly ones just
// scanned or set field by field, which a copy in wide moves would read back
// only once those narrow stores had gone to memory.
void copyValues(EnvelopeKey& key, const EnvelopeKey& values)
{
    key.set(values.value, values.time, values.tension, values.continuity, values.bias, values.param[0],
            values.param[1], values.param[2], values.param[3]);
    key.shape = values.shape;
}

}

Envelope::Envelope() = default;

Envelope::~Envelope()
{
    EnvelopeKey* key = first;
    while (key) {
        EnvelopeKey* next = key->next;
        if (key != &ownKey)
            delete key;
        key = next;
    }
}

void Envelope::addKey(EnvelopeKey* key)
{
    if (!key)
        fail("Tried to add a null key to Envelope!");
    place(key, nullptr);
}

void Envelope::place(EnvelopeKey* key, EnvelopeKey* from)
{
    const float t = key->time;
    if (!timesOrdered || std::isnan(t)) {
        // Without a time order only the walk from the first key says where.
        byTime.reset();
        linkAfter(key, lastNoLaterThan(t, nullptr));
        timesOrdered = false;
        return;
    }
    // Keys in time order (as written) go after the last at once; the walk
    // would end there too, as every key before the last is no later than it.
    if (last && last->time <= t) {
        if (byTime)
            byTime->emplace_hint(byTime->end(), t, key);
        linkAfter(key, last);
        return;
    }
    if (!byTime && keyCount < INDEXED_FROM) {
        linkAfter(key, lastNoLaterThan(t, from));
        return;
    }
    if (!byTime) {
        byTime = std::make_unique<std::multimap<float, EnvelopeKey*>>();
        for (EnvelopeKey* listed = first; listed; listed = listed->next)
            byTime->emplace_hint(byTime->end(), listed->time, listed);
    }
    // A multimap puts a key after every key of an equal time.
    const auto at = byTime->emplace(t, key);
    linkAfter(key, at == byTime->begin() ? nullptr : std::prev(at)->second);
}

EnvelopeKey* Envelope::lastNoLaterThan(float t, EnvelopeKey* from) const
{
    EnvelopeKey* before = from;
    EnvelopeKey* after = from ? from->next : first;
    while (after && after->time <= t) {
        before = after;
        after = after->next;
    }
    return before;
}

void Envelope::linkAfter(EnvelopeKey* key, EnvelopeKey* before)
{
    EnvelopeKey* after = before ? before->next : first;
    key->prev = before;
    key->next = after;
    if (before)
        before->next = key;
    else
        first = key;
    if (after)
        after->prev = key;
    else
        last = key;
    lastSpan = nullptr;
    ++keyCount;
}

void Envelope::addKeys(std::vector<EnvelopeKey>& keys)
{
    if (!timesOrdered) {
        for (const EnvelopeKey& values : keys)
            addKey(values);
        return;
    }
    // One at a time, each key goes after every key no later than it: so the
    // keys sorted by time, equal times kept in their order, each placed from
    // the one placed before it (every key before that is no later).
    std::stable_sort(keys.begin(), keys.end(),
                     [](const EnvelopeKey& a, const EnvelopeKey& b) { return a.time < b.time; });
    EnvelopeKey* placed = nullptr;
    for (const EnvelopeKey& values : keys) {
        EnvelopeKey* key = newKey(values);
        place(key, placed);
        placed = key;
    }
}

void Envelope::addKey(const EnvelopeKey& values)
{
    addKey(newKey(values));
}

EnvelopeKey* Envelope::newKey(const EnvelopeKey& values)
{
    EnvelopeKey* key = ownKeyUsed ? new EnvelopeKey : &ownKey;
    copyValues(*key, values);
    ownKeyUsed = true;
    key->prev = key->next = nullptr;
    return key;
}

void Envelope::setBehaviors(unsigned short pre, unsigned short post)
{
    preBehavior = pre;
    postBehavior = post;
}

void Envelope::copyKeysTo(Envelope& other) const
{
    for (const EnvelopeKey* key = first; key; key = key->next)
        other.addKey(*key);
    other.channel = channel;
    other.preBehavior = preBehavior;
    other.postBehavior = postBehavior;
}

Envelope* Envelope::clone() const
{
    Envelope* copy = new Envelope();
    copyKeysTo(*copy);
    return copy;
}

// The first key K0 from the start with t <= K0.next.time, or the last span:
// a wrapped time that rounds past the last key stays in the last span. With
// the keys in time order, a t past the start of the last call's span passes
// every key before it, so the walk goes on from there.
const EnvelopeKey* Envelope::findSpan(float t) const
{
    const EnvelopeKey* key0 = lastSpan;
    if (!timesOrdered || !key0 || !(key0 == first || t > key0->time))
        key0 = first;
    while (key0->next->next && t > key0->next->time)
        key0 = key0->next;
    lastSpan = key0;
    return key0;
}

float Envelope::evaluate(float t) const
{
    if (!first)
        return 0.0f;
    if (!first->next)
        return first->value;

    const EnvelopeKey* firstKey = first;
    const EnvelopeKey* lastKey = last;

    float offset = 0.0f;
    if (t < firstKey->time) {
        Outside outside = applyBehavior(preBehavior, t, offset, firstKey, lastKey, true);
        if (outside.done)
            return outside.value;
    } else if (t > lastKey->time) {
        Outside outside = applyBehavior(postBehavior, t, offset, firstKey, lastKey, false);
        if (outside.done)
            return outside.value;
    }

    const EnvelopeKey* key0 = findSpan(t);
    const EnvelopeKey* key1 = key0->next;

    if (t == key0->time)
        return key0->value + offset;
    if (t == key1->time)
        return key1->value + offset;

    float span = key1->time - key0->time;
    if (span == 0.0f)
        return key1->value + offset;
    float u = (t - key0->time) / span;

    switch (key1->shape) {
    case SHAPE_TCB:
    case SHAPE_HERMITE:
    case SHAPE_BEZIER:
    case SHAPE_HERMITE2: {
        float u2 = u * u;
        float u3 = u2 * u;
        float h1 = 2.0f * u3 - 3.0f * u2 + 1.0f;
        float h2 = 3.0f * u2 - 2.0f * u3;
        float h3 = u3 - 2.0f * u2 + u;
        float h4 = u3 - u2;
        return h1 * key0->value + h2 * key1->value + h3 * outgoing(key0, key1)
            + h4 * incoming(key0, key1) + offset;
    }
    case SHAPE_LINEAR:
        return key0->value + u * (key1->value - key0->value) + offset;
    case SHAPE_STEPPED:
        return key0->value + offset;
    case SHAPE_BEZIER2D:
        return bezier2(key0, key1, t) + offset;
    default:
        return offset;
    }
}

bool Envelope::load(std::istream& in)
{
    std::string line = readLine(in);
    if (!contains(line, "{ Envelope"))
        fail("unable to find expected envelope start token");

    line = readLine(in);
    int expected = 0;
    scanLine(line, "%d", &expected);

    // The keys are placed together once the block is read (or fails), which
    // gives the list that placing each as it is read gives.
    std::vector<EnvelopeKey> keys;
    try {
        readKeys(in, expected, keys);
    } catch (...) {
        addKeys(keys);
        throw;
    }
    addKeys(keys);
    return true;
}

void Envelope::readKeys(std::istream& in, int expected, std::vector<EnvelopeKey>& keys)
{
    std::string line;
    int found = 0;
    while (in.good()) {
        line = readLine(in);
        if (line.empty() && in.eof())
            break;
        if (contains(line, "Key ")) {
            EnvelopeKey key;
            scanLine(line, "%*s %f %f %hu %f %f %f %f %f %f %f", &key.value, &key.time, &key.shape,
                     &key.tension, &key.continuity, &key.bias, &key.param[0], &key.param[1], &key.param[2],
                     &key.param[3]);
            if (key.shape > MAX_SHAPE)
                fail("Found unknown spantype in Envelope");
            // "%f" also reads "nan" and "inf": such a time has no place in the time order.
            if (std::isfinite(key.time))
                keys.push_back(key);
            else if (Logger::instance)
                Logger::instance->printf("Envelope: key time is not a finite number, key left out: %s", line.c_str());
            if (++found > expected)
                fail("To many keys in Envelope");
        } else if (contains(line, "Behaviors ")) {
            scanLine(line, "%*s %hu %hu", &preBehavior, &postBehavior);
            if (preBehavior > MAX_BEHAVIOR)
                fail("unknown pre behavior value");
            if (postBehavior > MAX_BEHAVIOR)
                fail("unknown post behavior value");
        } else if (contains(line, "}")) {
            break;
        } else {
            fail("Found unknown token in Envelope");
        }
    }
    if (found < expected)
        fail("To few keys in Envelope");
}

bool Envelope::write(std::ostream& out, int indent) const
{
    writeIndent(out, indent);
    out << "{ Envelope\n";
    if (first) {
        writeIndent(out, indent + 1);
        out << keyCount << '\n';
        for (const EnvelopeKey* key = first; key; key = key->next) {
            writeIndent(out, indent + 1);
            out << "Key " << key->value << ' ' << key->time << ' ' << key->shape << ' ' << key->tension
                << ' ' << key->continuity << ' ' << key->bias << ' ' << key->param[0] << ' '
                << key->param[1] << ' ' << key->param[2] << ' ' << key->param[3] << '\n';
        }
    } else {
        writeIndent(out, indent + 1);
        out << "1\n";
        writeIndent(out, indent + 1);
        out << "Key 0.0 0.0 0 0.0 0.0 0.0 0.0 0.0 0.0 0.0\n";
    }
    writeIndent(out, indent + 1);
    out << "Behaviors " << preBehavior << ' ' << postBehavior << '\n';
    writeIndent(out, indent);
    out << "}\n";
    return true;
}
