/*
 * Adds a constant push along one direction to each particle's accumulated force.
 */
#include "particles/Force.h"

#include "particles/Particle.h"

bool Force::copyTo(ParticleForce& target) const
{
    Force* other = dynamic_cast<Force*>(&target);
    if (!other)
        return false;
    other->direction = direction;
    other->strength = strength;
    return true;
}

ParticleForce* Force::clone() const
{
    return new Force(direction, strength);
}

void Force::apply(Particle& p, float dt)
{
    // For example, direction (0, −1, 0), strength 9.8 and dt 0.5 lower force.y by 4.9.
    const float k = dt * strength;
    p.force.x += k * direction.x;
    p.force.y += k * direction.y;
    p.force.z += k * direction.z;
}
