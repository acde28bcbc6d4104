#pragma once

#include "platform/GLContext.h"
#include "platform/PBuffer.h"

// The WGL extension functions this layer provides, reached by name through
// getProcAddress, and the extension string that lists them.
namespace platform {

// Attribute names and values of the WGL pixel-format, pbuffer and
// render-texture extensions.
enum WglConstant : int {
    WGL_DRAW_TO_WINDOW_ARB = 0x2001,
    WGL_ACCELERATION_ARB = 0x2003,
    WGL_SUPPORT_OPENGL_ARB = 0x2010,
    WGL_DOUBLE_BUFFER_ARB = 0x2011,
    WGL_PIXEL_TYPE_ARB = 0x2013,
    WGL_COLOR_BITS_ARB = 0x2014,
    WGL_RED_BITS_ARB = 0x2015,
    WGL_GREEN_BITS_ARB = 0x2017,
    WGL_BLUE_BITS_ARB = 0x2019,
    WGL_ALPHA_BITS_ARB = 0x201B,
    WGL_ACCUM_BITS_ARB = 0x201D,
    WGL_DEPTH_BITS_ARB = 0x2022,
    WGL_STENCIL_BITS_ARB = 0x2023,
    WGL_FULL_ACCELERATION_ARB = 0x2027,
    WGL_TYPE_RGBA_ARB = 0x202B,
    WGL_DRAW_TO_PBUFFER_ARB = 0x202D,
    WGL_MAX_PBUFFER_WIDTH_ARB = 0x202F,
    WGL_MAX_PBUFFER_HEIGHT_ARB = 0x2030,
    WGL_PBUFFER_LARGEST_ARB = 0x2033,
    WGL_PBUFFER_WIDTH_ARB = 0x2034,
    WGL_PBUFFER_HEIGHT_ARB = 0x2035,
    WGL_PBUFFER_LOST_ARB = 0x2036,
    WGL_BIND_TO_TEXTURE_RGB_ARB = 0x2070,
    WGL_BIND_TO_TEXTURE_RGBA_ARB = 0x2071,
    WGL_TEXTURE_FORMAT_ARB = 0x2072,
    WGL_TEXTURE_TARGET_ARB = 0x2073,
    WGL_MIPMAP_TEXTURE_ARB = 0x2074,
    WGL_TEXTURE_RGB_ARB = 0x2075,
    WGL_TEXTURE_RGBA_ARB = 0x2076,
    WGL_NO_TEXTURE_ARB = 0x2077,
    WGL_TEXTURE_CUBE_MAP_ARB = 0x2078,
    WGL_TEXTURE_1D_ARB = 0x2079,
    WGL_TEXTURE_2D_ARB = 0x207A,
    WGL_MIPMAP_LEVEL_ARB = 0x207B,
    WGL_CUBE_MAP_FACE_ARB = 0x207C,
    WGL_TEXTURE_CUBE_MAP_POSITIVE_X_ARB = 0x207D,
    WGL_TEXTURE_CUBE_MAP_NEGATIVE_Z_ARB = 0x2082,
    WGL_FRONT_LEFT_ARB = 0x2083,
};

const char* wglGetExtensionsStringARB(DeviceContext* dc);
const char* wglGetExtensionsStringEXT();
int wglSwapIntervalEXT(int interval);
int wglGetSwapIntervalEXT();

// WGL_ARB_pixel_format: the one pbuffer format (RGBA 8 bits each, 24 depth
// and 8 stencil bits, single-buffered); an attribute that cannot be met
// chooses no format.
int wglChoosePixelFormatARB(DeviceContext* dc, const int* intAttributes, const float* floatAttributes,
                            unsigned int maxFormats, int* formats, unsigned int* formatCount);
int wglGetPixelFormatAttribivARB(DeviceContext* dc, int pixelFormat, int layerPlane, unsigned int attributeCount,
                                 const int* attributes, int* values);
int wglGetPixelFormatAttribfvARB(DeviceContext* dc, int pixelFormat, int layerPlane, unsigned int attributeCount,
                                 const int* attributes, float* values);

// WGL_ARB_make_current_read: a context current on a pbuffer or a window.
int wglMakeContextCurrentARB(DeviceContext* drawDC, DeviceContext* readDC, RenderContext* rc);
DeviceContext* wglGetCurrentReadDCARB();

// WGL_ARB_pbuffer: 1-D, 2-D and cube-map targets of an exact size.
PBuffer* wglCreatePbufferARB(DeviceContext* dc, int pixelFormat, int width, int height, const int* attributes);
DeviceContext* wglGetPbufferDCARB(PBuffer* pbuffer);
int wglReleasePbufferDCARB(PBuffer* pbuffer, DeviceContext* dc);
int wglDestroyPbufferARB(PBuffer* pbuffer);
int wglQueryPbufferARB(PBuffer* pbuffer, int attribute, int* value);

// WGL_ARB_render_texture: the colour storage as the texture of the bound unit.
int wglBindTexImageARB(PBuffer* pbuffer, int buffer);
int wglReleaseTexImageARB(PBuffer* pbuffer, int buffer);
int wglSetPbufferAttribARB(PBuffer* pbuffer, const int* attributes);

// The function of that name, or null when no provided extension has it.
void* wglProcAddress(const char* name);

// Tests switch a provided extension off to see the program's path without it.
void setWglExtensionEnabled(const char* name, bool enabled);

} // namespace platform
