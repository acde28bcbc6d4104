#pragma once

#include "math/Matrix4.h"
#include "sg/mesh/deformers/Deformer.h"
#include "sg/mesh/deformers/DeformerKinds.h"

// Wraps the Y axis of the frame M around a circle of radius
// (to − from) / angle centred at x = r.
class BendDeformer : public Deformer {
public:
    static DeformerKeys keys();

    void set(float angle, float dir, int axis, float from, float to);
    void configure(const DeformerValue* values, float time) override;

    int axis = 1;
    float radius = 0.0f;
    float from = -1.0f;
    float to = 1.0f;
    float angle = 0.0f;
    float dir = 0.0f;
    Matrix4 frame;
    Matrix4 frameInverse;

    BendDeformer();

protected:
    Vector3 deformVertex(const Vertex& vertex, bool meshForm) const override;
};
