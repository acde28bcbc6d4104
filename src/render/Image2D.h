#pragma once

#include "render/Image.h"

#include <cstdint>

// A 2-D or rectangle texture with its row-major pixel buffer (row 0 first).
class Image2D : public Image {
public:
    Image2D();
    explicit Image2D(GLenum target);
    ~Image2D() override;

    bool create() override;
    bool update(int x, int y, int width, int height) override;
    bool makePowerOfTwo() override;

    // Takes ownership of `data`; refused when null or a buffer is held.
    virtual void setData(int width, int height, int format, uint8_t* data);
    // A zero-filled buffer; nothing when a buffer is held.
    virtual void allocate(int width, int height, int format);

    // value written most significant byte first; no bounds are checked.
    void setPixel(uint32_t value, int x, int y);
    void getPixel(uint32_t& value, int x, int y) const;

    int getWidth() const { return width; }
    int getHeight() const { return height; }
    int getBytesPerPixel() const { return bytesPerPixel; }
    const uint8_t* getPixels() const { return pixels; }
    uint8_t* getPixels() { return pixels; }

protected:
    int width = 0;
    int height = 0;
    int bytesPerPixel = 0;
    uint8_t* pixels = nullptr;
};
