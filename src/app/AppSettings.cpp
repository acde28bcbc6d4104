/*
 * Builds the settings record from the constructor's arguments, always adding the built-in credits
 * text and a refresh rate of -1, which keeps the display's own frequency.
 */
#include "app/AppSettings.h"

namespace {
const char* const builtInCredits = "Code, graphics and music\nby the demo team.";
}

AppSettings::AppSettings(const std::string& title, int width, int height, int colorBits, int depthBits,
                         int stencilBits, int accumBits, bool fullscreen, bool showSetup)
    : title(title), credits(builtInCredits), width(width), height(height), colorBits(colorBits),
      depthBits(depthBits), stencilBits(stencilBits), accumBits(accumBits), refreshRate(-1),
      fullscreen(fullscreen), showSetup(showSetup)
{
}
