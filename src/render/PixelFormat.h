#pragma once

#include <GL/gl.h>

#include <cstdint>

// Pixel layouts of images: byte size per pixel and the OpenGL formats.
enum PixelFormat : int {
    PF_UNKNOWN = -1,
    PF_RED = 0,
    PF_GREEN = 1,
    PF_BLUE = 2,
    PF_ALPHA = 3,
    PF_LUMINANCE = 4,
    PF_INTENSITY = 6,
    PF_LUMINANCE_ALPHA = 7,
    PF_RGB = 8,
    PF_RGBA = 9,
    PF_BGRA = 10,
    PF_BGR = 11,
    PF_COMPRESSED_RGBA_DXT1 = 12,
    PF_COMPRESSED_RGBA_DXT3 = 13,
    PF_COMPRESSED_RGBA_DXT5 = 14,
    PF_DEPTH_COMPONENT = 15,
};

// The format's word ("RGB", "UNKNOWN" for -1); null outside the table.
const char* pixelFormatName(int format);
// Bytes per pixel of a 2-D buffer; DEPTH_COMPONENT and formats outside the
// table keep `previous`.
int pixelFormatBytes(int format, int previous);
// glFormat and glInternalFormat; 0 outside the table.
GLenum pixelFormatGLFormat(int format);
GLenum pixelFormatGLInternalFormat(int format);
// The format of pixel data handed to OpenGL and GLU: glFormat, except
// INTENSITY, whose one byte per texel is passed as luminance (GL_INTENSITY
// is an internal format only).
GLenum pixelFormatUploadFormat(int format);
bool isCompressedFormat(int format);
// Bytes that packPixel writes: 1 to 4, 0 for formats without a packing.
int pixelPackedBytes(int format);

// Writes a 32-bit pixel value most significant byte first in the layout of
// the format (1, 2, 3 or 4 bytes); other formats write nothing.
void packPixel(uint8_t* dst, int format, uint32_t value);
// Reads the same layouts back; false (value untouched) for other formats.
bool unpackPixel(const uint8_t* src, int format, uint32_t& value);
