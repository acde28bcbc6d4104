/*
 * Draws each living particle as one GL line from its previous position to its position, all inside
 * a single GL_LINES batch that begin opens and end closes.
 */
#include "particles/LinesRenderer.h"

#include "particles/Particle.h"

#include <GL/gl.h>

LinesRenderer::LinesRenderer() : ParticleRenderer(RENDERER_LINES) {}

bool LinesRenderer::copyTo(ParticleRenderer& target) const
{
    if (!ParticleRenderer::copyTo(target))
        return false;
    static_cast<LinesRenderer&>(target).lineWidth = lineWidth;
    return true;
}

ParticleRenderer* LinesRenderer::clone() const
{
    LinesRenderer* copy = new LinesRenderer;
    copyTo(*copy);
    return copy;
}

void LinesRenderer::begin(Camera* camera)
{
    // The base step applies the shader, and that has to happen before glBegin, because most GL
    // state calls are not allowed inside a begin and end pair.
    ParticleRenderer::begin(camera);
    glLineWidth(lineWidth);
    // Saves the enable bits, so the pop in end turns lighting back on if it was on.
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_LIGHTING);
    glBegin(GL_LINES);
}

void LinesRenderer::draw(const Particle& p)
{
    glColor4fv(p.color);
    glVertex3f(p.previousPosition.x, p.previousPosition.y, p.previousPosition.z);
    glVertex3f(p.position.x, p.position.y, p.position.z);
}

void LinesRenderer::end()
{
    glEnd();
    glPopAttrib();
    glLineWidth(1.0f);
    ParticleRenderer::end();
}
