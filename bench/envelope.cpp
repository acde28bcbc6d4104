// Envelope evaluation against its floors over the same keys: a bare linear
// interpolation, so that the ratio is what the key shapes and the list cost,
// and for the 2-D Bezier spans the halving search and cubic written plainly.
#include "anim/Envelope.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

constexpr int SAMPLES = 256;

struct Keys {
    std::vector<float> times;
    std::vector<float> values;
};

Keys makeKeys(int count)
{
    Keys keys;
    for (int i = 0; i < count; ++i) {
        keys.times.push_back(0.5f * i);
        keys.values.push_back(static_cast<float>((i * 7919) % 13) - 6.0f);
    }
    return keys;
}

// The parameters every key of the benches carries: tension, continuity,
// bias, then the incoming tangent or time and value offsets, then the
// outgoing ones.
constexpr float TENSION = 0.1f, CONTINUITY = -0.2f, BIAS = 0.3f;
constexpr float IN_TIME = 0.5f, IN_VALUE = 0.5f, OUT_TIME = 0.1f, OUT_VALUE = 0.2f;

void fill(Envelope& envelope, const Keys& keys, unsigned short shape)
{
    for (size_t i = 0; i < keys.times.size(); ++i) {
        EnvelopeKey* key = new EnvelopeKey(keys.values[i], keys.times[i], TENSION, CONTINUITY, BIAS, IN_TIME,
                                           IN_VALUE, OUT_TIME, OUT_VALUE);
        key->shape = shape;
        envelope.addKey(key);
    }
}

// Times spread over the keys and a little past both ends.
std::vector<float> sampleTimes(const Keys& keys)
{
    std::vector<float> times;
    float end = keys.times.back() + 1.0f;
    for (int i = 0; i < SAMPLES; ++i)
        times.push_back(-1.0f + (end + 1.0f) * i / SAMPLES);
    return times;
}

void evaluateEnvelope(benchmark::State& state, unsigned short shape, unsigned short behavior)
{
    Keys keys = makeKeys(static_cast<int>(state.range(0)));
    Envelope envelope;
    fill(envelope, keys, shape);
    envelope.setBehaviors(behavior, behavior);
    std::vector<float> times = sampleTimes(keys);
    for (auto _ : state) {
        for (float t : times)
            benchmark::DoNotOptimize(envelope.evaluate(t));
    }
    state.SetItemsProcessed(state.iterations() * SAMPLES);
}

void BM_EnvelopeTCB(benchmark::State& state)
{
    evaluateEnvelope(state, Envelope::SHAPE_TCB, Envelope::BEHAVIOR_CONSTANT);
}

void BM_EnvelopeLinear(benchmark::State& state)
{
    evaluateEnvelope(state, Envelope::SHAPE_LINEAR, Envelope::BEHAVIOR_CONSTANT);
}

void BM_EnvelopeBezier2D(benchmark::State& state)
{
    evaluateEnvelope(state, Envelope::SHAPE_BEZIER2D, Envelope::BEHAVIOR_CONSTANT);
}

void BM_EnvelopeTCBRepeat(benchmark::State& state)
{
    evaluateEnvelope(state, Envelope::SHAPE_TCB, Envelope::BEHAVIOR_OFFSET_REPEAT);
}

// The floors' frame: the keys in two arrays, constant behaviours, and the
// span found by a scan from the first key; value(keys, i, t) is the value
// inside the span that starts at key i.
template <class SpanValue>
void evaluateFloor(benchmark::State& state, SpanValue value)
{
    Keys keys = makeKeys(static_cast<int>(state.range(0)));
    std::vector<float> times = sampleTimes(keys);
    const int last = static_cast<int>(keys.times.size()) - 1;
    for (auto _ : state) {
        for (float t : times) {
            float result;
            if (t < keys.times[0]) {
                result = keys.values[0];
            } else if (t > keys.times[last]) {
                result = keys.values[last];
            } else {
                int i = 0;
                while (t > keys.times[i + 1])
                    ++i;
                result = value(keys, i, t);
            }
            benchmark::DoNotOptimize(result);
        }
    }
    state.SetItemsProcessed(state.iterations() * SAMPLES);
}

// The floor: a lerp.
void BM_FloorLinearInterpolation(benchmark::State& state)
{
    evaluateFloor(state, [](const Keys& keys, int i, float t) {
        float u = (t - keys.times[i]) / (keys.times[i + 1] - keys.times[i]);
        return keys.values[i] + u * (keys.values[i + 1] - keys.values[i]);
    });
}

float cubicBezier(float a, float b, float c, float d, float u)
{
    float w = 1.0f - u;
    return w * w * w * a + 3.0f * w * w * u * b + 3.0f * w * u * u * c + u * u * u * d;
}

// The floor of the 2-D Bezier spans over the keys of BM_EnvelopeBezier2D: a
// key's own time gives its value, and between the keys the halving search
// (bounded at 64 steps) and the value cubic are written plainly.
void BM_EnvelopeBezierHalvingFloor(benchmark::State& state)
{
    evaluateFloor(state, [](const Keys& keys, int i, float t) {
        const float t0 = keys.times[i], t1 = keys.times[i + 1];
        const float v0 = keys.values[i], v1 = keys.values[i + 1];
        if (t == t0)
            return v0;
        if (t == t1)
            return v1;
        const float x1 = t0 + OUT_TIME, x2 = t1 + IN_TIME;
        float u0 = 0.0f, u1 = 1.0f, u = 0.5f;
        for (int step = 0; step < 64 && std::fabs(t - cubicBezier(t0, x1, x2, t1, u)) > 0.0001f; ++step) {
            if (cubicBezier(t0, x1, x2, t1, u) > t)
                u1 = u;
            else
                u0 = u;
            u = u0 + (u1 - u0) / 2.0f;
        }
        return cubicBezier(v0, v0 + OUT_VALUE, v1 + IN_VALUE, v1, u);
    });
}

}

BENCHMARK(BM_FloorLinearInterpolation)->Arg(2)->Arg(8)->Arg(32)->Arg(128);
BENCHMARK(BM_EnvelopeLinear)->Arg(2)->Arg(8)->Arg(32)->Arg(128);
BENCHMARK(BM_EnvelopeTCB)->Arg(2)->Arg(8)->Arg(32)->Arg(128);
BENCHMARK(BM_EnvelopeBezierHalvingFloor)->Arg(2)->Arg(8)->Arg(32)->Arg(128);
BENCHMARK(BM_EnvelopeBezier2D)->Arg(2)->Arg(8)->Arg(32)->Arg(128);
BENCHMARK(BM_EnvelopeTCBRepeat)->Arg(2)->Arg(8)->Arg(32)->Arg(128);
