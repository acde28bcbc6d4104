/*
 * Keeps the renderer state every kind shares: its type, its shader handle (given back in the
 * destructor) and the viewer axes that begin fills for kinds that face the camera. begin and end
 * wrap a kind's drawing with the shader's apply and restore.
 */
#include "particles/ParticleRenderer.h"

#include "mesh/Triangle.h"
#include "render/FacingQuad.h"
#include "render/Shader.h"

ParticleRenderer::ParticleRenderer(int kind) : type(kind) {}

ParticleRenderer::~ParticleRenderer()
{
    releaseShaderHandle(shader);
}

bool ParticleRenderer::copyTo(ParticleRenderer& target) const
{
    if (target.type != type)
        return false;
    // A source without a shader leaves the target's own shader in place.
    target.setShader(shader);
    return true;
}

void ParticleRenderer::setShader(const Ref& handle)
{
    if (handle)
        replaceShaderHandle(shader, handle);
}

void ParticleRenderer::begin(Camera*)
{
    float r[3], u[3];
    cameraAxes(r, u);
    right = Vector3(r[0], r[1], r[2]);
    up = Vector3(u[0], u[1], u[2]);
    if (Shader* applied = shader.as<Shader>())
        applied->apply();
}

void ParticleRenderer::end()
{
    if (Shader* applied = shader.as<Shader>())
        applied->restore();
}
