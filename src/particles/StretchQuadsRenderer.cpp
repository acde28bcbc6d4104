#include "particles/StretchQuadsRenderer.h"

#include "particles/Particle.h"
#include "particles/QuadsRenderer.h"
#include "render/FacingQuad.h"

#include <GL/gl.h>

StretchQuadsRenderer::StretchQuadsRenderer() : ParticleRenderer(RENDERER_STRETCH_QUADS) {}

ParticleRenderer* StretchQuadsRenderer::clone() const
{
    StretchQuadsRenderer* copy = new StretchQuadsRenderer;
    copyTo(*copy);
    return copy;
}

void StretchQuadsRenderer::begin(Camera* camera)
{
    ParticleRenderer::begin(camera);
    // A quad whose head lies above its tail by more than its edge winds
    // clockwise on the screen.
    QuadsRenderer::beginQuads(true);
}

void StretchQuadsRenderer::end()
{
    QuadsRenderer::endQuads();
    ParticleRenderer::end();
}

void StretchQuadsRenderer::draw(const Particle& p)
{
    glColor4fv(p.color);
    stretchedQuadVertices(p.previousPosition, p.position, p.size, right, up);
}
