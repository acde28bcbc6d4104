/*
 * Moves the show offset while a seeking key is down; Left wins when both are.
 */
#include "demo/ShowClock.h"

bool ShowClock::seek(float frameSeconds, bool left, bool right, bool shift)
{
    if (left) {
        timeOffset -= frameSeconds * (shift ? 10.0f : 1.0f);
        return true;
    }
    if (right) {
        timeOffset += frameSeconds * (shift ? 50.0f : 10.0f);
        return true;
    }
    return false;
}
