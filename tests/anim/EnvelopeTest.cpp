#include "anim/Envelope.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

EnvelopeKey* makeKey(float value, float time, unsigned short shape, float p0 = 0, float p1 = 0,
                     float p2 = 0, float p3 = 0)
{
    EnvelopeKey* key = new EnvelopeKey(value, time, 0, 0, 0, p0, p1, p2, p3);
    key->shape = shape;
    return key;
}

std::string loadError(const std::string& text)
{
    Envelope envelope;
    std::istringstream in(text);
    try {
        envelope.load(in);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

// ---- span shapes ----------------------------------------------------------

struct ShapeCase {
    const char* name;
    unsigned short shape;
    float param1First;  // outgoing tangent of the first key
    float param0Second; // incoming tangent of the second key
    float t;
    float expected;
};

// Keys (0 s, 0) and (1 s, 10); both keys carry the shape.
const ShapeCase shapeCases[] = {
    {"tcb", 0, 0, 0, 0.25f, 2.5f},          // no neighbours: tangents are the span's difference
    {"tcb", 0, 0, 0, 0.5f, 5.0f},
    {"hermite flat", 1, 0, 0, 0.25f, 1.5625f}, // zero tangents: smoothstep
    {"hermite flat", 1, 0, 0, 0.5f, 5.0f},
    {"hermite out 4", 1, 4, 0, 0.5f, 5.5f},
    {"hermite in 4", 1, 0, 4, 0.5f, 4.5f},
    {"bezier", 2, 4, 0, 0.5f, 5.5f},
    {"shape 6", 6, 0, 4, 0.5f, 4.5f},
    {"linear", 3, 0, 0, 0.25f, 2.5f},
    {"linear", 3, 0, 0, 0.75f, 7.5f},
    {"stepped", 4, 0, 0, 0.25f, 0.0f},
    {"stepped", 4, 0, 0, 0.999f, 0.0f},
    {"stepped", 4, 0, 0, 1.0f, 10.0f},
    {"any shape on a key", 1, 4, 4, 0.0f, 0.0f},
    {"any shape on a key", 1, 4, 4, 1.0f, 10.0f},
};

TEST(EnvelopeShapes, SpanOfTwoKeysOverTime)
{
    for (const ShapeCase& c : shapeCases) {
        Envelope envelope;
        envelope.addKey(makeKey(0, 0, c.shape, 0, c.param1First));
        envelope.addKey(makeKey(10, 1, c.shape, c.param0Second, 0));
        EXPECT_NEAR(envelope.evaluate(c.t), c.expected, 1e-4f) << c.name << " at " << c.t;
    }
}

TEST(EnvelopeShapes, TcbUsesTheNeighbouringKeys)
{
    // (0, 0), (1, 10), (3, 10): the middle key's incoming tangent is
    // 1/3 · (0 + 10), so the first span sags below the straight line.
    Envelope envelope;
    envelope.addKey(makeKey(0, 0, 0));
    envelope.addKey(makeKey(10, 1, 0));
    envelope.addKey(makeKey(10, 3, 0));
    EXPECT_NEAR(envelope.evaluate(0.5f), 5.0f + 1.25f - 1.25f / 3.0f, 1e-4f);

    // A peak (0, 0), (1, 10), (2, 0) is symmetric with a flat top.
    Envelope peak;
    peak.addKey(makeKey(0, 0, 0));
    peak.addKey(makeKey(10, 1, 0));
    peak.addKey(makeKey(0, 2, 0));
    EXPECT_NEAR(peak.evaluate(0.5f), 6.25f, 1e-4f);
    EXPECT_NEAR(peak.evaluate(1.5f), 6.25f, 1e-4f);
    EXPECT_LT(peak.evaluate(0.99f), 10.0f);
    EXPECT_LT(peak.evaluate(1.01f), 10.0f);

    // Tension 1 on every key flattens all tangents: smoothstep.
    Envelope tense;
    for (EnvelopeKey* key : {makeKey(0, 0, 0), makeKey(10, 1, 0), makeKey(10, 3, 0)}) {
        key->tension = 1;
        tense.addKey(key);
    }
    EXPECT_NEAR(tense.evaluate(0.25f), 1.5625f, 1e-4f);
}

TEST(EnvelopeShapes, LaterKeyDecidesTheSpan)
{
    Envelope envelope;
    envelope.addKey(makeKey(0, 0, 4));
    envelope.addKey(makeKey(10, 1, 3));
    EXPECT_NEAR(envelope.evaluate(0.5f), 5.0f, 1e-5f);
}

TEST(EnvelopeShapes, TwoDimensionalBezierFollowsItsHandles)
{
    // Time handles at a third of the span make X(u) = u; value handles flat.
    Envelope envelope;
    envelope.addKey(makeKey(0, 0, 5, 0, 0, 1.0f / 3.0f, 0));
    envelope.addKey(makeKey(10, 1, 5, -1.0f / 3.0f, 0));
    EXPECT_NEAR(envelope.evaluate(0.25f), 1.5625f, 1e-3f);
    EXPECT_NEAR(envelope.evaluate(0.5f), 5.0f, 1e-3f);
    EXPECT_NEAR(envelope.evaluate(0.9f), 9.72f, 1e-3f);
}

TEST(EnvelopeShapes, FoldingBezierTimeHandlesStillEndTheSearch)
{
    // X(u) runs past both ends of the span and back: the bisection may never
    // reach the tolerance, and must stop anyway.
    Envelope envelope;
    envelope.addKey(makeKey(0, 0, 5, 0, 0, 3.0f, 1.0f));
    envelope.addKey(makeKey(10, 1, 5, -3.0f, -1.0f));
    for (float t = 0.05f; t < 1.0f; t += 0.1f)
        EXPECT_TRUE(std::isfinite(envelope.evaluate(t))) << t;
}

// The 2-D Bezier span as the halving search evaluates it, step by step: the
// reference the evaluation is held to, bit for bit.
struct HalvingBezier {
    float t0, v0, t1, v1;
    float out[2]; // outgoing time and value offsets of the first key
    float in[2];  // incoming time and value offsets of the second key
    // A first key of another shape has handles at a third of the span in
    // time and a third of its outgoing tangent, out[1], in value.
    unsigned short firstShape = 5;

    static float cubic(float a, float b, float c, float d, float u)
    {
        float w = 1.0f - u;
        return w * w * w * a + 3.0f * w * w * u * b + 3.0f * w * u * u * c + u * u * u * d;
    }
    float x1() const { return firstShape == 5 ? t0 + out[0] : t0 + (t1 - t0) / 3.0f; }
    float x2() const { return t1 + in[0]; }
    float y1() const { return firstShape == 5 ? v0 + out[1] : v0 + out[1] / 3.0f; }
    float x(float u) const { return cubic(t0, x1(), x2(), t1, u); }
    float y(float u) const { return cubic(v0, y1(), v1 + in[1], v1, u); }

    // Bounded at 64 steps, for curves where the tolerance is never reached.
    float bisect(float t) const
    {
        float u0 = 0.0f, u1 = 1.0f, u = 0.5f;
        for (int i = 0; i < 64 && std::fabs(t - x(u)) > 0.0001f; ++i) {
            if (x(u) > t)
                u1 = u;
            else
                u0 = u;
            u = u0 + (u1 - u0) / 2.0f;
        }
        return u;
    }

    // The whole evaluation with constant behaviours: a time before or after
    // the keys and a key's own time give that key's value.
    float value(float t) const
    {
        if (t < t0 || t == t0)
            return v0;
        if (t > t1 || t == t1)
            return v1;
        return y(bisect(t));
    }

    void fill(Envelope& envelope) const
    {
        envelope.addKey(makeKey(v0, t0, firstShape, 0, out[1], out[0], out[1]));
        envelope.addKey(makeKey(v1, t1, 5, in[0], in[1]));
    }
};

bool sameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Spans of a few chosen shapes and many drawn at random from families of
// time handles (as shares of the span: the outgoing one from the first key,
// the incoming one back from the second): rising, nearly stopping in the
// middle, running past the end and back, back before the start, past both
// ends, anything, all but flat at the keys. Spans short and long, near 0 and
// far from it, where float times are coarse; spans of subnormal times, and
// handles that are infinite, no number or subnormal.
std::vector<HalvingBezier> bezierSpans()
{
    const float tiny = std::numeric_limits<float>::denorm_min();
    std::vector<HalvingBezier> spans = {
        {0, 0, 1, 10, {1.0f / 3, 0}, {-1.0f / 3, 0}},
        {0, 0, 1, 10, {0.1f, 5}, {-0.8f, -2}},
        {2, 4, 2.5f, -6, {0.1f, 0.2f}, {0.5f, 0.5f}}, // the bench's keys
        {0, 0, 1, 10, {3, 1}, {-3, -1}},
        {0, 0, 1, 10, {0.0001f, 2}, {-0.0001f, -2}},
        {0, -3, 1, 3, {0, 0}, {0, 0}},
        {1000, 1, 1001, 2, {0.3f, 1}, {-0.3f, 1}},
        {-5000, 0, -4990, 100, {2, 50}, {-4, 0}},
        {-1, 0, 1, 10, {0.5f, 1}, {-0.5f, -1}}, // X(0.5) is 0: a miss of the tolerance itself
        {1e30f, 1, 1.5e30f, 2, {1e29f, 1}, {-1e29f, 1}},
        {0, 1, 1e-40f, 2, {3e-41f, 1}, {-3e-41f, -1}},
        {-7 * tiny, 1, 9 * tiny, 2, {5 * tiny, 1}, {-tiny, 1}},
        {0, 0, 1, 10, {tiny, tiny}, {-tiny, -tiny}},
        {0, 0, 1, 10, {INFINITY, 1}, {-0.3f, 1}},
        {0, 0, 1, 10, {0.3f, 1}, {-INFINITY, 1}},
        {0, 0, 1, 10, {-INFINITY, 1}, {INFINITY, 1}},
        {0, 0, 1, 10, {NAN, 1}, {-0.3f, 1}},
        {0, 0, 1, 10, {0.3f, 1}, {NAN, 1}},
        {0, 0, 1, 10, {0.3f, INFINITY}, {-0.3f, NAN}},
        {0, 0, 1, 10, {0.3f, -INFINITY}, {-0.3f, INFINITY}},
    };
    const float families[][4] = {
        {0.0f, 0.4f, 0.0f, 0.4f},  {0.45f, 0.55f, 0.45f, 0.55f}, {0.3f, 1.5f, -0.5f, 0.0f},
        {-0.5f, 0.0f, 0.3f, 1.5f}, {1.0f, 3.0f, 1.0f, 3.0f},      {-1.5f, 1.5f, -1.5f, 1.5f},
        {0.0f, 1e-4f, 0.0f, 1e-4f},
    };
    const float origins[] = {0.0f, -3.0f, 150.0f, 997.0f};
    const float lengths[] = {1.0f, 0.05f, 0.5f, 3.0f};
    std::mt19937 draw(12345);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (const float* family : families) {
        for (int i = 0; i < 24; ++i) {
            const float t0 = origins[i % 4], length = lengths[(i / 4) % 4];
            const float a = family[0] + (family[1] - family[0]) * unit(draw);
            const float b = family[2] + (family[3] - family[2]) * unit(draw);
            spans.push_back({t0, 20 * unit(draw) - 10, t0 + length, 20 * unit(draw) - 10,
                             {a * length, 20 * unit(draw) - 10}, {-b * length, 20 * unit(draw) - 10},
                             i % 6 == 5 ? Envelope::SHAPE_HERMITE : Envelope::SHAPE_BEZIER2D});
        }
    }
    return spans;
}

// Times across the whole span, its keys included, a few drawn at random, the
// times next to the keys, times outside, infinite, no number and subnormal.
std::vector<float> spanTimes(const HalvingBezier& span, std::mt19937& draw)
{
    std::vector<float> times;
    for (int i = 0; i <= 1000; ++i)
        times.push_back(span.t0 + (span.t1 - span.t0) * float(i) / 1000.0f);
    std::uniform_real_distribution<float> inside(span.t0, span.t1);
    for (int i = 0; i < 200; ++i)
        times.push_back(inside(draw));
    const float tiny = std::numeric_limits<float>::denorm_min();
    for (float t : {span.t0, span.t1}) {
        times.push_back(std::nextafter(t, -INFINITY));
        times.push_back(std::nextafter(t, INFINITY));
    }
    times.insert(times.end(), {span.t0 - 1, span.t1 + 1, INFINITY, -INFINITY, NAN, tiny, -tiny, 5 * tiny});
    // Times whose first miss, t - X(0.5), is the tolerance itself (which
    // ends the search) where float allows it, and their neighbours.
    const float x = span.x(0.5f);
    for (float miss : {0.0001f, -0.0001f}) {
        float t = x + miss;
        for (int i = 0; i < 8 && t - x != miss; ++i)
            t = std::nextafter(t, t - x < miss ? INFINITY : -INFINITY);
        times.insert(times.end(), {t, std::nextafter(t, -INFINITY), std::nextafter(t, INFINITY)});
    }
    return times;
}

TEST(EnvelopeShapes, TwoDimensionalBezierGivesTheHalvingSearchsValue)
{
    std::mt19937 draw(7);
    for (const HalvingBezier& span : bezierSpans()) {
        Envelope envelope;
        span.fill(envelope);
        for (float t : spanTimes(span, draw)) {
            const float expected = span.value(t);
            const float value = envelope.evaluate(t);
            ASSERT_TRUE(sameBits(value, expected)) << "span " << span.t0 << " .. " << span.t1 << " handles "
                                                   << span.out[0] << ", " << span.in[0] << " t " << t << ": "
                                                   << value << " where the search gives " << expected;
        }
    }
}

TEST(EnvelopeShapes, TwoDimensionalBezierSpansGiveTheSameValuesInAnyOrder)
{
    // Spans with handles that keep the time curve rising and that fold it
    // back: each value, asked in sweeps forwards, backwards and at random, is
    // the one a fresh envelope gives.
    auto fill = [](Envelope& envelope) {
        const float handles[][4] = {{0.1f, 1, 0.2f, -1}, {0.3f, -2, -0.4f, 2}, {-0.2f, 1, 0.6f, 0},
                                    {0.9f, 3, -0.9f, -3}, {0.0f, 0, 0.0f, 0}};
        for (int i = 0; i < 13; ++i) {
            const float* h = handles[i % 5];
            envelope.addKey(makeKey(float((i * 5) % 7) - 3, 0.5f * i, 5, h[2], h[3], h[0], h[1]));
        }
    };
    std::vector<float> times;
    for (float t = -0.5f; t <= 6.5f; t += 0.0390625f)
        times.push_back(t);
    std::vector<float> asked = times;
    asked.insert(asked.end(), times.rbegin(), times.rend());
    std::vector<float> shuffled = times;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(11));
    asked.insert(asked.end(), shuffled.begin(), shuffled.end());

    Envelope envelope;
    fill(envelope);
    for (float t : asked) {
        Envelope fresh;
        fill(fresh);
        EXPECT_EQ(envelope.evaluate(t), fresh.evaluate(t)) << "t " << t;
    }
}

TEST(EnvelopeEvaluate, AnyOrderOfTimesGivesTheSameValues)
{
    // Keys with equal times, every shape, and times asked forwards, backwards,
    // at random and repeated: each value is the one a fresh envelope gives.
    auto fill = [](Envelope& envelope) {
        const float times[] = {0, 0.5f, 0.5f, 1, 2, 2, 2, 3.5f, 4, 4};
        for (int i = 0; i < 10; ++i)
            envelope.addKey(makeKey(float((i * 7) % 5), times[i], (unsigned short)(i % 7), 0.3f, -0.2f, 0.2f, 0.4f));
    };
    std::vector<float> times;
    for (float t = -1.0f; t <= 5.0f; t += 0.0625f)
        times.push_back(t);
    std::vector<float> asked = times;
    asked.insert(asked.end(), times.rbegin(), times.rend());
    std::mt19937 draw(7);
    std::vector<float> shuffled = times;
    std::shuffle(shuffled.begin(), shuffled.end(), draw);
    asked.insert(asked.end(), shuffled.begin(), shuffled.end());
    for (float t : {0.5f, 2.0f, 2.0f, 4.0f, 0.0f, NAN, 4.0f, INFINITY, 0.5f})
        asked.push_back(t);

    for (unsigned short behavior : {1, 2, 3, 4}) {
        Envelope envelope;
        fill(envelope);
        envelope.setBehaviors(behavior, behavior);
        for (float t : asked) {
            Envelope fresh;
            fill(fresh);
            fresh.setBehaviors(behavior, behavior);
            const float expected = fresh.evaluate(t);
            const float value = envelope.evaluate(t);
            if (std::isnan(expected))
                EXPECT_TRUE(std::isnan(value)) << "behaviour " << behavior << " t " << t;
            else
                EXPECT_EQ(value, expected) << "behaviour " << behavior << " t " << t;
        }
    }

    // A key added between evaluations is found.
    Envelope envelope;
    envelope.addKey(makeKey(0, 0, 3));
    envelope.addKey(makeKey(10, 2, 3));
    EXPECT_NEAR(envelope.evaluate(1.5f), 7.5f, 1e-5f);
    envelope.addKey(makeKey(0, 1, 3));
    EXPECT_NEAR(envelope.evaluate(1.5f), 5.0f, 1e-5f);
    EXPECT_NEAR(envelope.evaluate(0.5f), 0.0f, 1e-5f);
}

// ---- behaviours -----------------------------------------------------------

struct BehaviorCase {
    const char* name;
    unsigned short pre, post;
    float t; // relative to the first key
    float expected;
};

// Keys (start, 0) and (start + 1, 10), both linear.
const BehaviorCase behaviorCases[] = {
    {"reset after", 1, 0, 1.5f, 0.0f},
    {"reset before", 0, 1, -0.5f, 0.0f},
    {"constant after", 1, 1, 1.5f, 10.0f},
    {"constant before", 1, 1, -0.5f, 0.0f},
    {"repeat after", 1, 2, 1.25f, 2.5f},
    {"repeat far after", 1, 2, 7.75f, 7.5f},
    {"repeat before", 2, 1, -0.75f, 2.5f},
    {"oscillate after, backwards", 1, 3, 1.25f, 7.5f},
    {"oscillate after, forwards", 1, 3, 2.25f, 2.5f},
    {"oscillate before, backwards", 3, 1, -0.25f, 2.5f},
    {"oscillate before, forwards", 3, 1, -1.25f, 7.5f},
    {"offset repeat after", 1, 4, 1.25f, 12.5f},
    {"offset repeat two cycles", 1, 4, 2.25f, 22.5f},
    {"offset repeat on a cycle's key", 1, 4, 2.0f, 20.0f},
    {"offset repeat before", 4, 1, -0.75f, -7.5f},
    {"linear after", 1, 5, 2.0f, 20.0f},
    {"linear before", 5, 1, -1.0f, -10.0f},
};

class EnvelopeBehaviors : public ::testing::TestWithParam<float> {};

TEST_P(EnvelopeBehaviors, TableOverTime)
{
    const float start = GetParam();
    for (const BehaviorCase& c : behaviorCases) {
        Envelope envelope;
        envelope.addKey(makeKey(0, start, 3));
        envelope.addKey(makeKey(10, start + 1, 3));
        envelope.setBehaviors(c.pre, c.post);
        EXPECT_NEAR(envelope.evaluate(start + c.t), c.expected, 1e-4f)
            << c.name << ", first key at " << start;
    }
}

TEST_P(EnvelopeBehaviors, CyclesKeepTheirPhase)
{
    // Keys (start, 0), (start + 2, 10), (start + 3, 4), a cycle of 3 s.
    const float start = GetParam();
    auto make = [start](Envelope& envelope, unsigned short behavior) {
        envelope.addKey(makeKey(0, start, 3));
        envelope.addKey(makeKey(10, start + 2, 3));
        envelope.addKey(makeKey(4, start + 3, 3));
        envelope.setBehaviors(behavior, behavior);
    };

    // Repeat: one cycle later or earlier gives the same value.
    Envelope repeat;
    make(repeat, 2);
    for (float t : {0.5f, 1.0f, 2.5f, 2.9f}) {
        EXPECT_NEAR(repeat.evaluate(start + t + 3), repeat.evaluate(start + t), 1e-4f) << t;
        EXPECT_NEAR(repeat.evaluate(start + t - 6), repeat.evaluate(start + t), 1e-4f) << t;
    }
    EXPECT_NEAR(repeat.evaluate(start + 3.5f), 2.5f, 1e-4f);
    EXPECT_NEAR(repeat.evaluate(start - 0.5f), 7.0f, 1e-4f);

    // Oscillate and offset repeat run on without a jump at either end key.
    for (unsigned short behavior : {3, 4}) {
        Envelope envelope;
        make(envelope, behavior);
        const float e = 1e-3f;
        for (float edge : {start, start + 3, start + 6, start - 3}) {
            EXPECT_NEAR(envelope.evaluate(edge - e), envelope.evaluate(edge + e), 0.02f)
                << "behaviour " << behavior << " at " << edge << ", first key at " << start;
        }
    }

    // Oscillate mirrors the cycle: half a second after the last key is half a
    // second before it.
    Envelope oscillate;
    make(oscillate, 3);
    EXPECT_NEAR(oscillate.evaluate(start + 3.5f), oscillate.evaluate(start + 2.5f), 1e-4f);
    EXPECT_NEAR(oscillate.evaluate(start - 0.5f), oscillate.evaluate(start + 0.5f), 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(FirstKeyAt, EnvelopeBehaviors, ::testing::Values(0.0f, 2.5f, -4.0f));

TEST(EnvelopeEvaluate, FewKeys)
{
    Envelope empty;
    EXPECT_EQ(empty.evaluate(3.0f), 0.0f);

    Envelope one;
    one.addKey(makeKey(7, 2, 3));
    one.setBehaviors(0, 0);
    for (float t : {-5.0f, 2.0f, 9.0f})
        EXPECT_EQ(one.evaluate(t), 7.0f);
}

TEST(EnvelopeEvaluate, KeysAtEqualTimesGiveFiniteValues)
{
    // Coinciding keys at the ends and in the middle, for every shape and
    // behaviour: spans of zero length must not be divided by.
    for (unsigned short shape = 0; shape <= 6; ++shape) {
        for (unsigned short behavior = 0; behavior <= 5; ++behavior) {
            Envelope envelope;
            envelope.addKey(makeKey(1, 0, shape, 1, 1, 0.5f, 1));
            envelope.addKey(makeKey(2, 0, shape, 1, 1, 0.5f, 1));
            envelope.addKey(makeKey(3, 1, shape, 1, 1, 0.5f, 1));
            envelope.addKey(makeKey(4, 1, shape, 1, 1, 0.5f, 1));
            envelope.addKey(makeKey(5, 1, shape, 1, 1, 0.5f, 1));
            envelope.addKey(makeKey(6, 2, shape, 1, 1, 0.5f, 1));
            envelope.addKey(makeKey(7, 2, shape, 1, 1, 0.5f, 1));
            envelope.setBehaviors(behavior, behavior);
            for (float t = -1.5f; t <= 3.5f; t += 0.125f)
                EXPECT_TRUE(std::isfinite(envelope.evaluate(t)))
                    << "shape " << shape << " behaviour " << behavior << " t " << t;
        }
    }

    Envelope allAtOnce;
    allAtOnce.addKey(makeKey(1, 1, 3));
    allAtOnce.addKey(makeKey(2, 1, 3));
    allAtOnce.setBehaviors(5, 5);
    EXPECT_EQ(allAtOnce.evaluate(0.0f), 1.0f);
    EXPECT_EQ(allAtOnce.evaluate(2.0f), 2.0f);
    allAtOnce.setBehaviors(4, 3);
    EXPECT_TRUE(std::isfinite(allAtOnce.evaluate(0.0f)));
    EXPECT_TRUE(std::isfinite(allAtOnce.evaluate(2.0f)));
}

TEST(EnvelopeEvaluate, UnknownBehaviourStaysInsideTheKeys)
{
    // Behaviours set by code are not checked; the span search must still end
    // at the last key instead of running off the list.
    Envelope envelope;
    envelope.addKey(makeKey(0, 0, 3));
    envelope.addKey(makeKey(10, 1, 3));
    envelope.addKey(makeKey(20, 2, 3));
    envelope.setBehaviors(9, 9);
    EXPECT_NEAR(envelope.evaluate(3.0f), 30.0f, 1e-4f);
    EXPECT_NEAR(envelope.evaluate(-1.0f), -10.0f, 1e-4f);
    EXPECT_TRUE(std::isfinite(envelope.evaluate(1e30f)));
    EXPECT_TRUE(std::isfinite(envelope.evaluate(-1e30f)));
}

TEST(EnvelopeEvaluate, FarTimesWithRepeatingBehaviours)
{
    Envelope envelope;
    envelope.addKey(makeKey(0, 0, 3));
    envelope.addKey(makeKey(10, 1, 3));
    for (unsigned short behavior : {2, 3, 4}) {
        envelope.setBehaviors(behavior, behavior);
        for (float t : {1e12f, -1e12f, INFINITY, -INFINITY})
            envelope.evaluate(t); // must return, whatever the value
    }
    envelope.setBehaviors(2, 2);
    EXPECT_NEAR(envelope.evaluate(1000.25f), 2.5f, 1e-3f);
}

// ---- keys -----------------------------------------------------------------

TEST(EnvelopeKeys, AddKeySortsByTimeAndEqualTimesKeepTheirOrder)
{
    Envelope envelope;
    envelope.addKey(makeKey(1, 2, 0));
    envelope.addKey(makeKey(2, 0, 0));
    envelope.addKey(makeKey(3, 1, 0));
    envelope.addKey(makeKey(4, 1, 0));
    envelope.addKey(makeKey(5, 2, 0));
    const float order[] = {2, 3, 4, 1, 5};
    const EnvelopeKey* key = envelope.first;
    const EnvelopeKey* previous = nullptr;
    for (float value : order) {
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(key->value, value);
        EXPECT_EQ(key->prev, previous);
        previous = key;
        key = key->next;
    }
    EXPECT_EQ(key, nullptr);
    EXPECT_EQ(envelope.keyCount, 5);
}

TEST(EnvelopeKeys, KeysGoWhereAWalkFromTheFirstKeyPutsThem)
{
    // Each key goes after every key from the first on whose time is not
    // later than its own; a time that is not a number stops that walk.
    const float inf = INFINITY, nan = NAN;
    std::vector<std::vector<float>> orders = {
        {0, 0, 1, 1, 1, 2, 3, 3},               // in time order, equal times in runs
        {3, 2, 2, 1, 0, -1},                    // backwards
        {1, 1, 1, 1},                           // all at one time
        {-inf, -0.0f, 0.0f, -0.0f, inf, inf, 5}, // signed zeros and infinities
        {2, 0, 4, 1, 4, 3, 0, 5, 2},            // mixed
        {0, 1, nan, 2, 3, 1, nan, 0.5f, 4},     // not-a-number times among the others
        {nan, 0, 1, 2},
    };
    // Orders of many keys, where a key before the last finds its place by
    // another way than the walk; equal times come in long runs.
    std::vector<std::vector<float>> manyKeys(4);
    for (int i = 0; i < 120; ++i) {
        manyKeys[0].push_back(float((i * 7) % 5));                        // five times, mixed
        manyKeys[1].push_back(i < 60 ? float(i) : float(119 - i) + 0.5f); // rising, then each before the last
        manyKeys[2].push_back(i % 3 == 0 ? -0.0f : i % 3 == 1 ? 0.0f : (i % 2 ? inf : -inf));
        manyKeys[3].push_back(i == 80 ? nan : float((i * 13) % 11));      // a time that is not a number late
    }
    orders.insert(orders.end(), manyKeys.begin(), manyKeys.end());
    for (const std::vector<float>& times : orders) {
        Envelope envelope;
        std::vector<float> walked; // the values, in the order a walk places them
        std::vector<float> walkedTimes;
        for (size_t i = 0; i < times.size(); ++i) {
            size_t at = 0;
            while (at < walkedTimes.size() && walkedTimes[at] <= times[i])
                ++at;
            walked.insert(walked.begin() + long(at), float(i));
            walkedTimes.insert(walkedTimes.begin() + long(at), times[i]);
            envelope.addKey(makeKey(float(i), times[i], 3));

            std::vector<float> listed;
            const EnvelopeKey* previous = nullptr;
            for (const EnvelopeKey* key = envelope.first; key; key = key->next) {
                EXPECT_EQ(key->prev, previous);
                listed.push_back(key->value);
                previous = key;
            }
            ASSERT_EQ(listed, walked) << "after key " << i << " of " << ::testing::PrintToString(times);
        }
        EXPECT_EQ(envelope.keyCount, int(times.size()));
    }
}

namespace {

std::vector<float> spread(int n, float (*time)(int))
{
    std::vector<float> times;
    for (int i = 0; i < n; ++i)
        times.push_back(time(i));
    return times;
}

// Indices of the times in the order that placing each after every earlier
// one no later than it gives, by a plain walk.
std::vector<float> walkedOrder(const std::vector<float>& times)
{
    std::vector<float> order;
    for (size_t i = 0; i < times.size(); ++i) {
        size_t at = 0;
        while (at < order.size() && times[size_t(order[at])] <= times[i])
            ++at;
        order.insert(order.begin() + long(at), float(i));
    }
    return order;
}

std::vector<float> valuesOf(const Envelope& envelope)
{
    std::vector<float> values;
    for (const EnvelopeKey* key = envelope.first; key; key = key->next)
        values.push_back(key->value);
    return values;
}

} // namespace

TEST(EnvelopeKeys, AReadBlockPlacesItsKeysAsAddingThemOneByOneDoes)
{
    // Keys already there, then a block's key times; a block cut short by a
    // bad line keeps the keys read before it, as adding each when read did.
    struct Case {
        std::vector<float> before;
        std::vector<float> block;
        bool cutShort;
    };
    const Case cases[] = {
        {{}, {0, 0, 1, 1, 1, 2, 3, 3}, false},
        {{}, {3, 2, 2, 1, 0, -1}, false},
        {{}, {0, 9, 1, 8, 2, 7, 3, 6, 4, 5}, false}, // zigzag
        {{}, {-0.0f, 0.0f, -0.0f, 1, 0.0f}, false},
        {{1, 3, 3, 5}, {3, 0, 6, 1, 3, 5}, false},  // among keys already there
        {{2}, {4, 2, 0, 2}, true},
        // Blocks longer than a sort takes by insertion: equal times in an
        // order a sort that does not keep it breaks.
        {{}, std::vector<float>(40, 1.0f), false},
        {{}, spread(40, [](int i) { return float((40 - i) % 3); }), false},
        {spread(50, [](int i) { return float(i % 10); }), spread(40, [](int i) { return float((i * 7) % 9); }), false},
        {spread(50, [](int i) { return float(i); }), spread(40, [](int i) { return 48.5f - float(i % 4); }), true},
    };
    for (const Case& c : cases) {
        Envelope read, added;
        float value = 0;
        for (float time : c.before) {
            read.addKey(makeKey(value, time, 3));
            added.addKey(makeKey(value, time, 3));
            ++value;
        }
        std::ostringstream text;
        text << "{ Envelope\n" << c.block.size() + (c.cutShort ? 1 : 0) << '\n';
        for (float time : c.block) {
            text << "Key " << value << ' ' << time << " 3 0 0 0 0 0 0 0\n";
            added.addKey(makeKey(value, time, 3));
            ++value;
        }
        if (c.cutShort)
            text << "Key 0 0 99 0 0 0 0 0 0 0\n"; // an unknown span type
        text << "}\n";
        std::istringstream in(text.str());
        if (c.cutShort)
            EXPECT_THROW(read.load(in), std::runtime_error);
        else
            ASSERT_TRUE(read.load(in));

        ASSERT_EQ(read.keyCount, added.keyCount) << text.str();
        const EnvelopeKey* previous = nullptr;
        const EnvelopeKey* expected = added.first;
        for (const EnvelopeKey* key = read.first; key; key = key->next, expected = expected->next) {
            ASSERT_NE(expected, nullptr) << text.str();
            EXPECT_EQ(key->prev, previous) << text.str();
            EXPECT_EQ(key->value, expected->value) << text.str();
            EXPECT_EQ(std::signbit(key->time), std::signbit(expected->time)) << text.str();
            previous = key;
        }
        // Keys placed after the read go where they go in the other.
        read.addKey(makeKey(100, 2, 3));
        added.addKey(makeKey(100, 2, 3));
        std::vector<float> readValues, addedValues;
        for (const EnvelopeKey* key = read.first; key; key = key->next)
            readValues.push_back(key->value);
        for (const EnvelopeKey* key = added.first; key; key = key->next)
            addedValues.push_back(key->value);
        EXPECT_EQ(readValues, addedValues) << text.str();
    }
}

TEST(EnvelopeKeys, KeysReadInManyBlocksGoWhereAWalkFromTheFirstKeyPutsThem)
{
    // One block of rising keys, then many blocks of few keys each, before
    // the last key, at equal times and among the others, as a keyframer's
    // channel read from many blocks holds them.
    struct Case {
        const char* name;
        int rising;
        std::vector<std::vector<float>> blocks;
    };
    std::vector<Case> cases = {
        {"one-key blocks just before the last", 60, {}},
        {"one-key blocks at one time", 60, {}},
        {"blocks of three across the keys", 60, {}},
        {"one-key blocks into few keys", 3, {}},
    };
    for (int b = 0; b < 80; ++b) {
        cases[0].blocks.push_back({58.5f + float(b % 2) * 0.25f});
        cases[1].blocks.push_back({20.0f});
        cases[2].blocks.push_back({float(b % 61), float((b * 17) % 60), -1.0f});
        cases[3].blocks.push_back({float(b % 3)});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> times; // of the keys in the order read; a key's value is its index
        std::ostringstream text;
        text << "{ Envelope\n" << c.rising << '\n';
        for (int i = 0; i < c.rising; ++i) {
            text << "Key " << times.size() << ' ' << i << " 3 0 0 0 0 0 0 0\n";
            times.push_back(float(i));
        }
        text << "}\n";
        for (const std::vector<float>& block : c.blocks) {
            text << "{ Envelope\n" << block.size() << '\n';
            for (float time : block) {
                text << "Key " << times.size() << ' ' << time << " 3 0 0 0 0 0 0 0\n";
                times.push_back(time);
            }
            text << "}\n";
        }
        Envelope read;
        std::istringstream in(text.str());
        for (size_t block = 0; block <= c.blocks.size(); ++block)
            ASSERT_TRUE(read.load(in));
        EXPECT_EQ(read.keyCount, int(times.size()));
        EXPECT_EQ(valuesOf(read), walkedOrder(times));
        const EnvelopeKey* previous = nullptr;
        for (const EnvelopeKey* key = read.first; key; previous = key, key = key->next)
            ASSERT_EQ(key->prev, previous);
        // Keys added after the reads, past the last and among the others.
        for (float time : {1000.0f, 0.5f, 20.0f, 1000.0f}) {
            read.addKey(makeKey(float(times.size()), time, 3));
            times.push_back(time);
        }
        EXPECT_EQ(valuesOf(read), walkedOrder(times));
        EXPECT_EQ(read.evaluate(2000), float(times.size() - 1)); // the last key
    }
}

TEST(EnvelopeKeys, KeysAddedByValueTakeTheSamePlacesAsKeysAddedByPointer)
{
    // The first key added by value lives inside the envelope, the others on
    // their own: every mix gives the same list, of keys the envelope owns.
    enum Mode { BY_POINTER, BY_VALUE, ALTERNATING };
    for (Mode mode : {BY_POINTER, BY_VALUE, ALTERNATING}) {
        Envelope envelope;
        const float keys[][2] = {{1, 2}, {2, 0}, {3, 1}, {4, 1}, {5, 2}};
        for (int i = 0; i < 5; ++i) {
            std::unique_ptr<EnvelopeKey> key(makeKey(keys[i][0], keys[i][1], 3));
            if (mode == BY_POINTER || (mode == ALTERNATING && i % 2 == 1)) {
                envelope.addKey(key.release());
            } else {
                // Links of the given key are not taken over.
                EnvelopeKey linked = *key;
                linked.prev = linked.next = key.get();
                envelope.addKey(linked);
            }
        }
        const float order[] = {2, 3, 4, 1, 5};
        const EnvelopeKey* key = envelope.first;
        const EnvelopeKey* previous = nullptr;
        for (float value : order) {
            ASSERT_NE(key, nullptr) << mode;
            EXPECT_EQ(key->value, value) << mode;
            EXPECT_EQ(key->prev, previous) << mode;
            previous = key;
            key = key->next;
        }
        EXPECT_EQ(key, nullptr) << mode;
        EXPECT_EQ(envelope.keyCount, 5) << mode;
        EXPECT_NEAR(envelope.evaluate(1.5f), 2.5f, 1e-5f) << mode;
        std::unique_ptr<Envelope> copy(envelope.clone());
        EXPECT_EQ(copy->keyCount, 5) << mode;
        EXPECT_NEAR(copy->evaluate(1.5f), 2.5f, 1e-5f) << mode;
    }
}

TEST(EnvelopeKeys, NullKeyIsRefused)
{
    Envelope envelope;
    try {
        envelope.addKey(nullptr);
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Tried to add a null key to Envelope!");
    }
    EXPECT_EQ(envelope.keyCount, 0);
}

TEST(EnvelopeKeys, CloneIsIndependentAndKeepsChannelAndBehaviours)
{
    Envelope source;
    source.setChannel(4);
    source.setBehaviors(2, 4);
    source.addKey(makeKey(0, 0, 3));
    source.addKey(makeKey(10, 1, 3));
    std::unique_ptr<Envelope> copy(source.clone());
    EXPECT_EQ(copy->channel, 4);
    EXPECT_EQ(copy->preBehavior, 2);
    EXPECT_EQ(copy->postBehavior, 4);
    EXPECT_EQ(copy->keyCount, 2);
    EXPECT_NEAR(copy->evaluate(1.25f), 12.5f, 1e-4f);
    copy->first->next->value = 100;
    EXPECT_NEAR(source.evaluate(0.5f), 5.0f, 1e-5f);
    EXPECT_NE(copy->first, source.first);
}

// ---- block ----------------------------------------------------------------

TEST(EnvelopeBlock, ReadsKeysAndBehaviours)
{
    std::istringstream in("\t{ Envelope\n"
                          "\t\t2\n"
                          "\t\tKey 1.5 0 3 0 0 0 0 0 0 0 ; first\n"
                          "\t\tKey 3.5 2 1 0.1 0.2 0.3 1 2 3 4\n"
                          "\t\tBehaviors 2 4\n"
                          "\t}\n"
                          "after\n");
    Envelope envelope;
    ASSERT_TRUE(envelope.load(in));
    ASSERT_EQ(envelope.keyCount, 2);
    const EnvelopeKey* second = envelope.first->next;
    EXPECT_EQ(envelope.first->value, 1.5f);
    EXPECT_EQ(second->time, 2.0f);
    EXPECT_EQ(second->shape, 1);
    EXPECT_FLOAT_EQ(second->continuity, 0.2f);
    EXPECT_EQ(second->param[3], 4.0f);
    EXPECT_EQ(envelope.preBehavior, 2);
    EXPECT_EQ(envelope.postBehavior, 4);
    EXPECT_EQ(ScriptReader::readLine(in), "after");
}

TEST(EnvelopeBlock, MissingNumbersStayZeroAndEndOfStreamEndsTheBlock)
{
    std::istringstream in("{ Envelope\n1\nKey 4\n");
    Envelope envelope;
    ASSERT_TRUE(envelope.load(in));
    ASSERT_EQ(envelope.keyCount, 1);
    EXPECT_EQ(envelope.first->value, 4.0f);
    EXPECT_EQ(envelope.first->time, 0.0f);
    EXPECT_EQ(envelope.first->shape, 0);
}

TEST(EnvelopeBlock, MalformedBlocksRaiseTheirMessages)
{
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"Envelope {\n1\nKey 0 0 0\n}\n", "unable to find expected envelope start token"},
        {"", "unable to find expected envelope start token"},
        {"{ Envelope\n2\nKey 0 0 3\nKey 1 1 3\nKey 2 2 3\n}\n", "To many keys in Envelope"},
        {"{ Envelope\n-1\nKey 0 0 3\n}\n", "To many keys in Envelope"},
        // A key line left out for its time still counts.
        {"{ Envelope\n1\nKey 0 0 3\nKey 1 nan 3\n}\n", "To many keys in Envelope"},
        {"{ Envelope\n1\nKey 1 inf 3\nKey 0 0 3\n}\n", "To many keys in Envelope"},
        {"{ Envelope\n0\nKey 1 -inf 3\n}\n", "To many keys in Envelope"},
        {"{ Envelope\n3\nKey 0 0 3\nKey 1 1 3\n}\n", "To few keys in Envelope"},
        {"{ Envelope\n3\nKey 0 0 3\n", "To few keys in Envelope"},
        {"{ Envelope\n1\nKey 0 0 7\n}\n", "Found unknown spantype in Envelope"},
        {"{ Envelope\n1\nKey 0 0 -1\n}\n", "Found unknown spantype in Envelope"},
        {"{ Envelope\n1\nKey 0 0 0\nBehaviors 6 1\n}\n", "unknown pre behavior value"},
        {"{ Envelope\n1\nKey 0 0 0\nBehaviors 1 6\n}\n", "unknown post behavior value"},
        {"{ Envelope\n1\nKey 0 0 0\nBehaviours 1 1\n}\n", "Found unknown token in Envelope"},
        {"{ Envelope\n1\nKey 0 0 0\n; a comment line\n}\n", "Found unknown token in Envelope"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(loadError(c.text), c.message) << c.text;
}

TEST(EnvelopeBlock, KeyTimesThatAreNotFiniteAreLeftOutWithALogLine)
{
    // Each key line still counts towards the block's count; the keys whose
    // time is not finite are not added, and the block reads back as it was.
    struct Case {
        const char* keys;
        int count;
        std::vector<float> times;
        int leftOut;
    } cases[] = {
        {"Key 0NAN\n", 1, {}, 1},
        {"Key 1 nan 3\n", 1, {}, 1},
        {"Key 1 -NaN 3\n", 1, {}, 1},
        {"Key 1 inf 3\n", 1, {}, 1},
        {"Key 1 -infinity 3\n", 1, {}, 1},
        {"Key 1 1e39 3\n", 1, {}, 1},
        {"Key 0 0 3\nKey 0NAN\nKey 2 1 3\n", 3, {0, 1}, 1},
        {"Key 0 2 3\nKey 1 nan 3\nKey 2 inf 3\nKey 3 1 3\n", 4, {1, 2}, 2},
        {"Key 0 0 3\nKey 1 1 3\n", 2, {0, 1}, 0},
    };
    for (const Case& c : cases) {
        const std::string text = "{ Envelope\n" + std::to_string(c.count) + "\n" + c.keys + "Behaviors 1 1\n}\n";
        LogCapture log;
        Envelope envelope;
        std::istringstream in(text);
        ASSERT_NO_THROW(envelope.load(in)) << text;
        std::vector<float> times;
        for (const EnvelopeKey* key = envelope.first; key; key = key->next)
            times.push_back(key->time);
        EXPECT_EQ(times, c.times) << text;
        EXPECT_EQ(envelope.keyCount, int(c.times.size())) << text;
        const std::vector<std::string> lines = splitLines(log.text());
        EXPECT_EQ(int(lines.size()), c.leftOut) << text;
        for (const std::string& line : lines)
            EXPECT_NE(line.find("Envelope: key time is not a finite number, key left out: Key "), std::string::npos)
                << line;

        if (c.times.empty())
            continue; // written as the one zero key of an empty envelope
        std::stringstream written;
        envelope.write(written, 0);
        Envelope copy;
        ASSERT_NO_THROW(copy.load(written)) << written.str();
        std::stringstream again;
        copy.write(again, 0);
        EXPECT_EQ(again.str(), written.str()) << text;
    }
}

TEST(EnvelopeBlock, KeysBeforeAnErrorStay)
{
    Envelope envelope;
    std::istringstream in("{ Envelope\n1\nKey 0 0 3\nKey 1 1 3\n}\n");
    EXPECT_THROW(envelope.load(in), std::runtime_error);
    EXPECT_EQ(envelope.keyCount, 2);
}

TEST(EnvelopeBlock, WriterFormat)
{
    Envelope envelope;
    envelope.addKey(makeKey(0.5f, 0, 3));
    envelope.addKey(makeKey(1e-06f, 1.25f, 1, 2, 3, 0, 0));
    envelope.setBehaviors(0, 5);
    std::ostringstream out;
    EXPECT_TRUE(envelope.write(out, 1));
    EXPECT_EQ(out.str(), "\t{ Envelope\n"
                         "\t\t2\n"
                         "\t\tKey 0.5 0 3 0 0 0 0 0 0 0\n"
                         "\t\tKey 1e-06 1.25 1 0 0 0 2 3 0 0\n"
                         "\t\tBehaviors 0 5\n"
                         "\t}\n");

    Envelope empty;
    std::ostringstream none;
    empty.write(none, 0);
    EXPECT_EQ(none.str(), "{ Envelope\n\t1\n\tKey 0.0 0.0 0 0.0 0.0 0.0 0.0 0.0 0.0 0.0\n\tBehaviors 1 1\n}\n");
}

TEST(EnvelopeBlock, WrittenBlockReadsBackTheSameCurve)
{
    Envelope source;
    const float values[][10] = {
        {1.23457f, -0.5f, 0, 0.25f, -0.5f, 0.75f, 0, 0, 0, 0},
        {-3.14159f, 0.333333f, 1, 0, 0, 0, 1.5f, -2.5f, 0, 0},
        {1e-06f, 1.75f, 5, 0, 0, 0, -0.2f, 0.1f, 0.3f, -0.4f},
        {123457.0f, 2.0f, 4, 0, 0, 0, 0, 0, 0, 0},
        {42.0f, 3.5f, 6, 0, 0, 0, 0.5f, 0.5f, 0, 0},
    };
    for (const auto& v : values) {
        EnvelopeKey* key = new EnvelopeKey(v[0], v[1], v[3], v[4], v[5], v[6], v[7], v[8], v[9]);
        key->shape = static_cast<unsigned short>(v[2]);
        source.addKey(key);
    }
    source.setBehaviors(3, 4);

    std::stringstream text;
    source.write(text, 2);
    Envelope copy;
    ASSERT_TRUE(copy.load(text));
    ASSERT_EQ(copy.keyCount, source.keyCount);
    EXPECT_EQ(copy.preBehavior, 3);
    EXPECT_EQ(copy.postBehavior, 4);
    for (const EnvelopeKey *a = source.first, *b = copy.first; a; a = a->next, b = b->next) {
        EXPECT_FLOAT_EQ(a->value, b->value);
        EXPECT_FLOAT_EQ(a->time, b->time);
        EXPECT_EQ(a->shape, b->shape);
        EXPECT_FLOAT_EQ(a->tension, b->tension);
        EXPECT_FLOAT_EQ(a->continuity, b->continuity);
        EXPECT_FLOAT_EQ(a->bias, b->bias);
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(a->param[i], b->param[i]);
    }
    for (float t = -2.0f; t < 6.0f; t += 0.37f)
        EXPECT_NEAR(copy.evaluate(t), source.evaluate(t), 1e-3f * (1 + std::fabs(source.evaluate(t)))) << t;
}

TEST(EnvelopeBlock, EmptyEnvelopeReadsBackAsOneZeroKey)
{
    Envelope empty;
    std::stringstream text;
    empty.write(text, 0);
    Envelope copy;
    ASSERT_TRUE(copy.load(text));
    ASSERT_EQ(copy.keyCount, 1);
    EXPECT_EQ(copy.first->time, 0.0f);
    EXPECT_EQ(copy.first->value, 0.0f);
    EXPECT_EQ(copy.first->shape, 0);
}

}
