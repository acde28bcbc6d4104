#pragma once

// Shared by this layer's SDL files only: the window record behind the
// opaque handles, and SDL's video start.
#include <SDL.h>

#include "platform/GLContext.h"
#include "platform/Window.h"

#include <string>

namespace platform {

struct DeviceContext {
    Window* window = nullptr;
};

struct Window {
    SDL_Window* sdl = nullptr;
    WindowProc proc = nullptr;
    std::string title;
    int clientWidth = 0;
    int clientHeight = 0;
    bool fullscreen = false;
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

} // namespace platform
