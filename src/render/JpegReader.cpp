#include "render/JpegReader.h"

#include "platform/Jpeg.h"
#include "render/Image1D.h"
#include "render/Image2D.h"

#include <vector>

namespace {

// Decodes the source set in the record into a new image; null on any failure.
Image* decode(platform::JpegProperties& p, bool fromFile, int format, bool oneD)
{
    int headerMode = fromFile ? platform::JPEG_HEADER_FILE : platform::JPEG_HEADER_BUFFER;
    int pictureMode = fromFile ? platform::JPEG_PICTURE_FILE : platform::JPEG_PICTURE_BUFFER;
    if (platform::jpegRead(&p, headerMode) != 0) {
        platform::jpegFree(&p);
        return nullptr;
    }
    int width = p.pictureWidth;
    int height = p.pictureHeight;
    if (width <= 0 || height <= 0 || width > ImageReader::MAX_SIDE || height > ImageReader::MAX_SIDE) {
        platform::jpegFree(&p);
        return nullptr;
    }
    std::vector<uint8_t> output(size_t(width) * size_t(height) * 3);
    p.outputBuffer = output.data();
    p.outputWidth = width;
    p.outputHeight = height;
    p.outputChannels = 3;
    p.outputColorOrder = 1;
    if (platform::jpegRead(&p, pictureMode) != 0) {
        platform::jpegFree(&p);
        return nullptr;
    }

    Image1D* image1D = nullptr;
    Image2D* image2D = nullptr;
    if (oneD) {
        image1D = new Image1D;
        image1D->allocate(width, format);
    } else {
        image2D = new Image2D;
        image2D->allocate(width, height, format);
    }
    uint32_t value = 0;
    if (ImageReader::pixelValue(format, 0, 0, 0, 0, false, true, value)) {
        int rows = oneD ? 1 : height;
        for (int y = 0; y < rows; ++y) {
            for (int x = 0; x < width; ++x) {
                const uint8_t* px = &output[(size_t(y) * size_t(width) + size_t(x)) * 3];
                ImageReader::pixelValue(format, px[0], px[1], px[2], 0, false, true, value);
                if (oneD)
                    image1D->setPixel(value, x);
                else
                    image2D->setPixel(value, x, y);
            }
        }
    }
    platform::jpegFree(&p);
    if (oneD)
        return image1D;
    return image2D;
}

Image* loadBuffer(const uint8_t* buffer, size_t size, int format, bool oneD)
{
    platform::JpegProperties p;
    if (!buffer || platform::jpegInit(&p) != 0)
        return nullptr;
    p.sourceBuffer = buffer;
    p.sourceSize = size;
    return decode(p, false, format, oneD);
}

Image* loadFile(const std::string& path, int format, bool oneD)
{
    platform::JpegProperties p;
    if (platform::jpegInit(&p) != 0)
        return nullptr;
    p.sourceFile = path.c_str();
    return decode(p, true, format, oneD);
}

} // namespace

JpegReader::JpegReader()
    : ImageReader("jpg")
{
}

JpegReader::~JpegReader() = default;

Image1D* JpegReader::load1D(const uint8_t* buffer, size_t size, int format)
{
    return static_cast<Image1D*>(loadBuffer(buffer, size, format, true));
}

Image1D* JpegReader::load1D(const std::string& path, int format)
{
    return static_cast<Image1D*>(loadFile(path, format, true));
}

Image2D* JpegReader::load2D(const uint8_t* buffer, size_t size, int format)
{
    return static_cast<Image2D*>(loadBuffer(buffer, size, format, false));
}

Image2D* JpegReader::load2D(const std::string& path, int format)
{
    return static_cast<Image2D*>(loadFile(path, format, false));
}
