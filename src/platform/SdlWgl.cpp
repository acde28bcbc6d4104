/*
 * Emulates a set of WGL extension entry points on top of SDL. A mutable table of extension names,
 * each with an enabled flag, drives two things: the space-separated extension string and the
 * lookup of function pointers by name. A function is handed out only while its extension is
 * enabled. Because both the string and the lookup read the flags on every call,
 * setWglExtensionEnabled takes effect at the next query. The swap-interval calls forward to SDL's
 * current GL context.
 */
#include "platform/SdlVideo.h"
#include "platform/Wgl.h"

#include <cstring>

namespace platform {

namespace {
struct ProvidedExtension {
    const char* name;
    bool enabled;
};

// Order here sets the order of names in the extension string, and every entry starts enabled.
ProvidedExtension provided[] = {
    {"WGL_ARB_extensions_string", true},
    {"WGL_EXT_extensions_string", true},
    {"WGL_EXT_swap_control", true},
    {"WGL_ARB_pixel_format", true},
    {"WGL_ARB_make_current_read", true},
    {"WGL_ARB_pbuffer", true},
    {"WGL_ARB_render_texture", true},
};

struct ProvidedFunction {
    const char* name;
    const char* extension;
    void* function;
};

// Each function names its extension by exact string, so a function whose extension is missing from
// provided is never returned, since isEnabled treats unknown names as disabled.
const ProvidedFunction functions[] = {
    {"wglGetExtensionsStringARB", "WGL_ARB_extensions_string", reinterpret_cast<void*>(&wglGetExtensionsStringARB)},
    {"wglGetExtensionsStringEXT", "WGL_EXT_extensions_string", reinterpret_cast<void*>(&wglGetExtensionsStringEXT)},
    {"wglSwapIntervalEXT", "WGL_EXT_swap_control", reinterpret_cast<void*>(&wglSwapIntervalEXT)},
    {"wglGetSwapIntervalEXT", "WGL_EXT_swap_control", reinterpret_cast<void*>(&wglGetSwapIntervalEXT)},
    {"wglChoosePixelFormatARB", "WGL_ARB_pixel_format", reinterpret_cast<void*>(&wglChoosePixelFormatARB)},
    {"wglGetPixelFormatAttribivARB", "WGL_ARB_pixel_format", reinterpret_cast<void*>(&wglGetPixelFormatAttribivARB)},
    {"wglGetPixelFormatAttribfvARB", "WGL_ARB_pixel_format", reinterpret_cast<void*>(&wglGetPixelFormatAttribfvARB)},
    {"wglMakeContextCurrentARB", "WGL_ARB_make_current_read", reinterpret_cast<void*>(&wglMakeContextCurrentARB)},
    {"wglGetCurrentReadDCARB", "WGL_ARB_make_current_read", reinterpret_cast<void*>(&wglGetCurrentReadDCARB)},
    {"wglCreatePbufferARB", "WGL_ARB_pbuffer", reinterpret_cast<void*>(&wglCreatePbufferARB)},
    {"wglGetPbufferDCARB", "WGL_ARB_pbuffer", reinterpret_cast<void*>(&wglGetPbufferDCARB)},
    {"wglReleasePbufferDCARB", "WGL_ARB_pbuffer", reinterpret_cast<void*>(&wglReleasePbufferDCARB)},
    {"wglDestroyPbufferARB", "WGL_ARB_pbuffer", reinterpret_cast<void*>(&wglDestroyPbufferARB)},
    {"wglQueryPbufferARB", "WGL_ARB_pbuffer", reinterpret_cast<void*>(&wglQueryPbufferARB)},
    {"wglBindTexImageARB", "WGL_ARB_render_texture", reinterpret_cast<void*>(&wglBindTexImageARB)},
    {"wglReleaseTexImageARB", "WGL_ARB_render_texture", reinterpret_cast<void*>(&wglReleaseTexImageARB)},
    {"wglSetPbufferAttribARB", "WGL_ARB_render_texture", reinterpret_cast<void*>(&wglSetPbufferAttribARB)},
};

// Each extension-string call rebuilds this, so a pointer from an earlier call can be left dangling
// or show changed flags.
std::string extensionString;

// The first entry with an exactly equal name decides, and an unknown name counts as disabled.
bool isEnabled(const char* extension)
{
    for (const ProvidedExtension& e : provided)
        if (std::strcmp(e.name, extension) == 0)
            return e.enabled;
    return false;
}

const char* buildExtensionString()
{
    // With only WGL_ARB_pbuffer and WGL_ARB_render_texture enabled the result is "WGL_ARB_pbuffer
    // WGL_ARB_render_texture"; with none enabled it is an empty string.
    extensionString.clear();
    for (const ProvidedExtension& e : provided) {
        if (!e.enabled)
            continue;
        // A space goes only between names, never leading or trailing.
        if (!extensionString.empty())
            extensionString += ' ';
        extensionString += e.name;
    }
    return extensionString.c_str();
}
} // namespace

// The device context is ignored, so the result matches the EXT call.
const char* wglGetExtensionsStringARB(DeviceContext*)
{
    return buildExtensionString();
}

const char* wglGetExtensionsStringEXT()
{
    return buildExtensionString();
}

// Gives 1 on success and 0 when no GL context is current or SDL refuses the interval, recording
// SDL's error text for lastErrorText.
int wglSwapIntervalEXT(int interval)
{
    if (SDL_GL_GetCurrentContext() == nullptr || SDL_GL_SetSwapInterval(interval) != 0) {
        setLastError(SDL_GetError());
        return 0;
    }
    return 1;
}

// SDL's value is passed through with no current-context check, unlike the setter.
int wglGetSwapIntervalEXT()
{
    return SDL_GL_GetSwapInterval();
}

// Unknown names and names whose extension is disabled both give nullptr.
void* wglProcAddress(const char* name)
{
    for (const ProvidedFunction& f : functions)
        if (std::strcmp(f.name, name) == 0)
            return isEnabled(f.extension) ? f.function : nullptr;
    return nullptr;
}

// An unknown name is silently ignored; the table cannot grow.
void setWglExtensionEnabled(const char* name, bool enabled)
{
    for (ProvidedExtension& e : provided)
        if (std::strcmp(e.name, name) == 0)
            e.enabled = enabled;
}

} // namespace platform
