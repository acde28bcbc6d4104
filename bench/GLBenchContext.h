#pragma once

// A hidden window with a current OpenGL context and the extensions loaded,
// made once per bench program, and the timing loop every GL bench uses.
#include "app/Extensions.h"
#include "platform/FreedMemory.h"
#include "platform/GLContext.h"
#include "platform/Window.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

inline intptr_t benchWindowProc(platform::Window* w, unsigned id, uintptr_t wp, intptr_t lp)
{
    return platform::defWindowProc(w, id, wp, lp);
}

// The application's state: culling on, depth test with LEQUAL, normals
// normalised, vertex colours driving the material.
inline void setApplicationGLState()
{
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_NORMALIZE);
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
}

inline bool haveBenchContext(int width, int height)
{
    static bool ok = [width, height] {
        // As the program does: the driver's per-frame memory stays for reuse.
        platform::keepFreedMemory();
        platform::WindowDesc desc;
        desc.clientWidth = width;
        desc.clientHeight = height;
        platform::Window* window = platform::createWindow(desc, benchWindowProc, nullptr);
        if (!window)
            return false;
        platform::DeviceContext* dc = platform::getDC(window);
        platform::PixelFormatDescriptor pf;
        pf.depthBits = 24;
        pf.stencilBits = 8;
        int format = platform::choosePixelFormat(dc, pf);
        if (!format || !platform::setPixelFormat(dc, format, pf))
            return false;
        platform::RenderContext* rc = platform::createContext(dc);
        if (!rc || !platform::makeCurrent(dc, rc))
            return false;
        initExtensions();
        glViewport(0, 0, width, height);
        return true;
    }();
    return ok;
}

// Waits for the drawing to end by reading one pixel back.
inline void finishDrawing()
{
    unsigned char pixel[4];
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    benchmark::DoNotOptimize(pixel[0]);
}

// The timing loop of a GL bench: one frame drawn untimed first, which pays
// the driver's shader compile and the first uploads, then the timed frames.
// GL benches also register ->UseRealTime(): the driver draws on threads of
// its own, so the wall clock is what a frame costs.
template <class Frame>
void timeFrames(benchmark::State& state, Frame frame)
{
    frame();
    for (auto _ : state)
        frame();
}
