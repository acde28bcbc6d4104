/*
 * Gradient noise over a lattice. init seeds the shared random source, fills the one-, two- and
 * three-dimensional gradient tables and shuffles a permutation. Each noise call maps every
 * coordinate through setup to two neighbouring lattice indices and offsets, hashes the cell
 * corners through perm, and blends the gradient dot products with a smooth curve. turbulence sums
 * absolute noise3 values over halving frequencies.
 */
#include "math/Noise.h"

#include "core/Random.h"

#include <cmath>
#include <cstring>

namespace {
inline float sCurve(float r)
{
    // 3r² − 2r³ is 0 at r = 0 and 1 at r = 1, with zero slope at both ends, so neighbouring cells
    // join smoothly.
    return r * r * (3.0f - 2.0f * r);
}

inline float lerp(float s, float a, float b)
{
    return a + s * (b - a);
}

// A gradient component in [-1, 1).
inline float randomComponent()
{
    // The remainder spans 0..8191. Subtracting B and dividing by B maps 0 to −1 and 8191 to
    // 4095/4096.
    return static_cast<float>((random0To32767() % (2 * Noise::B)) - Noise::B) / Noise::B;
}

template <int N>
void normalize(float (&v)[N])
{
    float sum = 0.0f;
    for (int k = 0; k < N; ++k)
        sum += v[k] * v[k];
    float length = std::sqrt(sum);
    // A zero vector is left as zero instead of being divided by zero.
    if (length == 0.0f)
        return;
    for (int k = 0; k < N; ++k)
        v[k] /= length;
}
}

Noise::Noise() : Singleton(this)
{
    std::memset(perm, 0, sizeof(perm));
    std::memset(g3, 0, sizeof(g3));
    std::memset(g2, 0, sizeof(g2));
    std::memset(g1, 0, sizeof(g1));
}

Noise::~Noise() = default;

void Noise::init(unsigned int seed)
{
    seedRandom(seed);
    for (int i = 0; i < B; ++i) {
        perm[i] = i;
        g1[i] = randomComponent();
        for (int k = 0; k < 2; ++k)
            g2[i][k] = randomComponent();
        normalize(g2[i]);
        for (int k = 0; k < 3; ++k)
            g3[i][k] = randomComponent();
        normalize(g3[i]);
    }
    for (int i = B - 1; i > 0; --i) {
        int j = random0To32767() % B;
        int swap = perm[i];
        perm[i] = perm[j];
        perm[j] = swap;
    }
    // perm holds at most 4095 and a lattice index at most 255, so perm[i + by1] reads up to index
    // 4350. The copied tail keeps that read inside the 8194 entries.
    for (int i = 0; i < COPY; ++i) {
        perm[B + i] = perm[i];
        g1[B + i] = g1[i];
        for (int k = 0; k < 2; ++k)
            g2[B + i][k] = g2[i][k];
        for (int k = 0; k < 3; ++k)
            g3[B + i][k] = g3[i][k];
    }
}

void Noise::setup(float v, int& b0, int& b1, float& r0, float& r1)
{
    // Example: v = 1.25 gives t = 4097.25 and whole 4097, so cell is 1, b0 = 1, b1 = 2, r0 = 0.25
    // and r1 = −0.75.
    float t = v + OFFSET;
    // A coordinate that is no number, or infinite, stands on a lattice point.
    if (!std::isfinite(t))
        t = 0.0f;
    float whole = std::trunc(t);
    // The lattice cell modulo 256 without an int conversion, which huge
    // coordinates would overflow; the same as the int's low byte otherwise.
    double cell = std::fmod(static_cast<double>(whole), MASK + 1.0);
    if (cell < 0.0)
        cell += MASK + 1.0;
    b0 = static_cast<int>(cell) & MASK;
    // Index 255 wraps its neighbour to 0, so the lattice repeats every 256 units.
    b1 = (b0 + 1) & MASK;
    r0 = t - whole;
    r1 = r0 - 1.0f;
}

float Noise::noise1(float x) const
{
    int bx0, bx1;
    float rx0, rx1;
    setup(x, bx0, bx1, rx0, rx1);
    // Each end's gradient is scaled by the offset from that end, so the noise is 0 at every
    // lattice point.
    float u = rx0 * g1[perm[bx0]];
    float v = rx1 * g1[perm[bx1]];
    return lerp(sCurve(rx0), u, v);
}

Noise::Corners Noise::corners(int bx0, int bx1, int by0, int by1) const
{
    int i = perm[bx0];
    int j = perm[bx1];
    return {perm[i + by0], perm[j + by0], perm[i + by1], perm[j + by1]};
}

float Noise::noise2(float x, float y) const
{
    int bx0, bx1, by0, by1;
    float rx0, rx1, ry0, ry1;
    setup(x, bx0, bx1, rx0, rx1);
    setup(y, by0, by1, ry0, ry1);
    Corners cell = corners(bx0, bx1, by0, by1);

    float sx = sCurve(rx0);
    float sy = sCurve(ry0);
    auto dot = [this](int g, float rx, float ry) { return g2[g][0] * rx + g2[g][1] * ry; };
    float a = lerp(sx, dot(cell.b00, rx0, ry0), dot(cell.b10, rx1, ry0));
    float b = lerp(sx, dot(cell.b01, rx0, ry1), dot(cell.b11, rx1, ry1));
    return lerp(sy, a, b);
}

float Noise::noise3(float x, float y, float z) const
{
    int bx0, bx1, by0, by1, bz0, bz1;
    float rx0, rx1, ry0, ry1, rz0, rz1;
    setup(x, bx0, bx1, rx0, rx1);
    setup(y, by0, by1, ry0, ry1);
    setup(z, bz0, bz1, rz0, rz1);
    // Both z layers share the x and y hashes and add the z index to them.
    Corners cell = corners(bx0, bx1, by0, by1);

    float sx = sCurve(rx0);
    float sy = sCurve(ry0);
    float sz = sCurve(rz0);
    auto dot = [this](int g, float rx, float ry, float rz) {
        return g3[g][0] * rx + g3[g][1] * ry + g3[g][2] * rz;
    };
    // One z layer of the lattice cell.
    auto layer = [&](int bz, float rz) {
        float a = lerp(sx, dot(cell.b00 + bz, rx0, ry0, rz), dot(cell.b10 + bz, rx1, ry0, rz));
        float b = lerp(sx, dot(cell.b01 + bz, rx0, ry1, rz), dot(cell.b11 + bz, rx1, ry1, rz));
        return lerp(sy, a, b);
    };
    float c = layer(bz0, rz0);
    float d = layer(bz1, rz1);
    return lerp(sz, c, d);
}

float Noise::turbulence(float x, float y, float z, float freq) const
{
    // Halving an infinite frequency never ends; its octaves add nothing.
    if (!std::isfinite(freq))
        return 0.0f;
    float sum = 0.0f;
    // Octaves run downward from freq while f ≥ 1, each weighted by 1/f. For example, freq 8 gives
    // f = 8, 4, 2 and 1, while a freq below 1 returns 0.
    for (float f = freq; f >= 1.0f; f *= 0.5f)
        sum += std::fabs(noise3(f * x, f * y, f * z)) / f;
    return sum;
}
