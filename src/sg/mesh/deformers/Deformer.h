#pragma once

#include "math/Vector3.h"
#include "mesh/DynArray.h"
#include "mesh/Vertex.h"

class Mesh;

struct DeformerValue;

// Moves vertex positions by a closed-form function of each vertex. Only
// positions are written; input and output may be the same mesh.
class Deformer {
public:
    virtual ~Deformer();
    // Output vertex i gets f(input vertex i), for i below both counts.
    virtual void deform(const Mesh& input, Mesh& output) const;
    virtual void deform(const DynArray<Vertex>& input, DynArray<Vertex>& output) const;
    // Takes this frame's values of the block's keys, in the kind's key order.
    virtual void configure(const DeformerValue* values, float time) = 0;

protected:
    // f of one vertex; meshForm is false for the bare vertex arrays.
    virtual Vector3 deformVertex(const Vertex& vertex, bool meshForm) const = 0;
};

inline Vector3 positionOf(const Vertex& vertex)
{
    return Vector3(vertex.position[0], vertex.position[1], vertex.position[2]);
}

// Component i (0 x, 1 y, 2 z) of a vector.
inline float& component(Vector3& v, int i)
{
    return i == 0 ? v.x : i == 1 ? v.y : v.z;
}
inline float component(const Vector3& v, int i)
{
    return i == 0 ? v.x : i == 1 ? v.y : v.z;
}

// The coordinate of an axis word 1, 2 or 4 (x, y, z); -1 for any other.
int axisIndex(int axis);
// The coordinate of the first bit set of 1, 2, 4 in that order; -1 for none.
int firstAxisBit(int axis);
