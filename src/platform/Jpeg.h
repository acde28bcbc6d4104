#pragma once

#include <cstddef>
#include <cstdint>

// The JPEG decoder: a properties record, prepared by jpegInit, filled by
// jpegRead and released by jpegFree. The record keeps the decoder between
// the header read and the picture reads, so the header is read once.
// Decoded pictures are 3-channel RGB.
namespace platform {

struct JpegDecoder;

struct JpegProperties {
    // Set by the caller before a picture read.
    uint8_t* outputBuffer = nullptr; // rows of outputWidth * 3 bytes, no padding
    int outputWidth = 0;
    int outputHeight = 0;
    int outputChannels = 0;    // 3
    int outputColorOrder = 0;  // 1: red, green, blue
    int outputRows = 0;        // rows a JPEG_ROWS_BUFFER read decodes
    // The source.
    const uint8_t* sourceBuffer = nullptr;
    std::size_t sourceSize = 0;
    // Read by the header read.
    int pictureWidth = 0;
    int pictureHeight = 0;
    // The decoder's own state; made by jpegInit, released by jpegFree.
    JpegDecoder* decoder = nullptr;
};

enum JpegReadMode {
    JPEG_HEADER_BUFFER = 1,  // the header of the source buffer
    JPEG_PICTURE_BUFFER = 3, // the whole picture (after the header) into outputBuffer
    JPEG_ROWS_BUFFER = 4,    // the next outputRows rows into outputBuffer
};

// Each returns 0 on success. A picture read fails unless the output fields
// match the picture: its size, 3 channels, red-green-blue order, a buffer.
// A picture that ends early or holds corrupt data is a failure, and so is
// every read after a failure.
int jpegInit(JpegProperties* properties);
int jpegRead(JpegProperties* properties, int mode);
int jpegFree(JpegProperties* properties);

} // namespace platform
