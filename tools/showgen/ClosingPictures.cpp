/*
 * Paints the closing emblem pixel by pixel. Each pixel's distance from the centre is measured as a
 * fraction of a radius of 0.48 widths. Outside that disc a pixel is black. Inside it, the angle
 * picks a hue, and a light value made from three rings and eight spokes scales it, dimming towards
 * the rim.
 */
#include "ClosingPictures.h"

#include "Picture.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float TWO_PI = 6.28318531f;

} // namespace

void drawEmblem(Picture& p)
{
    const float cx = p.width() * 0.5f, cy = p.height() * 0.5f, radius = p.width() * 0.48f;
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x) {
            float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
            float d = std::hypot(dx, dy) / radius;
            if (d >= 1.0f) {
                p.set(x, y, 0.0f, 0.0f, 0.0f);
                continue;
            }
            // Hue round the badge, bright rings, eight spokes.
            float angle = std::atan2(dy, dx);
            // cos of d × 3 turns gives three bright rings from the centre to the rim; for example,
            // d = 1/3 gives cos(2π) = 1, a peak.
            float ring = 0.5f + 0.5f * std::cos(d * TWO_PI * 3.0f);
            float spoke = std::pow(std::fabs(std::cos(angle * 4.0f)), 8.0f);
            // With d below 1, the factor (1 − 0.4d) stays above 0.6, so light always lies between
            // 0.35 and 1 and no pixel inside the badge goes black.
            float light = 0.35f + 0.65f * std::max(ring, spoke) * (1.0f - d * 0.4f);
            float r = 0.5f + 0.5f * std::cos(angle);
            float g = 0.5f + 0.5f * std::cos(angle - TWO_PI / 3.0f);
            float b = 0.5f + 0.5f * std::cos(angle + TWO_PI / 3.0f);
            p.set(x, y, r * light, g * light, b * light);
        }
}
