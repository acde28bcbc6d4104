#pragma once

#include "math/Vector3.h"
#include "particles/ParticleGenerator.h"
#include "particles/ParticleKeys.h"

struct BubbleParams : GeneratorParams {
    // Beyond this distance from Center a bubble ages, twice as fast as time.
    float maxDistance = 100.0f;
    float windDistortFactor = 0.0f;
    Vector3 windDirection{0.0f, -1.0f, 0.0f};
    Vector3 center;
};

// Bubbles rising from a point: a random drift that accumulates into the
// velocity, which moves the bubble whole every update.
class BubbleGenerator : public ParticleGenerator {
public:
    using Params = BubbleParams;

    BubbleGenerator();

    bool copyTo(ParticleGenerator& target) const override;
    ParticleGenerator* clone() const override;
    void emit(Particle& particle) override;
    void update(Particle& particle, float dt) override;
    const GeneratorParams& commonParams() const override { return params; }

    void setParams(const BubbleParams& values);
    const BubbleParams& getParams() const { return params; }

    // The block's keys after the common ones, in reading and writing order.
    static ParamKeys<BubbleParams> keys();
    static BubbleParams readerDefaults() { return BubbleParams(); }

private:
    BubbleParams params;
};
