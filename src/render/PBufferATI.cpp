/*
 * Pbuffer target that renders with the window's rendering context instead of one of its own:
 * attaching a context does nothing, and switching between pbuffer and window changes only the draw
 * and read device contexts through wglMakeContextCurrentARB. Its texture uses linear filtering and
 * repeat wrapping, with R clamped for cube maps. destroy deletes the GL texture, releases the
 * bound image and destroys the pbuffer.
 */
#include "render/PBufferATI.h"

#include "app/Extensions.h"
#include "core/Logger.h"
#include "platform/Wgl.h"


PBufferATI::PBufferATI(GLenum target)
    : PBufferImage(target)
{
}

PBufferATI::~PBufferATI()
{
    // destroy runs only for a created target, so its not-created log line is not printed from
    // here.
    if (created)
        destroy();
}

bool PBufferATI::extensionsPresent() const
{
    // The make-current-read entry point is needed as well, because both switch methods go through
    // it.
    return PBufferImage::extensionsPresent() && WGL_ARB_make_current_read_Flag && wglMakeContextCurrentARB;
}

bool PBufferATI::attachContext()
{
    // No separate context is made; the window's context serves the pbuffer.
    return true;
}

void PBufferATI::setTextureParameters()
{
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_REPEAT);
    if (target == GL_TEXTURE_CUBE_MAP_ARB)
        glTexParameteri(target, GL_TEXTURE_WRAP_R, GL_CLAMP);
}

bool PBufferATI::makePBufferCurrent()
{
    // Draw and read surfaces are both the pbuffer, with the window's context.
    return wglMakeContextCurrentARB(pbufferDC, pbufferDC, windowRC) != 0;
}

bool PBufferATI::makeWindowCurrent()
{
    return wglMakeContextCurrentARB(windowDC, windowDC, windowRC) != 0;
}

bool PBufferATI::destroy()
{
    // Targets still registered at exit go after the logger.
    if (!created) {
        if (Logger::instance)
            Logger::instance->printf("PBufferATI::destroy() this=%p", static_cast<void*>(this));
        return false;
    }
    // Without the extension entry points nothing is released and created stays true.
    if (!extensionsPresent())
        return false;
    // The results of the release and destroy calls are not checked; once the texture is gone, the
    // target counts as destroyed.
    glDeleteTextures(1, &texture);
    texture = NO_TEXTURE;
    created = false;
    wglReleaseTexImageARB(pbuffer, platform::WGL_FRONT_LEFT_ARB);
    wglDestroyPbufferARB(pbuffer);
    pbuffer = nullptr;
    pbufferDC = nullptr;
    if (Logger::instance)
        Logger::instance->printf("PBufferATI::destroy() this=%p OK", static_cast<void*>(this));
    return true;
}
