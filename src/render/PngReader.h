#pragma once

#include "render/ImageReader.h"

// PNG pictures through libpng, palettes, low-bit grey and transparency
// expanded, 16-bit channels stripped, grey turned into RGB.
class PngReader : public ImageReader {
public:
    PngReader();
    ~PngReader() override;

    using ImageReader::load1D;
    using ImageReader::load2D;
    Image1D* load1D(const uint8_t* buffer, size_t size, int format) override;
    Image2D* load2D(const uint8_t* buffer, size_t size, int format) override;
};
