#pragma once

#include "sg/mesh/deformers/Deformer.h"
#include "sg/mesh/deformers/DeformerKinds.h"

// Turns the cross-section about the first axis bit set by an angle that
// grows with the distance from the centre along that axis.
class TwistDeformer : public Deformer {
public:
    static DeformerKeys keys();

    void set(float angle, int axis, int coords, const Vector3& centre, const Vector3& size);
    void configure(const DeformerValue* values, float time) override;

    Vector3 centre;
    Vector3 size{1.0f, 1.0f, 1.0f};
    float angles[3] = {0.0f, 0.0f, 0.0f};
    int axis = 7;
    int coords = 7; // kept for the writer only

protected:
    Vector3 deformVertex(const Vertex& vertex, bool meshForm) const override;
};
