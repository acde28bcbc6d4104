#include "particles/QuadsRenderer.h"

#include "particles/Particle.h"

#include <GL/gl.h>

QuadsRenderer::QuadsRenderer() : ParticleRenderer(RENDERER_QUADS) {}

ParticleRenderer* QuadsRenderer::clone() const
{
    QuadsRenderer* copy = new QuadsRenderer;
    copyTo(*copy);
    return copy;
}

void QuadsRenderer::beginQuads()
{
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_LIGHTING);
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

void QuadsRenderer::drawQuad(const Vector3& a, const Vector3& b, float s, const Vector3& r, const Vector3& u)
{
    glTexCoord2f(1.0f, 0.0f);
    glVertex3f(a.x + s * (r.x + u.x), a.y + s * (r.y + u.y), a.z + s * (r.z + u.z));
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(a.x + s * (u.x - r.x), a.y + s * (u.y - r.y), a.z + s * (u.z - r.z));
    glTexCoord2f(0.0f, 1.0f);
    glVertex3f(b.x - s * (r.x + u.x), b.y - s * (r.y + u.y), b.z - s * (r.z + u.z));
    glTexCoord2f(1.0f, 1.0f);
    glVertex3f(b.x + s * (r.x - u.x), b.y + s * (r.y - u.y), b.z + s * (r.z - u.z));
}

void QuadsRenderer::draw(const Particle& p)
{
    glColor4fv(p.color);
    drawQuad(p.position, p.position, p.size, right, up);
}
