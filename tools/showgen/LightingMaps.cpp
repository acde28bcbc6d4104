/*
 * Paints the lighting lookup pictures and the bump normal map. The first three place each texel
 * centre on −1..1 with across. The attenuation and spot pictures force their border texels to 0.
 * The depth picture forces its first and last columns to 1. drawBumpNormals samples the tiling
 * studHeight field over four cells and turns its slopes into packed normals.
 */
#include "LightingMaps.h"

#include "Picture.h"

#include <algorithm>
#include <cmath>

namespace {

// The texel's centre from −1 to 1.
float across(int i, int size)
{
    // For example, a size of 4 gives −0.75, −0.25, 0.25 and 0.75.
    return 2.0f * (float(i) + 0.5f) / float(size) - 1.0f;
}

bool onBorder(int x, int y, const Picture& p)
{
    return x == 0 || y == 0 || x == p.width() - 1 || y == p.height() - 1;
}

// Height of the stud pattern at (u, v) in cells; tiles with period 1.
float studHeight(float u, float v)
{
    // fu and fv are the position in the current cell relative to its centre, −0.5..0.5.
    float fu = u - std::floor(u) - 0.5f, fv = v - std::floor(v) - 0.5f;
    // Studs are hemispheres 0.36 of a cell in radius; d counts in radii, so the height sqrt(1 −
    // d²) is 1 at a stud's centre.
    float d = std::sqrt(fu * fu + fv * fv) / 0.36f;
    float stud = d < 1.0f ? std::sqrt(1.0f - d * d) : 0.0f;
    // A shallow groove along the cell edges.
    float groove = std::min(std::fabs(fu), std::fabs(fv)) > 0.47f ? -0.25f : 0.0f;
    return stud * 0.6f + groove;
}

} // namespace

void drawAttenuation(Picture& p)
{
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x) {
            float u = across(x, p.width()), v = across(y, p.height());
            // 1 at the centre, 0 on the inscribed circle, and clamped to 0 beyond it.
            float value = onBorder(x, y, p) ? 0.0f : std::max(0.0f, 1.0f - (u * u + v * v));
            p.set(x, y, value, value, value);
        }
}

void drawAttenuationDepth(Picture& p)
{
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x) {
            float z = across(x, p.width());
            // z² depends on x alone: near 1 at both ends, near 0 in the middle, the same in every
            // row.
            float value = x == 0 || x == p.width() - 1 ? 1.0f : z * z;
            p.set(x, y, value, value, value);
        }
}

void drawSpotCone(Picture& p)
{
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x) {
            float u = across(x, p.width()), v = across(y, p.height());
            float d = std::sqrt(u * u + v * v);
            // One minus smoothstep: 1 at the centre and 0 at d = 1, flat at both ends; for
            // example, d = 0.5 gives 0.5.
            float value = onBorder(x, y, p) || d >= 1.0f ? 0.0f : 1.0f - d * d * (3.0f - 2.0f * d);
            p.set(x, y, value, value, value);
        }
}

void drawBumpNormals(Picture& p)
{
    const float cells = 4.0f;
    const float step = 1.0f / float(p.width());
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x) {
            float u = (float(x) + 0.5f) / float(p.width()) * cells;
            float v = (float(y) + 0.5f) / float(p.height()) * cells;
            // h is one texel in cell units; for example, 256 texels across give h = 1/64.
            float h = cells * step;
            float du = (studHeight(u + h, v) - studHeight(u - h, v)) / (2.0f * h);
            float dv = (studHeight(u, v + h) - studHeight(u, v - h)) / (2.0f * h);
            // Slopes per cell, flattened so the studs read as relief. The
            // engine's tangent runs against u and its binormal along v.
            float nx = du * 0.25f, ny = -dv * 0.25f, nz = 1.0f;
            float length = std::sqrt(nx * nx + ny * ny + nz * nz);
            // Each unit-normal component in −1..1 is packed into 0..1.
            p.set(x, y, 0.5f + 0.5f * nx / length, 0.5f + 0.5f * ny / length, 0.5f + 0.5f * nz / length);
        }
}
