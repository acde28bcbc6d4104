#pragma once

#include "platform/Window.h"

// Drawing surfaces and OpenGL contexts, in the shape of a device context,
// a pixel format and a rendering context.
namespace platform {

struct DeviceContext;
struct RenderContext;

struct PixelFormatDescriptor {
    int colorBits = 32;
    int depthBits = 32;
    int stencilBits = 0;
    int accumBits = 0;
    bool doubleBuffer = true;
};

DeviceContext* getDC(Window* window);
void releaseDC(Window* window, DeviceContext* dc);

// 0 when no format can be had; otherwise a format number for setPixelFormat.
int choosePixelFormat(DeviceContext* dc, const PixelFormatDescriptor& asked);
// Sets the surface up with the format. Where the exact depth bits are not
// offered, the nearest that keeps the stencil bits is taken: see obtainedFormat.
bool setPixelFormat(DeviceContext* dc, int format, const PixelFormatDescriptor& asked);
PixelFormatDescriptor obtainedFormat(DeviceContext* dc);

RenderContext* createContext(DeviceContext* dc);
bool makeCurrent(DeviceContext* dc, RenderContext* rc);
bool deleteContext(RenderContext* rc);
// True when the two contexts share their objects (textures, buffers, programs).
bool shareLists(RenderContext* first, RenderContext* second);
DeviceContext* currentDC();
RenderContext* currentContext();
bool swapBuffers(DeviceContext* dc);

// The driver's GL extension string with the extensions this layer provides
// added (GL_HP_occlusion_test, see OcclusionTest.h); null without a context.
const char* glExtensionString();

// OpenGL entry points, and the WGL functions this layer provides by name
// ("wglSwapIntervalEXT", "wglGetExtensionsStringARB", ...).
void* getProcAddress(const char* name);

// The system's text for the last error of this layer; empty when none.
const char* lastErrorText();

} // namespace platform
