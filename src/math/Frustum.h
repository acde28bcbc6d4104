#pragma once

#include "math/BoundingBox.h"
#include "math/Plane.h"
#include "math/Vector3.h"

class Camera;

// Six planes with inward normals, in world space: the −right side, the
// +right side, top, bottom, near, far.
struct Frustum {
    Plane planes[6];

    void clear();
    // From the camera's view-volume corners, with its basis as stored.
    void fromCamera(const Camera& camera);
    bool containsPoint(const Vector3& p) const;
    bool containsSphere(const Vector3& center, float radius) const;
    bool containsBox(const BoundingBox& box) const;
};
