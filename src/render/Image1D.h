#pragma once

#include "render/Image.h"

#include <cstdint>

// A 1-D texture with its pixel row.
class Image1D : public Image {
public:
    Image1D();
    ~Image1D() override;

    bool create() override;

    // A buffer of width pixels, not cleared; nothing when a buffer is held.
    void allocate(int width, int format);
    void setPixel(uint32_t value, int x);

    int getWidth() const { return width; }
    int getBytesPerPixel() const { return bytesPerPixel; }
    const uint8_t* getPixels() const { return pixels; }
    uint8_t* getPixels() { return pixels; }

protected:
    int width = 0;
    int bytesPerPixel = 0;
    uint8_t* pixels = nullptr;
};
