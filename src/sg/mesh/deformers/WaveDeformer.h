#pragma once

#include "sg/mesh/deformers/Deformer.h"
#include "sg/mesh/deformers/DeformerKinds.h"

// Pushes vertices along a direction by a sine of one coordinate, optionally
// growing from the origin to full strength at the range and none beyond.
class WaveDeformer : public Deformer {
public:
    static DeformerKeys keys();

    void set(float amplitude, float wavelength, float phase, float range, bool finite, int axis, int displace);
    void configure(const DeformerValue* values, float time) override;

    float amplitude = 1.0f;
    float wavelength = 1.0f;
    float k = 1.0f; // 1 / wavelength, 0 for a wavelength of 0
    float phase = 1.0f;
    float range = 1.0f;
    int axis = 1;
    int displace = 7;
    bool finite = false;

protected:
    Vector3 deformVertex(const Vertex& vertex, bool meshForm) const override;
};
