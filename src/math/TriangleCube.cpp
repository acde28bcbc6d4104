/*
 * Tests whether a triangle meets the cube from −0.5 to 0.5 on each axis, cheapest checks first.
 * Each vertex gets outcodes against the six faces, twelve edge bevels and eight corner bevels. A
 * vertex inside accepts, and a bit shared by all three vertices rejects. After that, triangle
 * edges are clipped against the faces they cross, and last the cube's four diagonals are met with
 * the triangle's plane.
 */
#include "math/TriangleCube.h"

#include <algorithm>
#include <cmath>

namespace {

// Absolute, while the triangle normal is unnormalised, so its reach grows and shrinks with the
// triangle's size.
constexpr float EPS = 0.0001f;
constexpr long INSIDE = 0;

// One bit per face plane the point is strictly beyond; points on the surface get 0.
long facePlanes(const Vector3& p)
{
    long code = 0;
    if (p.x > 0.5f) code |= 0x01;
    if (p.x < -0.5f) code |= 0x02;
    if (p.y > 0.5f) code |= 0x04;
    if (p.y < -0.5f) code |= 0x08;
    if (p.z > 0.5f) code |= 0x10;
    if (p.z < -0.5f) code |= 0x20;
    return code;
}

// The twelve planes through the cube's edges.
long edgeBevels(const Vector3& p)
{
    long code = 0;
    if (p.x + p.y > 1.0f) code |= 0x001;
    if (p.x - p.y > 1.0f) code |= 0x002;
    if (-p.x + p.y > 1.0f) code |= 0x004;
    if (-p.x - p.y > 1.0f) code |= 0x008;
    if (p.x + p.z > 1.0f) code |= 0x010;
    if (p.x - p.z > 1.0f) code |= 0x020;
    if (-p.x + p.z > 1.0f) code |= 0x040;
    if (-p.x - p.z > 1.0f) code |= 0x080;
    if (p.y + p.z > 1.0f) code |= 0x100;
    if (p.y - p.z > 1.0f) code |= 0x200;
    if (-p.y + p.z > 1.0f) code |= 0x400;
    if (-p.y - p.z > 1.0f) code |= 0x800;
    return code;
}

// The eight planes through the cube's corners.
long cornerBevels(const Vector3& p)
{
    long code = 0;
    if (p.x + p.y + p.z > 1.5f) code |= 0x01;
    if (p.x + p.y - p.z > 1.5f) code |= 0x02;
    if (p.x - p.y + p.z > 1.5f) code |= 0x04;
    if (p.x - p.y - p.z > 1.5f) code |= 0x08;
    if (-p.x + p.y + p.z > 1.5f) code |= 0x10;
    if (-p.x + p.y - p.z > 1.5f) code |= 0x20;
    if (-p.x - p.y + p.z > 1.5f) code |= 0x40;
    if (-p.x - p.y - p.z > 1.5f) code |= 0x80;
    return code;
}

Vector3 lerp(float alpha, const Vector3& a, const Vector3& b)
{
    return Vector3(a.x + alpha * (b.x - a.x), a.y + alpha * (b.y - a.y), a.z + alpha * (b.z - a.z));
}

// The point where the segment crosses a face plane, against the other faces.
bool crossingInside(const Vector3& a, const Vector3& b, float alpha, long mask)
{
    return (facePlanes(lerp(alpha, a, b)) & mask) == INSIDE;
}

// Callers pass endpoints that share no bit, so each face bit set here belongs to one endpoint
// only. The segment therefore crosses that plane, which keeps alpha's divisor nonzero. A crossing
// beyond none of the other five faces (the mask) lies on the cube.
bool segmentMeetsCube(const Vector3& a, const Vector3& b, long outcodes)
{
    struct Face {
        long bit;
        int axis;
        float at;
        long mask;
    };
    static const Face faces[6] = {
        {0x01, 0, 0.5f, 0x3e}, {0x02, 0, -0.5f, 0x3d}, {0x04, 1, 0.5f, 0x3b},
        {0x08, 1, -0.5f, 0x37}, {0x10, 2, 0.5f, 0x2f}, {0x20, 2, -0.5f, 0x1f},
    };
    const float pa[3] = {a.x, a.y, a.z}, pb[3] = {b.x, b.y, b.z};
    for (const Face& face : faces) {
        if ((outcodes & face.bit) == 0)
            continue;
        // With a=(1,0,0), b=(−1,0,0) and the +X face, (0.5−1)/(−2) = 0.25 gives (0.5,0,0), whose
        // outcode is 0.
        float alpha = (face.at - pa[face.axis]) / (pb[face.axis] - pa[face.axis]);
        if (crossingInside(a, b, alpha, face.mask))
            return true;
    }
    return false;
}

// Two bits per axis, one for below EPS and one for above −EPS; a component near zero sets both.
long signBits(const Vector3& v)
{
    return (v.x < EPS ? 4 : 0) | (v.x > -EPS ? 32 : 0) | (v.y < EPS ? 2 : 0) | (v.y > -EPS ? 16 : 0) |
           (v.z < EPS ? 1 : 0) | (v.z > -EPS ? 8 : 0);
}

bool pointInTriangle(const Vector3& p, const Vector3& a, const Vector3& b, const Vector3& c)
{
    if (p.x > std::max({a.x, b.x, c.x}) || p.y > std::max({a.y, b.y, c.y}) || p.z > std::max({a.z, b.z, c.z}))
        return false;
    if (p.x < std::min({a.x, b.x, c.x}) || p.y < std::min({a.y, b.y, c.y}) || p.z < std::min({a.z, b.z, c.z}))
        return false;
    long ab = signBits(a.subtract(b).cross(a.subtract(p)));
    long bc = signBits(b.subtract(c).cross(b.subtract(p)));
    long ca = signBits(c.subtract(a).cross(c.subtract(p)));
    // p counts as inside when some sign bit is common to all three edge cross products.
    return (ab & bc & ca) != 0;
}

} // namespace

bool triangleMeetsUnitCube(const Vector3& a, const Vector3& b, const Vector3& c)
{
    long ca = facePlanes(a), cb = facePlanes(b), cc = facePlanes(c);
    if (ca == INSIDE || cb == INSIDE || cc == INSIDE)
        return true;
    if ((ca & cb & cc) != 0)
        return false;
    // Edge bevels start at bit 8 and corner bevels at bit 24, so one AND tests every plane seen so
    // far.
    ca |= edgeBevels(a) << 8;
    cb |= edgeBevels(b) << 8;
    cc |= edgeBevels(c) << 8;
    if ((ca & cb & cc) != 0)
        return false;
    // a=(2,0,0), b=(0,2,0), c=(0,0,2) share no face or edge-bevel bit, but each has x+y+z = 2 >
    // 1.5, so bit 24 rejects.
    ca |= cornerBevels(a) << 24;
    cb |= cornerBevels(b) << 24;
    cc |= cornerBevels(c) << 24;
    if ((ca & cb & cc) != 0)
        return false;

    // An edge is clipped only when no single plane has both of its endpoints outside.
    if ((ca & cb) == 0 && segmentMeetsCube(a, b, ca | cb))
        return true;
    if ((ca & cc) == 0 && segmentMeetsCube(a, c, ca | cc))
        return true;
    if ((cb & cc) == 0 && segmentMeetsCube(b, c, cb | cc))
        return true;

    // The cube's diagonals (±1, ±1, ±1) against the triangle's plane.
    Vector3 normal = a.subtract(b).cross(a.subtract(c));
    float d = normal.x * a.x + normal.y * a.y + normal.z * a.z;
    static const float diagonals[4][3] = {{1, 1, 1}, {1, 1, -1}, {1, -1, 1}, {1, -1, -1}};
    for (const float* s : diagonals) {
        float denominator = normal.x * s[0] + normal.y * s[1] + normal.z * s[2];
        if (std::fabs(denominator) <= EPS)
            continue;
        // t·s lies in the plane, and inside the cube while |t| ≤ 0.5. A triangle in z = 0 around
        // the origin gives d = 0 and t = 0, so the origin is tested.
        float t = d / denominator;
        if (std::fabs(t) <= 0.5f && pointInTriangle(Vector3(t * s[0], t * s[1], t * s[2]), a, b, c))
            return true;
    }
    return false;
}
