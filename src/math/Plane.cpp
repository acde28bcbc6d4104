/*
 * Builds a plane from three points: the cross product of two sides gives the normal, and d is set
 * so that p0 lies on the plane.
 */
#include "math/Plane.h"

void Plane::fromPoints(const Vector3& p0, const Vector3& p1, const Vector3& p2)
{
    Vector3 n = sidesCross(p0, p1, p2);
    n.normalize();
    a = n.x;
    b = n.y;
    c = n.z;
    d = -(n.x * p0.x + n.y * p0.y + n.z * p0.z);
}

Vector3 Plane::sidesCross(const Vector3& p0, const Vector3& p1, const Vector3& p2)
{
    return p1.subtract(p0).cross(p2.subtract(p0));
}
