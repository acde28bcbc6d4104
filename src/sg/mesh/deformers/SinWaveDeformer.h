#pragma once

#include "sg/mesh/deformers/Deformer.h"
#include "sg/mesh/deformers/DeformerKinds.h"

// A damped sine of the distance from the mesh origin, added along the axes
// of the axis bits; the amplitude blends from amp1 at the poles of the axis
// to amp2 at its equator.
class SinWaveDeformer : public Deformer {
public:
    static DeformerKeys keys();

    // w becomes 1 / wave: infinite for a wave number of 0.
    void set(int axis, float amp1, float amp2, float wave, float phase, float decay, float flex);
    void setTime(float t) { time = t; }
    void configure(const DeformerValue* values, float time) override;

    int axis = 1;
    float amp1 = 1.0f;
    float amp2 = 1.0f;
    float w = 0.0f;
    float phase = 0.0f;
    float decay = 0.0f;
    float flex = 0.0f;
    float time = 0.0f;

protected:
    Vector3 deformVertex(const Vertex& vertex, bool meshForm) const override;
};
