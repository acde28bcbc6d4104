/*
 * Fills pictures with three procedural textures. Each pixel is computed only from its coordinates
 * and the picture size, so the result depends on nothing else.
 */
#include "Textures.h"

#include "Picture.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float TWO_PI = 6.28318531f;

} // namespace

void drawPlasma(Picture& p)
{
    // Whole periods across the picture, so that it tiles.
    const float u = TWO_PI / p.width(), v = TWO_PI / p.height();
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x) {
            // Every term uses a whole multiple of one period across the width or height. The x+y
            // term uses the width's period for both, so it matches at the top and bottom only when
            // the height is a multiple of the width, as in the 256 by 256 plasma.
            float a = std::sin(x * u * 2.0f) + std::sin(y * v * 3.0f) + std::sin((x + y) * u * 1.0f)
                + std::sin(std::sin(x * u) * 2.0f + y * v * 2.0f);
            // a lies between -4 and 4, so t spans -3.2 to 3.2 radians. The three channels are the
            // same wave, shifted by 2.1 and 4.2 radians, roughly thirds of a turn.
            float t = a * 0.8f;
            p.set(x, y, 0.5f + 0.5f * std::sin(t), 0.5f + 0.5f * std::sin(t + 2.1f), 0.5f + 0.5f * std::sin(t + 4.2f));
        }
}

void drawFlare(Picture& p)
{
    float cx = p.width() * 0.5f, cy = p.height() * 0.5f, radius = p.width() * 0.5f;
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x) {
            // Distance from the pixel centre to the picture centre, in units of half the width. It
            // is 0 at the centre and 1 at the midpoints of the edges.
            float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy) / radius;
            float glow = std::pow(std::max(0.0f, 1.0f - d), 2.5f);
            // A Gaussian band peaking at d = 0.72 with a width of 0.06. At d = 0.78 it gives
            // exp(-1) times 0.5, about 0.18.
            float ring = std::exp(-std::pow((d - 0.72f) / 0.06f, 2.0f)) * 0.5f;
            float a = std::min(1.0f, glow + ring);
            // The ring term is tiny but not zero at the circle, so this makes the corners exactly
            // transparent.
            if (d >= 1.0f)
                a = 0.0f;
            p.set(x, y, 1.0f, 1.0f, 1.0f, a);
        }
}

void drawTiles(Picture& p)
{
    const int tile = 16;
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x) {
            int tx = x % tile, ty = y % tile;
            // The first row and first column of every 16-pixel tile form the transparent gap. A
            // 64-pixel side therefore holds exactly 4 by 4 tiles and repeats seamlessly.
            if (tx == 0 || ty == 0) {
                p.set(x, y, 0.0f, 0.0f, 0.0f, 0.0f);
                continue;
            }
            // The bevel makes the line just after the gap bright (1.0) and the last line dark
            // (0.45), with the inside at 0.75. For example, tx = 15 gives 0.45.
            float light = tx == 1 || ty == 1 ? 1.0f : (tx == tile - 1 || ty == tile - 1 ? 0.45f : 0.75f);
            // Tiles alternate in a checker pattern. Odd tiles are reddish (0.9 red, 0.3 blue) and
            // even ones bluish.
            bool odd = ((x / tile) + (y / tile)) % 2 != 0;
            p.set(x, y, light * (odd ? 0.9f : 0.3f), light * 0.6f, light * (odd ? 0.3f : 0.9f), 1.0f);
        }
}
