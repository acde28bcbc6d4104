/*
 * Declares the two-factor taper. Its setBounds measures the half-extent from the stored centre, so
 * set or configure must store the centre before the bounds are given.
 */
#pragma once

#include "sg/mesh/deformers/Deformer.h"
#include "sg/mesh/deformers/DeformerKinds.h"

// The taper with one factor per cross-section coordinate; factors below
// 0.01 are raised to 0.01.
class Taper2Deformer : public Deformer {
public:
    static DeformerKeys keys();

    void set(const Vector3& centre, float factorA, float factorB, int axis);
    void setFactorA(float factor);
    void setFactorB(float factor);
    // Call again after any change of centre; the extent is not recomputed otherwise.
    void setBounds(const Vector3& minimum, const Vector3& maximum);
    void configure(const DeformerValue* values, float time) override;

    Vector3 centre;
    Vector3 extent{1.0f, 1.0f, 1.0f};
    float factorA = 1.0f;
    float factorB = 1.0f;
    int axis = 4;

protected:
    Vector3 deformVertex(const Vertex& vertex, bool meshForm) const override;
};
