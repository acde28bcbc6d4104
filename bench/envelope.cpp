// Envelope evaluation against its floor, a bare linear interpolation over
// the same keys: the ratio is what the key shapes and the list cost.
#include "anim/Envelope.h"

#include <benchmark/benchmark.h>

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

void fill(Envelope& envelope, const Keys& keys, unsigned short shape)
{
    for (size_t i = 0; i < keys.times.size(); ++i) {
        EnvelopeKey* key = new EnvelopeKey(keys.values[i], keys.times[i], 0.1f, -0.2f, 0.3f, 0.5f, 0.5f,
                                           0.1f, 0.2f);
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

// The floor: the same keys in two arrays, a linear scan and a lerp.
void BM_FloorLinearInterpolation(benchmark::State& state)
{
    Keys keys = makeKeys(static_cast<int>(state.range(0)));
    std::vector<float> times = sampleTimes(keys);
    const int last = static_cast<int>(keys.times.size()) - 1;
    for (auto _ : state) {
        for (float t : times) {
            float value;
            if (t <= keys.times[0]) {
                value = keys.values[0];
            } else if (t >= keys.times[last]) {
                value = keys.values[last];
            } else {
                int i = 0;
                while (t > keys.times[i + 1])
                    ++i;
                float u = (t - keys.times[i]) / (keys.times[i + 1] - keys.times[i]);
                value = keys.values[i] + u * (keys.values[i + 1] - keys.values[i]);
            }
            benchmark::DoNotOptimize(value);
        }
    }
    state.SetItemsProcessed(state.iterations() * SAMPLES);
}

}

BENCHMARK(BM_FloorLinearInterpolation)->Arg(2)->Arg(8)->Arg(32)->Arg(128);
BENCHMARK(BM_EnvelopeLinear)->Arg(2)->Arg(8)->Arg(32)->Arg(128);
BENCHMARK(BM_EnvelopeTCB)->Arg(2)->Arg(8)->Arg(32)->Arg(128);
BENCHMARK(BM_EnvelopeBezier2D)->Arg(2)->Arg(8)->Arg(32)->Arg(128);
BENCHMARK(BM_EnvelopeTCBRepeat)->Arg(2)->Arg(8)->Arg(32)->Arg(128);
