#pragma once

#include "math/Vector3.h"
#include "particles/ParticleForce.h"

// A plane that particles behind it bounce off, losing energy.
class ReflectionPlane : public ParticleForce {
public:
    ReflectionPlane() : ParticleForce(FORCE_REFLECTION_PLANE) {}
    ReflectionPlane(const Vector3& position, const Vector3& normal, float bounciness)
        : ParticleForce(FORCE_REFLECTION_PLANE), position(position), normal(normal), bounciness(bounciness)
    {
    }

    bool copyTo(ParticleForce& target) const override;
    ParticleForce* clone() const override;
    void apply(Particle& particle, float dt) override;

    // A point of the plane.
    Vector3 position;
    Vector3 normal;
    float bounciness = 0.0f;
};
