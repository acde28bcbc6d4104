/*
 * Stores 8-bit pixels row by row and draws into them. set overwrites a pixel. blend mixes a colour
 * in by coverage. disc and line work out each pixel's coverage from its distance to the shape and
 * pass it to blend, so clipping and mixing happen in one place.
 */
#include "Picture.h"

#include <algorithm>
#include <cmath>

namespace {

uint8_t toByte(float v)
{
    // Clamps, then rounds: 0.5 becomes 128.
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

} // namespace

Picture::Picture(int width, int height, int channels)
    : w(width)
    , h(height)
    , c(channels)
    , pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * static_cast<size_t>(channels), 0)
{
}

void Picture::set(int x, int y, float r, float g, float b, float a)
{
    // Pixels outside the picture are silently ignored.
    if (x < 0 || y < 0 || x >= w || y >= h)
        return;
    uint8_t* p = row(y) + x * c;
    p[0] = toByte(r);
    p[1] = toByte(g);
    p[2] = toByte(b);
    if (c == 4)
        p[3] = toByte(a);
}

void Picture::blend(int x, int y, float r, float g, float b, float coverage)
{
    // Coverage of zero or less leaves the pixel unchanged.
    if (x < 0 || y < 0 || x >= w || y >= h || coverage <= 0.0f)
        return;
    coverage = std::min(coverage, 1.0f);
    uint8_t* p = row(y) + x * c;
    const float colour[3] = {r, g, b};
    for (int i = 0; i < 3; ++i)
        p[i] = toByte(p[i] / 255.0f * (1.0f - coverage) + colour[i] * coverage);
    if (c == 4)
        p[3] = toByte(p[3] / 255.0f * (1.0f - coverage) + coverage);
}

void Picture::disc(float cx, float cy, float radius, float r, float g, float b, float opacity)
{
    // The box reaches one pixel past the radius to take in the soft edge. blend clips it to the
    // picture.
    int x0 = static_cast<int>(std::floor(cx - radius - 1)), x1 = static_cast<int>(std::ceil(cx + radius + 1));
    int y0 = static_cast<int>(std::floor(cy - radius - 1)), y1 = static_cast<int>(std::ceil(cy + radius + 1));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
            // Full coverage where d ≤ radius − 0.5, none beyond radius + 0.5, and a linear ramp in
            // between.
            blend(x, y, r, g, b, std::clamp(radius - d + 0.5f, 0.0f, 1.0f) * opacity);
        }
}

void Picture::line(float x0, float y0, float x1, float y1, float width, float r, float g, float b, float opacity)
{
    float dx = x1 - x0, dy = y1 - y0;
    float length2 = dx * dx + dy * dy;
    float half = width * 0.5f;
    int minX = static_cast<int>(std::floor(std::min(x0, x1) - half - 1));
    int maxX = static_cast<int>(std::ceil(std::max(x0, x1) + half + 1));
    int minY = static_cast<int>(std::floor(std::min(y0, y1) - half - 1));
    int maxY = static_cast<int>(std::ceil(std::max(y0, y1) + half + 1));
    // The loop is clamped to the picture, so off-picture parts of long lines cost nothing.
    for (int y = std::max(minY, 0); y <= std::min(maxY, h - 1); ++y)
        for (int x = std::max(minX, 0); x <= std::min(maxX, w - 1); ++x) {
            float px = x + 0.5f - x0, py = y + 0.5f - y0;
            // t is the projection of the pixel's centre onto the segment, clamped to the segment,
            // so d is the distance to its nearest point. A zero-length line measures from its
            // start and gives a round dot.
            float t = length2 > 0.0f ? std::clamp((px * dx + py * dy) / length2, 0.0f, 1.0f) : 0.0f;
            float d = std::hypot(px - t * dx, py - t * dy);
            blend(x, y, r, g, b, std::clamp(half - d + 0.5f, 0.0f, 1.0f) * opacity);
        }
}
