#pragma once

#include "sg/mesh/deformers/Deformer.h"
#include "sg/mesh/deformers/DeformerKinds.h"

// Scales the cross-section of a mesh with the distance from the centre
// plane of the taper axis: by the factor at the half-extent of the box.
class Taper1Deformer : public Deformer {
public:
    static DeformerKeys keys();

    void set(const Vector3& centre, float factor, int axis);
    // The half-extent: per component the larger of max − c and c − min.
    void setBounds(const Vector3& minimum, const Vector3& maximum);
    void configure(const DeformerValue* values, float time) override;

    Vector3 centre;
    Vector3 extent{1.0f, 1.0f, 1.0f};
    float factor = 1.0f;
    int axis = 4;

protected:
    Vector3 deformVertex(const Vertex& vertex, bool meshForm) const override;
};

// The taper of both kinds: the first cross-section coordinate in x, y, z
// order by factorA, the second by factorB. A zero half-extent along the axis
// has no taper.
Vector3 taperPoint(const Vector3& v, const Vector3& centre, const Vector3& extent, int axis, float factorA,
    float factorB);
Vector3 halfExtent(const Vector3& centre, const Vector3& minimum, const Vector3& maximum);
