// One frame of the glow and the zoom blur through 512x512 render targets,
// beside the floor: the same number of plain full-screen image draws into
// the window (glow: 6 draws, blur: 18).
#include "GLBenchContext.h"
#include "PlainImageFloor.h"
#include "effects/BlurEffect.h"
#include "effects/EffectMgr.h"
#include "effects/GlowEffect.h"
#include "effects/ImageEffect.h"
#include "render/PBufferImage.h"
#include "render/RenderTarget.h"
#include "render/ShaderLoader.h"
#include "render/ShaderMgr.h"

#include <cstdint>
#include <string>

namespace {

constexpr int SIZE = 512;

// The show's own glow program and shader.
const std::string glowScript = std::string(DEMO_SOURCE_DIR) + "/show/data/shader/glow.shader";

// The two targets the filters work through, made once.
bool haveTargets()
{
    static bool ok = [] {
        if (!haveBenchContext(SIZE, SIZE) || !EffectMgr::instance)
            return false;
        const char* names[2] = {"bench.src", "bench.tmp"};
        for (const char* name : names) {
            Image* target = createPBuffer(SIZE, SIZE);
            if (!target)
                return false;
            target->setName(name);
            EffectMgr::instance->addRenderTarget(static_cast<PBufferImage*>(target));
        }
        ShaderLoader loader;
        return loader.load(glowScript, nullptr);
    }();
    return ok;
}

void BM_PlainImageDraws(benchmark::State& state)
{
    if (!haveBenchContext(SIZE, SIZE)) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    ImageEffect effect;
    coverOverlay(effect, opaquePicture(SIZE));
    const int64_t draws = state.range(0);
    timeFrames(state, [&] {
        for (int64_t i = 0; i < draws; ++i)
            effect.render();
        finishDrawing();
    });
    effect.setImage(Ref());
    effect.release();
}
BENCHMARK(BM_PlainImageDraws)->UseRealTime()->Arg(6)->Arg(18)->Unit(benchmark::kMicrosecond);

template <class Filter>
void filterFrame(benchmark::State& state)
{
    if (!haveTargets()) {
        state.SkipWithError("no render targets");
        return;
    }
    Filter filter;
    filter.setSrc("bench.src");
    filter.setDst("bench.tmp");
    timeFrames(state, [&] {
        filter.render();
        finishDrawing();
    });
}

void BM_GlowFrame(benchmark::State& state)
{
    filterFrame<GlowEffect>(state);
}
BENCHMARK(BM_GlowFrame)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_BlurFrame(benchmark::State& state)
{
    filterFrame<BlurEffect>(state);
}
BENCHMARK(BM_BlurFrame)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace
