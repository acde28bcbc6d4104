/*
 * Applies the accumulated force as acceleration: velocity += force · invMass · dt.
 */
#include "particles/ForceToVelocity.h"

#include "particles/Particle.h"

bool ForceToVelocity::copyTo(ParticleForce& target) const
{
    // It has no state to copy, so this only checks the type.
    return dynamic_cast<ForceToVelocity*>(&target) != nullptr;
}

ParticleForce* ForceToVelocity::clone() const
{
    return new ForceToVelocity;
}

void ForceToVelocity::apply(Particle& p, float dt)
{
    p.velocity.x += p.force.x * p.invMass * dt;
    p.velocity.y += p.force.y * p.invMass * dt;
    // The force is left as it is, not cleared.
    p.velocity.z += p.force.z * p.invMass * dt;
}
