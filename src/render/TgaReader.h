#pragma once

#include "render/ImageReader.h"

// TGA pictures, decoded by the engine itself: types 1, 2, 3, 9, 10, 11.
class TgaReader : public ImageReader {
public:
    TgaReader();
    ~TgaReader() override;

    using ImageReader::load1D;
    using ImageReader::load2D;
    Image1D* load1D(const uint8_t* buffer, size_t size, int format) override;
    Image2D* load2D(const uint8_t* buffer, size_t size, int format) override;
};
