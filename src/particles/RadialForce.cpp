/*
 * Pushes particles within range of a centre, adding to the force they accumulate.
 */
#include "particles/RadialForce.h"

#include "particles/Particle.h"

bool RadialForce::copyTo(ParticleForce& target) const
{
    RadialForce* other = dynamic_cast<RadialForce*>(&target);
    if (!other)
        return false;
    other->center = center;
    other->radius = radius;
    other->strength = strength;
    return true;
}

ParticleForce* RadialForce::clone() const
{
    return new RadialForce(center, radius, strength);
}

void RadialForce::apply(Particle& p, float)
{
    const Vector3 v = p.position.subtract(center);
    const float d = v.length();
    if (d > 0.0f && d < radius * radius) {
        // Dividing by the distance makes the added force `strength` long in any direction: v of
        // length 2 with strength 3 gives k = 1.5 and a push of length 3.
        const float k = strength / d;
        p.force.x += k * v.x;
        p.force.y += k * v.y;
        p.force.z += k * v.z;
    }
}
