/*
 * Swirls a mesh about the vortex axis through the centre. The turn grows with the offset along the
 * axis and fades linearly to zero as the distance from the centre reaches the size.
 */
#include "sg/mesh/deformers/VortexDeformer.h"

#include <cmath>

namespace {

enum { AXIS, ANGLE, CENTER, SIZE, COUNT };

const DeformerKey table[COUNT] = {
    {"Axis ", nullptr, KEY_INT, {1}, nullptr},
    {"Angle ", "VortexAngle {", KEY_FLOAT, {0}, "unable to load vortex angle envelope"},
    {"Center ", nullptr, KEY_VECTOR, {0, 0, 0}, nullptr},
    {"Size ", nullptr, KEY_VECTOR, {1, 1, 1}, nullptr},
};

} // namespace

DeformerKeys VortexDeformer::keys()
{
    return {table, COUNT};
}

void VortexDeformer::configure(const DeformerValue* values, float)
{
    setAxis(values[AXIS].integer);
    setAngle(values[ANGLE].number[0]);
    setCentre(vectorOf(values[CENTER]));
    setSize(vectorOf(values[SIZE]));
}

Vector3 VortexDeformer::deformVertex(const Vertex& vertex, bool) const
{
    Vector3 v = positionOf(vertex);
    int a = firstAxisBit(axis);
    float extent = a < 0 ? 0.0f : component(size, a);
    // A vortex of no size moves nothing.
    if (extent == 0.0f)
        return v;
    Vector3 d = v.subtract(centre);
    float length = d.length();
    // Example: size 2 and a point at distance 1 give m = 0.5; at distance 2 or more m is 1, so the
    // turn is 0.
    float m = length <= extent ? length / extent : 1.0f;
    // With an offset of 1 along the axis, that gives angle · 0.5 · 0.5, a quarter of the angle;
    // the turn's sign follows which side of the centre the point is on.
    float turn = angle * (component(d, a) / extent) * (1.0f - m);
    float c = std::cos(turn), s = std::sin(turn);
    Vector3 t = d;
    // Each branch rotates the two coordinates other than the axis; the placement of the signs
    // differs per axis.
    if (a == 0) {
        t.y = d.y * c + d.z * s;
        t.z = d.z * c - d.y * s;
    } else if (a == 1) {
        t.x = d.x * c - d.z * s;
        t.z = d.z * c + d.x * s;
    } else {
        t.x = d.x * c + d.y * s;
        t.y = d.y * c - d.x * s;
    }
    return Vector3(centre.x + t.x, centre.y + t.y, centre.z + t.z);
}
