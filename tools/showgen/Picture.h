#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// An 8-bit picture of 3 (RGB) or 4 (RGBA) channels, row 0 at the top,
// with the few drawing operations the generated assets use.
class Picture {
public:
    Picture(int width, int height, int channels);

    int width() const { return w; }
    int height() const { return h; }
    int channels() const { return c; }
    const uint8_t* data() const { return pixels.data(); }
    uint8_t* row(int y) { return pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w * c); }
    const uint8_t* row(int y) const { return pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w * c); }

    // Channels are floats 0..1, clamped; alpha is ignored for RGB pictures.
    void set(int x, int y, float r, float g, float b, float a = 1.0f);
    // Mixes the colour over the pixel by `coverage` (0..1); outside: nothing.
    void blend(int x, int y, float r, float g, float b, float coverage);
    // A disc with a soft edge of one pixel.
    void disc(float cx, float cy, float radius, float r, float g, float b, float opacity);
    // A line of the given width with soft edges.
    void line(float x0, float y0, float x1, float y1, float width, float r, float g, float b, float opacity);

private:
    int w;
    int h;
    int c;
    std::vector<uint8_t> pixels;
};
