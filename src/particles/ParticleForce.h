#pragma once

struct Particle;

// The kinds of force, as their block heads name them.
enum ForceType {
    FORCE_RADIAL = 1,
    FORCE_REFLECTION_PLANE = 2,
    FORCE_REFLECTION_SPHERE = 3,
    FORCE_DIRECTIONAL = 4,
    FORCE_TO_VELOCITY = 5,
};

// Acts on every particle of a system, living or dead, before the generator
// moves it.
class ParticleForce {
public:
    explicit ParticleForce(int type) : type(type) {}
    virtual ~ParticleForce();
    ParticleForce(const ParticleForce&) = delete;
    ParticleForce& operator=(const ParticleForce&) = delete;

    // Every field; false when the target is another kind.
    virtual bool copyTo(ParticleForce& target) const = 0;
    virtual ParticleForce* clone() const = 0;
    virtual void apply(Particle& particle, float dt) = 0;

    int getType() const { return type; }

    int type;
};

// Bounciness divides the energy step: 0 counts as the smallest positive value.
float divisibleBounciness(float bounciness);
