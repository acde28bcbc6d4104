#pragma once

#include <cstdint>

// Windows and their messages, in the shape of a Win32 window procedure:
// one message at a time, sent messages delivered at once, posted ones queued.
namespace platform {

struct Window;

enum MessageId : unsigned {
    MSG_NONE = 0,
    MSG_CREATE,   // lParam: the creation parameter
    MSG_SIZE,     // lParam: client width in the low 16 bits, height in the high 16
    MSG_CLOSE,
    MSG_DESTROY,
    MSG_KEYDOWN,  // wParam: virtual key
    MSG_KEYUP,    // wParam: virtual key
    MSG_CHAR,     // wParam: character
    MSG_QUIT,     // wParam: exit code
};

struct Message {
    Window* window = nullptr;
    unsigned id = MSG_NONE;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};

typedef intptr_t (*WindowProc)(Window* window, unsigned id, uintptr_t wParam, intptr_t lParam);

struct WindowDesc {
    const char* title = "";
    int clientWidth = 640;
    int clientHeight = 480;
    bool fullscreen = false;  // borderless at (0, 0) in the changed display mode
    bool atOrigin = false;    // a framed window at (0, 0); else the system places it
};

struct WindowClass {
    const char* name = "";
    WindowProc proc = nullptr;
};

// Starts the system's window services and records the class; false when
// they cannot start (no display) or the class has no name or procedure.
bool registerClass(const WindowClass& windowClass);

// Creates the window (not yet shown) and sends MSG_CREATE to its procedure;
// null when the system refuses or the procedure returns -1.
Window* createWindow(const WindowDesc& desc, WindowProc proc, void* createParam);
// The same with the procedure of a registered class; null for an unknown class.
Window* createWindow(const char* className, const WindowDesc& desc, void* createParam);
void showWindow(Window* window);
// Sends MSG_DESTROY, then frees the window.
bool destroyWindow(Window* window);
bool isWindow(Window* window);
void clientSize(Window* window, int& width, int& height);

// Removes one message: posted ones first, then input from the system.
bool peekMessage(Message& message);
intptr_t dispatchMessage(const Message& message);
intptr_t sendMessage(Window* window, unsigned id, uintptr_t wParam, intptr_t lParam);
void postMessage(Window* window, unsigned id, uintptr_t wParam, intptr_t lParam);
void postQuitMessage(int exitCode);
intptr_t defWindowProc(Window* window, unsigned id, uintptr_t wParam, intptr_t lParam);

void showCursor(bool show);

} // namespace platform
