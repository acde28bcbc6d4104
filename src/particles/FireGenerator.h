#pragma once

#include "math/Vector3.h"
#include "particles/ParticleGenerator.h"
#include "particles/ParticleKeys.h"

// The record of fire and smoke, with the fire's defaults (the block
// reader draws the fire's wind direction at random).
struct FireParams : GeneratorParams {
    FireParams() { alwaysAlive = true; }
    // Size change per second: fire shrinks by it, smoke grows.
    float scaleSpeed = 0.0f;
    float energySpeed = 1.0f;
    float windDistortFactor = 0.5f;
    Vector3 windDirection{0.0f, -1.0f, 0.0f};
    Vector3 center;
};

// Flames from a point: a random start velocity, a jitter in x and z while
// they rise, shrinking and fading until they die.
class FireGenerator : public ParticleGenerator {
public:
    using Params = FireParams;

    FireGenerator();

    bool copyTo(ParticleGenerator& target) const override;
    ParticleGenerator* clone() const override;
    void emit(Particle& particle) override;
    void update(Particle& particle, float dt) override;
    const GeneratorParams& commonParams() const override { return params; }

    void setParams(const FireParams& values);
    const FireParams& getParams() const { return params; }

    static ParamKeys<FireParams> keys();
    // The wind direction is three random values, not normalised.
    static FireParams readerDefaults();

    // The move of fire and smoke: the velocity and a jitter in x and z.
    static void drift(Particle& particle, const FireParams& params, float dt);

private:
    FireParams params;
};
