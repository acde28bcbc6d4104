#pragma once

#include "math/Vector3.h"
#include "particles/ParticleGenerator.h"
#include "particles/ParticleKeys.h"

struct SphereParams : GeneratorParams {
    float scaleSpeed = 1.0f;
    float energySpeed = 1.0f;
    // The block reader draws Speed and SpeedFactor at random.
    float speed = 0.1f;
    float speedFactor = 0.1f;
    Vector3 center;
    float radius = 1.0f;
};

// Particles thrown outwards from the surface of a sphere, growing and
// fading: a burst, or a fountain when they respawn.
class SphereGenerator : public ParticleGenerator {
public:
    using Params = SphereParams;

    SphereGenerator();

    bool copyTo(ParticleGenerator& target) const override;
    ParticleGenerator* clone() const override;
    void emit(Particle& particle) override;
    void update(Particle& particle, float dt) override;
    const GeneratorParams& commonParams() const override { return params; }

    // Also sets Respawn with AlwaysAlive, Burst without.
    void setParams(const SphereParams& values);
    const SphereParams& getParams() const { return params; }

    // In reading and writing order: SpeedFactor before Speed.
    static ParamKeys<SphereParams> keys();
    // Speed drawn first, then SpeedFactor.
    static SphereParams readerDefaults();

private:
    SphereParams params;
};
