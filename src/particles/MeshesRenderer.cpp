/*
 * Draws the mesh once at each living particle's position, translated only. begin enables the
 * mesh's arrays once for the whole pass and end disables them. With no mesh set, all three return
 * at once, so the shader is neither applied nor restored.
 */
#include "particles/MeshesRenderer.h"

#include "mesh/Mesh.h"
#include "particles/Particle.h"

#include <GL/gl.h>

MeshesRenderer::MeshesRenderer() : ParticleRenderer(RENDERER_MESHES) {}

bool MeshesRenderer::copyTo(ParticleRenderer& target) const
{
    if (!ParticleRenderer::copyTo(target))
        return false;
    static_cast<MeshesRenderer&>(target).mesh = mesh;
    return true;
}

ParticleRenderer* MeshesRenderer::clone() const
{
    MeshesRenderer* copy = new MeshesRenderer;
    copyTo(*copy);
    return copy;
}

void MeshesRenderer::begin(Camera* camera)
{
    if (!mesh)
        return;
    ParticleRenderer::begin(camera);
    mesh->enableArrays();
}

void MeshesRenderer::draw(const Particle& p)
{
    if (!mesh)
        return;
    // Push and pop keep each particle's translation from adding onto the next one's.
    glPushMatrix();
    glTranslatef(p.position.x, p.position.y, p.position.z);
    mesh->draw(true);
    glPopMatrix();
}

void MeshesRenderer::end()
{
    if (!mesh)
        return;
    mesh->disableArrays();
    ParticleRenderer::end();
}
