/*
 * Decodes PNG data held in memory into a new 1-D or 2-D image through libpng. load sets up a read
 * struct whose allocations pass through a size cap and whose reads come from the buffer. decode
 * then reads the header, asks for 8-bit RGB or RGBA rows, makes the image after the first row
 * decodes and converts rows into it. Afterwards load frees the library state and row buffers and,
 * on failure, any image made; a 1-D image receives only the picture's first row.
 */
#include "render/PngReader.h"

#include "render/Image1D.h"
#include "render/Image2D.h"
#include "render/PixelFormat.h"

#include <png.h>

#include <csetjmp>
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
    png_bytep row;     // one decoded row
    png_bytep passes;  // every row of an interlaced picture
};

// No single allocation of a decode may exceed this: the bytes it came in,
// and at least room for the rows of the widest picture taken.
size_t allocationLimit(size_t size)
{
    // Example: a 200-byte file gets a limit of 1,048,576 bytes; a 5,000,000-byte file gets
    // 5,000,000.
    const size_t rows = size_t(1) << 20;
    return size > rows ? size : rows;
}

png_voidp limitedMalloc(png_structp png, png_alloc_size_t size)
{
    // The limit lives in load's local variable, reached through the mem pointer passed to
    // png_create_read_struct_2; a request above it gets null.
    size_t limit = *static_cast<const size_t*>(png_get_mem_ptr(png));
    return size <= limit ? std::malloc(size) : nullptr;
}

void limitedFree(png_structp, png_voidp p)
{
    std::free(p);
}

void readCallback(png_structp png, png_bytep out, png_size_t length)
{
    PngSource* source = static_cast<PngSource*>(png_get_io_ptr(png));
    // Written as size - pos so the test cannot wrap, since pos never passes size; png_error does
    // not return but long-jumps back into decode.
    if (length > source->size - source->pos)
        png_error(png, "read past the end of the buffer");
    std::memcpy(out, source->data + source->pos, length);
    source->pos += length;
}

// The image row y of the new image.
uint8_t* imageRow(PngJob& job, png_uint_32 y)
{
    // Every row of a 1-D image lands on its single row.
    if (job.oneD)
        return job.image1D->getPixels();
    Image2D* image = job.image2D;
    // The offset is computed in size_t so row times width times bytes per pixel does not overflow
    // int.
    return image->getPixels() + size_t(y) * size_t(image->getWidth()) * size_t(image->getBytesPerPixel());
}

// The image is made once the first row has decoded, so a header alone
// never sizes a picture.
void makeImage(PngJob& job, png_uint_32 width, png_uint_32 height)
{
    if (job.oneD)
        job.image1D = ImageReader::newImage1D(int(width), job.format);
    else
        job.image2D = ImageReader::newImage2D(int(width), int(height), job.format);
}

// The decode proper; false after any library error.
bool decode(PngJob& job)
{
    // setjmp returns nonzero when a libpng error jumps back here; job still holds whatever row
    // buffers and image were made, so load can free them.
    if (setjmp(png_jmpbuf(job.png)))
        return false;

    png_set_user_limits(job.png, ImageReader::MAX_SIDE, ImageReader::MAX_SIDE);
    png_read_info(job.png, job.info);
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colourType = 0, interlace = 0;
    png_get_IHDR(job.png, job.info, &width, &height, &bitDepth, &colourType, &interlace, nullptr, nullptr);
    // Empty pictures and ones wider or taller than MAX_SIDE are refused before any row buffer is
    // sized.
    if (width == 0 || height == 0 || width > png_uint_32(ImageReader::MAX_SIDE)
        || height > png_uint_32(ImageReader::MAX_SIDE))
        return false;

    // These transforms bring every colour type to 8-bit RGB or RGBA: palettes and grey under 8
    // bits expand, a tRNS chunk becomes alpha, 16-bit channels drop to 8 and grey becomes RGB.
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
    // The pass count is 1 for a plain picture and more for an interlaced one; png_read_update_info
    // must follow every transform so channels and rowbytes reflect them.
    int passes = png_set_interlace_handling(job.png);
    png_read_update_info(job.png, job.info);

    int channels = png_get_channels(job.png, job.info);
    size_t rowBytes = png_get_rowbytes(job.png, job.info);
    // Example: a 100-pixel-wide grey picture with alpha becomes RGBA, 4 channels and rowBytes 400;
    // any other channel count, or a row shorter than width times channels, is refused.
    if ((channels != 3 && channels != 4) || rowBytes < size_t(width) * size_t(channels))
        return false;
    ImageReader::RowLayout layout = channels == 4 ? ImageReader::RGBA : ImageReader::RGB;
    bool takesPixels = ImageReader::formatTakesPixels(job.format);
    png_uint_32 last = job.oneD ? 1 : height;

    // Zeroed so the first read into it starts from a blank row.
    job.row = static_cast<png_bytep>(std::calloc(1, rowBytes));
    if (!job.row)
        return false;

    // The image is made only after the first row decodes, so a header without pixel data makes no
    // image.
    if (passes == 1) {
        png_read_row(job.png, job.row, nullptr);
        makeImage(job, width, height);
        ImageReader::convertRow(job.row, layout, int(width), job.format, false, imageRow(job, 0));
        // Rows the image holds as decoded go straight into it.
        bool direct = rowBytes == size_t(width) * size_t(channels)
            && ((job.format == PF_RGB && channels == 3) || (job.format == PF_RGBA && channels == 4));
        // Rows that already match the image byte for byte decode straight into it, skipping the
        // row buffer. Example: an RGB picture 64 wide loaded as PF_RGB has rowBytes 192 = 64 × 3,
        // so it goes direct.
        for (png_uint_32 y = 1; y < last; ++y) {
            if (direct) {
                png_read_row(job.png, imageRow(job, y), nullptr);
                continue;
            }
            png_read_row(job.png, job.row, nullptr);
            if (takesPixels)
                ImageReader::convertRow(job.row, layout, int(width), job.format, false, imageRow(job, y));
        }
        return true;
    }

    // Interlaced: every pass refines the whole picture.
    png_read_row(job.png, job.row, nullptr);
    // An interlaced picture keeps every row in memory, height times rowBytes bytes, because each
    // pass fills in parts of all the rows.
    job.passes = static_cast<png_bytep>(std::calloc(height, rowBytes));
    if (!job.passes)
        return false;
    // Row 0 of the first pass was already read into job.row, so it is copied in and that pass
    // resumes at row 1.
    std::memcpy(job.passes, job.row, rowBytes);
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = pass == 0 ? 1 : 0; y < height; ++y)
            png_read_row(job.png, job.passes + size_t(y) * rowBytes, nullptr);
    makeImage(job, width, height);
    if (takesPixels)
        for (png_uint_32 y = 0; y < last; ++y)
            ImageReader::convertRow(job.passes + size_t(y) * rowBytes, layout, int(width), job.format, false,
                imageRow(job, y));
    return true;
}

Image* load(const uint8_t* buffer, size_t size, int format, bool oneD)
{
    if (!buffer)
        return nullptr;
    PngSource source = { buffer, size, 0 };
    PngJob job = {};
    job.format = format;
    job.oneD = oneD;
    size_t limit = allocationLimit(size);
    // All allocations of the read struct go through limitedMalloc with this call's limit, and
    // chunk allocations are capped at the same value.
    job.png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr, &limit, limitedMalloc,
        limitedFree);
    if (!job.png)
        return nullptr;
    job.info = png_create_info_struct(job.png);
    if (!job.info) {
        png_destroy_read_struct(&job.png, nullptr, nullptr);
        return nullptr;
    }
    png_set_read_fn(job.png, &source, readCallback);
    png_set_chunk_malloc_max(job.png, limit);

    // Library state and row buffers are freed on every path; a made image is deleted on failure
    // and handed to the caller on success.
    bool ok = decode(job);
    png_destroy_read_struct(&job.png, &job.info, nullptr);
    std::free(job.row);
    std::free(job.passes);
    if (!ok) {
        delete job.image1D;
        delete job.image2D;
        return nullptr;
    }
    if (oneD)
        return job.image1D;
    return job.image2D;
}

} // namespace

PngReader::PngReader()
    : ImageReader("png")
{
}

PngReader::~PngReader() = default;

Image1D* PngReader::load1D(const uint8_t* buffer, size_t size, int format)
{
    // With oneD set, load only ever returns job.image1D, so the cast back to Image1D holds.
    return static_cast<Image1D*>(load(buffer, size, format, true));
}

Image2D* PngReader::load2D(const uint8_t* buffer, size_t size, int format)
{
    return static_cast<Image2D*>(load(buffer, size, format, false));
}
