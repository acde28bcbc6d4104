/*
 * Maps pixel formats to names, bytes per pixel and OpenGL formats through one lookup table, and
 * packs or unpacks single pixel values. Each table query walks the table for the row of the
 * format. packPixel and unpackPixel instead use a switch that covers only RED through RGBA, so
 * BGR, BGRA, compressed and depth formats have no packing.
 */
#include "render/PixelFormat.h"

#include <GL/glext.h>

namespace {

struct FormatRow {
    int format;
    const char* name;
    int bytes; // -1: keep the previous size
    GLenum glFormat;
    GLenum glInternalFormat;
};

// PF_UNKNOWN has a row of its own, so format -1 gives the name UNKNOWN, 0 bytes and OpenGL formats
// 0, while a value with no row, such as 5, gives a null name.
const FormatRow formatTable[] = {
    { PF_RED, "RED", 1, GL_RED, GL_RED },
    { PF_GREEN, "GREEN", 1, GL_GREEN, GL_GREEN },
    { PF_BLUE, "BLUE", 1, GL_BLUE, GL_BLUE },
    { PF_ALPHA, "ALPHA", 1, GL_ALPHA, GL_ALPHA },
    { PF_LUMINANCE, "LUMINANCE", 1, GL_LUMINANCE, GL_LUMINANCE },
    { PF_INTENSITY, "INTENSITY", 1, GL_INTENSITY, GL_INTENSITY },
    { PF_LUMINANCE_ALPHA, "LUMINANCE_ALPHA", 2, GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA },
    { PF_RGB, "RGB", 3, GL_RGB, GL_RGB8 },
    { PF_RGBA, "RGBA", 4, GL_RGBA, GL_RGBA8 },
    // GL_BGRA and GL_BGR are pixel layouts, not texture formats.
    { PF_BGRA, "BGRA", 4, GL_BGRA, GL_RGBA },
    { PF_BGR, "BGR", 3, GL_BGR, GL_RGB },
    { PF_COMPRESSED_RGBA_DXT1, "COMPRESSED_RGBA_DXT1", 4, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT },
    { PF_COMPRESSED_RGBA_DXT3, "COMPRESSED_RGBA_DXT3", 4, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT },
    { PF_COMPRESSED_RGBA_DXT5, "COMPRESSED_RGBA_DXT5", 4, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT },
    { PF_DEPTH_COMPONENT, "DEPTH_COMPONENT", -1, GL_DEPTH_COMPONENT, GL_DEPTH_COMPONENT },
    { PF_UNKNOWN, "UNKNOWN", 0, 0, 0 },
};

// Linear search over the table; null for a format with no row.
const FormatRow* findRow(int format)
{
    for (const FormatRow& row : formatTable)
        if (row.format == format)
            return &row;
    return nullptr;
}

} // namespace

int pixelPackedBytes(int format)
{
    switch (format) {
    case PF_RED:
    case PF_GREEN:
    case PF_BLUE:
    case PF_ALPHA:
    case PF_LUMINANCE:
    case PF_INTENSITY:
        return 1;
    case PF_LUMINANCE_ALPHA:
        return 2;
    case PF_RGB:
        return 3;
    case PF_RGBA:
        return 4;
    default:
        return 0;
    }
}

const char* pixelFormatName(int format)
{
    const FormatRow* row = findRow(format);
    return row ? row->name : nullptr;
}

// Example: DEPTH_COMPONENT with previous 4 returns 4 because its row holds -1; UNKNOWN returns 0,
// not previous, because its row holds 0.
int pixelFormatBytes(int format, int previous)
{
    const FormatRow* row = findRow(format);
    return (row && row->bytes >= 0) ? row->bytes : previous;
}

GLenum pixelFormatGLFormat(int format)
{
    const FormatRow* row = findRow(format);
    return row ? row->glFormat : 0;
}

GLenum pixelFormatGLInternalFormat(int format)
{
    const FormatRow* row = findRow(format);
    return row ? row->glInternalFormat : 0;
}

GLenum pixelFormatUploadFormat(int format)
{
    return format == PF_INTENSITY ? GLenum(GL_LUMINANCE) : pixelFormatGLFormat(format);
}

bool isCompressedFormat(int format)
{
    // Relies on the three DXT values being consecutive, 12 to 14.
    return format >= PF_COMPRESSED_RGBA_DXT1 && format <= PF_COMPRESSED_RGBA_DXT5;
}

void packPixel(uint8_t* dst, int format, uint32_t value)
{
    int n = pixelPackedBytes(format);
    for (int i = 0; i < n; ++i)
        dst[i] = uint8_t(value >> (8 * (n - 1 - i)));
}

bool unpackPixel(const uint8_t* src, int format, uint32_t& value)
{
    int n = pixelPackedBytes(format);
    if (n == 0)
        return false;
    uint32_t v = 0;
    // Example: bytes 0x11 0x22 0x33 read as RGB give 0x112233, the inverse of packPixel for values
    // that fit in the format's bytes.
    for (int i = 0; i < n; ++i)
        v = (v << 8) | src[i];
    value = v;
    return true;
}
