/*
 * Builds WGL-style device and rendering contexts on SDL windows and GL contexts. Each window
 * carries one device context. setPixelFormat probes SDL attribute sets and records what was
 * obtained, and only after that can createContext make contexts, each sharing objects with the
 * context current at its creation. Two globals hold the current device and render context.
 * makeCurrent sets them and binds either a pbuffer's framebuffer or the window's; deleteContext,
 * and setPixelFormat when it rebuilds the current window, clear them.
 */
#include "platform/SdlVideo.h"

#include "platform/Wgl.h"

#include <GL/gl.h>

namespace platform {

namespace {
// The pair last made current through makeCurrent; every shown path sets both or clears both.
DeviceContext* current = nullptr;
RenderContext* currentRc = nullptr;

// Turns a descriptor into SDL attributes for the next window creation. Colour bits of 24 or more
// give 8 bits per channel, 15 to 23 give 5, and fewer give 3. Accumulation bits are split over
// red, green and blue, so 64 asks 16 each. Alpha is asked as zero for both.
void setAttributes(const PixelFormatDescriptor& pf, int depthBits)
{
    int channel = pf.colorBits >= 24 ? 8 : (pf.colorBits >= 15 ? 5 : 3);
    // Resetting first drops any attribute left over from an earlier probe.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, channel);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, channel);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, channel);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, pf.stencilBits);
    int accum = pf.accumBits / 4;
    SDL_GL_SetAttribute(SDL_GL_ACCUM_RED_SIZE, accum);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_GREEN_SIZE, accum);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_BLUE_SIZE, accum);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_ALPHA_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, pf.doubleBuffer ? 1 : 0);
    // A compatibility context: the engine uses the fixed-function pipeline.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, 0);
    // Contexts made under these attributes share nothing; createContext turns sharing on only
    // around its own creation.
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
}
} // namespace

// Null for anything isWindow rejects; the device context lives inside the window.
DeviceContext* getDC(Window* window)
{
    return isWindow(window) ? &window->dc : nullptr;
}

// Device contexts are embedded in their windows, so there is nothing to release.
void releaseDC(Window*, DeviceContext*) {}

// Only one format is offered. Any descriptor with positive colour bits and no negative count gets
// 1, the only value setPixelFormat accepts; the real matching happens there.
int choosePixelFormat(DeviceContext* dc, const PixelFormatDescriptor& asked)
{
    if (!dc || asked.colorBits <= 0 || asked.depthBits < 0 || asked.stencilBits < 0 || asked.accumBits < 0) {
        setLastError("no pixel format matches the request");
        return 0;
    }
    return 1;
}

bool setPixelFormat(DeviceContext* dc, int format, const PixelFormatDescriptor& asked)
{
    if (!dc || format != 1 || !isWindow(dc->window))
        return false;
    Window* window = dc->window;
    if (window->hasPixelFormat) {
        setLastError("the pixel format of a window is set once");
        return false;
    }
    // Depth bits as asked, else the nearest smaller ones; the stencil bits are kept.
    const int depths[] = {asked.depthBits, 24, 16, 0};
    // With depthBits 32 the candidates are 32, 24, 16 and 0. With 20 they are 20, 16 and 0,
    // because 24 is larger than asked and skipped.
    for (int depth : depths) {
        if (depth > asked.depthBits)
            continue;
        setAttributes(asked, depth);
        // Each try calls createSdlWindow after setting the attributes, then a throwaway context
        // reads back what the driver granted.
        if (createSdlWindow(window, true)) {
            SDL_GLContext probe = SDL_GL_CreateContext(window->sdl);
            if (probe) {
                PixelFormatDescriptor got;
                int r = 0, g = 0, b = 0, a = 0, ar = 0, ag = 0, ab = 0, aa = 0, dbl = 0;
                SDL_GL_GetAttribute(SDL_GL_RED_SIZE, &r);
                SDL_GL_GetAttribute(SDL_GL_GREEN_SIZE, &g);
                SDL_GL_GetAttribute(SDL_GL_BLUE_SIZE, &b);
                SDL_GL_GetAttribute(SDL_GL_ALPHA_SIZE, &a);
                SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &got.depthBits);
                SDL_GL_GetAttribute(SDL_GL_STENCIL_SIZE, &got.stencilBits);
                SDL_GL_GetAttribute(SDL_GL_ACCUM_RED_SIZE, &ar);
                SDL_GL_GetAttribute(SDL_GL_ACCUM_GREEN_SIZE, &ag);
                SDL_GL_GetAttribute(SDL_GL_ACCUM_BLUE_SIZE, &ab);
                SDL_GL_GetAttribute(SDL_GL_ACCUM_ALPHA_SIZE, &aa);
                SDL_GL_GetAttribute(SDL_GL_DOUBLEBUFFER, &dbl);
                got.colorBits = r + g + b + a;
                got.accumBits = ar + ag + ab + aa;
                got.doubleBuffer = dbl != 0;
                // The probe is unbound before it is deleted. If the rebuilt window held the
                // current context, the current pair is dropped; otherwise the caller's current
                // context is made current again.
                SDL_GL_MakeCurrent(window->sdl, nullptr);
                SDL_GL_DeleteContext(probe);
                if (current && current->window == window) {
                    current = nullptr;
                    currentRc = nullptr;
                } else if (current && currentRc) {
                    SDL_GL_MakeCurrent(current->window->sdl, currentRc->sdl);
                }
                // The stencil bits must be at least the number asked. Because the same stencil
                // request goes with every depth, a shortfall moves on to the next smaller depth.
                if (got.stencilBits >= asked.stencilBits) {
                    window->obtained = got;
                    window->hasPixelFormat = true;
                    if (window->shown)
                        SDL_ShowWindow(window->sdl);
                    return true;
                }
            }
        }
    }
    // Reached when every depth failed; the message is whatever SDL last reported.
    setLastError(SDL_GetError());
    return false;
}

// A default descriptor for an invalid context; otherwise the values setPixelFormat read back, not
// the values asked.
PixelFormatDescriptor obtainedFormat(DeviceContext* dc)
{
    if (!dc || !isWindow(dc->window))
        return PixelFormatDescriptor();
    return dc->window->obtained;
}

RenderContext* createContext(DeviceContext* dc)
{
    if (!dc || !isWindow(dc->window) || !dc->window->hasPixelFormat) {
        setLastError("the surface has no pixel format");
        return nullptr;
    }
    // A context made while another is current shares its objects, so that a
    // later share-lists call between the two holds (SDL shares at creation).
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, currentRc ? 1 : 0);
    SDL_GLContext sdl = SDL_GL_CreateContext(dc->window->sdl);
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
    if (!sdl) {
        setLastError(SDL_GetError());
        return nullptr;
    }
    // Creating a context makes it current in SDL; keep the caller's current one.
    if (current && currentRc)
        SDL_GL_MakeCurrent(current->window->sdl, currentRc->sdl);
    else
        SDL_GL_MakeCurrent(dc->window->sdl, nullptr);
    // sharesWith records the context current at creation, possibly null; shareLists consults only
    // this link.
    RenderContext* rc = new RenderContext;
    rc->sdl = sdl;
    rc->sharesWith = currentRc;
    return rc;
}

// True only for pairs SDL already made share at creation: the same context, one made while the
// other was current, or two made under the same current context. Every other pair gets false.
bool shareLists(RenderContext* first, RenderContext* second)
{
    if (!first || !second)
        return false;
    return first == second || first->sharesWith == second || second->sharesWith == first ||
           (first->sharesWith && first->sharesWith == second->sharesWith);
}

// A null rc releases whatever is current and succeeds whatever dc is.
bool makeCurrent(DeviceContext* dc, RenderContext* rc)
{
    if (!rc) {
        if (current)
            SDL_GL_MakeCurrent(current->window->sdl, nullptr);
        current = nullptr;
        currentRc = nullptr;
        return true;
    }
    if (!dc || !isWindow(dc->window))
        return false;
    // Work queued in one context is flushed before another takes over.
    if (currentRc && currentRc != rc)
        glFlush();
    // On failure the globals keep the previous pair.
    if (SDL_GL_MakeCurrent(dc->window->sdl, rc->sdl) != 0) {
        setLastError(SDL_GetError());
        return false;
    }
    current = dc;
    currentRc = rc;
    // After the switch, a pbuffer's device context sends drawing to that pbuffer's framebuffer
    // object in this context; a window's device context binds framebuffer 0.
    if (dc->pbuffer)
        bindPBufferFramebuffer(dc->pbuffer, rc);
    else
        bindWindowFramebuffer(rc);
    return true;
}

bool deleteContext(RenderContext* rc)
{
    if (!rc)
        return false;
    // Removes this context's framebuffer records from every pbuffer first, so no record refers to
    // the freed context.
    forgetContextFramebuffers(rc);
    // A current context is unbound from its window and the globals are cleared before SDL deletes
    // it.
    if (rc == currentRc) {
        if (current && isWindow(current->window))
            SDL_GL_MakeCurrent(current->window->sdl, nullptr);
        current = nullptr;
        currentRc = nullptr;
    }
    SDL_GL_DeleteContext(rc->sdl);
    delete rc;
    return true;
}

DeviceContext* currentDC()
{
    return current;
}

RenderContext* currentContext()
{
    return currentRc;
}

bool swapBuffers(DeviceContext* dc)
{
    if (!dc || !isWindow(dc->window))
        return false;
    SDL_GL_SwapWindow(dc->window->sdl);
    return true;
}

// Names beginning with wgl come from the emulated WGL table without starting video. Every other
// name goes through SDL once video is up.
void* getProcAddress(const char* name)
{
    if (!name)
        return nullptr;
    if (name[0] == 'w' && name[1] == 'g' && name[2] == 'l')
        return wglProcAddress(name);
    if (!ensureVideo())
        return nullptr;
    return SDL_GL_GetProcAddress(name);
}

} // namespace platform
