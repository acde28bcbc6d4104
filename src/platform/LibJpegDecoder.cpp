#include "platform/Jpeg.h"

#include "platform/FileOpen.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jerror.h>
#include <jpeglib.h>

// The library ends a failed decode with a long jump back to the set-up point.
// Every frame it can cross holds plain data only.
namespace {

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    bool truncated;
};

void errorExit(j_common_ptr info)
{
    ErrorManager* manager = reinterpret_cast<ErrorManager*>(info->err);
    std::longjmp(manager->jump, 1);
}

void emitMessage(j_common_ptr info, int level)
{
    ErrorManager* manager = reinterpret_cast<ErrorManager*>(info->err);
    // A picture that ends before its last row is padded by the library: refuse it.
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF)
        manager->truncated = true;
}

struct Decode {
    jpeg_decompress_struct info;
    ErrorManager error;
    std::FILE* file;
    bool created;
};

// Reads the header (and the picture unless headerOnly); 0 on success.
int run(platform::JpegProperties* p, bool fromFile, bool headerOnly, Decode& d)
{
    d.info.err = jpeg_std_error(&d.error.base);
    d.error.base.error_exit = errorExit;
    d.error.base.emit_message = emitMessage;
    d.error.truncated = false;
    if (setjmp(d.error.jump))
        return 1;

    jpeg_create_decompress(&d.info);
    d.created = true;
    if (fromFile) {
        if (!p->sourceFile)
            return 1;
        d.file = platform::openInputFile(p->sourceFile, true);
        if (!d.file)
            return 1;
        jpeg_stdio_src(&d.info, d.file);
    } else {
        if (!p->sourceBuffer || p->sourceSize == 0)
            return 1;
        jpeg_mem_src(&d.info, p->sourceBuffer, static_cast<unsigned long>(p->sourceSize));
    }
    if (jpeg_read_header(&d.info, TRUE) != JPEG_HEADER_OK)
        return 1;
    p->pictureWidth = int(d.info.image_width);
    p->pictureHeight = int(d.info.image_height);
    if (headerOnly)
        return 0;

    if (!p->outputBuffer || p->outputChannels != 3 || p->outputColorOrder != 1
        || p->outputWidth != p->pictureWidth || p->outputHeight != p->pictureHeight)
        return 1;
    d.info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&d.info);
    if (int(d.info.output_width) != p->outputWidth || int(d.info.output_height) != p->outputHeight
        || d.info.output_components != 3)
        return 1;
    size_t stride = size_t(p->outputWidth) * 3;
    while (d.info.output_scanline < d.info.output_height) {
        JSAMPROW row = p->outputBuffer + size_t(d.info.output_scanline) * stride;
        jpeg_read_scanlines(&d.info, &row, 1);
        if (d.error.truncated)
            return 1;
    }
    jpeg_finish_decompress(&d.info);
    return d.error.truncated ? 1 : 0;
}

} // namespace

namespace platform {

int jpegInit(JpegProperties* properties)
{
    return properties ? 0 : 1;
}

int jpegRead(JpegProperties* properties, int mode)
{
    if (!properties || mode < JPEG_HEADER_FILE || mode > JPEG_PICTURE_BUFFER)
        return 1;
    bool fromFile = mode == JPEG_HEADER_FILE || mode == JPEG_PICTURE_FILE;
    bool headerOnly = mode == JPEG_HEADER_FILE || mode == JPEG_HEADER_BUFFER;
    Decode d;
    std::memset(&d, 0, sizeof d);
    int result = run(properties, fromFile, headerOnly, d);
    if (d.created)
        jpeg_destroy_decompress(&d.info);
    if (d.file)
        std::fclose(d.file);
    return result;
}

int jpegFree(JpegProperties* properties)
{
    return properties ? 0 : 1;
}

} // namespace platform
