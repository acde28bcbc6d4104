/*
 * Displaces vertices by noise. configure takes three integer keys and seven envelope-driven
 * floats. sample picks a function of the shared Noise instance by noise type and axis bits.
 * deformVertex adds the noise, times scale, to each coordinate whose displace bit is set.
 */
#include "sg/mesh/deformers/PerlinDeformer.h"

#include "math/Noise.h"

namespace {

// Row indices of the key table and of the value array configure receives.
enum { AXIS, DISPLACE, TYPE, FREQUENCY, SCALE_X, SCALE_Y, SCALE_Z, OFFSET_X, OFFSET_Y, OFFSET_Z, COUNT };

// Frequency, scale and offset are envelope-only keys; their initial numbers hold when the block
// gives no envelope.
const DeformerKey table[COUNT] = {
    {"Axis ", nullptr, KEY_INT, {1}, nullptr},
    {"Displace ", nullptr, KEY_INT, {1}, nullptr},
    {"Type ", nullptr, KEY_INT, {1}, nullptr},
    {nullptr, "Frequency {", KEY_FLOAT, {1}, "unable to load frequuency envelope"},
    {nullptr, "ScaleX {", KEY_FLOAT, {1}, "unable to load scale x envelope"},
    {nullptr, "ScaleY {", KEY_FLOAT, {1}, "unable to load scale y envelope"},
    {nullptr, "ScaleZ {", KEY_FLOAT, {1}, "unable to load scale z envelope"},
    {nullptr, "OffsetX {", KEY_FLOAT, {0}, "unable to load offset x envelope"},
    {nullptr, "OffsetY {", KEY_FLOAT, {0}, "unable to load offset y envelope"},
    {nullptr, "OffsetZ {", KEY_FLOAT, {0}, "unable to load offset z envelope"},
};

} // namespace

DeformerKeys PerlinDeformer::keys()
{
    return {table, COUNT};
}

void PerlinDeformer::set(int sampling, int displaced, int noiseType)
{
    axis = sampling;
    displace = displaced;
    type = noiseType;
}

void PerlinDeformer::configure(const DeformerValue* values, float)
{
    set(values[AXIS].integer, values[DISPLACE].integer, values[TYPE].integer);
    setFrequency(values[FREQUENCY].number[0]);
    setScale(Vector3(values[SCALE_X].number[0], values[SCALE_Y].number[0], values[SCALE_Z].number[0]));
    setOffset(Vector3(values[OFFSET_X].number[0], values[OFFSET_Y].number[0], values[OFFSET_Z].number[0]));
}

float PerlinDeformer::sample(const Vector3& v) const
{
    // Without a shared noise object every sample is 0, so vertices stay where they are.
    const Noise* noise = Noise::instance;
    if (!noise)
        return 0.0f;
    // The offset moves only the sampling point, not the vertex.
    Vector3 p(v.x + offset.x, v.y + offset.y, v.z + offset.z);
    switch (type) {
    case 0:
        // Type 0 uses 1D noise of the first coordinate whose bit is set, x before y before z; axis
        // 6 samples y.
        return (axis & 1) ? noise->noise1(p.x) : (axis & 2) ? noise->noise1(p.y) : (axis & 4) ? noise->noise1(p.z) : 0.0f;
    case 1:
        // Type 1 samples (x, y) when bit 1 or bit 2 is set, (x, z) with bit 4 alone, and 0 with
        // none.
        return (axis & 3) ? noise->noise2(p.x, p.y) : (axis & 4) ? noise->noise2(p.x, p.z) : 0.0f;
    case 2:
        return noise->noise3(p.x, p.y, p.z);
    case 3:
        // Type 3 is the only one that uses frequency.
        return noise->turbulence(p.x, p.y, p.z, frequency);
    default:
        return 0.0f;
    }
}

Vector3 PerlinDeformer::deformVertex(const Vertex& vertex, bool meshForm) const
{
    Vector3 v = positionOf(vertex);
    float n = sample(v);
    const float* normal = vertex.normal;
    // With n 0.5, scale.x 2 and normal x 0.6, the mesh form moves x by 0.6 and the array form by
    // 1.
    if (displace & 1)
        v.x += n * scale.x * (meshForm ? normal[0] : 1.0f);
    if (displace & 2)
        v.y += n * scale.y * (meshForm ? normal[1] : 1.0f);
    if (displace & 4)
        v.z += n * scale.z * (meshForm ? normal[2] : 1.0f);
    return v;
}
