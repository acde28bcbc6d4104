// The cost of drawing through a render target: a full-screen quad drawn
// into a 512x512 target and the target drawn back into the window, beside
// its floor, the same two passes drawn into the window with a plain
// texture of the same size (and, for scale, the one flat quad).
#include "GLBenchContext.h"
#include "render/PBufferImage.h"
#include "render/RenderTarget.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int SIZE = 512;

void quad()
{
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(-1, -1);
    glTexCoord2f(1, 0);
    glVertex2f(1, -1);
    glTexCoord2f(1, 1);
    glVertex2f(1, 1);
    glTexCoord2f(0, 1);
    glVertex2f(-1, 1);
    glEnd();
}

void finish()
{
    unsigned char pixel[4];
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    benchmark::DoNotOptimize(pixel[0]);
}

void BM_QuadIntoWindow(benchmark::State& state)
{
    if (!haveBenchContext(SIZE, SIZE)) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    for (auto _ : state) {
        glColor3f(1, 0, 0);
        quad();
        finish();
    }
}
BENCHMARK(BM_QuadIntoWindow)->Unit(benchmark::kMicrosecond);

// The floor: the first pass into the window, then the second with a texture
// of the target's size bound the way a picture is.
void BM_TwoPassesIntoWindow(benchmark::State& state)
{
    if (!haveBenchContext(SIZE, SIZE)) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, SIZE, SIZE, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glBindTexture(GL_TEXTURE_2D, 0);
    for (auto _ : state) {
        glViewport(0, 0, SIZE, SIZE);
        glColor3f(1, 0, 0);
        quad();
        glViewport(0, 0, SIZE, SIZE);
        glActiveTextureARB(GL_TEXTURE0_ARB);
        glBindTexture(GL_TEXTURE_2D, texture);
        glEnable(GL_TEXTURE_2D);
        glColor3f(1, 1, 1);
        quad();
        glDisable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, 0);
        finish();
    }
    glDeleteTextures(1, &texture);
}
BENCHMARK(BM_TwoPassesIntoWindow)->Unit(benchmark::kMicrosecond);

void BM_QuadThroughRenderTarget(benchmark::State& state)
{
    if (!haveBenchContext(SIZE, SIZE)) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    PBufferImage* target = static_cast<PBufferImage*>(createPBuffer(SIZE, SIZE));
    if (!target) {
        state.SkipWithError("no render target");
        return;
    }
    for (auto _ : state) {
        target->beginRender(SIZE, SIZE);
        glColor3f(1, 0, 0);
        quad();
        target->endRender(SIZE, SIZE);
        target->bind(GL_TEXTURE0_ARB);
        glColor3f(1, 1, 1);
        quad();
        target->unbind(GL_TEXTURE0_ARB);
        finish();
    }
    destroyRenderTarget(target);
}
BENCHMARK(BM_QuadThroughRenderTarget)->Unit(benchmark::kMicrosecond);

} // namespace
