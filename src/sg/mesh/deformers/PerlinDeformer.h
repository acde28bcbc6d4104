#pragma once

#include "sg/mesh/deformers/Deformer.h"
#include "sg/mesh/deformers/DeformerKinds.h"

// Displaces vertices by gradient noise of their positions: along their
// normals in the mesh form, along the axes in the vertex-array form.
class PerlinDeformer : public Deformer {
public:
    static DeformerKeys keys();

    void set(int axis, int displace, int type);
    void setFrequency(float f) { frequency = f; }
    void setScale(const Vector3& s) { scale = s; }
    void setOffset(const Vector3& o) { offset = o; }
    void configure(const DeformerValue* values, float time) override;
    // The noise of a position, by the noise type.
    float sample(const Vector3& v) const;

    int axis = 1;
    int displace = 1;
    int type = 2;
    float frequency = 1.0f;
    Vector3 scale{1.0f, 1.0f, 1.0f};
    Vector3 offset;

protected:
    Vector3 deformVertex(const Vertex& vertex, bool meshForm) const override;
};
