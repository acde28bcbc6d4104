#pragma once

// The primary display's modes, and the change for full screen.
namespace platform {

struct DisplayMode {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    int frequency = 0;
};

// False once the index is past the last mode.
bool enumDisplayMode(int index, DisplayMode& mode);
// frequency -1 keeps the current one, 0 takes the display's default.
// False when the display has no such mode.
bool changeDisplayMode(const DisplayMode& mode);
// Back to the display's own mode.
void restoreDisplayMode();

} // namespace platform
