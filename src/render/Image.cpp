/*
 * Base behaviour of a reference-counted GL texture. create generates the texture name, binds it on
 * unit 0 and applies the ImageState parameters. bind calls create first whenever GL no longer
 * knows the name, so a lost texture is made again. unbind restores the state and disables the
 * target, and release deletes the name. write prints the image as an "Image" script block.
 */
#include "render/Image.h"

#include "app/Extensions.h"
#include "render/PixelFormat.h"

namespace {

struct TargetWord {
    GLenum target;
    const char* word;
};

// Depth precisions share this table with the texture targets, because DepthMap keeps its precision
// in target.
const TargetWord targetWords[] = {
    { GL_TEXTURE_1D, "1D" },
    { GL_TEXTURE_2D, "2D" },
    { GL_TEXTURE_3D, "3D" },
    { GL_DEPTH_COMPONENT16, "DEPTH_16" },
    { GL_DEPTH_COMPONENT24, "DEPTH_24" },
    { GL_DEPTH_COMPONENT32, "DEPTH_32" },
    { GL_TEXTURE_RECTANGLE_ARB, "RECT_2D" },
    { GL_TEXTURE_CUBE_MAP_ARB, "CUBEMAP" },
};

} // namespace

Image::Image(GLenum target)
    : target(target)
{
}

Image::~Image()
{
    if (texture != NO_TEXTURE)
        glDeleteTextures(1, &texture);
}

std::ostream& Image::write(std::ostream& out) const
{
    out << "Image {\n";
    out << "\tType\t";
    // A target missing from the table writes an empty Type value.
    for (const TargetWord& t : targetWords)
        if (t.target == target)
            out << t.word;
    out << "\n";
    const char* formatWord = pixelFormatName(format);
    out << "\tFormat\t" << (formatWord ? formatWord : "") << "\n";
    out << "\tName\t\"" << name << "\"\n";
    out << "\tAlias\t\"" << alias << "\"\n";
    state.write(out);
    out << "}\n";
    return out;
}

void Image::activateUnit(GLenum unit)
{
    // Without the multitexture entry point no unit is selected, and later calls act on whichever
    // unit is already active.
    if (glActiveTextureARB)
        glActiveTextureARB(unit);
}

bool Image::hasLiveTexture() const
{
    // glIsTexture is false for a name that GL has lost or that was never bound, and then bind
    // calls create.
    return texture != NO_TEXTURE && glIsTexture(texture);
}

bool Image::create()
{
    if (hasLiveTexture())
        return false;
    // An existing name is reused; only NO_TEXTURE gets a freshly generated one.
    if (texture == NO_TEXTURE)
        glGenTextures(1, &texture);
    activateUnit(GL_TEXTURE0_ARB);
    glEnable(target);
    glBindTexture(target, texture);
    // The base create uploads nothing. The 1-D and 2-D subclasses upload their pixels after it
    // returns true, while the texture is still bound.
    state.applyParameters(target);
    return true;
}

bool Image::bind(GLenum unit)
{
    if (!hasLiveTexture())
        create();
    if (texture == NO_TEXTURE)
        return false;
    activateUnit(unit);
    glEnable(target);
    glBindTexture(target, texture);
    state.apply(target, unit);
    return true;
}

bool Image::unbind(GLenum unit)
{
    if (texture != NO_TEXTURE) {
        activateUnit(unit);
        state.restore(target, unit);
        glDisable(target);
    }
    return false;
}

bool Image::update(int, int, int, int)
{
    return false;
}

bool Image::release()
{
    if (texture == NO_TEXTURE)
        return false;
    glDeleteTextures(1, &texture);
    texture = NO_TEXTURE;
    return true;
}

bool Image::makePowerOfTwo()
{
    return false;
}

bool Image::copyFromFramebuffer(int xOffset, int yOffset, int x, int y, int width, int height)
{
    if (texture == NO_TEXTURE)
        return false;
    // Binds the texture as GL_TEXTURE_2D on the active unit and copies the framebuffer region into
    // level 0. 2-D texturing is left disabled.
    glBindTexture(GL_TEXTURE_2D, texture);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, xOffset, yOffset, x, y, width, height);
    glDisable(GL_TEXTURE_2D);
    return true;
}

GLenum Image::glFormat(int format)
{
    return pixelFormatGLFormat(format);
}

GLenum Image::glInternalFormat(int format)
{
    return pixelFormatGLInternalFormat(format);
}
