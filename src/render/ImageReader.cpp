/*
 * Gives each reader a base that decodes nothing, so a reader overrides only the buffer loaders it
 * supports, and the file loaders route to them. It also holds helpers that reader decoders share:
 * making an image whose buffer the decode then fills, and converting one decoded 8-bit row into
 * the pixel layout of the requested format. Row conversion picks a channel table per source layout
 * at compile time. Where the source already matches, or only needs red and blue exchanged, whole
 * rows are copied or swapped, with SSSE3 shuffles when the processor has them.
 */
#include "render/ImageReader.h"

#include "core/FileBytes.h"
#include "render/Image1D.h"
#include "render/Image2D.h"
#include "render/PixelFormat.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>
#endif

ImageReader::ImageReader(const std::string& extension)
    : extension(extension)
{
}

ImageReader::~ImageReader() = default;

// Decodes nothing here: a reader that overrides only load2D gives null for 1D loads, from memory
// and, through the file overload, from files too.
Image1D* ImageReader::load1D(const uint8_t*, size_t, int)
{
    return nullptr;
}

Image2D* ImageReader::load2D(const uint8_t*, size_t, int)
{
    return nullptr;
}

Image1D* ImageReader::load1D(const std::string& path, int format)
{
    // The whole file is read into memory and handed to the virtual buffer overload, so a reader
    // that overrides only the buffer loader also serves files. A file that can't be read gives
    // null before any decode.
    FileBytes file;
    if (!file.readFile(path))
        return nullptr;
    return load1D(file.bytes(), file.size(), format);
}

Image2D* ImageReader::load2D(const std::string& path, int format)
{
    FileBytes file;
    if (!file.readFile(path))
        return nullptr;
    return load2D(file.bytes(), file.size(), format);
}

// Neither 3D loader decodes anything in this base; both give null.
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
    // Only the text after the last dot counts, and the compare is exact: "a.tar.png" reads as
    // "png", while "PNG" does not equal "png".
    size_t dot = fileName.rfind('.');
    std::string ending = dot == std::string::npos ? fileName : fileName.substr(dot + 1);
    return ending == extension;
}

bool ImageReader::formatTakesPixels(int format)
{
    return pixelPackedBytes(format) > 0;
}

Image2D* ImageReader::newImage2D(int width, int height, int format)
{
    Image2D* image = new Image2D;
    // When the format takes no decoded value or a side isn't positive, the image's own allocate
    // sizes the buffer instead of an uncleared one, since the decode won't write every byte.
    if (!formatTakesPixels(format) || width <= 0 || height <= 0) {
        image->allocate(width, height, format);
        return image;
    }
    // The product is formed in size_t; a 1024 x 512 image at 4 packed bytes gets 2,097,152 bytes,
    // left uncleared because the decode writes them all.
    size_t size = size_t(width) * size_t(height) * size_t(pixelPackedBytes(format));
    image->setData(width, height, format, new uint8_t[size]);
    return image;
}

Image1D* ImageReader::newImage1D(int width, int format)
{
    Image1D* image = new Image1D;
    image->allocate(width, format);
    return image;
}

namespace {

// Red and blue exchanged, green (and alpha) kept: the TGA order to the image's.
void swapRedBlueScalar(const uint8_t* s, size_t n, int step, uint8_t* d)
{
    // Step is 3 or 4 bytes per pixel; a 3-byte pixel 10, 20, 30 comes out as 30, 20, 10.
    for (size_t x = 0; x < n; ++x, s += step, d += step) {
        d[0] = s[2];
        d[1] = s[1];
        d[2] = s[0];
        if (step == 4)
            d[3] = s[3];
    }
}

#if defined(__x86_64__) || defined(__i386__)
// Sixteen bytes a step: five 3-byte pixels (the sixteenth byte is the next
// pixel's, written again by the next step) or four 4-byte ones.
__attribute__((target("ssse3"))) void swapRedBlueSsse3(const uint8_t* s, size_t n, int step, uint8_t* d)
{
    const __m128i three = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, 15);
    const __m128i four = _mm_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
    const __m128i order = step == 3 ? three : four;
    size_t perStep = step == 3 ? 5 : 4;
    size_t needed = step == 3 ? 6 : 4;
    size_t x = 0;
    // The loop runs only while at least 16 readable bytes remain from x: six 3-byte pixels (18
    // bytes) or four 4-byte ones. With n = 12 and step 3 it handles x = 0 and x = 5, stops at x =
    // 10, and the scalar tail swaps the last two pixels.
    for (; x + needed <= n; x += perStep) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x * size_t(step)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x * size_t(step)), _mm_shuffle_epi8(v, order));
    }
    swapRedBlueScalar(s + x * size_t(step), n - x, step, d + x * size_t(step));
}
#endif

void swapRedBlue(const uint8_t* s, size_t n, int step, uint8_t* d)
{
#if defined(__x86_64__) || defined(__i386__)
    // The processor check runs once, on the first call; later calls reuse the result.
    static const bool ssse3 = __builtin_cpu_supports("ssse3");
    if (ssse3) {
        swapRedBlueSsse3(s, n, step, d);
        return;
    }
#endif
    swapRedBlueScalar(s, n, step, d);
}

// One row by the channel table, for a source of STEP bytes per pixel with
// red, green and blue at R, G, B and alpha at A (A < 0: none).
template <int R, int G, int B, int A, int STEP>
void convert(const uint8_t* s, int width, int format, bool jpegOrder, uint8_t* d)
{
    // A negative width is treated as zero, so nothing is written.
    const size_t n = size_t(width > 0 ? width : 0);
    switch (format) {
    case PF_RED:
        for (size_t x = 0; x < n; ++x)
            d[x] = s[x * STEP + R];
        break;
    case PF_GREEN:
        for (size_t x = 0; x < n; ++x)
            d[x] = s[x * STEP + G];
        break;
    case PF_BLUE:
    // Luminance and intensity take the blue byte; in a BGR row that is byte 0 of each pixel.
    case PF_LUMINANCE:
    case PF_INTENSITY:
        for (size_t x = 0; x < n; ++x)
            d[x] = s[x * STEP + B];
        break;
    case PF_ALPHA:
        for (size_t x = 0; x < n; ++x)
            d[x] = s[x * STEP + (A >= 0 ? A : R)];
        break;
    case PF_LUMINANCE_ALPHA:
        for (size_t x = 0; x < n; ++x) {
            // The JPEG order packs red then blue; otherwise blue then alpha, with red standing in
            // for a missing alpha.
            d[2 * x] = jpegOrder ? s[x * STEP + R] : s[x * STEP + B];
            d[2 * x + 1] = jpegOrder ? s[x * STEP + B] : s[x * STEP + (A >= 0 ? A : R)];
        }
        break;
    case PF_RGB:
        // The template arguments are constants, so these tests fold away: an RGB row into RGB is a
        // straight copy, and a BGR row is a red-blue swap.
        if (R == 0 && G == 1 && B == 2 && STEP == 3) {
            std::memcpy(d, s, n * 3);
            break;
        }
        if (R == 2 && G == 1 && B == 0 && STEP == 3) {
            swapRedBlue(s, n, 3, d);
            break;
        }
        for (size_t x = 0; x < n; ++x) {
            d[3 * x] = s[x * STEP + R];
            d[3 * x + 1] = s[x * STEP + G];
            d[3 * x + 2] = s[x * STEP + B];
        }
        break;
    case PF_RGBA:
        if (R == 0 && G == 1 && B == 2 && A == 3 && STEP == 4) {
            std::memcpy(d, s, n * 4);
            break;
        }
        if (R == 2 && G == 1 && B == 0 && A == 3 && STEP == 4) {
            swapRedBlue(s, n, 4, d);
            break;
        }
        for (size_t x = 0; x < n; ++x) {
            d[4 * x] = s[x * STEP + R];
            d[4 * x + 1] = s[x * STEP + G];
            d[4 * x + 2] = s[x * STEP + B];
            // A source without alpha writes opaque 255; the inner A test only keeps the index
            // valid when A is -1.
            d[4 * x + 3] = A >= 0 ? s[x * STEP + (A >= 0 ? A : 0)] : 255;
        }
        break;
    default:
        break; // no value: nothing is written
    }
}

} // namespace

void ImageReader::convertRow(const uint8_t* row, RowLayout layout, int width, int format, bool jpegOrder,
    uint8_t* out)
{
    // Each layout selects one instantiation of the channel table; a layout outside the four writes
    // nothing.
    switch (layout) {
    case BGR:
        convert<2, 1, 0, -1, 3>(row, width, format, jpegOrder, out);
        break;
    case BGRA:
        convert<2, 1, 0, 3, 4>(row, width, format, jpegOrder, out);
        break;
    case RGB:
        convert<0, 1, 2, -1, 3>(row, width, format, jpegOrder, out);
        break;
    case RGBA:
        convert<0, 1, 2, 3, 4>(row, width, format, jpegOrder, out);
        break;
    }
}
