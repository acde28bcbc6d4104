#pragma once

#include <string>

// The application's settings: window, pixel format, display mode and
// start-up choices. A plain record, copied by value.
struct AppSettings {
    AppSettings(const std::string& title = "Application", int width = 640, int height = 480, int colorBits = 32,
                int depthBits = 32, int stencilBits = 0, int accumBits = 0, bool fullscreen = false,
                bool showSetup = false);

    std::string title;
    std::string credits;
    int width;
    int height;
    int colorBits;   // also the bits per pixel of the full-screen mode
    int depthBits;
    int stencilBits;
    int accumBits;
    int refreshRate; // -1 keeps the display's current frequency
    bool fullscreen;
    bool showSetup;
};
