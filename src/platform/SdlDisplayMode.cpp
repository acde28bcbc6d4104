/*
 * Lists the modes of display 0 and records a chosen mode as pending instead of switching to it at
 * once. pendingFullscreenMode hands that mode to the code that goes full screen.
 * restoreDisplayMode only drops it.
 */
#include "platform/DisplayMode.h"
#include "platform/SdlVideo.h"

namespace platform {

namespace {
// Set by changeDisplayMode and cleared by restoreDisplayMode; pending means something only while
// this is true.
bool hasPending = false;
SDL_DisplayMode pending;

int bitsPerPixel(Uint32 format)
{
    // Four-byte formats count as 32 bits, as the display reports them.
    return SDL_BYTESPERPIXEL(format) == 4 ? 32 : int(SDL_BITSPERPIXEL(format));
}
} // namespace

// The index runs from 0 to the count SDL reports for display 0. An index out of range, a failed
// video start or a failed lookup gives false and leaves mode untouched.
bool enumDisplayMode(int index, DisplayMode& mode)
{
    if (!ensureVideo() || index < 0 || index >= SDL_GetNumDisplayModes(0))
        return false;
    SDL_DisplayMode sdl;
    if (SDL_GetDisplayMode(0, index, &sdl) != 0)
        return false;
    mode.width = sdl.w;
    mode.height = sdl.h;
    mode.bitsPerPixel = bitsPerPixel(sdl.format);
    mode.frequency = sdl.refresh_rate;
    return true;
}

bool changeDisplayMode(const DisplayMode& mode)
{
    if (!ensureVideo())
        return false;
    for (int i = 0; i < SDL_GetNumDisplayModes(0); ++i) {
        SDL_DisplayMode sdl;
        if (SDL_GetDisplayMode(0, i, &sdl) != 0)
            continue;
        if (sdl.w != mode.width || sdl.h != mode.height || bitsPerPixel(sdl.format) != mode.bitsPerPixel)
            continue;
        // A frequency of zero or less matches any refresh rate. The first fitting mode in SDL's
        // order wins.
        if (mode.frequency > 0 && sdl.refresh_rate != mode.frequency)
            continue;
        pending = sdl;
        hasPending = true;
        return true;
    }
    setLastError("the display has no such mode");
    return false;
}

void restoreDisplayMode()
{
    hasPending = false;
}

bool pendingFullscreenMode(SDL_DisplayMode& mode)
{
    if (!hasPending)
        return false;
    mode = pending;
    return true;
}

} // namespace platform
