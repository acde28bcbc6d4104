// One frame of the timeline's bookkeeping (activation, update, expiry) for
// a long show of 10,000 effects of one second each, about ten of them inside
// their window at any time, beside its floor: a show of 100 effects with the
// same ten at a time. The ratio shows how the frame grows with the pending list.
#include "effects/Effect.h"
#include "effects/EffectMgr.h"

#include <benchmark/benchmark.h>

namespace {

class QuietEffect : public Effect {
public:
    QuietEffect()
        : Effect(0)
    {
    }
    void update(float time) override { benchmark::DoNotOptimize(time); }
    void render() override {}
};

void BM_EffectMgrUpdate(benchmark::State& state)
{
    EffectMgr& timeline = *EffectMgr::instance;
    timeline.clear();
    timeline.setKeepExpired(true);
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        Effect* effect = new QuietEffect;
        effect->setStart(float(i) * 0.1f);
        effect->setEnd(float(i) * 0.1f + 1.0f);
        effect->setLayer(i % 7);
        timeline.addEffect(effect);
    }
    const float frame = 1.0f / 60.0f;
    float time = 0.0f;
    for (auto _ : state) {
        timeline.update(time);
        time += frame;
        if (time > timeline.getEnd())
            time = 0.0f;
    }
    timeline.clear();
}

} // namespace

BENCHMARK(BM_EffectMgrUpdate)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);
