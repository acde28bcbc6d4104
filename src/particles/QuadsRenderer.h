#pragma once

#include "particles/ParticleRenderer.h"

// A textured square facing the viewer per particle, `size` half its edge.
class QuadsRenderer : public ParticleRenderer {
public:
    QuadsRenderer();

    ParticleRenderer* clone() const override;
    void begin(Camera* camera) override;
    void end() override;
    void draw(const Particle& particle) override;

    // Lighting off (and face culling, for quads of either winding) and the
    // quads begun; ended again.
    static void beginQuads(bool eitherWinding = false);
    static void endQuads();
};
