/*
 * Builds picture files in memory for the image tests. TGA is made by writing the 18-byte header
 * and payload directly, and PNG and JPEG through libpng and libjpeg writing into a byte vector. It
 * also holds a libjpeg decode for comparison, a gradient test picture, and a locator for JPEG scan
 * data. Each function returns fresh bytes and keeps no state between calls.
 */
#include "ImageFixtures.h"

#include <png.h>

#include <cstdio>
#include <stdexcept>

#include <jpeglib.h>

namespace fixtures {

Bytes tga(const TgaHeader& h, const Bytes& palette, const Bytes& data)
{
    // The header starts zero-filled, and 16-bit fields go low byte first: width 640 (0x0280)
    // becomes 0x80 then 0x02. Bytes 3–4 and 8–11 stay zero.
    Bytes out(18, 0);
    out[0] = h.idLength;
    out[1] = h.colourMapType;
    out[2] = h.imageType;
    out[5] = uint8_t(h.paletteLength & 0xff);
    out[6] = uint8_t(h.paletteLength >> 8);
    out[7] = h.paletteBits;
    out[12] = uint8_t(h.width & 0xff);
    out[13] = uint8_t(h.width >> 8);
    out[14] = uint8_t(h.height & 0xff);
    out[15] = uint8_t(h.height >> 8);
    out[16] = h.depth;
    out[17] = h.descriptor;
    // The id field is idLength copies of 'i', placed between the header and the palette.
    out.insert(out.end(), h.idLength, uint8_t('i'));
    out.insert(out.end(), palette.begin(), palette.end());
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// Descriptor 0 means a bottom-left origin, so rows go out last to first. With height 3, k = 0
// writes source row 2, and each pixel is reversed to BGR.
Bytes tgaRgb(int width, int height, const Bytes& rgb)
{
    TgaHeader h;
    h.width = uint16_t(width);
    h.height = uint16_t(height);
    Bytes data;
    for (int k = 0; k < height; ++k) {
        int y = height - 1 - k;
        for (int x = 0; x < width; ++x) {
            // rgb must hold width * height * 3 bytes.
            const uint8_t* p = &rgb[(size_t(y) * width + x) * 3];
            data.push_back(p[2]);
            data.push_back(p[1]);
            data.push_back(p[0]);
        }
    }
    return tga(h, {}, data);
}

namespace {
// libpng's output callback appends each chunk to the vector given as the io pointer. Flushing has
// nothing to do.
void pngWrite(png_structp png, png_bytep data, png_size_t length)
{
    Bytes* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
void pngFlush(png_structp) {}
} // namespace

Bytes png(const PngSpec& s)
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, pngWrite, pngFlush);
    png_set_IHDR(png, info, png_uint_32(s.width), png_uint_32(s.height), s.bitDepth, s.colourType,
        s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
        PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    // Palette bytes are taken as RGB triples, and a trailing partial triple is dropped: 7 bytes
    // give 2 entries.
    for (size_t i = 0; i + 2 < s.palette.size(); i += 3)
        palette.push_back(png_color { s.palette[i], s.palette[i + 1], s.palette[i + 2] });
    if (!palette.empty())
        png_set_PLTE(png, info, palette.data(), int(palette.size()));
    Bytes trns = s.transparency;
    if (!trns.empty())
        png_set_tRNS(png, info, trns.data(), int(trns.size()), nullptr);
    png_write_info(png, info);
    // Row size follows the header: for example, width 3 RGB at 8 bits gives 9 bytes, and width 10
    // at 1 bit gives 2.
    size_t rowBytes = png_get_rowbytes(png, info);
    std::vector<png_bytep> rows;
    Bytes data = s.rows;
    // The copy is sized to exactly rowBytes * height, so short input is padded with zeros and
    // extra bytes are cut, giving libpng complete rows.
    data.resize(rowBytes * size_t(s.height));
    for (int y = 0; y < s.height; ++y)
        rows.push_back(&data[size_t(y) * rowBytes]);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

Bytes jpeg(int width, int height, const Bytes& rgb, int quality, bool progressive)
{
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // The library allocates buffer and sets size when compression finishes. The bytes are copied
    // out before the buffer is freed.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    // The input colour space is set before jpeg_set_defaults, because the defaults are chosen from
    // it.
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    // TRUE keeps the quantisation values in the baseline range.
    jpeg_set_quality(&info, quality, TRUE);
    if (progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // One row per call, starting at next_scanline * width * 3 in rgb, which must hold height
        // full rows.
        JSAMPROW row = const_cast<uint8_t*>(&rgb[size_t(info.next_scanline) * size_t(width) * 3]);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    Bytes out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return out;
}

Bytes decodeJpeg(const Bytes& file, int& width, int& height)
{
    jpeg_decompress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&info, TRUE);
    // The output colour space may be changed only between reading the header and starting
    // decompression. Forcing RGB gives 3 bytes per pixel, matching out's size.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    width = int(info.output_width);
    height = int(info.output_height);
    Bytes out(size_t(width) * size_t(height) * 3);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = &out[size_t(info.output_scanline) * size_t(width) * 3];
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return out;
}

Bytes pattern(int width, int height)
{
    Bytes out;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Red ramps from 0 to 255 across the columns and green down the rows. The divisor is
            // at least 1, so a 1-pixel side gives 0. With width 5, x = 2 gives 510 / 4 = 127.
            out.push_back(uint8_t(x * 255 / (width > 1 ? width - 1 : 1)));
            out.push_back(uint8_t(y * 255 / (height > 1 ? height - 1 : 1)));
            // Blue mixes both coordinates modulo 256.
            out.push_back(uint8_t((x * 7 + y * 13) & 0xff));
        }
    }
    return out;
}

std::string str(const Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

size_t jpegScanStart(const Bytes& file)
{
    // Finds the first 0xFF 0xDA start-of-scan marker, then skips the 2 marker bytes plus the
    // big-endian segment length, which counts its own 2 bytes. A marker at 600 with length 12
    // gives 614.
    for (size_t i = 0; i + 3 < file.size(); ++i)
        if (file[i] == 0xff && file[i + 1] == 0xda)
            return i + 2 + (size_t(file[i + 2]) << 8 | file[i + 3]);
    return 0;
}

} // namespace fixtures
