/*
 * Decides which display modes the setup list shows, formats each as entry text, and scans that
 * text back into numbers.
 */
#include "app/ModeList.h"

#include <cstdio>

bool isListedMode(const platform::DisplayMode& mode)
{
    return mode.bitsPerPixel > 8 && mode.width >= 640;
}

std::string modeEntryText(const platform::DisplayMode& mode)
{
    char text[64];
    std::snprintf(text, sizeof text, "%dx%d %d BPP (%d Hz)", mode.width, mode.height, mode.bitsPerPixel,
                  mode.frequency);
    return text;
}

void scanModeEntry(const char* text, int& width, int& height, int& bitsPerPixel, int& frequency)
{
    // For "1024x768 16 BPP (60 Hz)", each %*c skips the x and the "(" and %*s skips "BPP", which
    // yields 1024, 768, 16 and 60.
    if (text)
        std::sscanf(text, "%d %*c %d %d %*s %*c %d", &width, &height, &bitsPerPixel, &frequency);
}
