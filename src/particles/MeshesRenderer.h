#pragma once

#include "particles/ParticleRenderer.h"

class Mesh;

// A whole copy of a registry mesh at each particle, unrotated and unscaled;
// without a mesh it touches nothing.
class MeshesRenderer : public ParticleRenderer {
public:
    MeshesRenderer();

    bool copyTo(ParticleRenderer& target) const override;
    ParticleRenderer* clone() const override;
    void begin(Camera* camera) override;
    void end() override;
    void draw(const Particle& particle) override;

    // Not owned: the mesh registry holds it.
    void setMesh(Mesh* value) { mesh = value; }
    Mesh* getMesh() const { return mesh; }

    Mesh* mesh = nullptr;
};
