/*
 * Bounces particles off a plane given by a point and a normal, each step.
 */
#include "particles/ReflectionPlane.h"

#include "particles/Particle.h"

bool ReflectionPlane::copyTo(ParticleForce& target) const
{
    ReflectionPlane* other = dynamic_cast<ReflectionPlane*>(&target);
    if (!other)
        return false;
    other->position = position;
    other->normal = normal;
    other->bounciness = bounciness;
    return true;
}

ParticleForce* ReflectionPlane::clone() const
{
    return new ReflectionPlane(position, normal, bounciness);
}

void ReflectionPlane::apply(Particle& p, float dt)
{
    const Vector3& n = normal;
    const Vector3 offset = p.position.subtract(position);
    const float g = offset.x * n.x + offset.y * n.y + offset.z * n.z;
    // g is the offset's dot product with the normal; only particles on its negative side, behind
    // the plane, are changed.
    if (g >= 0.0f)
        return;
    const float o = (p.velocity.x * n.x + p.velocity.y * n.y + p.velocity.z * n.z) * bounciness;
    p.velocity.x -= o * n.x;
    p.velocity.y -= o * n.y;
    p.velocity.z -= o * n.z;
    // g is negative, so subtracting push·n moves the particle forward along the normal: with a
    // unit normal, g = -0.5 and bounciness 1 put it back on the plane.
    const float push = g * bounciness;
    p.position.x -= push * n.x;
    p.position.y -= push * n.y;
    p.position.z -= push * n.z;
    p.energy -= dt / divisibleBounciness(bounciness);
}
