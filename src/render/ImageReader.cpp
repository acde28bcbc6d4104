#include "render/ImageReader.h"

#include "render/Image.h"
#include "render/PixelFormat.h"

ImageReader::ImageReader(const std::string& extension)
    : extension(extension)
{
}

ImageReader::~ImageReader() = default;

Image1D* ImageReader::load1D(const uint8_t*, size_t, int)
{
    return nullptr;
}

Image2D* ImageReader::load2D(const uint8_t*, size_t, int)
{
    return nullptr;
}

Image* ImageReader::load3D(const uint8_t*, size_t, int)
{
    return nullptr;
}

Image* ImageReader::load3D(const std::string&, int)
{
    return nullptr;
}

bool ImageReader::canRead(const std::string& fileName) const
{
    size_t dot = fileName.rfind('.');
    std::string ending = dot == std::string::npos ? fileName : fileName.substr(dot + 1);
    return ending == extension;
}

bool ImageReader::pixelValue(int format, uint8_t r, uint8_t g, uint8_t b, uint8_t a, bool hasAlpha,
    bool jpegOrder, uint32_t& value)
{
    switch (format) {
    case PF_RED:
        value = r;
        return true;
    case PF_GREEN:
        value = g;
        return true;
    case PF_BLUE:
    case PF_LUMINANCE:
    case PF_INTENSITY:
        value = b;
        return true;
    case PF_ALPHA:
        value = hasAlpha ? a : r;
        return true;
    case PF_LUMINANCE_ALPHA:
        if (jpegOrder)
            value = uint32_t(r) * 256 + b;
        else
            value = uint32_t(b) * 256 + (hasAlpha ? a : r);
        return true;
    case PF_RGB:
        value = uint32_t(r) * 65536 + uint32_t(g) * 256 + b;
        return true;
    case PF_RGBA:
        value = (uint32_t(r) * 65536 + uint32_t(g) * 256 + b) * 256 + (hasAlpha ? a : 255);
        return true;
    case PF_UNKNOWN:
        value = 0;
        return true;
    default:
        return false;
    }
}
