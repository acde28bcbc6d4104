#pragma once

#include "particles/FireGenerator.h"
#include "particles/ParticleGenerator.h"
#include "particles/ParticleKeys.h"

// Smoke from a point: fire's drift, with a size that grows as it fades.
class SmokeGenerator : public ParticleGenerator {
public:
    using Params = FireParams;

    SmokeGenerator();

    bool copyTo(ParticleGenerator& target) const override;
    ParticleGenerator* clone() const override;
    void emit(Particle& particle) override;
    void update(Particle& particle, float dt) override;
    const GeneratorParams& commonParams() const override { return params; }

    void setParams(const FireParams& values);
    const FireParams& getParams() const { return params; }

    // Fire's keys.
    static ParamKeys<FireParams> keys() { return FireGenerator::keys(); }
    static FireParams readerDefaults();

private:
    FireParams params;
};
