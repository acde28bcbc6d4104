#include "platform/Jpeg.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jerror.h>
#include <jpeglib.h>

// The library ends a failed decode with a long jump back to the set-up point
// of each read. Every frame it can cross holds plain data only.
namespace platform {

struct JpegDecoder {
    jpeg_decompress_struct info;
    jpeg_error_mgr error;
    std::jmp_buf jump;
    bool created;
    bool headerRead;
    bool started;
    bool failed;
    bool scanning;  // corrupt-data warnings end the read from here on
    bool corrupt;
};

} // namespace platform

namespace {

using platform::JpegDecoder;

JpegDecoder* decoderOf(j_common_ptr info)
{
    return reinterpret_cast<JpegDecoder*>(reinterpret_cast<char*>(info->err) - offsetof(JpegDecoder, error));
}

void errorExit(j_common_ptr info)
{
    std::longjmp(decoderOf(info)->jump, 1);
}

// Warnings that mean the scan data are damaged or missing: the library
// would go on with grey or repeated pixels.
bool isCorruptData(int code)
{
    switch (code) {
    case JWRN_HIT_MARKER:
    case JWRN_JPEG_EOF:
    case JWRN_MUST_RESYNC:
    case JWRN_NOT_SEQUENTIAL:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_BOGUS_PROGRESSION:
    case JWRN_EXTRANEOUS_DATA:
        return true;
    default:
        return false;
    }
}

void emitMessage(j_common_ptr info, int level)
{
    JpegDecoder* d = decoderOf(info);
    int code = info->err->msg_code;
    // After the last row only a missing end of the file counts.
    if (level < 0 && (d->scanning ? isCorruptData(code) : code == JWRN_JPEG_EOF))
        d->corrupt = true;
}

// The decoder's own working memory: whole-picture coefficient buffers of
// progressive and multi-scan files are sized by the header, so they are
// refused above this rather than sized by what a file merely claims.
constexpr long DECODER_MEMORY_LIMIT = 256L << 20;

bool outputMatches(const platform::JpegProperties* p)
{
    return p->outputBuffer && p->outputChannels == 3 && p->outputColorOrder == 1
        && p->outputWidth == p->pictureWidth && p->outputHeight == p->pictureHeight;
}

// Each step returns 0 on success; a long jump from the library lands in jpegRead.
int readHeader(platform::JpegProperties* p, JpegDecoder& d)
{
    if (d.headerRead || !p->sourceBuffer || p->sourceSize == 0)
        return 1;
    jpeg_create_decompress(&d.info);
    d.created = true;
    d.info.mem->max_memory_to_use = DECODER_MEMORY_LIMIT;
    jpeg_mem_src(&d.info, p->sourceBuffer, static_cast<unsigned long>(p->sourceSize));
    if (jpeg_read_header(&d.info, TRUE) != JPEG_HEADER_OK)
        return 1;
    d.headerRead = true;
    p->pictureWidth = int(d.info.image_width);
    p->pictureHeight = int(d.info.image_height);
    return 0;
}

int readRows(platform::JpegProperties* p, JpegDecoder& d, int rows)
{
    if (!d.headerRead || !outputMatches(p) || rows < 0)
        return 1;
    if (!d.started) {
        d.info.out_color_space = JCS_RGB;
        d.scanning = true;
        jpeg_start_decompress(&d.info);
        d.started = true;
        if (d.corrupt || int(d.info.output_width) != p->outputWidth
            || int(d.info.output_height) != p->outputHeight || d.info.output_components != 3)
            return 1;
    }
    if (rows > int(d.info.output_height - d.info.output_scanline))
        return 1;
    size_t stride = size_t(p->outputWidth) * 3;
    uint8_t* out = p->outputBuffer;
    for (int i = 0; i < rows; ++i, out += stride) {
        JSAMPROW row = out;
        if (jpeg_read_scanlines(&d.info, &row, 1) != 1 || d.corrupt)
            return 1;
    }
    if (d.info.output_scanline == d.info.output_height) {
        d.scanning = false;
        jpeg_finish_decompress(&d.info);
        if (d.corrupt)
            return 1;
    }
    return 0;
}

int run(platform::JpegProperties* p, JpegDecoder& d, int mode)
{
    if (setjmp(d.jump))
        return 1;
    switch (mode) {
    case platform::JPEG_HEADER_BUFFER:
        return readHeader(p, d);
    case platform::JPEG_PICTURE_BUFFER:
        return d.started ? 1 : readRows(p, d, p->pictureHeight);
    case platform::JPEG_ROWS_BUFFER:
        return readRows(p, d, p->outputRows);
    default:
        return 1;
    }
}

} // namespace

namespace platform {

int jpegInit(JpegProperties* properties)
{
    if (!properties || properties->decoder)
        return 1;
    JpegDecoder* d = new JpegDecoder;
    std::memset(d, 0, sizeof *d);
    d->info.err = jpeg_std_error(&d->error);
    d->error.error_exit = errorExit;
    d->error.emit_message = emitMessage;
    properties->decoder = d;
    return 0;
}

int jpegRead(JpegProperties* properties, int mode)
{
    if (!properties || !properties->decoder || properties->decoder->failed)
        return 1;
    JpegDecoder& d = *properties->decoder;
    int result = run(properties, d, mode);
    if (result != 0)
        d.failed = true;
    return result;
}

int jpegFree(JpegProperties* properties)
{
    if (!properties || !properties->decoder)
        return 1;
    if (properties->decoder->created)
        jpeg_destroy_decompress(&properties->decoder->info);
    delete properties->decoder;
    properties->decoder = nullptr;
    return 0;
}

} // namespace platform
