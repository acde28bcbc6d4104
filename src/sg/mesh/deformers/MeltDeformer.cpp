/*
 * Melts a mesh inside a box. set turns the centre and half-size into box corners and scales the
 * Bulge, YBR and ZBR keys. deformVertex first pushes each vertex outward in the two side
 * coordinates, then moves it along the melt coordinate, clamped to the box side and the floor.
 * configure reads the values in table-row order, while the writer uses writeOrder.
 */
#include "sg/mesh/deformers/MeltDeformer.h"

#include <algorithm>
#include <cmath>

namespace {

// Row indices of the key table and of the value array configure receives.
enum { CENTER, SIZE, BULGE, YBR, ZBR, VIS, NEG_AXIS, AXIS, COUNT };

const DeformerKey table[COUNT] = {
    {"Center ", nullptr, KEY_VECTOR, {0, 0, 0}, nullptr},
    {"Size ", nullptr, KEY_VECTOR, {1, 1, 1}, nullptr},
    {nullptr, "Bulge {", KEY_FLOAT, {0}, "unable to load bulge envelope"},
    {"YBR ", "YBR {", KEY_FLOAT, {0}, "unable to load YBR envelope"},
    {"ZBR ", "ZBR {", KEY_FLOAT, {0}, "unable to load ZBR envelope"},
    {"Vis ", "Vis {", KEY_FLOAT, {1}, "unable to load vis envelope"},
    {"NegAxis ", nullptr, KEY_FLAG, {1}, nullptr},
    {"Axis ", nullptr, KEY_INT, {1}, nullptr},
};

// Below this the viscosity counts as this, so that a fluid melt stays finite.
const float LEAST_VIS = 1e-6f;

} // namespace

// Only the writer uses this order; reading accepts the keys in any order.
const int MeltDeformer::writeOrder[] = {AXIS, NEG_AXIS, CENTER, SIZE, BULGE, YBR, ZBR, VIS};

DeformerKeys MeltDeformer::keys()
{
    return {table, COUNT};
}

void MeltDeformer::set(float bulgeValue, float ybr, float zbr, float visValue, int meltAxis, bool negative,
    const Vector3& boxCentre, const Vector3& halfSize)
{
    centre = boxCentre;
    size = halfSize;
    // size holds half-sizes: centre (0, 0, 0) and size (1, 2, 1) give minimum (−1, −2, −1),
    // maximum (1, 2, 1) and extent 2.
    minimum = Vector3(centre.x - size.x, centre.y - size.y, centre.z - size.z);
    maximum = Vector3(centre.x + size.x, centre.y + size.y, centre.z + size.z);
    extent = std::max(size.x, std::max(size.y, size.z));
    // Bulge and YBR are in hundredths and ZBR in tenths: 50, 20 and 5 become 0.5, 0.2 and 0.5.
    bulge = bulgeValue * 0.01f;
    spread = ybr * 0.01f;
    floor = zbr * 0.1f;
    vis = visValue;
    axis = meltAxis;
    negAxis = negative;
}

void MeltDeformer::configure(const DeformerValue* values, float)
{
    set(values[BULGE].number[0], values[YBR].number[0], values[ZBR].number[0], values[VIS].number[0],
        values[AXIS].integer, values[NEG_AXIS].integer != 0, vectorOf(values[CENTER]), vectorOf(values[SIZE]));
}

Vector3 MeltDeformer::deformVertex(const Vertex& vertex, bool) const
{
    Vector3 v = positionOf(vertex);
    // The melt coordinate and the two spread coordinates.
    int m, q1, q2;
    // Axis 1 melts along z, 2 along y and 4 along x; any other axis word leaves the vertex
    // unchanged.
    if (axis == 1) {
        m = 2, q1 = 0, q2 = 1;
    } else if (axis == 2) {
        m = 1, q1 = 0, q2 = 2;
    } else if (axis == 4) {
        m = 0, q1 = 2, q2 = 1;
    } else {
        return v;
    }
    Vector3 d = v.subtract(centre);
    // A vertex exactly at the centre takes (1, 1, 1) as its direction, so it is still spread.
    if (d.x == 0.0f && d.y == 0.0f && d.z == 0.0f)
        d = Vector3(1.0f, 1.0f, 1.0f);
    Vector3 p = v;
    float length = d.length();
    // k times d gives extent along the unit direction: with c 0.1, extent 2 and d (3, 4, 0) of
    // length 5, x moves by 0.12 and y by 0.16.
    float k = length > 0.000001f ? extent / length : 0.0f;
    float c = spread * bulge;
    component(p, q1) += c * k * component(d, q1);
    component(p, q2) += c * k * component(d, q2);

    // Vertices below the floor keep the spread only, whichever way the melt goes.
    if (component(minimum, m) + floor > component(v, m))
        return p;
    // radius is the box footprint's corner distance in the two side coordinates; rho is the spread
    // vertex's distance from the centre line.
    float radius = std::hypot(component(maximum, q1) - component(centre, q1),
        component(maximum, q2) - component(centre, q2));
    float rho = std::hypot(component(p, q1) - component(centre, q1), component(p, q2) - component(centre, q2));
    // rest is how far inside that footprint the vertex lies, and 0 outside it.
    float rest = std::max(radius - rho, 0.0f);
    // Viscosities within 1e-6 of zero become 1e-6; larger negative values keep their sign.
    float viscosity = std::fabs(vis) < LEAST_VIS ? LEAST_VIS : vis;
    // With radius 1.41, rho 0.41, vis 1 and bulge 0.5, delta is (1 + 0.41) × 0.5 ≈ 0.71.
    float delta = (rest / viscosity + rho) * bulge;
    float& pm = component(p, m);
    // NegAxis moves the vertex down, held no lower than the minimum side or the minimum plus
    // floor; otherwise it moves up, capped at the maximum side and at the maximum plus floor.
    if (negAxis) {
        pm = std::max(pm - delta, component(minimum, m));
        pm = std::max(pm, component(minimum, m) + floor);
    } else {
        pm = std::min(pm + delta, component(maximum, m));
        pm = std::min(pm, component(maximum, m) + floor);
    }
    return p;
}
