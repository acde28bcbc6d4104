#pragma once

#include <cstddef>
#include <cstdint>

// The JPEG decoder: a properties record, prepared by jpegInit, filled by
// jpegRead and released by jpegFree. Decoded pictures are 3-channel RGB.
namespace platform {

struct JpegProperties {
    // Set by the caller before a picture read.
    uint8_t* outputBuffer = nullptr; // outputWidth * outputHeight * 3 bytes
    int outputWidth = 0;
    int outputHeight = 0;
    int outputChannels = 0;    // 3
    int outputColorOrder = 0;  // 1: red, green, blue
    // The source: a file path or a buffer.
    const char* sourceFile = nullptr;
    const uint8_t* sourceBuffer = nullptr;
    std::size_t sourceSize = 0;
    // Read by the header read.
    int pictureWidth = 0;
    int pictureHeight = 0;
};

enum JpegReadMode {
    JPEG_HEADER_FILE = 0,
    JPEG_HEADER_BUFFER = 1,
    JPEG_PICTURE_FILE = 2,
    JPEG_PICTURE_BUFFER = 3,
};

// Each returns 0 on success. A picture read fails unless the output fields
// match the picture: its size, 3 channels, red-green-blue order, a buffer.
// A picture that ends early or is damaged is a failure.
int jpegInit(JpegProperties* properties);
int jpegRead(JpegProperties* properties, int mode);
int jpegFree(JpegProperties* properties);

} // namespace platform
