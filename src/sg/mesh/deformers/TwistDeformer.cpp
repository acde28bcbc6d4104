/*
 * Twists a mesh. Each vertex turns about the twist axis through the centre by an angle
 * proportional to its offset along that axis, divided by the size on that axis.
 */
#include "sg/mesh/deformers/TwistDeformer.h"

#include <cmath>

namespace {

enum { AXIS, COORDS, SIZE, CENTER, ANGLE, COUNT };

const DeformerKey table[COUNT] = {
    {"Axis ", nullptr, KEY_INT, {1}, nullptr},
    {"Coords ", nullptr, KEY_INT, {7}, nullptr},
    {"Size ", nullptr, KEY_VECTOR, {1, 1, 1}, nullptr},
    {"Center ", nullptr, KEY_VECTOR, {0, 0, 0}, nullptr},
    {nullptr, "TwistAngle {", KEY_FLOAT, {0}, "unable to load twister angle envelope"},
};

} // namespace

DeformerKeys TwistDeformer::keys()
{
    return {table, COUNT};
}

void TwistDeformer::set(float angle, int twistAxis, int coordinates, const Vector3& c, const Vector3& s)
{
    // One angle is stored for all three axes; deformVertex uses the one belonging to the twist
    // axis.
    angles[0] = angles[1] = angles[2] = angle;
    axis = twistAxis;
    coords = coordinates;
    centre = c;
    size = s;
}

void TwistDeformer::configure(const DeformerValue* values, float)
{
    set(values[ANGLE].number[0], values[AXIS].integer, values[COORDS].integer, vectorOf(values[CENTER]),
        vectorOf(values[SIZE]));
}

Vector3 TwistDeformer::deformVertex(const Vertex& vertex, bool) const
{
    Vector3 v = positionOf(vertex);
    int a = firstAxisBit(axis);
    // A zero length along the axis has no twist.
    if (a < 0 || component(size, a) == 0.0f)
        return v;
    Vector3 d = v.subtract(centre);
    // Example: size 2, offset 1 and angle π/2 turn the vertex by π/4; points on the centre plane
    // do not move.
    float turn = component(d, a) / component(size, a) * angles[a];
    float c = std::cos(turn), s = std::sin(turn);
    // The two other coordinates in x, y, z order.
    int p = a == 0 ? 1 : 0;
    int q = a == 2 ? 1 : 2;
    float dp = component(d, p), dq = component(d, q);
    // Both new values are computed from the saved dp and dq, so the first write does not affect
    // the second.
    component(d, p) = dp * c - dq * s;
    component(d, q) = dq * c + dp * s;
    return Vector3(centre.x + d.x, centre.y + d.y, centre.z + d.z);
}
