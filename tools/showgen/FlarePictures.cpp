/*
 * Paints the six flare pictures through one helper. fill visits every pixel and measures its
 * distance from the centre as a fraction of half the width, along with its angle. It stores white
 * with the alpha the shape returns, clamped to 0..1, and zero outside the inscribed circle. bump
 * is a smooth peak of height 1 at a chosen distance.
 */
#include "FlarePictures.h"

#include "Picture.h"

#include <algorithm>
#include <cmath>

namespace {

const float PI = 3.14159265f;

// Fills the picture white with alpha from the shape at (distance from the
// centre as a fraction of the half side, angle).
template <class Shape>
void fill(Picture& p, Shape shape)
{
    float cx = p.width() * 0.5f, cy = p.height() * 0.5f, radius = p.width() * 0.5f;
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x) {
            float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
            float d = std::hypot(dx, dy) / radius;
            float a = d >= 1.0f ? 0.0f : std::clamp(shape(d, std::atan2(dy, dx)), 0.0f, 1.0f);
            p.set(x, y, 1.0f, 1.0f, 1.0f, a);
        }
}

float bump(float d, float at, float width)
{
    // exp(−u²) is 1 at `at` and about 0.37 one width away on either side.
    float u = (d - at) / width;
    return std::exp(-u * u);
}

} // namespace

void drawFlareGlow(Picture& p)
{
    // At the centre both terms are 1; their sum of 2 is clamped to 1 by fill.
    fill(p, [](float d, float) { return std::pow(1.0f - d, 3.0f) + bump(d, 0.0f, 0.12f); });
}

void drawFlareRing(Picture& p)
{
    fill(p, [](float d, float) { return bump(d, 0.8f, 0.07f) * 0.9f; });
}

void drawFlareStar(Picture& p)
{
    fill(p, [](float d, float angle) {
        // |cos 3θ|^60 peaks only where 3θ is a multiple of π, every 60°, giving three thin lines
        // through the centre, fading linearly to the rim.
        float streak = std::pow(std::fabs(std::cos(3.0f * angle)), 60.0f) * (1.0f - d);
        return streak + bump(d, 0.0f, 0.15f);
    });
}

void drawFlareHexagon(Picture& p)
{
    fill(p, [](float d, float angle) {
        // The distance to the edge of a hexagon of circumradius 0.9.
        float sector = std::fmod(angle + PI * 2.0f, PI / 3.0f) - PI / 6.0f;
        // Apothem over cos(sector): about 0.78 at the middle of an edge, 0.9 at a corner.
        float edge = 0.9f * std::cos(PI / 6.0f) / std::cos(sector);
        // The slope of 20 gives a soft edge 0.05 wide inside the hexagon's outline.
        float inside = std::clamp((edge - d) * 20.0f, 0.0f, 1.0f);
        return inside * (0.35f + 0.5f * bump(d, edge, 0.08f));
    });
}

void drawFlareDisc(Picture& p)
{
    // Full 0.6 out to d = 0.725, falling to zero at d = 0.85.
    fill(p, [](float d, float) { return std::clamp((0.85f - d) * 8.0f, 0.0f, 1.0f) * 0.6f; });
}

void drawFlareHalo(Picture& p)
{
    // About 0.15 at the centre, rising to roughly 0.545 at d = 0.7, then fading towards the rim.
    fill(p, [](float d, float) { return 0.15f + 0.5f * bump(d, 0.7f, 0.25f) - 0.15f * d; });
}
