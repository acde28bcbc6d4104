/*
 * Builds six planes from a camera's corner points and tests points, spheres and boxes against
 * them; a test fails as soon as any plane puts the object behind it. After clear, every plane
 * gives distance 0, so containsPoint accepts any point.
 */
#include "math/Frustum.h"

#include "math/Camera.h"

namespace {

// The three corners of each plane, in the order that makes its normal
// point inwards.
const int PLANE_CORNERS[6][3] = {
    {1, 3, 5}, // −right
    {0, 4, 2}, // +right
    {2, 6, 3}, // top
    {0, 1, 4}, // bottom
    {0, 2, 1}, // near
    {4, 5, 6}, // far
};

} // namespace

void Frustum::clear()
{
    for (Plane& plane : planes)
        plane = Plane();
}

void Frustum::fromCamera(const Camera& camera)
{
    Vector3 corners[8];
    camera.getFrustumCorners(corners);
    for (int i = 0; i < 6; ++i) {
        const int* c = PLANE_CORNERS[i];
        // Corner indices follow the bits used by getFrustumCorners, so the winding in
        // PLANE_CORNERS decides which way each normal faces.
        planes[i].fromPoints(corners[c[0]], corners[c[1]], corners[c[2]]);
    }
}

bool Frustum::containsPoint(const Vector3& p) const
{
    for (const Plane& plane : planes) {
        if (plane.distance(p) < 0.0f)
            return false;
    }
    return true;
}

bool Frustum::containsSphere(const Vector3& center, float radius) const
{
    for (const Plane& plane : planes) {
        // The test is written as a negated ≥ so that a NaN distance counts as outside. In
        // containsPoint, NaN < 0 is false, so a NaN point passes.
        if (!(plane.distance(center) >= -radius))
            return false;
    }
    return true;
}

bool Frustum::containsBox(const BoundingBox& box) const
{
    for (const Plane& plane : planes) {
        if (!box.inFrontOfPlane(plane))
            return false;
    }
    return true;
}
