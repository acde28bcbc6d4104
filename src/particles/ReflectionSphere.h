#pragma once

#include "math/Vector3.h"
#include "particles/ParticleForce.h"

// A sphere that pushes particles inside it out along its normal.
class ReflectionSphere : public ParticleForce {
public:
    ReflectionSphere() : ParticleForce(FORCE_REFLECTION_SPHERE) {}
    ReflectionSphere(const Vector3& position, float radius, float bounciness)
        : ParticleForce(FORCE_REFLECTION_SPHERE), position(position), radius(radius), bounciness(bounciness)
    {
    }

    bool copyTo(ParticleForce& target) const override;
    ParticleForce* clone() const override;
    // The push out is the squared depth (radius² − distance²), scaled.
    void apply(Particle& particle, float dt) override;

    // The centre.
    Vector3 position;
    float radius = 0.0f;
    float bounciness = 0.0f;
};
