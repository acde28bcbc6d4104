#pragma once

#include "math/Vector3.h"
#include "particles/ParticleGenerator.h"
#include "particles/ParticleKeys.h"

struct RainParams : GeneratorParams {
    RainParams() { alwaysAlive = true; }
    float radius = 100.0f;
    float top = 100.0f;
    // A drop dies below this height; it does not age.
    float bottom = 0.0f;
    float speed = 9.81f;
    float windDistortFactor = 0.0f;
    Vector3 windDirection{0.0f, -1.0f, 0.0f};
};

// Drops emitted at the top of an area, falling in the wind until they pass
// the bottom.
class RainGenerator : public ParticleGenerator {
public:
    using Params = RainParams;

    RainGenerator();

    bool copyTo(ParticleGenerator& target) const override;
    ParticleGenerator* clone() const override;
    void emit(Particle& particle) override;
    void update(Particle& particle, float dt) override;
    const GeneratorParams& commonParams() const override { return params; }

    void setParams(const RainParams& values);
    const RainParams& getParams() const { return params; }

    static ParamKeys<RainParams> keys();
    static RainParams readerDefaults() { return RainParams(); }

private:
    RainParams params;
};
