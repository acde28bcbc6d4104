/*
 * Emulates a Win32-style window and message layer on SDL. Live windows are kept in a global list
 * that isWindow checks before any call through a handle, and each window has a procedure that
 * receives its messages. peekMessage first drains a local posted queue, then translates SDL events
 * into close, size and key messages, and reports a pending quit only when both are empty. Key
 * presses also set a per-key flag that asyncKeyState reads and clears alongside SDL's live
 * keyboard state. ensureVideo must succeed before windows or classes are made, and it refuses
 * SDL's unseen fallback drivers unless they are named explicitly.
 */
#include "platform/SdlVideo.h"

#include "platform/Keys.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <vector>

namespace platform {

namespace {
// Live windows in creation order; the front one receives quit events and key events SDL cannot
// match to a window.
std::vector<Window*> windows;
// Holds postMessage entries and character messages from key presses; peekMessage hands these out
// before polling SDL.
std::deque<Message> posted;
// postQuitMessage sets this and returning MSG_QUIT clears it, so several calls before one peek
// give a single quit carrying the last code.
bool quitPosted = false;
int quitCode = 0;
std::string lastError;

struct RegisteredClass {
    std::string name;
    WindowProc proc;
};
std::vector<RegisteredClass> classes;

// Removes every occurrence of the handle from the list without destroying or deleting the window.
void forget(Window* window)
{
    windows.erase(std::remove(windows.begin(), windows.end(), window), windows.end());
}

// Virtual key of an SDL key, 0 for keys the program does not know.
int virtualKey(SDL_Keycode key)
{
    // For example, SDLK_7 gives '7' and SDLK_q gives 'Q', and both shift keys collapse into
    // VK_SHIFT.
    switch (key) {
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return VK_SHIFT;
    default:
        if (key >= SDLK_0 && key <= SDLK_9)
            return '0' + (key - SDLK_0);
        if (key >= SDLK_a && key <= SDLK_z)
            return 'A' + (key - SDLK_a);
        return 0;
    }
}

// The character a key press gives, as a translated key message would.
int keyCharacter(const SDL_Keysym& sym)
{
    // Escape, Return, Backspace and Tab give their keycodes as control characters, and other
    // printable ASCII keycodes pass through. Modifiers are not consulted, so Shift+a still gives
    // 'a'.
    if (sym.sym == SDLK_ESCAPE || sym.sym == SDLK_RETURN || sym.sym == SDLK_BACKSPACE || sym.sym == SDLK_TAB)
        return int(sym.sym);
    if (sym.sym >= 32 && sym.sym < 127)
        return int(sym.sym);
    return 0;
}

// Declared ahead because translate records presses before the key-state section defines this.
void noteKeyDown(int vk);
} // namespace

void setLastError(const std::string& text)
{
    lastError = text;
}

const char* lastErrorText()
{
    return lastError.c_str();
}

namespace {
// SDL falls back to these when no display answers; their windows are never
// seen, so they are taken only when SDL_VIDEODRIVER names one.
bool isUnseenDriver(const char* name)
{
    // A null driver name does not count as unseen.
    return name && (std::strcmp(name, "offscreen") == 0 || std::strcmp(name, "dummy") == 0);
}
} // namespace

bool ensureVideo()
{
    // Video that is already running counts as success, with no driver check.
    if (SDL_WasInit(SDL_INIT_VIDEO))
        return true;
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // The timer subsystem starts with video and is stopped together with it below.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_TIMER) != 0) {
        setLastError(SDL_GetError());
        return false;
    }
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    // When SDL_VIDEODRIVER is unset or empty and SDL settled on "dummy" or "offscreen", video is
    // shut down again, so the next call retries from scratch. With SDL_VIDEODRIVER=offscreen the
    // driver is accepted.
    if (isUnseenDriver(SDL_GetCurrentVideoDriver()) && !(asked && asked[0])) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_TIMER);
        setLastError("no display to show windows on");
        return false;
    }
    return true;
}

// Records without an SDL window are skipped, and nullptr means the id belongs to no live window.
Window* windowFromSdl(Uint32 windowId)
{
    for (Window* window : windows)
        if (window->sdl && SDL_GetWindowID(window->sdl) == windowId)
            return window;
    return nullptr;
}

bool createSdlWindow(Window* window, bool opengl)
{
    // Recreating discards the old SDL window, while the record keeps all its other fields.
    if (window->sdl) {
        SDL_DestroyWindow(window->sdl);
        window->sdl = nullptr;
    }
    // Windows start hidden; showWindow makes them visible.
    Uint32 flags = SDL_WINDOW_HIDDEN;
    if (opengl)
        flags |= SDL_WINDOW_OPENGL;
    if (window->fullscreen)
        flags |= SDL_WINDOW_BORDERLESS;
    bool origin = window->fullscreen || window->atOrigin;
    int x = origin ? 0 : SDL_WINDOWPOS_UNDEFINED;
    int y = origin ? 0 : SDL_WINDOWPOS_UNDEFINED;
    window->sdl = SDL_CreateWindow(window->title.c_str(), x, y, window->clientWidth, window->clientHeight, flags);
    if (!window->sdl) {
        setLastError(SDL_GetError());
        return false;
    }
    if (window->fullscreen) {
        SDL_DisplayMode mode;
        // With no pending display mode, a full-screen window stays a borderless client-sized
        // window at the origin. Results of the two SDL calls are not checked.
        if (pendingFullscreenMode(mode)) {
            SDL_SetWindowDisplayMode(window->sdl, &mode);
            SDL_SetWindowFullscreen(window->sdl, SDL_WINDOW_FULLSCREEN);
        }
    }
    return true;
}

Window* createWindow(const WindowDesc& desc, WindowProc proc, void* createParam)
{
    if (!ensureVideo() || !proc)
        return nullptr;
    Window* window = new Window;
    window->proc = proc;
    window->title = desc.title ? desc.title : "";
    window->clientWidth = desc.clientWidth;
    window->clientHeight = desc.clientHeight;
    window->fullscreen = desc.fullscreen;
    window->atOrigin = desc.atOrigin;
    // Points the device context back to its window so a context handle leads to its window.
    window->dc.window = window;
    if (!createSdlWindow(window, true)) {
        delete window;
        return nullptr;
    }
    // The window is listed before MSG_CREATE so the procedure can already call through the handle.
    windows.push_back(window);
    // Returning -1 from MSG_CREATE aborts creation: the handle is unlisted, the SDL window
    // destroyed and nullptr returned, with no MSG_DESTROY sent.
    if (proc(window, MSG_CREATE, 0, reinterpret_cast<intptr_t>(createParam)) == -1) {
        forget(window);
        SDL_DestroyWindow(window->sdl);
        delete window;
        return nullptr;
    }
    return window;
}

bool registerClass(const WindowClass& windowClass)
{
    if (!windowClass.name || !windowClass.name[0] || !windowClass.proc || !ensureVideo())
        return false;
    // Registering a name again replaces its procedure, and windows already made keep the procedure
    // they were created with.
    for (RegisteredClass& c : classes) {
        if (c.name == windowClass.name) {
            c.proc = windowClass.proc;
            return true;
        }
    }
    classes.push_back({windowClass.name, windowClass.proc});
    return true;
}

Window* createWindow(const char* className, const WindowDesc& desc, void* createParam)
{
    // A null className matches no class.
    for (const RegisteredClass& c : classes)
        if (className && c.name == className)
            return createWindow(desc, c.proc, createParam);
    setLastError("no such window class");
    return nullptr;
}

bool isWindow(Window* window)
{
    // Membership is tested rather than the handle dereferenced, so handles already destroyed are
    // rejected.
    return window && std::find(windows.begin(), windows.end(), window) != windows.end();
}

void showWindow(Window* window)
{
    if (!isWindow(window) || !window->sdl)
        return;
    SDL_ShowWindow(window->sdl);
    SDL_RaiseWindow(window->sdl);
    window->shown = true;
}

void clientSize(Window* window, int& width, int& height)
{
    // An invalid handle gives 0 by 0; otherwise the size is read from SDL, not from the stored
    // client size.
    width = height = 0;
    if (isWindow(window) && window->sdl)
        SDL_GetWindowSize(window->sdl, &width, &height);
}

bool destroyWindow(Window* window)
{
    if (!isWindow(window))
        return false;
    // MSG_DESTROY is sent while the handle is still listed, so the procedure can still use it.
    window->proc(window, MSG_DESTROY, 0, 0);
    forget(window);
    if (window->sdl)
        SDL_DestroyWindow(window->sdl);
    // Queued messages for this window are dropped so none hands out the deleted handle.
    posted.erase(std::remove_if(posted.begin(), posted.end(), [window](const Message& m) { return m.window == window; }),
                 posted.end());
    delete window;
    return true;
}

namespace {
// Turns one SDL event into a message; false for events without one.
bool translate(const SDL_Event& event, Message& message)
{
    switch (event.type) {
    case SDL_QUIT:
        // SDL's quit becomes a close on the first window, or nothing when there are no windows.
        if (windows.empty())
            return false;
        message = {windows.front(), MSG_CLOSE, 0, 0};
        return true;
    case SDL_WINDOWEVENT: {
        Window* window = windowFromSdl(event.window.windowID);
        if (!window)
            return false;
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
            message = {window, MSG_CLOSE, 0, 0};
            return true;
        }
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            // Each size is masked to 16 bits and packed as width low, height high: 800 by 600
            // gives 0x320 | (0x258 << 16) = 0x02580320.
            int w = event.window.data1 & 0xffff;
            int h = event.window.data2 & 0xffff;
            message = {window, MSG_SIZE, 0, intptr_t(w | (h << 16))};
            return true;
        }
        return false;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        Window* window = windowFromSdl(event.key.windowID);
        if (!window && !windows.empty())
            window = windows.front();
        // A press is recorded for asyncKeyState only when some window exists to receive it.
        int vk = virtualKey(event.key.keysym.sym);
        if (!window)
            return false;
        if (event.type == SDL_KEYDOWN) {
            if (vk)
                noteKeyDown(vk);
            // A translated key press also posts its character.
            int c = keyCharacter(event.key.keysym);
            // The character message waits in the queue, so the next peekMessage returns it before
            // any further SDL event.
            if (c)
                posted.push_back({window, MSG_CHAR, uintptr_t(c), 0});
            // Unknown keys still produce a key message, with wParam 0.
            message = {window, MSG_KEYDOWN, uintptr_t(vk), 0};
        } else {
            message = {window, MSG_KEYUP, uintptr_t(vk), 0};
        }
        return true;
    }
    default:
        return false;
    }
}
} // namespace

bool peekMessage(Message& message)
{
    if (!posted.empty()) {
        message = posted.front();
        posted.pop_front();
        return true;
    }
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        SDL_Event event;
        // Events without a message are consumed and discarded until one translates or SDL's queue
        // is empty.
        while (SDL_PollEvent(&event)) {
            if (translate(event, message))
                return true;
        }
    }
    // The quit comes last, with a null window, only when nothing else is pending.
    if (quitPosted) {
        quitPosted = false;
        message = {nullptr, MSG_QUIT, uintptr_t(quitCode), 0};
        return true;
    }
    return false;
}

intptr_t dispatchMessage(const Message& message)
{
    // Messages for null or destroyed windows, MSG_QUIT among them, return 0 without any procedure
    // being called.
    if (!isWindow(message.window))
        return 0;
    return message.window->proc(message.window, message.id, message.wParam, message.lParam);
}

intptr_t sendMessage(Window* window, unsigned id, uintptr_t wParam, intptr_t lParam)
{
    if (!isWindow(window))
        return 0;
    return window->proc(window, id, wParam, lParam);
}

void postMessage(Window* window, unsigned id, uintptr_t wParam, intptr_t lParam)
{
    // No handle check is made here; dispatchMessage checks the handle when the message is handed
    // out.
    posted.push_back({window, id, wParam, lParam});
}

void postQuitMessage(int exitCode)
{
    quitPosted = true;
    quitCode = exitCode;
}

intptr_t defWindowProc(Window* window, unsigned id, uintptr_t, intptr_t)
{
    // By default a close destroys the window, and every message returns 0.
    if (id == MSG_CLOSE)
        destroyWindow(window);
    return 0;
}

void showCursor(bool show)
{
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

// ---- asynchronous key state ----

namespace {
// One flag per virtual key 1 to 255, set by key-down translation and cleared when asyncKeyState
// reports it.
bool pressedSinceQuery[256];

void noteKeyDown(int vk)
{
    if (vk > 0 && vk < 256)
        pressedSinceQuery[vk] = true;
}

bool isDownNow(int vk)
{
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return false;
    const Uint8* state = SDL_GetKeyboardState(nullptr);
    switch (vk) {
    case VK_ESCAPE: return state[SDL_SCANCODE_ESCAPE];
    case VK_LEFT: return state[SDL_SCANCODE_LEFT];
    case VK_RIGHT: return state[SDL_SCANCODE_RIGHT];
    case VK_SHIFT: return state[SDL_SCANCODE_LSHIFT] || state[SDL_SCANCODE_RSHIFT];
    default: {
        // SDL letter keycodes are lowercase, so 'Q' looks up 'q'. Other codes are used as keycodes
        // directly, and a key without a scancode reads as up.
        SDL_Keycode key = (vk >= 'A' && vk <= 'Z') ? SDL_Keycode(vk - 'A' + 'a') : SDL_Keycode(vk);
        SDL_Scancode code = SDL_GetScancodeFromKey(key);
        return code != SDL_SCANCODE_UNKNOWN && state[code];
    }
    }
}
} // namespace

// A key pressed and released between queries gives only KEY_PRESSED_SINCE_QUERY on the first call
// and 0 on the next. Keys outside 1 to 255 never get that bit.
short asyncKeyState(int virtualKey)
{
    short result = 0;
    if (isDownNow(virtualKey))
        result |= KEY_DOWN_NOW;
    if (virtualKey > 0 && virtualKey < 256 && pressedSinceQuery[virtualKey]) {
        result |= KEY_PRESSED_SINCE_QUERY;
        pressedSinceQuery[virtualKey] = false;
    }
    return result;
}

} // namespace platform
