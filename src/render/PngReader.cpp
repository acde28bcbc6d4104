#include "render/PngReader.h"

#include "platform/FileOpen.h"
#include "render/Image1D.h"
#include "render/Image2D.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// libpng ends a failed decode with a long jump back to the set-up point.
// Everything between that point and the library calls is plain data, so
// the jump crosses no object with a destructor.
namespace {

struct PngSource {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

struct PngJob {
    png_structp png;
    png_infop info;
    int format;
    bool oneD;
    Image1D* image1D;
    Image2D* image2D;
    png_bytep rows;   // the decoded rows: one, or all of an interlaced picture
};

void readCallback(png_structp png, png_bytep out, png_size_t length)
{
    PngSource* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (length > source->size - source->pos)
        png_error(png, "read past the end of the buffer");
    std::memcpy(out, source->data + source->pos, length);
    source->pos += length;
}

void convertRow(PngJob& job, png_const_bytep row, int channels, int width, int y)
{
    bool alpha = channels == 4;
    for (int x = 0; x < width; ++x) {
        png_const_bytep p = row + size_t(x) * size_t(channels);
        uint32_t value = 0;
        if (!ImageReader::pixelValue(job.format, p[0], p[1], p[2], alpha ? p[3] : 0, alpha, false, value))
            return;
        if (job.oneD)
            job.image1D->setPixel(value, x);
        else
            job.image2D->setPixel(value, x, y);
    }
}

// The decode proper; false after any library error.
bool decode(PngJob& job)
{
    if (setjmp(png_jmpbuf(job.png)))
        return false;

    png_set_user_limits(job.png, ImageReader::MAX_SIDE, ImageReader::MAX_SIDE);
    png_read_info(job.png, job.info);
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colourType = 0, interlace = 0;
    png_get_IHDR(job.png, job.info, &width, &height, &bitDepth, &colourType, &interlace, nullptr, nullptr);
    if (width == 0 || height == 0 || width > png_uint_32(ImageReader::MAX_SIDE)
        || height > png_uint_32(ImageReader::MAX_SIDE))
        return false;

    if (colourType == PNG_COLOR_TYPE_PALETTE && bitDepth <= 8)
        png_set_expand(job.png);
    if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand(job.png);
    if (png_get_valid(job.png, job.info, PNG_INFO_tRNS))
        png_set_expand(job.png);
    if (bitDepth == 16)
        png_set_strip_16(job.png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(job.png);
    int passes = png_set_interlace_handling(job.png);
    png_read_update_info(job.png, job.info);

    int channels = png_get_channels(job.png, job.info);
    size_t rowBytes = png_get_rowbytes(job.png, job.info);
    if ((channels != 3 && channels != 4) || rowBytes < size_t(width) * size_t(channels))
        return false;

    if (job.oneD) {
        job.image1D = new Image1D;
        job.image1D->allocate(int(width), job.format);
    } else {
        job.image2D = new Image2D;
        job.image2D->allocate(int(width), int(height), job.format);
    }

    if (passes == 1) {
        job.rows = static_cast<png_bytep>(std::calloc(1, rowBytes));
        if (!job.rows)
            return false;
        png_uint_32 last = job.oneD ? 1 : height;
        for (png_uint_32 y = 0; y < last; ++y) {
            png_read_row(job.png, job.rows, nullptr);
            convertRow(job, job.rows, channels, int(width), int(y));
        }
        return true;
    }

    // Interlaced: every pass refines the whole picture.
    job.rows = static_cast<png_bytep>(std::calloc(height, rowBytes));
    if (!job.rows)
        return false;
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y)
            png_read_row(job.png, job.rows + size_t(y) * rowBytes, nullptr);
    png_uint_32 last = job.oneD ? 1 : height;
    for (png_uint_32 y = 0; y < last; ++y)
        convertRow(job, job.rows + size_t(y) * rowBytes, channels, int(width), int(y));
    return true;
}

// Decodes from the buffer (source) or the open file; the result is the new image or null.
Image* run(PngSource* source, std::FILE* file, int format, bool oneD)
{
    PngJob job = {};
    job.format = format;
    job.oneD = oneD;
    job.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!job.png)
        return nullptr;
    job.info = png_create_info_struct(job.png);
    if (!job.info) {
        png_destroy_read_struct(&job.png, nullptr, nullptr);
        return nullptr;
    }
    if (source) {
        png_set_read_fn(job.png, source, readCallback);
    } else {
        png_init_io(job.png, file);
        png_set_sig_bytes(job.png, 4);
    }

    bool ok = decode(job);
    png_destroy_read_struct(&job.png, &job.info, nullptr);
    std::free(job.rows);
    if (!ok) {
        delete job.image1D;
        delete job.image2D;
        return nullptr;
    }
    if (oneD)
        return job.image1D;
    return job.image2D;
}

Image* loadBuffer(const uint8_t* buffer, size_t size, int format, bool oneD)
{
    if (!buffer)
        return nullptr;
    PngSource source = { buffer, size, 0 };
    return run(&source, nullptr, format, oneD);
}

Image* loadFile(const std::string& path, int format, bool oneD)
{
    std::FILE* file = platform::openInputFile(path, true);
    if (!file)
        return nullptr;
    png_byte signature[4];
    if (std::fread(signature, 1, 4, file) != 4 || png_sig_cmp(signature, 0, 4) != 0) {
        std::fclose(file);
        return nullptr;
    }
    Image* image = run(nullptr, file, format, oneD);
    std::fclose(file);
    return image;
}

} // namespace

PngReader::PngReader()
    : ImageReader("png")
{
}

PngReader::~PngReader() = default;

Image1D* PngReader::load1D(const uint8_t* buffer, size_t size, int format)
{
    return static_cast<Image1D*>(loadBuffer(buffer, size, format, true));
}

Image1D* PngReader::load1D(const std::string& path, int format)
{
    return static_cast<Image1D*>(loadFile(path, format, true));
}

Image2D* PngReader::load2D(const uint8_t* buffer, size_t size, int format)
{
    return static_cast<Image2D*>(loadBuffer(buffer, size, format, false));
}

Image2D* PngReader::load2D(const std::string& path, int format)
{
    return static_cast<Image2D*>(loadFile(path, format, false));
}
