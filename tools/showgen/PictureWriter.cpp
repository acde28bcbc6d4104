/*
 * Writes a Picture as a TGA, PNG or JPEG file. Each writer opens its file with create, which
 * reports failure on stderr, and closes it with finish, which checks both the stream's error flag
 * and fclose. File closes the stream on every early return. libpng and libjpeg report errors by
 * jumping back to the setjmp point in their writer.
 */
#include "PictureWriter.h"

#include "Picture.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <memory>
#include <vector>

#include <jpeglib.h>

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File create(const std::string& path)
{
    // Opened in binary mode so the bytes are written unchanged.
    File file(std::fopen(path.c_str(), "wb"));
    if (!file)
        std::fprintf(stderr, "showgen: cannot write %s\n", path.c_str());
    return file;
}

bool finish(File file, const std::string& path)
{
    // The error flag is read before closing. fclose flushes and can fail on its own. release stops
    // File's deleter from closing the stream a second time.
    bool ok = std::ferror(file.get()) == 0;
    ok = std::fclose(file.release()) == 0 && ok;
    if (!ok)
        std::fprintf(stderr, "showgen: error writing %s\n", path.c_str());
    return ok;
}

} // namespace

bool writeTga(const std::string& path, const Picture& picture)
{
    File file = create(path);
    if (!file)
        return false;
    const int w = picture.width(), h = picture.height(), c = picture.channels();
    // The 18-byte header; the fields left at zero mean no image ID and no colour map.
    unsigned char header[18] = {};
    header[2] = 2; // uncompressed true colour
    // Width and height are stored little-endian: 640 becomes the bytes 0x80, 0x02.
    header[12] = static_cast<unsigned char>(w & 0xff);
    header[13] = static_cast<unsigned char>(w >> 8);
    header[14] = static_cast<unsigned char>(h & 0xff);
    header[15] = static_cast<unsigned char>(h >> 8);
    header[16] = static_cast<unsigned char>(c * 8);
    // With the origin bit left clear the rows run bottom-up, which is why the loop below starts
    // from the last row.
    header[17] = static_cast<unsigned char>(c == 4 ? 8 : 0); // alpha bits; origin bottom-left
    std::fwrite(header, 1, sizeof header, file.get());
    std::vector<unsigned char> row(static_cast<size_t>(w * c));
    for (int y = h - 1; y >= 0; --y) {
        const uint8_t* src = picture.row(y);
        for (int x = 0; x < w; ++x) {
            // TGA stores pixels as BGR(A), so red and blue are swapped.
            row[x * c + 0] = src[x * c + 2];
            row[x * c + 1] = src[x * c + 1];
            row[x * c + 2] = src[x * c + 0];
            if (c == 4)
                row[x * c + 3] = src[x * c + 3];
        }
        // Errors from these writes show up through ferror in finish.
        std::fwrite(row.data(), 1, row.size(), file.get());
    }
    return finish(std::move(file), path);
}

bool writePng(const std::string& path, const Picture& picture)
{
    File file = create(path);
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // libpng jumps back here on an error. The struct is destroyed here, and File closes the stream
    // as the function returns.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fprintf(stderr, "showgen: error writing %s\n", path.c_str());
        return false;
    }
    png_init_io(png, file.get());
    // 8 bits per channel. Four channels are written as RGBA, anything else as RGB.
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width()), static_cast<png_uint_32>(picture.height()), 8,
        picture.channels() == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
        PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < picture.height(); ++y)
        png_write_row(png, const_cast<png_bytep>(picture.row(y)));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return finish(std::move(file), path);
}

namespace {

// manager is the first member, so the pointer libjpeg holds as info->err can be cast back to the
// whole JpegError.
struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void jpegFail(j_common_ptr info)
{
    // Replaces libjpeg's default error exit with a jump back into writeJpeg.
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

} // namespace

bool writeJpeg(const std::string& path, const Picture& picture, int quality)
{
    // Only RGB pictures can be written; anything else is refused before a file is created.
    if (picture.channels() != 3)
        return false;
    File file = create(path);
    if (!file)
        return false;
    jpeg_compress_struct info{};
    JpegError error;
    info.err = jpeg_std_error(&error.manager);
    // The handler is set before jpeg_create_compress, so errors during creation are caught as
    // well.
    error.manager.error_exit = jpegFail;
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        std::fprintf(stderr, "showgen: error writing %s\n", path.c_str());
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file.get());
    info.image_width = static_cast<JDIMENSION>(picture.width());
    info.image_height = static_cast<JDIMENSION>(picture.height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    // TRUE limits the quantisation tables to baseline JPEG values.
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    // Each call to jpeg_write_scanlines advances next_scanline by one row.
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(picture.row(static_cast<int>(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // finish runs only after jpeg_finish_compress has flushed libjpeg's buffer into the file.
    return finish(std::move(file), path);
}
