// The cost of drawing through a render target: a full-screen quad drawn
// into a 512x512 target and the target drawn back into the window, beside
// its floor, the same two passes drawn into the window with a plain
// texture of the same size (and, for scale, the one flat quad). The same
// two passes through a bare framebuffer object show what the driver itself
// charges for rendering into a texture and then sampling it.
#include "GLBenchContext.h"
#include "render/PBufferImage.h"
#include "render/RenderTarget.h"

#include <GL/glext.h>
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

// An RGBA texture of the target's size, linearly filtered, no content.
GLuint targetSizedTexture()
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, SIZE, SIZE, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

// The second pass: the texture drawn over the window the way a picture is.
void texturedPass(GLuint texture)
{
    glViewport(0, 0, SIZE, SIZE);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glBindTexture(GL_TEXTURE_2D, texture);
    glEnable(GL_TEXTURE_2D);
    glColor3f(1, 1, 1);
    quad();
    glDisable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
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
    timeFrames(state, [&] {
        glColor3f(1, 0, 0);
        quad();
        finish();
    });
}
BENCHMARK(BM_QuadIntoWindow)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The floor: the first pass into the window, then the second with a texture
// of the target's size bound the way a picture is.
void BM_TwoPassesIntoWindow(benchmark::State& state)
{
    if (!haveBenchContext(SIZE, SIZE)) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    GLuint texture = targetSizedTexture();
    timeFrames(state, [&] {
        glViewport(0, 0, SIZE, SIZE);
        glColor3f(1, 0, 0);
        quad();
        texturedPass(texture);
        finish();
    });
    glDeleteTextures(1, &texture);
}
BENCHMARK(BM_TwoPassesIntoWindow)->UseRealTime()->Unit(benchmark::kMicrosecond);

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
    timeFrames(state, [&] {
        target->beginRender(SIZE, SIZE);
        glColor3f(1, 0, 0);
        quad();
        target->endRender(SIZE, SIZE);
        target->bind(GL_TEXTURE0_ARB);
        glColor3f(1, 1, 1);
        quad();
        target->unbind(GL_TEXTURE0_ARB);
        finish();
    });
    destroyRenderTarget(target);
}
BENCHMARK(BM_QuadThroughRenderTarget)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The driver's own floor for the target path: a framebuffer object with a
// colour texture and a depth buffer, drawn into and then sampled.
void BM_TwoPassesThroughFramebuffer(benchmark::State& state)
{
    if (!haveBenchContext(SIZE, SIZE)) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    auto get = [](const char* name) { return platform::getProcAddress(name); };
    auto genFramebuffers = reinterpret_cast<PFNGLGENFRAMEBUFFERSPROC>(get("glGenFramebuffers"));
    auto bindFramebuffer = reinterpret_cast<PFNGLBINDFRAMEBUFFERPROC>(get("glBindFramebuffer"));
    auto deleteFramebuffers = reinterpret_cast<PFNGLDELETEFRAMEBUFFERSPROC>(get("glDeleteFramebuffers"));
    auto framebufferTexture2D = reinterpret_cast<PFNGLFRAMEBUFFERTEXTURE2DPROC>(get("glFramebufferTexture2D"));
    auto genRenderbuffers = reinterpret_cast<PFNGLGENRENDERBUFFERSPROC>(get("glGenRenderbuffers"));
    auto bindRenderbuffer = reinterpret_cast<PFNGLBINDRENDERBUFFERPROC>(get("glBindRenderbuffer"));
    auto deleteRenderbuffers = reinterpret_cast<PFNGLDELETERENDERBUFFERSPROC>(get("glDeleteRenderbuffers"));
    auto renderbufferStorage = reinterpret_cast<PFNGLRENDERBUFFERSTORAGEPROC>(get("glRenderbufferStorage"));
    auto framebufferRenderbuffer = reinterpret_cast<PFNGLFRAMEBUFFERRENDERBUFFERPROC>(get("glFramebufferRenderbuffer"));
    if (!genFramebuffers || !bindFramebuffer || !deleteFramebuffers || !framebufferTexture2D || !genRenderbuffers ||
        !bindRenderbuffer || !deleteRenderbuffers || !renderbufferStorage || !framebufferRenderbuffer) {
        state.SkipWithError("no framebuffer objects");
        return;
    }
    GLuint texture = targetSizedTexture(), depth = 0, framebuffer = 0;
    genRenderbuffers(1, &depth);
    bindRenderbuffer(GL_RENDERBUFFER, depth);
    renderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, SIZE, SIZE);
    genFramebuffers(1, &framebuffer);
    bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    bindFramebuffer(GL_FRAMEBUFFER, 0);
    timeFrames(state, [&] {
        bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glViewport(0, 0, SIZE, SIZE);
        glColor3f(1, 0, 0);
        quad();
        bindFramebuffer(GL_FRAMEBUFFER, 0);
        texturedPass(texture);
        finish();
    });
    deleteFramebuffers(1, &framebuffer);
    deleteRenderbuffers(1, &depth);
    glDeleteTextures(1, &texture);
}
BENCHMARK(BM_TwoPassesThroughFramebuffer)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace
