// One diffusion frame (grid recomputed from an animated scale, then drawn)
// at 16, 64 and 128 quads per side, beside the floor: one plain full-screen
// image draw of the same opaque picture.
#include "GLBenchContext.h"
#include "PlainImageFloor.h"
#include "anim/Envelope.h"
#include "effects/DiffusionEffect.h"
#include "effects/ImageEffect.h"

#include <sstream>

namespace {

constexpr int SIZE = 512;

void BM_PlainImageDraw(benchmark::State& state)
{
    if (!haveBenchContext(SIZE, SIZE)) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    ImageEffect effect;
    coverOverlay(effect, opaquePicture(SIZE));
    timeFrames(state, [&] {
        effect.render();
        finishDrawing();
    });
    effect.setImage(Ref());
}
BENCHMARK(BM_PlainImageDraw)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_DiffusionFrame(benchmark::State& state)
{
    if (!haveBenchContext(SIZE, SIZE)) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    DiffusionEffect effect;
    effect.setImage(opaquePicture(SIZE));
    effect.resolution = int(state.range(0));
    effect.deformType = 4; // DEFORM_5, the swirl
    Envelope* scale = new Envelope;
    std::istringstream keys("{ Envelope\n2\nKey 0 0 3 0 0 0 0 0 0 0\nKey 1 10 3 0 0 0 0 0 0 0\nBehaviors 2 2\n}\n");
    scale->load(keys);
    effect.setTrack(1, scale);
    effect.init();
    float time = 0.0f;
    timeFrames(state, [&] {
        time += 0.02f;
        effect.update(time);
        effect.render();
        finishDrawing();
    });
}
BENCHMARK(BM_DiffusionFrame)->UseRealTime()->Arg(16)->Arg(64)->Arg(128)->Unit(benchmark::kMicrosecond);

} // namespace
