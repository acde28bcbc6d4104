/*
 * Draws each particle as one immediate-mode GL point, with begin and end bracketing the whole
 * batch and restoring state.
 */
#include "particles/PointsRenderer.h"

#include "particles/Particle.h"

#include <GL/gl.h>

PointsRenderer::PointsRenderer() : ParticleRenderer(RENDERER_POINTS) {}

bool PointsRenderer::copyTo(ParticleRenderer& target) const
{
    if (!ParticleRenderer::copyTo(target))
        return false;
    static_cast<PointsRenderer&>(target).pointSize = pointSize;
    return true;
}

ParticleRenderer* PointsRenderer::clone() const
{
    PointsRenderer* copy = new PointsRenderer;
    copyTo(*copy);
    return copy;
}

void PointsRenderer::begin(Camera* camera)
{
    ParticleRenderer::begin(camera);
    glPointSize(pointSize);
    // The enable bit saves lighting but not point size, so end resets the size to 1 by hand.
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_LIGHTING);
    glBegin(GL_POINTS);
}

void PointsRenderer::draw(const Particle& p)
{
    glColor4fv(p.color);
    glVertex3f(p.position.x, p.position.y, p.position.z);
}

void PointsRenderer::end()
{
    // glEnd must come before glPopAttrib, since attribute calls are not allowed between glBegin
    // and glEnd.
    glEnd();
    glPopAttrib();
    glPointSize(1.0f);
    ParticleRenderer::end();
}
