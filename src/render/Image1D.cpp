/*
 * Holds a 1-D texture's pixel row and uploads it in create. When the minifying filter needs
 * mipmaps, GLU builds the whole chain; otherwise one level is uploaded.
 */
#include "render/Image1D.h"

#include "app/Extensions.h"
#include "render/PixelFormat.h"

#include <GL/glu.h>

Image1D::Image1D()
    : Image(GL_TEXTURE_1D)
{
}

Image1D::~Image1D()
{
    delete[] pixels;
}

void Image1D::allocate(int w, int f)
{
    if (pixels)
        return;
    // A format whose packed size is 0 keeps the previous bytesPerPixel; PF_UNKNOWN always takes
    // whatever pixelPackedBytes gives.
    if (f == PF_UNKNOWN || pixelPackedBytes(f) > 0)
        bytesPerPixel = pixelPackedBytes(f);
    width = w;
    format = f;
    size_t size = size_t(w > 0 ? w : 0) * size_t(bytesPerPixel);
    // The buffer is zero-filled and never shorter than one byte. So pixels is non-null even for
    // width 0, and later allocate calls return early.
    pixels = new uint8_t[size > 0 ? size : 1]();
}

void Image1D::setPixel(uint32_t value, int x)
{
    packPixel(pixels + size_t(x) * size_t(bytesPerPixel), format, value);
}

bool Image1D::create()
{
    if (!Image::create())
        return false;
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The component count alone would make ALPHA and INTENSITY luminance.
    GLint components = (format == PF_ALPHA || format == PF_INTENSITY)
        ? GLint(glInternalFormat(format))
        : bytesPerPixel;
    // The filters above GL_LINEAR are the mipmap ones. Without pixels, no image at all is uploaded
    // on that path.
    if (state.minFilter > GL_LINEAR) {
        if (pixels)
            gluBuild1DMipmaps(GL_TEXTURE_1D, components, width, pixelFormatUploadFormat(format), GL_UNSIGNED_BYTE, pixels);
    } else {
        glTexImage1D(GL_TEXTURE_1D, 0, components, width, 0, pixelFormatUploadFormat(format), GL_UNSIGNED_BYTE, pixels);
    }
    glPopClientAttrib();
    // create leaves unit 0 with 1-D texturing disabled and the ImageState restored.
    unbind(GL_TEXTURE0_ARB);
    return true;
}
