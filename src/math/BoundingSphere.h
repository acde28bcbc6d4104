#pragma once

#include "math/Vector3.h"

struct BoundingSphere {
    Vector3 center;
    float radius = 0.0f;

    void set(const Vector3& c, float r);
    void clear();
    // Centres closer than the sum of the radii (touching spheres do not count).
    bool intersects(const BoundingSphere& other) const;
};
