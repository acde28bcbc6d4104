#pragma once

#include "sg/mesh/deformers/Deformer.h"
#include "sg/mesh/deformers/DeformerKinds.h"

// Swirls the space about the first axis bit set around a centre: strongest
// near the centre, nothing at the size and beyond.
class VortexDeformer : public Deformer {
public:
    static DeformerKeys keys();

    void setAxis(int bits) { axis = bits; }
    void setCentre(const Vector3& c) { centre = c; }
    void setSize(const Vector3& s) { size = s; }
    void setAngle(float a) { angle = a; }
    void configure(const DeformerValue* values, float time) override;

    int axis = 1;
    Vector3 centre;
    Vector3 size{1.0f, 1.0f, 1.0f};
    float angle = 0.0f;

protected:
    Vector3 deformVertex(const Vertex& vertex, bool meshForm) const override;
};
