/*
 * Holds a sphere as a centre and a radius, and tests overlap by centre distance; clear resets it
 * to a point at the origin.
 */
#include "math/BoundingSphere.h"

void BoundingSphere::set(const Vector3& c, float r)
{
    center = c;
    radius = r;
}

void BoundingSphere::clear()
{
    center = Vector3();
    radius = 0.0f;
}

bool BoundingSphere::intersects(const BoundingSphere& other) const
{
    return center.distance(other.center) < radius + other.radius;
}
