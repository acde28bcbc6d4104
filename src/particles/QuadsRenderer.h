#pragma once

#include "math/Vector3.h"
#include "particles/ParticleRenderer.h"

// A textured square facing the viewer per particle, `size` half its edge.
class QuadsRenderer : public ParticleRenderer {
public:
    QuadsRenderer();

    ParticleRenderer* clone() const override;
    void begin(Camera* camera) override;
    void end() override;
    void draw(const Particle& particle) override;

    // The four corners of a quad from tail to head, facing the viewer along
    // right and up; shared with the stretched quads.
    static void drawQuad(const Vector3& tail, const Vector3& head, float size, const Vector3& right,
        const Vector3& up);
    // Lighting off and the quads begun; ended again.
    static void beginQuads();
    static void endQuads();
};
