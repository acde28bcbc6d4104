/*
 * Keeps a shadow-map depth texture: a 32-bit depth texture with no pixel data, sampled linearly
 * with clamped edges. allocate and setData only record the size. create makes the GL texture, and
 * bind recreates it whenever GL no longer knows the name and re-applies the sampling. unbind only
 * disables 2-D texturing on the unit.
 */
#include "render/DepthMap.h"

#include "app/Extensions.h"
#include "render/PixelFormat.h"

namespace {

// Applied on create and again on every bind, so the texture is sampled linearly and clamped
// whatever the ImageState holds.
void setDepthSampling()
{
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
}

} // namespace

DepthMap::DepthMap(GLenum precision)
    : Image2D(precision)
{
    state.setWrap(ImageState::CLAMP_S_CLAMP_T);
    state.setMagFilter(GL_NEAREST);
    state.setEnvMode(GL_MODULATE);
}

// Keeps no buffer: bytesPerPixel stays 0, the format becomes PF_DEPTH_COMPONENT, and the format
// argument is ignored.
void DepthMap::allocate(int w, int h, int)
{
    width = w;
    height = h;
    bytesPerPixel = 0;
    format = PF_DEPTH_COMPONENT;
}

// Image2D::allocate records the size and format and builds its own zero-filled buffer. The
// caller's array is deleted here, so ownership passes in just as with Image2D::setData.
void DepthMap::setData(int w, int h, int f, uint8_t* data)
{
    Image2D::allocate(w, h, f);
    delete[] data;
}

bool DepthMap::create()
{
    if (hasLiveTexture())
        return false;
    if (texture == NO_TEXTURE)
        glGenTextures(1, &texture);
    activateUnit(GL_TEXTURE0_ARB);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    // A null pointer only reserves storage; the depth values come later from rendering or copying.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT32, width, height, 0, GL_DEPTH_COMPONENT,
        GL_UNSIGNED_BYTE, nullptr);
    // Sampled depth values are read as luminance.
    glTexParameteri(GL_TEXTURE_2D, GL_DEPTH_TEXTURE_MODE_ARB, GL_LUMINANCE);
    setDepthSampling();
    unbind(GL_TEXTURE0_ARB);
    return true;
}

bool DepthMap::bind(GLenum unit)
{
    if (!hasLiveTexture())
        create();
    if (texture == NO_TEXTURE)
        return false;
    activateUnit(unit);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    setDepthSampling();
    return true;
}

bool DepthMap::unbind(GLenum unit)
{
    if (texture == NO_TEXTURE)
        return false;
    activateUnit(unit);
    glDisable(GL_TEXTURE_2D);
    return true;
}

bool DepthMap::update(int, int, int, int)
{
    return false;
}
