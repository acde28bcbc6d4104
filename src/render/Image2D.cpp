/*
 * Holds a 2-D or rectangle texture's pixel buffer and uploads it. create picks GLU mipmaps, a
 * compressed upload or a plain glTexImage2D. update resends the whole buffer, and makePowerOfTwo
 * rescales the picture to a square power-of-two side. allocate and setData each fill the buffer
 * only while none is held, and the destructor frees it with delete[].
 */
#include "render/Image2D.h"

#include "app/Extensions.h"
#include "render/PixelFormat.h"

#include <GL/glu.h>

#include <cstring>

namespace {

// The powers of two from 1 to 2048. makePowerOfTwo compares neighbouring entries, so only indexes
// 0 to 10 start a pair.
const int powerTable[12] = { 1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048 };

// Rows of 1- and 3-byte pixels are not 4-byte aligned.
struct TightPixelStore {
    // Pushes the pixel-store state on construction and pops it at the end of the scope, so the
    // tight packing never outlives the upload that needed it.
    TightPixelStore()
    {
        glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
    }
    ~TightPixelStore() { glPopClientAttrib(); }
};

} // namespace

Image2D::Image2D()
    : Image(GL_TEXTURE_2D)
{
}

Image2D::Image2D(GLenum target)
    : Image(target)
{
}

Image2D::~Image2D()
{
    delete[] pixels;
}

void Image2D::allocate(int w, int h, int f)
{
    if (pixels)
        return;
    bytesPerPixel = pixelFormatBytes(f, bytesPerPixel);
    width = w;
    height = h;
    format = f;
    size_t size = size_t(w > 0 ? w : 0) * size_t(h > 0 ? h : 0) * size_t(bytesPerPixel);
    // The buffer is never zero bytes, so pixels is set and any later allocate or setData does
    // nothing.
    pixels = new uint8_t[size > 0 ? size : 1]();
}

void Image2D::setData(int w, int h, int f, uint8_t* data)
{
    if (!data || pixels)
        return;
    bytesPerPixel = pixelFormatBytes(f, bytesPerPixel);
    width = w;
    height = h;
    format = f;
    pixels = data;
}

void Image2D::setPixel(uint32_t value, int x, int y)
{
    // The byte offset is (x + y·width)·bytesPerPixel. For width 4 and 3 bytes per pixel, (1, 2)
    // starts at byte 27.
    packPixel(pixels + (size_t(x) + size_t(y) * size_t(width)) * size_t(bytesPerPixel), format, value);
}

void Image2D::getPixel(uint32_t& value, int x, int y) const
{
    unpackPixel(pixels + (size_t(x) + size_t(y) * size_t(width)) * size_t(bytesPerPixel), format, value);
}

bool Image2D::create()
{
    if (!Image::create())
        return false;
    TightPixelStore store;
    // Rectangle textures take no mipmaps, so a mipmap filter on one falls through to the
    // single-level paths.
    bool mipmaps = state.minFilter > GL_LINEAR && target != GL_TEXTURE_RECTANGLE_ARB;
    if (mipmaps) {
        // The component count alone would make ALPHA and INTENSITY luminance.
        GLint components = (format == PF_ALPHA || format == PF_INTENSITY)
            ? GLint(glInternalFormat(format))
            : bytesPerPixel;
        if (pixels)
            gluBuild2DMipmaps(target, components, width, height, pixelFormatUploadFormat(format), GL_UNSIGNED_BYTE, pixels);
    } else if (isCompressedFormat(format)) {
        // Each block covers 4 by 4 pixels, in 8 bytes for DXT1 and 16 otherwise. A 10 by 6 DXT1
        // image needs 8 × 2 × 3 = 48 bytes.
        int blockBytes = format == PF_COMPRESSED_RGBA_DXT1 ? 8 : 16;
        GLsizei size = blockBytes * ((height + 3) / 4) * ((width + 3) / 4);
        // Without the compressed-upload entry point the texture is left without an image.
        if (glCompressedTexImage2DARB)
            glCompressedTexImage2DARB(target, 0, pixelFormatUploadFormat(format), width, height, 0, size, pixels);
    } else {
        glTexImage2D(target, 0, glInternalFormat(format), width, height, 0, pixelFormatUploadFormat(format),
            GL_UNSIGNED_BYTE, pixels);
    }
    unbind(GL_TEXTURE0_ARB);
    return true;
}

// The region is ignored: the whole buffer is resent from (0, 0), and bind first creates the
// texture when GL lacks it.
bool Image2D::update(int, int, int, int)
{
    if (!bind(GL_TEXTURE0_ARB))
        return false;
    {
        TightPixelStore store;
        glTexSubImage2D(target, 0, 0, 0, width, height, pixelFormatUploadFormat(format), GL_UNSIGNED_BYTE, pixels);
    }
    unbind(GL_TEXTURE0_ARB);
    return true;
}

bool Image2D::makePowerOfTwo()
{
    if (isCompressedFormat(format))
        return false;
    // A picture that is already square with a power-of-two side is kept unchanged.
    if (width == height)
        for (int t : powerTable)
            if (width == t)
                return true;
    // The side is the lower entry of the first neighbouring pair in the table that brackets the
    // longer side. For example, 300 by 200 gives 256.
    int n = width > height ? width : height;
    int side = 0;
    for (int i = 0; i < 11; ++i) {
        if (powerTable[i] <= n && n <= powerTable[i + 1]) {
            side = powerTable[i];
            break;
        }
    }
    // No table entry fits (a side above 2048): the picture cannot be scaled.
    if (side == 0 || !pixels || bytesPerPixel <= 0)
        return false;
    // The buffer is zero-filled. gluScaleImage returns 0 on success; on any other result the new
    // buffer is freed and the old picture and size are kept.
    uint8_t* scaled = new uint8_t[size_t(side) * size_t(side) * size_t(bytesPerPixel)]();
    GLint result;
    {
        TightPixelStore store;
        result = gluScaleImage(pixelFormatUploadFormat(format), width, height, GL_UNSIGNED_BYTE, pixels, side, side,
            GL_UNSIGNED_BYTE, scaled);
    }
    if (result != 0) {
        delete[] scaled;
        return false;
    }
    delete[] pixels;
    pixels = scaled;
    width = side;
    height = side;
    return true;
}
