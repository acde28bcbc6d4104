#pragma once

#include "math/Vector3.h"
#include "particles/ParticleForce.h"

// A push of the same strength at any distance inside the range, away from
// the centre (towards it when negative).
class RadialForce : public ParticleForce {
public:
    RadialForce() : ParticleForce(FORCE_RADIAL) {}
    RadialForce(const Vector3& center, float radius, float strength)
        : ParticleForce(FORCE_RADIAL), center(center), radius(radius), strength(strength)
    {
    }

    bool copyTo(ParticleForce& target) const override;
    ParticleForce* clone() const override;
    // The range is radius squared, compared with the plain distance.
    void apply(Particle& particle, float dt) override;

    Vector3 center;
    float radius = 0.0f;
    float strength = 0.0f;
};
