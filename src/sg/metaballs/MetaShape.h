#pragma once

#include "math/Matrix3.h"
#include "math/Vector3.h"

namespace SG {

// One shape of a metaball field: (0.5 − b)² inside, 0 outside, where b runs
// from 0 at the centre. A shape without a positive size contributes nothing.
class MetaShape {
public:
    virtual ~MetaShape() = default;
    // The shape's value at a grid point; adds its share to the normal.
    virtual float field(const Vector3& point, Vector3& normal) const = 0;
    virtual MetaShape* clone() const = 0;

    Vector3 center;
};

class MetaSphere : public MetaShape {
public:
    explicit MetaSphere(float r) : radius(r) {}
    float field(const Vector3& point, Vector3& normal) const override;
    MetaShape* clone() const override { return new MetaSphere(*this); }

    float radius;
};

// A ring of radius R in the shape's x-z plane, thickened by the disk D.
class MetaTorus : public MetaShape {
public:
    MetaTorus(float r, float d);
    float field(const Vector3& point, Vector3& normal) const override;
    MetaShape* clone() const override { return new MetaTorus(*this); }

    float revolution;
    float disk;
    Matrix3 inverseRotation; // the transposed world rotation
    Matrix3 rotation;        // the world rotation, which the field uses
};

// |x|^N + |y|^N + |z|^N below the limit S^N: a cube with rounded edges.
class MetaCube : public MetaShape {
public:
    MetaCube(float n, float s);
    float field(const Vector3& point, Vector3& normal) const override;
    MetaShape* clone() const override { return new MetaCube(*this); }

    float exponent;
    float side;
    float limit; // S^N
    float scale; // 1 / (0.5 · limit); 0 when the limit is not positive
    Matrix3 inverseRotation;
    Matrix3 rotation;
};

} // namespace SG
