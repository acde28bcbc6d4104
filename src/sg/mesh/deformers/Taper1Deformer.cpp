/*
 * Tapers a mesh. configure stores the centre, factor and axis, then derives the bounding box's
 * half-extent about that centre. Each vertex is then rescaled across the axis by taperPoint, which
 * Taper2Deformer also uses. The scale grows linearly from about 1 at the centre plane to the full
 * factor at the half-extent.
 */
#include "sg/mesh/deformers/Taper1Deformer.h"

#include <algorithm>
#include <cmath>

namespace {

// configure indexes values by these constants, so their order must match the rows of table.
enum { AXIS, CENTER, MIN, MAX, FACTOR, COUNT };

const DeformerKey table[COUNT] = {
    {"Axis ", nullptr, KEY_INT, {0}, nullptr},
    {"Center ", nullptr, KEY_VECTOR, {0, 0, 0}, nullptr},
    {"Min ", nullptr, KEY_VECTOR, {-1, -1, -1}, nullptr},
    {"Max ", nullptr, KEY_VECTOR, {1, 1, 1}, nullptr},
    {nullptr, "Factor {", KEY_FLOAT, {0}, "unable to load factor envelope"},
};

} // namespace

Vector3 halfExtent(const Vector3& c, const Vector3& low, const Vector3& high)
{
    // Example: centre 0, low −1 and high 3 give 3 on that axis, so the farther box face is where s
    // reaches 1.
    return Vector3(std::max(high.x - c.x, c.x - low.x), std::max(high.y - c.y, c.y - low.y),
        std::max(high.z - c.z, c.z - low.z));
}

Vector3 taperPoint(const Vector3& v, const Vector3& c, const Vector3& e, int axis, float factorA, float factorB)
{
    int a = axisIndex(axis);
    if (a < 0 || component(e, a) == 0.0f)
        return v;
    float s = std::fabs((component(v, a) - component(c, a)) / component(e, a));
    // The floor keeps points on the centre plane from being scaled by exactly 1: factor 3 at s
    // 0.01 gives 1.02.
    if (s < 0.01f)
        s = 0.01f;
    // Example: factor 3 at s = 0.5 gives 0.5 · 2 + 1 = 2; beyond the half-extent s exceeds 1, and
    // the scale keeps growing past the factor.
    float gA = s * (factorA - 1.0f) + 1.0f;
    float gB = s * (factorB - 1.0f) + 1.0f;
    Vector3 p = v;
    int first = a == 0 ? 1 : 0;
    int second = a == 2 ? 1 : 2;
    component(p, first) = component(c, first) + gA * (component(v, first) - component(c, first));
    component(p, second) = component(c, second) + gB * (component(v, second) - component(c, second));
    return p;
}

DeformerKeys Taper1Deformer::keys()
{
    return {table, COUNT};
}

void Taper1Deformer::set(const Vector3& c, float f, int a)
{
    centre = c;
    factor = f;
    axis = a;
}

void Taper1Deformer::setBounds(const Vector3& low, const Vector3& high)
{
    extent = halfExtent(centre, low, high);
}

void Taper1Deformer::configure(const DeformerValue* values, float)
{
    set(vectorOf(values[CENTER]), values[FACTOR].number[0], values[AXIS].integer);
    // Runs after set because halfExtent measures from the centre that set has just stored.
    setBounds(vectorOf(values[MIN]), vectorOf(values[MAX]));
}

Vector3 Taper1Deformer::deformVertex(const Vertex& vertex, bool) const
{
    // Passes the single factor for both cross-section coordinates.
    return taperPoint(positionOf(vertex), centre, extent, axis, factor, factor);
}
