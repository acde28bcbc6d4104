/*
 * Passes through SDL's high-resolution counter and its ticks per second; seconds are their ratio.
 */
#include "platform/Clock.h"

#include <SDL.h>

namespace platform {

uint64_t performanceCounter()
{
    return SDL_GetPerformanceCounter();
}

uint64_t performanceFrequency()
{
    return SDL_GetPerformanceFrequency();
}

} // namespace platform
