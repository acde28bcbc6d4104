/*
 * Two-factor taper. configure stores the centre, the axis and both factors, each raised to at
 * least LEAST_FACTOR, then the half-extent about that centre. Each vertex goes through the shared
 * taperPoint with factorA and factorB.
 */
#include "sg/mesh/deformers/Taper2Deformer.h"

#include "sg/mesh/deformers/Taper1Deformer.h"

#include <algorithm>

namespace {

// configure reads values at these indices, so they must follow the row order of table.
enum { AXIS, CENTER, MIN, MAX, FACTOR_A, FACTOR_B, COUNT };

const DeformerKey table[COUNT] = {
    {"Axis ", nullptr, KEY_INT, {1}, nullptr},
    {"Center ", nullptr, KEY_VECTOR, {0, 0, 0}, nullptr},
    {"Min ", nullptr, KEY_VECTOR, {-1, -1, -1}, nullptr},
    {"Max ", nullptr, KEY_VECTOR, {1, 1, 1}, nullptr},
    {nullptr, "FactorA {", KEY_FLOAT, {0}, "unable to load factor A envelope"},
    {nullptr, "FactorB {", KEY_FLOAT, {0}, "unable to load factor B envelope"},
};

const float LEAST_FACTOR = 0.01f;

} // namespace

DeformerKeys Taper2Deformer::keys()
{
    return {table, COUNT};
}

void Taper2Deformer::set(const Vector3& c, float a, float b, int taperAxis)
{
    centre = c;
    // Goes through the setters so that the floor applies here as well.
    setFactorA(a);
    setFactorB(b);
    axis = taperAxis;
}

void Taper2Deformer::setFactorA(float factor)
{
    // A factor of 0 or below becomes 0.01, so no cross-section collapses onto the centre.
    factorA = std::max(factor, LEAST_FACTOR);
}

void Taper2Deformer::setFactorB(float factor)
{
    factorB = std::max(factor, LEAST_FACTOR);
}

void Taper2Deformer::setBounds(const Vector3& low, const Vector3& high)
{
    extent = halfExtent(centre, low, high);
}

void Taper2Deformer::configure(const DeformerValue* values, float)
{
    set(vectorOf(values[CENTER]), values[FACTOR_A].number[0], values[FACTOR_B].number[0], values[AXIS].integer);
    // Runs after set, so the half-extent is measured from the new centre.
    setBounds(vectorOf(values[MIN]), vectorOf(values[MAX]));
}

Vector3 Taper2Deformer::deformVertex(const Vertex& vertex, bool) const
{
    return taperPoint(positionOf(vertex), centre, extent, axis, factorA, factorB);
}
