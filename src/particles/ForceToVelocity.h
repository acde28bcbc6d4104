#pragma once

#include "particles/ParticleForce.h"

// Turns the force the earlier forces of the list summed into velocity.
class ForceToVelocity : public ParticleForce {
public:
    ForceToVelocity() : ParticleForce(FORCE_TO_VELOCITY) {}

    bool copyTo(ParticleForce& target) const override;
    ParticleForce* clone() const override;
    void apply(Particle& particle, float dt) override;
};
