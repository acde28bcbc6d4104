/*
 * Field functions of the metaball shapes. Each maps a grid point to a ratio b and returns (0.5 −
 * b)² while b stays below its cut-off, and 0 beyond it. Each also adds a shape-specific vector to
 * the normal the grid accumulates. Tori and cubes first transform the point by their rotation and
 * subtract the centre.
 */
#include "sg/metaballs/MetaShape.h"

#include <cmath>

namespace SG {

namespace {

// A squared distance of exactly 0 is taken as this, so nothing divides by it.
constexpr float NEAR_ZERO = 0.0001f;

float falloff(float b)
{
    return (0.5f - b) * (0.5f - b);
}

Vector3 relative(const Matrix3& rotation, const Vector3& point, const Vector3& center)
{
    return rotation.transformVector(point).subtract(center);
}

} // namespace

float MetaSphere::field(const Vector3& point, Vector3& normal) const
{
    float r2 = radius * radius;
    // The negated test makes a NaN radius return 0 as well.
    if (!(r2 > 0.0f))
        return 0.0f;
    Vector3 d = point.subtract(center);
    float d2 = d.x * d.x + d.y * d.y + d.z * d.z;
    if (d2 == 0.0f)
        d2 = NEAR_ZERO;
    // Example: radius 2 and a squared distance of 1 give b 0.25 and a field of 0.0625; at distance
    // √2, b reaches 0.5 and the field is 0.
    float b = d2 / r2;
    if (b >= 0.5f)
        return 0.0f;
    normal.x += d.x * b;
    normal.y += d.y * b;
    normal.z += d.z * b;
    return falloff(b);
}

MetaTorus::MetaTorus(float r, float d) : revolution(r), disk(d)
{
    inverseRotation.setIdentity();
    rotation.setIdentity();
}

float MetaTorus::field(const Vector3& point, Vector3& normal) const
{
    float d2Limit = disk * disk;
    if (!(d2Limit > 0.0f))
        return 0.0f;
    Vector3 q = relative(rotation, point, center);
    float rho = std::sqrt(q.z * q.z + q.x * q.x) - revolution;
    float d2 = q.y * q.y + rho * rho;
    if (d2 >= d2Limit)
        return 0.0f;
    // On the ring itself d2 is 0.
    if (d2 == 0.0f)
        d2 = NEAR_ZERO;
    normal.x += q.x / d2;
    normal.y += q.y / d2;
    normal.z += q.z / d2;
    // The 0.5 factor makes b reach 0.5 exactly at the disk distance: disk 1 and d2 0.5 give b
    // 0.25.
    return falloff(0.5f * d2 / d2Limit);
}

MetaCube::MetaCube(float n, float s) : exponent(n), side(s)
{
    limit = std::pow(s, n);
    // Example: side 2 and N 2 give limit 4 and scale 0.5. A non-finite or non-positive limit sets
    // scale to 0, which field treats as no shape.
    scale = limit > 0.0f && std::isfinite(limit) ? 1.0f / (0.5f * limit) : 0.0f;
    inverseRotation.setIdentity();
    rotation.setIdentity();
}

float MetaCube::field(const Vector3& point, Vector3& normal) const
{
    if (scale == 0.0f)
        return 0.0f;
    Vector3 q = relative(rotation, point, center);
    // The magnitudes: a power of a negative coordinate is not a number.
    float s = std::pow(std::fabs(q.x), exponent) + std::pow(std::fabs(q.y), exponent) +
              std::pow(std::fabs(q.z), exponent);
    if (s == 0.0f)
        s = NEAR_ZERO;
    // The negated test also treats a NaN sum as outside.
    if (!(s < limit))
        return 0.0f;
    float k = q.length() * s;
    normal.x += q.x * k;
    normal.y += q.y * k;
    normal.z += q.z * k;
    return falloff(s * scale);
}

} // namespace SG
