#pragma once

#include "sg/mesh/deformers/Deformer.h"
#include "sg/mesh/deformers/DeformerKinds.h"

// Spreads a mesh sideways from the centre line of a box and sinks it
// towards a floor on one side of the box along the melt axis.
class MeltDeformer : public Deformer {
public:
    static DeformerKeys keys();
    // Axis, NegAxis, Center, Size, Bulge, YBR, ZBR, Vis.
    static const int writeOrder[];

    void set(float bulge, float ybr, float zbr, float vis, int axis, bool negAxis, const Vector3& centre,
        const Vector3& size);
    void configure(const DeformerValue* values, float time) override;

    Vector3 centre;
    Vector3 size{1.0f, 1.0f, 1.0f};
    Vector3 minimum{-1.0f, -1.0f, -1.0f};
    Vector3 maximum{1.0f, 1.0f, 1.0f};
    float extent = 1.0f; // the largest half-size
    float bulge = 0.0f;  // B
    float spread = 0.0f; // Y
    float floor = 0.0f;  // Z
    float vis = 1.0f;    // V
    int axis = 1;
    bool negAxis = true;

protected:
    Vector3 deformVertex(const Vertex& vertex, bool meshForm) const override;
};
