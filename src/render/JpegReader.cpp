#include "render/JpegReader.h"

#include "platform/Jpeg.h"
#include "render/Image1D.h"
#include "render/Image2D.h"
#include "render/PixelFormat.h"

#include <memory>
#include <vector>

namespace {

// The decoder's record, released on every way out.
struct JpegRecord {
    platform::JpegProperties p;
    bool ready = false;
    JpegRecord() { ready = platform::jpegInit(&p) == 0; }
    ~JpegRecord()
    {
        if (ready)
            platform::jpegFree(&p);
    }
    JpegRecord(const JpegRecord&) = delete;
    JpegRecord& operator=(const JpegRecord&) = delete;

    // The next `count` rows into `out`.
    bool readRows(uint8_t* out, int count)
    {
        p.outputBuffer = out;
        p.outputRows = count;
        return platform::jpegRead(&p, platform::JPEG_ROWS_BUFFER) == 0;
    }
};

// The header, then the rows, straight into the image where it holds them as
// decoded. The image is made once the first row has decoded, so a header
// alone never sizes a picture. A 1-D image takes the top row; the rest of
// the picture must decode all the same.
Image* load(const uint8_t* buffer, size_t size, int format, bool oneD)
{
    JpegRecord record;
    platform::JpegProperties& p = record.p;
    if (!buffer || !record.ready)
        return nullptr;
    p.sourceBuffer = buffer;
    p.sourceSize = size;
    if (platform::jpegRead(&p, platform::JPEG_HEADER_BUFFER) != 0)
        return nullptr;
    int width = p.pictureWidth;
    int height = p.pictureHeight;
    if (width <= 0 || height <= 0 || width > ImageReader::MAX_SIDE || height > ImageReader::MAX_SIDE)
        return nullptr;
    p.outputWidth = width;
    p.outputHeight = height;
    p.outputChannels = 3;
    p.outputColorOrder = 1;

    std::vector<uint8_t> row(size_t(width) * 3);
    if (!record.readRows(row.data(), 1))
        return nullptr;
    std::unique_ptr<Image1D> image1D;
    std::unique_ptr<Image2D> image2D;
    uint8_t* pixels;
    size_t rowBytes;
    if (oneD) {
        image1D.reset(ImageReader::newImage1D(width, format));
        pixels = image1D->getPixels();
        rowBytes = 0;
    } else {
        image2D.reset(ImageReader::newImage2D(width, height, format));
        pixels = image2D->getPixels();
        rowBytes = size_t(width) * size_t(image2D->getBytesPerPixel());
    }
    ImageReader::convertRow(row.data(), ImageReader::RGB, width, format, true, pixels);

    if (!oneD && format == PF_RGB) {
        if (height > 1 && !record.readRows(pixels + rowBytes, height - 1))
            return nullptr;
    } else {
        bool convert = !oneD && ImageReader::formatTakesPixels(format);
        for (int y = 1; y < height; ++y) {
            if (!record.readRows(row.data(), 1))
                return nullptr;
            if (convert)
                ImageReader::convertRow(row.data(), ImageReader::RGB, width, format, true,
                    pixels + size_t(y) * rowBytes);
        }
    }
    if (oneD)
        return image1D.release();
    return image2D.release();
}

} // namespace

JpegReader::JpegReader()
    : ImageReader("jpg")
{
}

JpegReader::~JpegReader() = default;

Image1D* JpegReader::load1D(const uint8_t* buffer, size_t size, int format)
{
    return static_cast<Image1D*>(load(buffer, size, format, true));
}

Image2D* JpegReader::load2D(const uint8_t* buffer, size_t size, int format)
{
    return static_cast<Image2D*>(load(buffer, size, format, false));
}
