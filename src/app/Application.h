#pragma once

#include "app/AppSettings.h"
#include "platform/GLContext.h"
#include "platform/SetupDialog.h"
#include "platform/Window.h"

#include <cstdint>

// The shell the demo runs in: setup dialog, display mode, window, pixel
// format and context, default OpenGL state, window procedure and main loop.
// A derived application fills in the five pure operations.
class Application {
public:
    Application();
    virtual ~Application();

    virtual bool init() = 0;      // false ends the program
    virtual bool shutdown() = 0;  // while the window and context still exist
    virtual void render() = 0;
    virtual void update(float frameSeconds) = 0;
    virtual void resize(int width, int height) = 0;

    void setSettings(const AppSettings& settings);

    // The whole life of the program; returns 0.
    int run(void* instance, void* previousInstance, const char* commandLine, int showCommand);
    bool createWindow(void* instance, void* previousInstance, int showCommand);
    bool changeScreenMode(int width, int height, int bitsPerPixel, int refreshRate);
    bool createContext();
    void releaseContext();
    void initGLState();
    void tickTimer();
    bool isKeyDown(int virtualKey);

    // True when run could not make the window or its context, or init failed
    // (not when the user chose "Reboot"): the program's exit status then says so.
    bool startFailed() const { return failedToStart; }

    static intptr_t setupDialogProc(platform::Dialog* dialog, unsigned message, uintptr_t wParam, intptr_t lParam);
    static intptr_t wndProc(platform::Window* window, unsigned message, uintptr_t wParam, intptr_t lParam);

protected:
    AppSettings settings;

    void* instance = nullptr;
    platform::Window* window = nullptr;
    platform::DeviceContext* dc = nullptr;
    platform::RenderContext* rc = nullptr;

    uint64_t lastCounter = 0;
    uint64_t currentCounter = 0;
    uint64_t counterFrequency = 0;
    double elapsedSeconds = 0.0;
    double frameSeconds = 0.0;

    bool vsync = false;

private:
    bool contextFailed(int step);

    bool failedToStart = false;
};
