#pragma once

// Shared by this layer's SDL files only: the window record behind the
// opaque handles, and SDL's video start.
#include <SDL.h>

#include "platform/GLContext.h"
#include "platform/PBuffer.h"
#include "platform/Window.h"

#include <string>

namespace platform {

struct DeviceContext {
    Window* window = nullptr;    // the window drawn through
    PBuffer* pbuffer = nullptr;  // set for a pbuffer's pseudo device context
};

struct RenderContext {
    SDL_GLContext sdl = nullptr;
    RenderContext* sharesWith = nullptr;  // made sharing objects with this one
};

struct Window {
    SDL_Window* sdl = nullptr;
    WindowProc proc = nullptr;
    std::string title;
    int clientWidth = 0;
    int clientHeight = 0;
    bool fullscreen = false;
    bool atOrigin = false;
    bool shown = false;
    bool hasPixelFormat = false;
    PixelFormatDescriptor obtained;
    DeviceContext dc;
};

bool ensureVideo();
Window* windowFromSdl(Uint32 windowId);
// (Re)creates the SDL window behind a handle, with the GL attributes set.
bool createSdlWindow(Window* window, bool opengl);
void setLastError(const std::string& text);
// The display mode asked for full screen (see DisplayMode.h), if any.
bool pendingFullscreenMode(SDL_DisplayMode& mode);

// Render-target emulation (SdlPBuffer.cpp), called on every context switch:
// the framebuffer object of a pbuffer in the new context, or the window's.
void bindPBufferFramebuffer(PBuffer* pbuffer, RenderContext* rc);
void bindWindowFramebuffer(RenderContext* rc);
// A context goes away, and with it the framebuffer objects made in it.
void forgetContextFramebuffers(RenderContext* rc);

} // namespace platform
