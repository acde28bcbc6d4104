#pragma once

#include "render/ImageReader.h"

// JPEG pictures through the platform's JPEG layer, as RGB.
class JpegReader : public ImageReader {
public:
    JpegReader();
    ~JpegReader() override;

    using ImageReader::load1D;
    using ImageReader::load2D;
    Image1D* load1D(const uint8_t* buffer, size_t size, int format) override;
    Image2D* load2D(const uint8_t* buffer, size_t size, int format) override;
};
