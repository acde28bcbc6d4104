#pragma once

#include "math/Vector3.h"
#include "particles/ParticleForce.h"

// A constant force along one direction, such as gravity or wind.
class Force : public ParticleForce {
public:
    Force() : ParticleForce(FORCE_DIRECTIONAL) {}
    Force(const Vector3& direction, float strength)
        : ParticleForce(FORCE_DIRECTIONAL), direction(direction), strength(strength)
    {
    }

    bool copyTo(ParticleForce& target) const override;
    ParticleForce* clone() const override;
    void apply(Particle& particle, float dt) override;

    Vector3 direction;
    float strength = 0.0f;
};
