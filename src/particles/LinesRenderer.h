#pragma once

#include "particles/ParticleRenderer.h"

// One line per particle from where its last update started to where it is.
class LinesRenderer : public ParticleRenderer {
public:
    LinesRenderer();

    bool copyTo(ParticleRenderer& target) const override;
    ParticleRenderer* clone() const override;
    void begin(Camera* camera) override;
    void end() override;
    void draw(const Particle& particle) override;

    void setLineWidth(float width) { lineWidth = width; }
    float getLineWidth() const { return lineWidth; }

    float lineWidth = 1.0f;
};
