/*
 * Draws text as textured quads in a 640 by 480 overlay projection, using a glyph texture taken
 * from the image registry. load looks the texture up and holds the handle, and release gives it
 * back through the registry. begin pushes the enable state, sets up alpha blending without depth
 * and binds the texture; the drawing calls add quads, and end unbinds and pops. Without a loaded
 * texture every drawing call returns at once.
 */
#include "render/Font.h"

#include "app/Extensions.h"
#include "render/GlyphCell.h"
#include "render/Image.h"
#include "render/ImageMgr.h"
#include "render/OverlayProjection.h"

#include <GL/gl.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// One shared buffer serves printf; vsnprintf cuts longer text to 1023 characters.
char formatBuffer[1024];

} // namespace

Font::Font()
    : Singleton(this)
{
}

Font::~Font()
{
    // The registry may be gone already, and its images with it.
    if (!ImageMgr::instance)
        glyphTexture.detach();
}

bool Font::load()
{
    // A second load while a texture is held returns false and keeps the first handle.
    if (glyphTexture || !ImageMgr::instance)
        return false;
    Ref found = ImageMgr::instance->findImage(TEXTURE_NAME);
    if (!found)
        return false;
    glyphTexture = found;
    return true;
}

bool Font::release()
{
    if (!glyphTexture)
        return false;
    // releaseImage resets the handle, and deletes the image when this was its last registry count.
    if (ImageMgr::instance)
        return ImageMgr::instance->releaseImage(glyphTexture);
    glyphTexture.reset();
    return true;
}

void Font::begin()
{
    // GL_ENABLE_BIT saves the lighting, blend, cull and depth-test switches, which glPopAttrib in
    // end restores. The depth mask is not in that group, so end sets it back itself.
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_LIGHTING);
    beginOverlayProjection(0, 640, 0, 480, -1, 1);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    if (Image* image = glyphTexture.as<Image>())
        image->bind(GL_TEXTURE0_ARB);
}

void Font::end()
{
    if (Image* image = glyphTexture.as<Image>())
        image->unbind(GL_TEXTURE0_ARB);
    glDepthMask(GL_TRUE);
    endOverlayProjection();
    glPopAttrib();
}

void Font::drawChar(float x, float y, char c)
{
    if (!glyphTexture)
        return;
    // The quad's corner at (x, y), not its centre.
    const float hw = QUAD_WIDTH * 0.5f;
    const float hh = QUAD_HEIGHT * 0.5f;
    glBegin(GL_QUADS);
    // With QUAD_WIDTH 16 and QUAD_HEIGHT 21, a call at (100, 50) centres the quad on (108, 60.5).
    glyphQuadVertices(c, x + hw, y + hh, hw, hh);
    glEnd();
}

void Font::drawString(float x, float y, const char* text)
{
    if (!glyphTexture || !text)
        return;
    size_t length = std::strlen(text);
    // The advance is fixed: character i starts ADVANCE times i to the right, so the third
    // character is drawn at x + 30.
    for (size_t i = 0; i < length; ++i)
        drawChar(x + ADVANCE * float(i), y, text[i]);
}

void Font::printf(float x, float y, const char* format, ...)
{
    if (!glyphTexture)
        return;
    va_list args;
    va_start(args, format);
    std::vsnprintf(formatBuffer, sizeof formatBuffer, format, args);
    va_end(args);
    drawString(x, y, formatBuffer);
}
