/*
 * Draws three particle sprites pixel by pixel from each pixel's distance to the centre. Each uses
 * set, so every pixel is overwritten rather than blended.
 */
#include "ParticleSprites.h"

#include "Picture.h"

#include <algorithm>
#include <cmath>

namespace {

// Distance from the centre, 1 at the middle of an edge.
float radial(const Picture& p, int x, int y)
{
    const float cx = p.width() * 0.5f, cy = p.height() * 0.5f;
    // Divides by the half-width for both axes: 1 at the middle of an edge, about 1.41 in the
    // corners.
    return std::hypot(x + 0.5f - cx, y + 0.5f - cy) / cx;
}

} // namespace

void drawFireSprite(Picture& p)
{
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x) {
            // The clamp makes the corners match the rim, where the alpha is 0.
            const float d = std::min(1.0f, radial(p, x, y));
            const float heat = std::pow(1.0f - d, 1.5f);
            const float a = d >= 1.0f ? 0.0f : std::pow(1.0f - d, 2.0f);
            // At the centre, heat 1 gives white. Outwards, green falls to 0.35 and blue to 0,
            // leaving orange to red.
            p.set(x, y, 1.0f, std::min(1.0f, 0.35f + heat), std::min(1.0f, heat * heat * 1.4f), a);
        }
}

void drawSparkSprite(Picture& p)
{
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x) {
            const float d = radial(p, x, y);
            // A Gaussian core: at d = 0.5 it is e^−3.5 ≈ 0.03.
            const float core = std::exp(-d * d * 14.0f);
            // The halo's alpha is 0.5 at the centre and 0 at the rim and beyond.
            const float halo = d >= 1.0f ? 0.0f : 0.5f * std::pow(1.0f - d, 2.0f);
            const float a = std::min(1.0f, core + halo);
            p.set(x, y, std::min(1.0f, core + 0.6f), std::min(1.0f, core + 0.8f), 1.0f, a);
        }
}

void drawSmokeSprite(Picture& p)
{
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x) {
            const float d = std::min(1.0f, radial(p, x, y));
            // The alpha peaks at 0.65 in the middle.
            const float a = 0.65f * std::pow(1.0f - d, 2.0f);
            p.set(x, y, 1.0f, 1.0f, 1.0f, a);
        }
}
