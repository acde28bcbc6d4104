#pragma once

#include "particles/ParticleRenderer.h"

// A quad per particle spanning the distance moved in the last update.
class StretchQuadsRenderer : public ParticleRenderer {
public:
    StretchQuadsRenderer();

    ParticleRenderer* clone() const override;
    void begin(Camera* camera) override;
    void end() override;
    void draw(const Particle& particle) override;
};
