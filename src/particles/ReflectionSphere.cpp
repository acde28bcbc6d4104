/*
 * Pushes particles found inside a sphere back out along the line from its centre and damps their
 * velocity along that line.
 */
#include "particles/ReflectionSphere.h"

#include "particles/Particle.h"

bool ReflectionSphere::copyTo(ParticleForce& target) const
{
    ReflectionSphere* other = dynamic_cast<ReflectionSphere*>(&target);
    if (!other)
        return false;
    other->position = position;
    other->radius = radius;
    other->bounciness = bounciness;
    return true;
}

ParticleForce* ReflectionSphere::clone() const
{
    return new ReflectionSphere(position, radius, bounciness);
}

void ReflectionSphere::apply(Particle& p, float)
{
    const Vector3 v = p.position.subtract(position);
    const float k = radius * radius - (v.x * v.x + v.y * v.y + v.z * v.z);
    // k is positive only strictly inside; on or outside the surface nothing changes.
    if (k <= 0.0f)
        return;
    Vector3 n = v;
    n.normalize();
    const float m = (n.x * p.velocity.x + n.y * p.velocity.y + n.z * p.velocity.z) * bounciness;
    p.velocity.x -= m * n.x;
    p.velocity.y -= m * n.y;
    p.velocity.z -= m * n.z;
    // Radius 2, a particle at distance 1 and bounciness 0.5 give k = 3 and a move of 1.5 outwards,
    // to distance 2.5.
    const float push = k * bounciness;
    p.position.x += push * n.x;
    p.position.y += push * n.y;
    p.position.z += push * n.z;
}
