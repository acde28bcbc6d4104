/*
 * Base for pbuffer render targets bound as textures through WGL render-texture. createBuffer picks
 * an 8-bit RGBA, 24-bit depth, single-buffered format, creates the pbuffer, lets the subclass
 * attach a context and makes the GL texture. beginRender and endRender move drawing between
 * pbuffer and window, while bind and unbind attach the pbuffer image to the texture and apply the
 * image state. Each of them except unbind goes through ready, which re-creates a lost pbuffer at
 * its stored size; context switching and destroy belong to subclasses.
 */
#include "render/PBufferImage.h"

#include "app/Extensions.h"
#include "platform/Wgl.h"


PBufferImage::PBufferImage(GLenum target)
    : Image(target)
{
}

PBufferImage::~PBufferImage() = default;

bool PBufferImage::isSupported()
{
    // A class-wide check of the two WGL extension flags that needs no instance.
    return WGL_ARB_pbuffer_Flag && WGL_ARB_render_texture_Flag;
}

bool PBufferImage::extensionsPresent() const
{
    // The entry points must also have been loaded, not only the extension flags set.
    return isSupported() && wglChoosePixelFormatARB && wglCreatePbufferARB && wglBindTexImageARB;
}

bool PBufferImage::create()
{
    // No work is done here; the pbuffer is made only by createBuffer.
    return true;
}

bool PBufferImage::update(int, int, int, int)
{
    return true;
}

bool PBufferImage::makePowerOfTwo()
{
    // The size is kept as given, and no power-of-two rework is done.
    return false;
}

bool PBufferImage::release()
{
    return destroy();
}

bool PBufferImage::createBuffer(int w, int h)
{
    int textureTarget;
    // Only 1-D, 2-D and cube-map targets have a pbuffer texture target; any other target fails
    // before anything is made.
    switch (target) {
    case GL_TEXTURE_1D: textureTarget = platform::WGL_TEXTURE_1D_ARB; break;
    case GL_TEXTURE_2D: textureTarget = platform::WGL_TEXTURE_2D_ARB; break;
    case GL_TEXTURE_CUBE_MAP_ARB: textureTarget = platform::WGL_TEXTURE_CUBE_MAP_ARB; break;
    default: return false;
    }
    if (!extensionsPresent() || !WGL_ARB_pixel_format_Flag)
        return false;
    // A second call replaces the existing pbuffer through the subclass's destroy.
    if (created)
        destroy();

    width = w;
    height = h;
    // The pbuffer is tied to the DC and context current at this point, and creation fails if none
    // is current; width and height are already stored by then.
    windowDC = platform::currentDC();
    windowRC = platform::currentContext();
    if (!windowDC || !windowRC)
        return false;

    const int formatAttributes[] = {
        platform::WGL_SUPPORT_OPENGL_ARB, 1, platform::WGL_DRAW_TO_PBUFFER_ARB, 1, platform::WGL_BIND_TO_TEXTURE_RGBA_ARB, 1,
        platform::WGL_COLOR_BITS_ARB, 32, platform::WGL_RED_BITS_ARB, 8, platform::WGL_GREEN_BITS_ARB, 8,
        platform::WGL_BLUE_BITS_ARB, 8, platform::WGL_ALPHA_BITS_ARB, 8, platform::WGL_DEPTH_BITS_ARB, 24,
        platform::WGL_DOUBLE_BUFFER_ARB, 0, 0,
    };
    int format = 0;
    unsigned int count = 0;
    // One format is asked for; a call that succeeds but matches none fails as well.
    if (!wglChoosePixelFormatARB(windowDC, formatAttributes, nullptr, 1, &format, &count) || count == 0)
        return false;

    // Mipmaps are off, and with PBUFFER_LARGEST off creation fails rather than give a buffer
    // smaller than asked.
    const int bufferAttributes[] = {
        platform::WGL_TEXTURE_FORMAT_ARB, platform::WGL_TEXTURE_RGBA_ARB, platform::WGL_TEXTURE_TARGET_ARB, textureTarget,
        platform::WGL_MIPMAP_TEXTURE_ARB, 0, platform::WGL_PBUFFER_LARGEST_ARB, 0, 0,
    };
    pbuffer = wglCreatePbufferARB(windowDC, format, width, height, bufferAttributes);
    if (!pbuffer)
        return false;
    pbufferDC = wglGetPbufferDCARB(pbuffer);
    // If either the DC or the subclass's context step fails, the DC is released when it was
    // obtained, and the pbuffer is destroyed and nulled, so created stays false.
    if (!pbufferDC || !attachContext()) {
        // What a failed creation made is released here.
        if (pbufferDC)
            wglReleasePbufferDCARB(pbuffer, pbufferDC);
        wglDestroyPbufferARB(pbuffer);
        pbuffer = nullptr;
        pbufferDC = nullptr;
        return false;
    }

    glGenTextures(1, &texture);
    glBindTexture(target, texture);
    setTextureParameters();

    bool cube = target == GL_TEXTURE_CUBE_MAP_ARB;
    // The image state records the filter and wrap for this target: cube maps get mipmapped linear
    // minification and R clamping.
    state.setMinFilter(cube ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    state.setWrap(cube ? ImageState::CLAMP_S_CLAMP_T_CLAMP_R : ImageState::CLAMP_S_CLAMP_T);
    created = true;
    return true;
}

bool PBufferImage::recoverIfLost()
{
    int lost = 0;
    // On every ready check the pbuffer is asked whether it was lost; if it was, it is made again
    // at its stored size.
    wglQueryPbufferARB(pbuffer, platform::WGL_PBUFFER_LOST_ARB, &lost);
    if (!lost)
        return true;
    // Re-created in the window's context, the one it was first made in.
    platform::DeviceContext* dc = platform::currentDC();
    platform::RenderContext* rc = platform::currentContext();
    // With the pbuffer current, the window is made current first so that createBuffer captures the
    // window's DC and context, not the lost pbuffer's.
    bool inPBuffer = dc == pbufferDC;
    if (inPBuffer)
        makeWindowCurrent();
    bool ok = createBuffer(width, height);
    // On failure the previously current pair is put back; on success the window stays current.
    if (!ok && inPBuffer)
        platform::makeCurrent(dc, rc);
    return ok;
}

bool PBufferImage::ready()
{
    // The lost check runs only for a created target whose extensions are present.
    return created && extensionsPresent() && recoverIfLost();
}

bool PBufferImage::beginRender(int w, int h)
{
    if (!ready() || !makePBufferCurrent())
        return false;
    // The pbuffer is single-buffered, so drawing and reading go to its front buffer; endRender
    // switches back to the window's back buffer.
    platform::drawAndReadBuffer(GL_FRONT);
    // The viewport uses the caller's size, not the stored pbuffer size.
    glViewport(0, 0, w, h);
    return true;
}

bool PBufferImage::endRender(int w, int h)
{
    if (!ready() || !makeWindowCurrent())
        return false;
    platform::drawAndReadBuffer(GL_BACK);
    glViewport(0, 0, w, h);
    return true;
}

bool PBufferImage::bind(GLenum unit)
{
    if (!ready())
        return false;
    activateUnit(unit);
    glBindTexture(target, texture);
    glEnable(target);
    // The pbuffer's front-left buffer becomes the texture image; unbind releases it again.
    wglBindTexImageARB(pbuffer, platform::WGL_FRONT_LEFT_ARB);
    state.apply(target, unit);
    return true;
}

bool PBufferImage::unbind(GLenum unit)
{
    // unbind skips the lost check, so the image is released even when the pbuffer was lost.
    if (!created || !extensionsPresent())
        return false;
    activateUnit(unit);
    wglReleaseTexImageARB(pbuffer, platform::WGL_FRONT_LEFT_ARB);
    glDisable(target);
    state.restore(target, unit);
    return true;
}
