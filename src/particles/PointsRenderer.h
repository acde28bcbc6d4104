/*
 * A renderer kind that draws a point per particle, with a pixel size that copyTo and clone carry
 * over and begin applies to each batch.
 */
#pragma once

#include "particles/ParticleRenderer.h"

// One point per particle in its colour, lighting off.
class PointsRenderer : public ParticleRenderer {
public:
    PointsRenderer();

    bool copyTo(ParticleRenderer& target) const override;
    ParticleRenderer* clone() const override;
    void begin(Camera* camera) override;
    void end() override;
    void draw(const Particle& particle) override;

    void setPointSize(float size) { pointSize = size; }
    float getPointSize() const { return pointSize; }

    float pointSize = 1.0f;
};
