/*
 * Displaces each vertex by a sine of its coordinate on the wave axis. The push goes along a
 * direction chosen by the displace bits and can be faded by distance from the origin.
 */
#include "sg/mesh/deformers/WaveDeformer.h"

#include <cmath>

namespace {

// configure reads values by these indices, so they must follow the row order of table.
enum { AXIS, DISPLACE, AMPLITUDE, PHASE, FINITE, RANGE, WAVELENGTH, COUNT };

const DeformerKey table[COUNT] = {
    {"Axis ", nullptr, KEY_INT, {1}, nullptr},
    {"Displace ", nullptr, KEY_INT, {6}, nullptr},
    {"Amplitude ", "Amplitude {", KEY_FLOAT, {0}, "unable to load amplitude envelope"},
    {nullptr, "Phase {", KEY_FLOAT, {1}, "unable to load phase envelope"},
    {"FiniteRange ", nullptr, KEY_FLAG, {0}, nullptr},
    {"Range ", "Range {", KEY_FLOAT, {0}, "unable to load range envelope"},
    {nullptr, "Wavelength {", KEY_FLOAT, {1}, "unable to load wavelength envelope"},
};

const float TWO_PI = 6.2831855f;

Vector3 direction(int displace, const Vector3& v)
{
    Vector3 d;
    // Bits 1, 2 and 4 pick a fixed x, y or z direction. Combinations use the vertex's own position
    // with the unselected coordinates zeroed, so the push is radial within that plane.
    switch (displace) {
    case 1: d = Vector3(1.0f, 0.0f, 0.0f); break;
    case 2: d = Vector3(0.0f, 1.0f, 0.0f); break;
    case 4: d = Vector3(0.0f, 0.0f, 1.0f); break;
    case 3: d = Vector3(v.x, v.y, 0.0f); break;
    case 5: d = Vector3(v.x, 0.0f, v.z); break;
    case 6: d = Vector3(0.0f, v.y, v.z); break;
    case 7: d = v; break;
    default: break;
    }
    // The direction is normalized so that the amplitude alone sets how far a vertex moves.
    return d.normalize();
}

} // namespace

DeformerKeys WaveDeformer::keys()
{
    return {table, COUNT};
}

void WaveDeformer::set(float amp, float length, float ph, float r, bool fin, int waveAxis, int disp)
{
    amplitude = amp;
    wavelength = length;
    // A zero wavelength gives k 0, so the sine stays at sin(phase) instead of dividing by zero.
    k = length == 0.0f ? 0.0f : 1.0f / length;
    phase = ph;
    range = r;
    finite = fin;
    axis = waveAxis;
    displace = disp;
}

void WaveDeformer::configure(const DeformerValue* values, float)
{
    set(values[AMPLITUDE].number[0], values[WAVELENGTH].number[0], values[PHASE].number[0],
        values[RANGE].number[0], values[FINITE].integer != 0, values[AXIS].integer, values[DISPLACE].integer);
}

Vector3 WaveDeformer::deformVertex(const Vertex& vertex, bool) const
{
    Vector3 v = positionOf(vertex);
    int a = axisIndex(axis);
    if (a < 0)
        return v;
    // Example: wavelength 2 gives k 0.5, so a coordinate of 0.5 gives amplitude · sin(π/2 +
    // phase); this is one full wave per wavelength.
    float c = amplitude * std::sin(component(v, a) * k * TWO_PI + phase);
    if (finite && range != 0.0f) {
        float length = v.length();
        // Example: range 4 and a vertex at distance 1 keep a quarter of the displacement; past
        // distance 4 it is 0.
        c = length <= range ? c * length / range : 0.0f;
    }
    Vector3 d = direction(displace, v);
    return Vector3(v.x + c * d.x, v.y + c * d.y, v.z + c * d.z);
}
