#include "particles/ParticleRenderer.h"

#include "mesh/Triangle.h"
#include "render/Shader.h"

#include <GL/gl.h>

ParticleRenderer::ParticleRenderer(int kind) : type(kind) {}

ParticleRenderer::~ParticleRenderer()
{
    releaseShaderHandle(shader);
}

bool ParticleRenderer::copyTo(ParticleRenderer& target) const
{
    if (target.type != type)
        return false;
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
    GLfloat m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    right = Vector3(m[0], m[4], m[8]);
    up = Vector3(m[1], m[5], m[9]);
    if (Shader* applied = shader.as<Shader>())
        applied->apply();
}

void ParticleRenderer::end()
{
    if (Shader* applied = shader.as<Shader>())
        applied->restore();
}
