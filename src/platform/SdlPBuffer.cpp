// Pbuffers emulated with framebuffer objects. A pbuffer owns a colour
// texture and a depth-stencil renderbuffer, made in the context current at
// its creation and shared with every context of that share group; the
// framebuffer objects that draw into them are per context and are made on
// the first switch to the pbuffer in each context.
#include "platform/SdlVideo.h"
#include "platform/Wgl.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <vector>

namespace platform {

// One emulated pbuffer. Its address is the handle, and isPBuffer checks that address against the
// pbuffers list before any use.
struct PBuffer {
    Window* window = nullptr;  // the window whose contexts draw into it
    int width = 0;
    int height = 0;
    // GL_TEXTURE_1D, GL_TEXTURE_2D or GL_TEXTURE_CUBE_MAP, taken from the creation attributes.
    // cubeFace is the face drawn into when the target is a cube map.
    GLenum target = GL_TEXTURE_2D;
    GLenum cubeFace = GL_TEXTURE_CUBE_MAP_POSITIVE_X;
    GLuint colorTexture = 0;
    GLuint depthStencil = 0;
    RenderContext* owner = nullptr;  // the context the storage was made in
    // The device context handed out by wglGetPbufferDCARB. Its pbuffer field points back here, and
    // makeCurrent uses it to pick the framebuffer.
    DeviceContext dc;
    // Set by markPBufferLost and reported by WGL_PBUFFER_LOST_ARB queries.
    bool lost = false;
    // Render-texture state: whether wglBindTexImageARB has bound the colour texture, on which
    // target, and which texture it displaced for the release to restore.
    bool boundAsTexture = false;
    GLenum boundTarget = 0;
    GLuint textureBeforeBind = 0;
    // The wrap modes and filters last set on the colour storage.
    static constexpr int PARAMETERS = 5;
    // The values last pushed to the colour texture, in the order of the parameter list in
    // wglBindTexImageARB. parametersKnown stays false until the first bind fills them.
    GLint parameters[PARAMETERS] = {};
    bool parametersKnown = false;

    // One framebuffer object for each context that has drawn into this pbuffer. attached false
    // means the colour attachment must be redone, as after a cube-face change.
    struct Framebuffer {
        RenderContext* rc;
        GLuint name;
        bool attached;
    };
    std::vector<Framebuffer> framebuffers;
};

namespace {

// Framebuffer and renderbuffer entry points, resolved together; loaded is true only when every one
// was found.
struct FramebufferFunctions {
    PFNGLGENFRAMEBUFFERSPROC genFramebuffers = nullptr;
    PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers = nullptr;
    PFNGLBINDFRAMEBUFFERPROC bindFramebuffer = nullptr;
    PFNGLFRAMEBUFFERTEXTURE1DPROC framebufferTexture1D = nullptr;
    PFNGLFRAMEBUFFERTEXTURE2DPROC framebufferTexture2D = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus = nullptr;
    PFNGLGENRENDERBUFFERSPROC genRenderbuffers = nullptr;
    PFNGLDELETERENDERBUFFERSPROC deleteRenderbuffers = nullptr;
    PFNGLBINDRENDERBUFFERPROC bindRenderbuffer = nullptr;
    PFNGLRENDERBUFFERSTORAGEPROC renderbufferStorage = nullptr;
    PFNGLACTIVETEXTUREPROC activeTexture = nullptr;
    bool loaded = false;
};

FramebufferFunctions fb;
// Every live pbuffer; handles not in it are rejected.
std::vector<PBuffer*> pbuffers;
// The read surface set by wglMakeContextCurrentARB; destroying the pbuffer it points into clears
// it.
DeviceContext* readDC = nullptr;

// The one pixel format pbuffers have.
constexpr int PBUFFER_FORMAT = 1;
// Fixed sizes of that format, matching the RGBA8 texture and the DEPTH24_STENCIL8 renderbuffer
// made for each pbuffer.
constexpr int PBUFFER_COLOR_BITS = 32;
constexpr int PBUFFER_CHANNEL_BITS = 8;
constexpr int PBUFFER_DEPTH_BITS = 24;
constexpr int PBUFFER_STENCIL_BITS = 8;

// Needs a current context. It tries again on later calls until every entry point is found, and
// after that returns at once.
bool loadFramebufferFunctions()
{
    if (fb.loaded)
        return true;
    if (!SDL_GL_GetCurrentContext())
        return false;
    auto get = [](const char* name) { return SDL_GL_GetProcAddress(name); };
    fb.genFramebuffers = reinterpret_cast<PFNGLGENFRAMEBUFFERSPROC>(get("glGenFramebuffers"));
    fb.deleteFramebuffers = reinterpret_cast<PFNGLDELETEFRAMEBUFFERSPROC>(get("glDeleteFramebuffers"));
    fb.bindFramebuffer = reinterpret_cast<PFNGLBINDFRAMEBUFFERPROC>(get("glBindFramebuffer"));
    fb.framebufferTexture1D = reinterpret_cast<PFNGLFRAMEBUFFERTEXTURE1DPROC>(get("glFramebufferTexture1D"));
    fb.framebufferTexture2D = reinterpret_cast<PFNGLFRAMEBUFFERTEXTURE2DPROC>(get("glFramebufferTexture2D"));
    fb.framebufferRenderbuffer = reinterpret_cast<PFNGLFRAMEBUFFERRENDERBUFFERPROC>(get("glFramebufferRenderbuffer"));
    fb.checkFramebufferStatus = reinterpret_cast<PFNGLCHECKFRAMEBUFFERSTATUSPROC>(get("glCheckFramebufferStatus"));
    fb.genRenderbuffers = reinterpret_cast<PFNGLGENRENDERBUFFERSPROC>(get("glGenRenderbuffers"));
    fb.deleteRenderbuffers = reinterpret_cast<PFNGLDELETERENDERBUFFERSPROC>(get("glDeleteRenderbuffers"));
    fb.bindRenderbuffer = reinterpret_cast<PFNGLBINDRENDERBUFFERPROC>(get("glBindRenderbuffer"));
    fb.renderbufferStorage = reinterpret_cast<PFNGLRENDERBUFFERSTORAGEPROC>(get("glRenderbufferStorage"));
    fb.activeTexture = reinterpret_cast<PFNGLACTIVETEXTUREPROC>(get("glActiveTexture"));
    fb.loaded = fb.genFramebuffers && fb.deleteFramebuffers && fb.bindFramebuffer && fb.framebufferTexture1D &&
                fb.framebufferTexture2D && fb.framebufferRenderbuffer && fb.checkFramebufferStatus &&
                fb.genRenderbuffers && fb.deleteRenderbuffers && fb.bindRenderbuffer && fb.renderbufferStorage &&
                fb.activeTexture;
    return fb.loaded;
}

bool isPBuffer(PBuffer* pbuffer)
{
    // A linear search, so a pointer not in the list is rejected without being dereferenced.
    return pbuffer && std::find(pbuffers.begin(), pbuffers.end(), pbuffer) != pbuffers.end();
}

// The binding query for a target; any target other than 1D and cube map is treated as 2D.
GLenum textureBinding(GLenum target)
{
    switch (target) {
    case GL_TEXTURE_1D: return GL_TEXTURE_BINDING_1D;
    case GL_TEXTURE_CUBE_MAP: return GL_TEXTURE_BINDING_CUBE_MAP;
    default: return GL_TEXTURE_BINDING_2D;
    }
}

// Attaches the colour storage and the depth-stencil buffer to the bound framebuffer.
void attachStorage(PBuffer* p)
{
    // A cube map attaches only the face in cubeFace, so changing faces needs a reattach.
    if (p->target == GL_TEXTURE_1D)
        fb.framebufferTexture1D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_1D, p->colorTexture, 0);
    else if (p->target == GL_TEXTURE_CUBE_MAP)
        fb.framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, p->cubeFace, p->colorTexture, 0);
    else
        fb.framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, p->colorTexture, 0);
    // Depth and stencil both come from the one renderbuffer through the combined attachment point.
    fb.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, p->depthStencil);
}

// Null when this context has no framebuffer object for the pbuffer yet.
PBuffer::Framebuffer* framebufferIn(PBuffer* p, RenderContext* rc)
{
    for (PBuffer::Framebuffer& f : p->framebuffers)
        if (f.rc == rc)
            return &f;
    return nullptr;
}

// Makes the pbuffer's framebuffer object of the current context and
// attaches its storage; false when the framebuffer is not complete.
bool makeFramebuffer(PBuffer* p, RenderContext* rc)
{
    // The new object stays bound and is recorded even when incomplete, so deleteFramebuffers can
    // free it later.
    GLuint name = 0;
    fb.genFramebuffers(1, &name);
    fb.bindFramebuffer(GL_FRAMEBUFFER, name);
    attachStorage(p);
    bool complete = fb.checkFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    p->framebuffers.push_back({rc, name, true});
    return complete;
}

// Texture and renderbuffer names belong to the share group, so a context of it must be current.
// The names are zeroed, so a second call does nothing.
void deleteStorage(PBuffer* p)
{
    if (p->colorTexture)
        glDeleteTextures(1, &p->colorTexture);
    if (p->depthStencil)
        fb.deleteRenderbuffers(1, &p->depthStencil);
    p->colorTexture = 0;
    p->depthStencil = 0;
}

// Framebuffer objects belong to single contexts, so each one is deleted with its own context made
// current on the pbuffer's window. The caller's pair is then restored.
void deleteFramebuffers(PBuffer* p)
{
    RenderContext* wasCurrent = currentContext();
    DeviceContext* wasCurrentDC = currentDC();
    for (PBuffer::Framebuffer& f : p->framebuffers) {
        if (f.rc != wasCurrent)
            SDL_GL_MakeCurrent(p->window->sdl, f.rc->sdl);
        fb.deleteFramebuffers(1, &f.name);
    }
    // A switch happened unless the list was empty or held only the current context's object. For
    // example, records for the current context and one other give true.
    bool switched = !p->framebuffers.empty() && !(p->framebuffers.size() == 1 && p->framebuffers[0].rc == wasCurrent);
    p->framebuffers.clear();
    // With no current pair, the context last switched to is released from the pbuffer's window.
    if (wasCurrent && wasCurrentDC) {
        if (switched)
            SDL_GL_MakeCurrent(wasCurrentDC->window->sdl, wasCurrent->sdl);
        // If the caller was drawing into this pbuffer, framebuffer 0 replaces the name just
        // deleted.
        if (wasCurrentDC == &p->dc)
            fb.bindFramebuffer(GL_FRAMEBUFFER, 0);
    } else if (switched) {
        SDL_GL_MakeCurrent(p->window->sdl, nullptr);
    }
}

} // namespace

// Called by makeCurrent after each switch onto a pbuffer's device context. It reuses this
// context's object, reattaching the storage if a face change cleared attached, or makes a new
// object.
void bindPBufferFramebuffer(PBuffer* p, RenderContext* rc)
{
    if (!isPBuffer(p) || !loadFramebufferFunctions())
        return;
    PBuffer::Framebuffer* f = framebufferIn(p, rc);
    if (f) {
        fb.bindFramebuffer(GL_FRAMEBUFFER, f->name);
        if (!f->attached) {
            attachStorage(p);
            f->attached = true;
        }
    } else {
        // Completeness is not checked here; only the creating context's object is checked, in
        // wglCreatePbufferARB.
        makeFramebuffer(p, rc);
    }
    // Drawing and reading go to the colour attachment, because a framebuffer object has no front
    // or back buffer.
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
}

// Binds framebuffer 0 only after the framebuffer functions have loaded; before that no pbuffer
// framebuffer can have been bound.
void bindWindowFramebuffer(RenderContext*)
{
    if (fb.loaded)
        fb.bindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Called before a context is deleted. Only the records are removed, because framebuffer names are
// not shared across contexts.
void forgetContextFramebuffers(RenderContext* rc)
{
    for (PBuffer* p : pbuffers)
        p->framebuffers.erase(std::remove_if(p->framebuffers.begin(), p->framebuffers.end(),
                                             [rc](const PBuffer::Framebuffer& f) { return f.rc == rc; }),
                              p->framebuffers.end());
}

// While a pbuffer is current, mode is ignored: GL_FRONT and GL_BACK both mean its single colour
// attachment.
void drawAndReadBuffer(unsigned mode)
{
    DeviceContext* dc = currentDC();
    GLenum buffer = (dc && dc->pbuffer) ? GLenum(GL_COLOR_ATTACHMENT0) : GLenum(mode);
    glDrawBuffer(buffer);
    glReadBuffer(buffer);
}

void markPBufferLost(PBuffer* pbuffer)
{
    if (isPBuffer(pbuffer))
        pbuffer->lost = true;
}

// ---- WGL_ARB_pixel_format ----

namespace {
// Whether the pbuffer format meets one asked attribute.
bool formatMeets(int attribute, int value)
{
    switch (attribute) {
    case WGL_SUPPORT_OPENGL_ARB:
    case WGL_DRAW_TO_PBUFFER_ARB:
    case WGL_BIND_TO_TEXTURE_RGBA_ARB:
    case WGL_BIND_TO_TEXTURE_RGB_ARB:
        return true;  // met whether asked on or off
    // The format cannot draw to a window, is single-buffered and has no accumulation buffer, so a
    // request is met only when it asks zero for each of these.
    case WGL_DRAW_TO_WINDOW_ARB:
        return value == 0;
    case WGL_ACCELERATION_ARB:
        return value == WGL_FULL_ACCELERATION_ARB;
    case WGL_PIXEL_TYPE_ARB:
        return value == WGL_TYPE_RGBA_ARB;
    case WGL_DOUBLE_BUFFER_ARB:
        return value == 0;
    // Sizes are minimums, met up to the fixed sizes: asking 32 depth bits fails because the format
    // has 24.
    case WGL_COLOR_BITS_ARB:
        return value <= PBUFFER_COLOR_BITS;
    case WGL_RED_BITS_ARB:
    case WGL_GREEN_BITS_ARB:
    case WGL_BLUE_BITS_ARB:
    case WGL_ALPHA_BITS_ARB:
        return value <= PBUFFER_CHANNEL_BITS;
    case WGL_DEPTH_BITS_ARB:
        return value <= PBUFFER_DEPTH_BITS;
    case WGL_STENCIL_BITS_ARB:
        return value <= PBUFFER_STENCIL_BITS;
    case WGL_ACCUM_BITS_ARB:
        return value == 0;
    default:
        return false;  // an attribute the format does not know cannot be met
    }
}

// The value of one attribute of the pbuffer format; false for unknown ones.
bool formatValue(int attribute, int& value)
{
    switch (attribute) {
    case WGL_SUPPORT_OPENGL_ARB:
    case WGL_DRAW_TO_PBUFFER_ARB:
    case WGL_BIND_TO_TEXTURE_RGBA_ARB:
    case WGL_BIND_TO_TEXTURE_RGB_ARB: value = 1; return true;
    case WGL_DRAW_TO_WINDOW_ARB:
    case WGL_DOUBLE_BUFFER_ARB:
    case WGL_ACCUM_BITS_ARB: value = 0; return true;
    case WGL_ACCELERATION_ARB: value = WGL_FULL_ACCELERATION_ARB; return true;
    case WGL_PIXEL_TYPE_ARB: value = WGL_TYPE_RGBA_ARB; return true;
    case WGL_COLOR_BITS_ARB: value = PBUFFER_COLOR_BITS; return true;
    case WGL_RED_BITS_ARB:
    case WGL_GREEN_BITS_ARB:
    case WGL_BLUE_BITS_ARB:
    case WGL_ALPHA_BITS_ARB: value = PBUFFER_CHANNEL_BITS; return true;
    case WGL_DEPTH_BITS_ARB: value = PBUFFER_DEPTH_BITS; return true;
    case WGL_STENCIL_BITS_ARB: value = PBUFFER_STENCIL_BITS; return true;
    case WGL_MAX_PBUFFER_WIDTH_ARB:
    case WGL_MAX_PBUFFER_HEIGHT_ARB: {
        // Reads GL_MAX_TEXTURE_SIZE from the current context.
        GLint size = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
        value = size;
        return true;
    }
    default: return false;
    }
}
} // namespace

// Attribute lists are zero-terminated pairs. Format 1 is returned when every pair is met;
// otherwise the count is 0. The call returns 1 either way, and 0 only when dc or formatCount is
// null.
int wglChoosePixelFormatARB(DeviceContext* dc, const int* intAttributes, const float* floatAttributes,
                            unsigned int maxFormats, int* formats, unsigned int* formatCount)
{
    if (!dc || !formatCount)
        return 0;
    *formatCount = 0;
    bool met = true;
    // A null list asks for nothing and so is met. For example, {WGL_DEPTH_BITS_ARB, 16, 0} yields
    // format 1.
    for (const int* a = intAttributes; a && a[0] != 0; a += 2)
        met = met && formatMeets(a[0], a[1]);
    // Any float attribute at all fails the match.
    if (floatAttributes && floatAttributes[0] != 0.0f)
        met = false;  // no float attributes are known
    if (met) {
        *formatCount = 1;
        if (maxFormats > 0 && formats)
            formats[0] = PBUFFER_FORMAT;
    }
    return 1;
}

int wglGetPixelFormatAttribivARB(DeviceContext* dc, int pixelFormat, int, unsigned int attributeCount,
                                 const int* attributes, int* values)
{
    if (!dc || pixelFormat != PBUFFER_FORMAT || !attributes || !values)
        return 0;
    // Fills values in order and stops at the first unknown attribute with a failure, leaving the
    // earlier values written; the layer plane is ignored.
    for (unsigned int i = 0; i < attributeCount; ++i)
        if (!formatValue(attributes[i], values[i]))
            return 0;
    return 1;
}

int wglGetPixelFormatAttribfvARB(DeviceContext* dc, int pixelFormat, int layerPlane, unsigned int attributeCount,
                                 const int* attributes, float* values)
{
    if (!values)
        return 0;
    std::vector<int> ints(attributeCount);
    // Goes through the integer query and converts, so the two queries agree.
    if (!wglGetPixelFormatAttribivARB(dc, pixelFormat, layerPlane, attributeCount, attributes, ints.data()))
        return 0;
    for (unsigned int i = 0; i < attributeCount; ++i)
        values[i] = float(ints[i]);
    return 1;
}

// ---- WGL_ARB_make_current_read ----

int wglMakeContextCurrentARB(DeviceContext* drawDC, DeviceContext* read, RenderContext* rc)
{
    // One surface is both drawn and read: the read surface follows the draw one.
    if (!makeCurrent(drawDC, rc))
        return 0;
    // A null read surface means the draw surface. Releasing the context with a null rc clears the
    // read surface too.
    readDC = rc ? (read ? read : drawDC) : nullptr;
    return 1;
}

DeviceContext* wglGetCurrentReadDCARB()
{
    // Falls back to the draw surface when no read surface was set, and gives null when no context
    // is current.
    return currentContext() ? (readDC ? readDC : currentDC()) : nullptr;
}

// ---- WGL_ARB_pbuffer ----

PBuffer* wglCreatePbufferARB(DeviceContext* dc, int pixelFormat, int width, int height, const int* attributes)
{
    // The storage is made in the current context, so one must be current and able to load the
    // framebuffer functions.
    if (!dc || !dc->window || pixelFormat != PBUFFER_FORMAT || !currentContext() || !loadFramebufferFunctions()) {
        setLastError("no pbuffer format or no current context");
        return nullptr;
    }
    // Without a texture-target attribute, target stays 0 and the size check below rejects the
    // call.
    GLenum target = 0;
    // Any unknown attribute, a non-RGBA texture format, or a mipmap or largest-size request
    // rejects the call without setting an error.
    for (const int* a = attributes; a && a[0] != 0; a += 2) {
        switch (a[0]) {
        case WGL_TEXTURE_FORMAT_ARB:
            if (a[1] != WGL_TEXTURE_RGBA_ARB)
                return nullptr;
            break;
        case WGL_TEXTURE_TARGET_ARB:
            if (a[1] == WGL_TEXTURE_1D_ARB)
                target = GL_TEXTURE_1D;
            else if (a[1] == WGL_TEXTURE_2D_ARB)
                target = GL_TEXTURE_2D;
            else if (a[1] == WGL_TEXTURE_CUBE_MAP_ARB)
                target = GL_TEXTURE_CUBE_MAP;
            else
                return nullptr;
            break;
        case WGL_MIPMAP_TEXTURE_ARB:
        case WGL_PBUFFER_LARGEST_ARB:
            if (a[1] != 0)
                return nullptr;
            break;
        default:
            return nullptr;
        }
    }
    GLint maxSize = 0, maxRenderbuffer = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxRenderbuffer);
    // Both the texture and the renderbuffer must fit, so the smaller of the two limits bounds
    // width and height.
    maxSize = std::min(maxSize, maxRenderbuffer);
    // A 1D pbuffer's depth-stencil buffer is one row high, like its colour texture; height is
    // still checked and reported as given.
    int storageHeight = target == GL_TEXTURE_1D ? 1 : height;
    // Cube maps need square faces, so 256 by 128 is refused.
    if (target == 0 || width <= 0 || height <= 0 || width > maxSize || height > maxSize ||
        (target == GL_TEXTURE_CUBE_MAP && width != height)) {
        setLastError("pbuffer size or target not available");
        return nullptr;
    }

    PBuffer* p = new PBuffer;
    p->window = dc->window;
    p->width = width;
    p->height = height;
    p->target = target;
    p->owner = currentContext();
    p->dc.window = dc->window;
    p->dc.pbuffer = p;

    // The caller's binding on this target is saved and put back, so creation leaves the active
    // unit's binding as it was.
    GLint previous = 0;
    glGetIntegerv(textureBinding(target), &previous);
    glGenTextures(1, &p->colorTexture);
    glBindTexture(target, p->colorTexture);
    if (target == GL_TEXTURE_1D) {
        glTexImage1D(GL_TEXTURE_1D, 0, GL_RGBA8, width, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    } else if (target == GL_TEXTURE_2D) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    } else {
        for (int face = 0; face < 6; ++face)
            glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, GL_RGBA8, width, height, 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, nullptr);
    }
    // Linear filters are set because the default minification filter uses mipmaps, and no mipmap
    // levels are allocated.
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glBindTexture(target, GLuint(previous));

    fb.genRenderbuffers(1, &p->depthStencil);
    fb.bindRenderbuffer(GL_RENDERBUFFER, p->depthStencil);
    fb.renderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, storageHeight);
    fb.bindRenderbuffer(GL_RENDERBUFFER, 0);

    // The framebuffer object of the creating context, checked now.
    GLint previousFramebuffer = 0;
    // The creating context's object is made now to test completeness, and then the previous
    // framebuffer binding is restored.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFramebuffer);
    bool complete = makeFramebuffer(p, currentContext());
    fb.bindFramebuffer(GL_FRAMEBUFFER, GLuint(previousFramebuffer));
    // Listed before the failure check, because wglDestroyPbufferARB rejects handles that are not
    // in the list.
    pbuffers.push_back(p);
    if (!complete) {
        setLastError("pbuffer framebuffer incomplete");
        wglDestroyPbufferARB(p);
        return nullptr;
    }
    return p;
}

DeviceContext* wglGetPbufferDCARB(PBuffer* pbuffer)
{
    // The pbuffer's own embedded device context; nothing is allocated.
    return isPBuffer(pbuffer) ? &pbuffer->dc : nullptr;
}

int wglReleasePbufferDCARB(PBuffer* pbuffer, DeviceContext* dc)
{
    // Succeeds only for the pair handed out by wglGetPbufferDCARB; nothing is freed.
    return isPBuffer(pbuffer) && dc == &pbuffer->dc ? 1 : 0;
}

int wglDestroyPbufferARB(PBuffer* pbuffer)
{
    if (!isPBuffer(pbuffer))
        return 0;
    if (currentDC() == &pbuffer->dc) {
        // Still drawing into it: back to the window's own framebuffer.
        bindWindowFramebuffer(currentContext());
    }
    // The framebuffers go first, each in its own context, and then the shared storage, only if
    // some context is current.
    deleteFramebuffers(pbuffer);
    if (currentContext())
        deleteStorage(pbuffer);
    pbuffers.erase(std::remove(pbuffers.begin(), pbuffers.end(), pbuffer), pbuffers.end());
    // A read surface that points into the freed pbuffer is cleared.
    if (readDC == &pbuffer->dc)
        readDC = nullptr;
    delete pbuffer;
    return 1;
}

int wglQueryPbufferARB(PBuffer* pbuffer, int attribute, int* value)
{
    if (!isPBuffer(pbuffer) || !value)
        return 0;
    switch (attribute) {
    case WGL_PBUFFER_LOST_ARB: *value = pbuffer->lost ? 1 : 0; return 1;
    case WGL_PBUFFER_WIDTH_ARB: *value = pbuffer->width; return 1;
    case WGL_PBUFFER_HEIGHT_ARB: *value = pbuffer->height; return 1;
    case WGL_TEXTURE_FORMAT_ARB: *value = WGL_TEXTURE_RGBA_ARB; return 1;
    case WGL_TEXTURE_TARGET_ARB:
        *value = pbuffer->target == GL_TEXTURE_1D   ? WGL_TEXTURE_1D_ARB
                 : pbuffer->target == GL_TEXTURE_2D ? WGL_TEXTURE_2D_ARB
                                                    : WGL_TEXTURE_CUBE_MAP_ARB;
        return 1;
    default: return 0;
    }
}

// ---- WGL_ARB_render_texture ----

// The colour storage takes the place of the texture bound on the active
// unit, with that texture's wrap modes and filters, until it is released.
int wglBindTexImageARB(PBuffer* pbuffer, int buffer)
{
    // Refused for any buffer but front-left, while the pbuffer is already bound, or while it is
    // the current draw surface.
    if (!isPBuffer(pbuffer) || buffer != WGL_FRONT_LEFT_ARB || pbuffer->boundAsTexture ||
        currentDC() == &pbuffer->dc)
        return 0;
    GLenum target = pbuffer->target;
    GLint bound = 0;
    glGetIntegerv(textureBinding(target), &bound);
    // If the colour texture is already bound, nothing changes. Otherwise the displaced texture's
    // five parameters are read and copied onto the colour texture.
    if (GLuint(bound) != pbuffer->colorTexture) {
        static const GLenum parameters[PBuffer::PARAMETERS] = {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T,
                                                               GL_TEXTURE_WRAP_R, GL_TEXTURE_MIN_FILTER,
                                                               GL_TEXTURE_MAG_FILTER};
        GLint values[PBuffer::PARAMETERS];
        for (int i = 0; i < PBuffer::PARAMETERS; ++i)
            glGetTexParameteriv(target, parameters[i], &values[i]);
        glBindTexture(target, pbuffer->colorTexture);
        // Only what changed since the last bind: a changed sampler costs the driver.
        for (int i = 0; i < PBuffer::PARAMETERS; ++i) {
            // For example, if only GL_TEXTURE_MIN_FILTER differs from the cached values, a single
            // glTexParameteri call is made.
            if (pbuffer->parametersKnown && pbuffer->parameters[i] == values[i])
                continue;
            glTexParameteri(target, parameters[i], values[i]);
            pbuffer->parameters[i] = values[i];
        }
        pbuffer->parametersKnown = true;
    }
    pbuffer->boundAsTexture = true;
    pbuffer->boundTarget = target;
    // Stored even when the colour texture was bound already; in that case the release binds it
    // again.
    pbuffer->textureBeforeBind = GLuint(bound);
    return 1;
}

int wglReleaseTexImageARB(PBuffer* pbuffer, int buffer)
{
    if (!isPBuffer(pbuffer) || buffer != WGL_FRONT_LEFT_ARB)
        return 0;
    if (!pbuffer->boundAsTexture)
        return 1;  // releasing a buffer that is not bound is harmless
    GLint bound = 0;
    glGetIntegerv(textureBinding(pbuffer->boundTarget), &bound);
    // Restores only while the colour texture is still bound, so a binding the caller changed in
    // between is left alone.
    if (GLuint(bound) == pbuffer->colorTexture)
        glBindTexture(pbuffer->boundTarget, pbuffer->textureBeforeBind);
    pbuffer->boundAsTexture = false;
    return 1;
}

// Accepts only cube-face and mipmap-level attributes; the mipmap level changes nothing.
int wglSetPbufferAttribARB(PBuffer* pbuffer, const int* attributes)
{
    if (!isPBuffer(pbuffer))
        return 0;
    for (const int* a = attributes; a && a[0] != 0; a += 2) {
        if (a[0] == WGL_CUBE_MAP_FACE_ARB) {
            if (a[1] < WGL_TEXTURE_CUBE_MAP_POSITIVE_X_ARB || a[1] > WGL_TEXTURE_CUBE_MAP_NEGATIVE_Z_ARB)
                return 0;
            // The WGL and GL face constants both run in the same order, so the offset maps each
            // WGL face to its GL face.
            pbuffer->cubeFace = GL_TEXTURE_CUBE_MAP_POSITIVE_X + GLenum(a[1] - WGL_TEXTURE_CUBE_MAP_POSITIVE_X_ARB);
            // Every context's object must attach the new face. The current context's object
            // reattaches at once; the others reattach on their next switch to the pbuffer.
            for (PBuffer::Framebuffer& f : pbuffer->framebuffers)
                f.attached = false;
            if (currentDC() == &pbuffer->dc)
                bindPBufferFramebuffer(pbuffer, currentContext());
        } else if (a[0] != WGL_MIPMAP_LEVEL_ARB) {
            return 0;
        }
    }
    return 1;
}

} // namespace platform
