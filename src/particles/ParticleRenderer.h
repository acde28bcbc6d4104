#pragma once

#include "math/Vector3.h"
#include "render/Ref.h"

class Camera;
struct Particle;

// The kinds of renderer, as the block's "Type" names them.
enum RendererType {
    RENDERER_LINES = 1,
    RENDERER_MESHES = 2,
    RENDERER_POINTS = 3,
    RENDERER_QUADS = 4,
    RENDERER_STRETCH_QUADS = 5,
};

// Draws the living particles of a system in immediate mode: begin, one
// draw per particle, end.
class ParticleRenderer {
public:
    explicit ParticleRenderer(int type);
    // Gives the shader back to the registry.
    virtual ~ParticleRenderer();
    ParticleRenderer(const ParticleRenderer&) = delete;
    ParticleRenderer& operator=(const ParticleRenderer&) = delete;

    // The shader handle and the kind's own field; false for another kind.
    virtual bool copyTo(ParticleRenderer& target) const;
    virtual ParticleRenderer* clone() const = 0;
    // The viewer's axes from the modelview matrix, then the shader applied.
    virtual void begin(Camera* camera);
    // The shader restored.
    virtual void end();
    virtual void draw(const Particle& particle) = 0;

    // A null handle changes nothing.
    void setShader(const Ref& handle);
    Ref getShader() const { return shader; }
    int getType() const { return type; }

    int type;
    Ref shader;
    // The viewer's x and y axes in the object space of the last begin.
    Vector3 right{1.0f, 0.0f, 0.0f};
    Vector3 up{0.0f, 1.0f, 0.0f};
};
