/*
 * Base-class loops that apply a deformer's per-vertex function to a whole mesh or to bare vertex
 * arrays, plus helpers that turn axis words into coordinate indices.
 */
#include "sg/mesh/deformers/Deformer.h"

#include "mesh/Mesh.h"

#include <algorithm>

Deformer::~Deformer() = default;

void Deformer::deform(const Mesh& input, Mesh& output) const
{
    // Only the shorter count is walked, so a smaller output is never overrun and extra output
    // vertices keep their positions.
    int count = std::min(input.vertexCount(), output.vertexCount());
    for (int i = 0; i < count; ++i) {
        // Each vertex is read before its own position is written, which is why input and output
        // may be the same mesh.
        Vector3 p = deformVertex(input.vertices[i], true);
        float* out = output.vertices[i].position;
        out[0] = p.x;
        out[1] = p.y;
        out[2] = p.z;
    }
}

void Deformer::deform(const DynArray<Vertex>& input, DynArray<Vertex>& output) const
{
    int count = std::min(input.getCount(), output.getCount());
    for (int i = 0; i < count; ++i) {
        Vector3 p = deformVertex(input[i], false);
        float* out = output[i].position;
        out[0] = p.x;
        out[1] = p.y;
        out[2] = p.z;
    }
}

int axisIndex(int axis)
{
    // For example, 4 gives 2, while 3 (two bits) gives −1.
    return axis == 1 ? 0 : axis == 2 ? 1 : axis == 4 ? 2 : -1;
}

int firstAxisBit(int axis)
{
    // For example, 6 gives 1: bit 1 is clear and bit 2 is tested next.
    return (axis & 1) ? 0 : (axis & 2) ? 1 : (axis & 4) ? 2 : -1;
}
