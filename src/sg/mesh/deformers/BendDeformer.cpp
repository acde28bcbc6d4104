/*
 * Bends a mesh around a circle set by the Bend block's keys. set builds a frame that rotates the
 * chosen axis into place and then turns about Z by dir, stores its inverse, and derives the radius
 * from the from/to span and the angle. deformVertex maps each vertex into that frame, bends it
 * there and maps it back.
 */
#include "sg/mesh/deformers/BendDeformer.h"

#include <cmath>

namespace {

// Row indices of the key table, which are also the indices of the value array configure receives.
enum { AXIS, DIR, FROM, TO, ANGLE, COUNT };

// Axis is constant only and BendAngle envelope only; the other keys accept either form.
const DeformerKey table[COUNT] = {
    {"Axis ", nullptr, KEY_INT, {1}, nullptr},
    {"Dir ", "Dir {", KEY_FLOAT, {0}, "unable to load bend direction envelope"},
    {"From ", "From {", KEY_FLOAT, {0}, "unable to load bend from envelope"},
    {"To ", "To {", KEY_FLOAT, {0}, "unable to load bend to envelope"},
    {nullptr, "BendAngle {", KEY_FLOAT, {0}, "unable to load bend angle envelope"},
};

const float PI = 3.14159265f;

} // namespace

DeformerKeys BendDeformer::keys()
{
    return {table, COUNT};
}

BendDeformer::BendDeformer()
{
    frame.setIdentity();
    frameInverse.setIdentity();
}

void BendDeformer::set(float bendAngle, float direction, int bendAxis, float start, float end)
{
    angle = bendAngle;
    dir = direction;
    axis = bendAxis;
    from = start;
    to = end;
    Matrix4 a, b;
    // Axis 1 turns about X by −π/2 and axis 2 about Y; any other value skips this rotation.
    if (axis == 1)
        a.makeRotationX(-PI / 2.0f);
    else if (axis == 2)
        a.makeRotationY(-PI / 2.0f);
    else
        a.setIdentity();
    b.makeRotationZ(dir);
    frame = a.multiply(b);
    frameInverse = frame.inverse();
    // A near-zero angle gives radius 0, which deformVertex treats as no bend; from −1, to 1 and
    // angle π/2 give radius 4/π ≈ 1.27.
    radius = std::fabs(angle) < 0.0001f ? 0.0f : (to - from) / angle;
}

void BendDeformer::configure(const DeformerValue* values, float)
{
    set(values[ANGLE].number[0], values[DIR].number[0], values[AXIS].integer, values[FROM].number[0],
        values[TO].number[0]);
}

Vector3 BendDeformer::deformVertex(const Vertex& vertex, bool) const
{
    Vector3 v = positionOf(vertex);
    if (radius == 0.0f)
        return v;
    Vector3 p = frame.transformPoint(v);
    // At p.y = 0, theta is π, so cos is −1 and sin 0, and the bent point is (p.x, 0, p.z): the
    // origin line stays put.
    float theta = PI - p.y / radius;
    float c = std::cos(theta), s = std::sin(theta);
    Vector3 bent((1.0f + c) * radius - p.x * c, (radius - p.x) * s, p.z);
    return frameInverse.transformPoint(bent);
}
