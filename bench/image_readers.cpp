// Decoding a 1024 by 1024 picture through each reader, beside the bare
// library decode of the same bytes (for TGA a plain copy of them), so the
// reader's own cost shows as the ratio of the two.
#include "render/Image2D.h"
#include "render/JpegReader.h"
#include "render/PixelFormat.h"
#include "render/PngReader.h"
#include "render/TgaReader.h"

#include <benchmark/benchmark.h>

#include <png.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include <jpeglib.h>

namespace {

using Bytes = std::vector<uint8_t>;
// The picture is SIDE by SIDE with three bytes a pixel, so every benchmark here counts 1024 * 1024
// * 3 = 3,145,728 decoded bytes per iteration, whatever the file size.
constexpr int SIDE = 1024;

// Rows run top to bottom, RGB. Red follows x and green follows y, both wrapping every 256 through
// the uint8_t cast (x = 300 gives 44). Blue is (x ^ y) * 3 truncated, so neighbouring pixels
// differ in a pattern and not only by a smooth ramp.
Bytes picture()
{
    Bytes rgb(size_t(SIDE) * SIDE * 3);
    for (int y = 0; y < SIDE; ++y)
        for (int x = 0; x < SIDE; ++x) {
            uint8_t* p = &rgb[(size_t(y) * SIDE + x) * 3];
            p[0] = uint8_t(x);
            p[1] = uint8_t(y);
            p[2] = uint8_t((x ^ y) * 3);
        }
    return rgb;
}

// Built once, on the first call, as an 18-byte TGA header and the raw pixels: image type 2
// (uncompressed true colour), width and height little-endian at bytes 12 to 15, 24 bits a pixel at
// byte 16.
const Bytes& tgaFile()
{
    static Bytes file = [] {
        Bytes rgb = picture();
        Bytes out(18, 0);
        out[2] = 2;
        out[12] = SIDE & 0xff;
        out[13] = SIDE >> 8;
        out[14] = SIDE & 0xff;
        out[15] = SIDE >> 8;
        out[16] = 24;
        // TGA keeps each pixel as blue, green, red, so the channels are swapped from picture()'s
        // order.
        for (size_t i = 0; i < rgb.size(); i += 3)
            out.insert(out.end(), { rgb[i + 2], rgb[i + 1], rgb[i] });
        return out;
    }();
    return file;
}

// The libpng write callback appends every chunk libpng emits to the Bytes that png_set_write_fn
// was given as its io pointer.
void pngWrite(png_structp png, png_bytep data, png_size_t length)
{
    Bytes* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Encoded once as 8-bit RGB without interlacing, one png_write_row per picture row; PngReader and
// the bare libpng decode both read this same buffer.
const Bytes& pngFile()
{
    static Bytes file = [] {
        Bytes rgb = picture();
        Bytes out;
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        png_set_write_fn(png, &out, pngWrite, nullptr);
        png_set_IHDR(png, info, SIDE, SIDE, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
            PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < SIDE; ++y)
            png_write_row(png, &rgb[size_t(y) * SIDE * 3]);
        png_write_end(png, nullptr);
        png_destroy_write_struct(&png, &info);
        return out;
    }();
    return file;
}

// Encoded once at quality 90 into a buffer that jpeg_mem_dest allocates and sizes by the time
// compression finishes. It is copied into Bytes before the buffer is freed. JPEG loses detail, so
// decoded pixels are not picture()'s, but only the decode is timed.
const Bytes& jpegFile()
{
    static Bytes file = [] {
        Bytes rgb = picture();
        jpeg_compress_struct info;
        jpeg_error_mgr error;
        info.err = jpeg_std_error(&error);
        jpeg_create_compress(&info);
        unsigned char* buffer = nullptr;
        unsigned long size = 0;
        jpeg_mem_dest(&info, &buffer, &size);
        info.image_width = SIDE;
        info.image_height = SIDE;
        info.input_components = 3;
        info.in_color_space = JCS_RGB;
        jpeg_set_defaults(&info);
        jpeg_set_quality(&info, 90, TRUE);
        jpeg_start_compress(&info, TRUE);
        // next_scanline moves on by one for each row written, so this loop hands over every row
        // once.
        while (info.next_scanline < info.image_height) {
            JSAMPROW row = &rgb[size_t(info.next_scanline) * SIDE * 3];
            jpeg_write_scanlines(&info, &row, 1);
        }
        jpeg_finish_compress(&info);
        Bytes out(buffer, buffer + size);
        jpeg_destroy_compress(&info);
        std::free(buffer);
        return out;
    }();
    return file;
}

// One reader serves every iteration. Each load2D returns a new Image2D that is deleted here. A
// null result stops the run with an error rather than timing a failed decode.
template <class Reader>
void decodeWithReader(benchmark::State& state, const Bytes& file)
{
    Reader reader;
    for (auto _ : state) {
        Image2D* image = reader.load2D(file.data(), file.size(), PF_RGB);
        benchmark::DoNotOptimize(image);
        if (!image) {
            state.SkipWithError("decode failed");
            break;
        }
        delete image;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * SIDE * SIDE * 3);
}

void BM_TgaReader(benchmark::State& state)
{
    decodeWithReader<TgaReader>(state, tgaFile());
}

// The TGA floor allocates and copies the whole file, header included, each iteration.
void BM_TgaPlainCopy(benchmark::State& state)
{
    const Bytes& file = tgaFile();
    for (auto _ : state) {
        Bytes copy(file.size());
        std::memcpy(copy.data(), file.data(), file.size());
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * SIDE * SIDE * 3);
}

void BM_PngReader(benchmark::State& state)
{
    decodeWithReader<PngReader>(state, pngFile());
}

// A read cursor over the in-memory PNG: pos is how many bytes libpng has consumed so far.
struct PngSource {
    const Bytes* file;
    size_t pos;
};

// The libpng read callback copies the next length bytes and moves the cursor past them.
void pngRead(png_structp png, png_bytep out, png_size_t length)
{
    PngSource* s = static_cast<PngSource*>(png_get_io_ptr(png));
    std::memcpy(out, s->file->data() + s->pos, length);
    s->pos += length;
}

// Each iteration needs a fresh read struct and cursor, because each decodes the stream from its
// first byte. With no transforms set, rows come out as the file's 8-bit RGB, SIDE * 3 bytes each.
void BM_PngBareLibpng(benchmark::State& state)
{
    const Bytes& file = pngFile();
    for (auto _ : state) {
        PngSource source { &file, 0 };
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        png_set_read_fn(png, &source, pngRead);
        png_read_info(png, info);
        Bytes rgb(size_t(SIDE) * SIDE * 3);
        for (int y = 0; y < SIDE; ++y)
            png_read_row(png, &rgb[size_t(y) * SIDE * 3], nullptr);
        png_destroy_read_struct(&png, &info, nullptr);
        benchmark::DoNotOptimize(rgb.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * SIDE * SIDE * 3);
}

void BM_JpegReader(benchmark::State& state)
{
    decodeWithReader<JpegReader>(state, jpegFile());
}

void BM_JpegBareLibjpeg(benchmark::State& state)
{
    const Bytes& file = jpegFile();
    for (auto _ : state) {
        jpeg_decompress_struct info;
        jpeg_error_mgr error;
        info.err = jpeg_std_error(&error);
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, file.data(), static_cast<unsigned long>(file.size()));
        jpeg_read_header(&info, TRUE);
        // Setting the output colour space has to come after jpeg_read_header and before
        // jpeg_start_decompress, so that rows come out as three bytes a pixel and fit the buffer's
        // row stride.
        info.out_color_space = JCS_RGB;
        jpeg_start_decompress(&info);
        Bytes rgb(size_t(SIDE) * SIDE * 3);
        while (info.output_scanline < info.output_height) {
            JSAMPROW row = &rgb[size_t(info.output_scanline) * SIDE * 3];
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        benchmark::DoNotOptimize(rgb.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * SIDE * SIDE * 3);
}

} // namespace

// Each decode of a megapixel takes milliseconds, so every result is reported in that unit.
BENCHMARK(BM_TgaReader)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TgaPlainCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngReader)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngBareLibpng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegReader)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegBareLibjpeg)->Unit(benchmark::kMillisecond);
