/*
 * Draws each particle as an unstretched facing quad; the static begin and end helpers bracket the
 * batch and are shared with the stretched renderer.
 */
#include "particles/QuadsRenderer.h"

#include "particles/Particle.h"
#include "render/FacingQuad.h"

#include <GL/gl.h>

QuadsRenderer::QuadsRenderer() : ParticleRenderer(RENDERER_QUADS) {}

ParticleRenderer* QuadsRenderer::clone() const
{
    QuadsRenderer* copy = new QuadsRenderer;
    copyTo(*copy);
    return copy;
}

void QuadsRenderer::beginQuads(bool eitherWinding)
{
    // Pushing the enable bit saves both lighting and culling, so the pop in endQuads restores
    // them.
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_LIGHTING);
    if (eitherWinding)
        glDisable(GL_CULL_FACE);
    glBegin(GL_QUADS);
}

void QuadsRenderer::endQuads()
{
    glEnd();
    glPopAttrib();
}

void QuadsRenderer::begin(Camera* camera)
{
    ParticleRenderer::begin(camera);
    beginQuads();
}

void QuadsRenderer::end()
{
    endQuads();
    ParticleRenderer::end();
}

void QuadsRenderer::draw(const Particle& p)
{
    glColor4fv(p.color);
    // Passing the position as both ends gives a tail of zero length, so the quad stays square.
    stretchedQuadVertices(p.position, p.position, p.size, right, up);
}
