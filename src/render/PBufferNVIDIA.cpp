/*
 * Gives the NVIDIA kind of render target a rendering context of its own on the pbuffer's device
 * context, sharing objects with the window's context. The base class's createBuffer calls
 * attachContext once the device context exists. destroy takes down the texture, the context and
 * the pbuffer in that order, and the destructor calls it only for a created buffer.
 */
#include "render/PBufferNVIDIA.h"

#include "app/Extensions.h"
#include "platform/Wgl.h"


PBufferNVIDIA::PBufferNVIDIA(GLenum target)
    : PBufferImage(target)
{
}

PBufferNVIDIA::~PBufferNVIDIA()
{
    if (created)
        destroy();
}

bool PBufferNVIDIA::attachContext()
{
    pbufferRC = platform::createContext(pbufferDC);
    if (!pbufferRC)
        return false;
    // A context that fails to share with the window's context is deleted at once and pbufferRC is
    // left null, so a failed attach leaves nothing to free.
    if (!platform::shareLists(windowRC, pbufferRC)) {
        platform::deleteContext(pbufferRC);
        pbufferRC = nullptr;
        return false;
    }
    return true;
}

void PBufferNVIDIA::setTextureParameters()
{
    glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP);
    if (target == GL_TEXTURE_CUBE_MAP_ARB)
        glTexParameteri(target, GL_TEXTURE_WRAP_R, GL_CLAMP);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
}

bool PBufferNVIDIA::makePBufferCurrent()
{
    return platform::makeCurrent(pbufferDC, pbufferRC);
}

bool PBufferNVIDIA::makeWindowCurrent()
{
    return platform::makeCurrent(windowDC, windowRC);
}

bool PBufferNVIDIA::destroy()
{
    if (!created || !extensionsPresent())
        return false;
    glDeleteTextures(1, &texture);
    texture = NO_TEXTURE;
    created = false;
    platform::deleteContext(pbufferRC);
    pbufferRC = nullptr;
    // The device context is released before the pbuffer it belongs to is destroyed.
    wglReleasePbufferDCARB(pbuffer, pbufferDC);
    wglDestroyPbufferARB(pbuffer);
    pbuffer = nullptr;
    pbufferDC = nullptr;
    return true;
}
