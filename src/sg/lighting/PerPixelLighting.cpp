/*
 * Lights mesh nodes per pixel in several passes: each point or spot light in view draws every mesh
 * it overlaps once more with that light's shader. The light's offset and colour go into texture
 * coordinates, the vertex colour and the texture environment. The first light to pass its checks
 * lays depth opaquely, and later lights add into the colour buffer. A base pass then multiplies
 * the meshes' own appearance over the summed light and draws all other nodes. Shadow volumes and
 * shadow planes follow. firstPass is the state shared between renderLit and setPassBlending.
 */
#include "sg/lighting/PerPixelLighting.h"

#include "app/Extensions.h"
#include "math/Frustum.h"
#include "mesh/Mesh.h"
#include "render/Shader.h"
#include "sg/NodeListPasses.h"
#include "sg/lighting/LightList.h"
#include "sg/lighting/PointLight.h"
#include "sg/lighting/SpotLight.h"
#include "sg/mesh/Mesh.h"
#include "sg/shadows/ShadowVolume.h"

#include <GL/gl.h>

#include <cmath>
#include <memory>

namespace SG {

namespace {

// The node types counted as lights for this root.
constexpr unsigned LIT_BY = nodeTypeBit(NODE_POINT_LIGHT) | nodeTypeBit(NODE_SPOT_LIGHT);
constexpr const char* POINT_SHADER = "PerPixelPointLightShader";
constexpr const char* SPOT_SHADER = "PerPixelSpotLightShader";

bool isMeshKind(int type)
{
    // Deform and morph types pass here, but they are drawn in the light passes only when they are
    // also Mesh nodes.
    return type == NODE_MESH || type == NODE_DEFORM_MESH || type == NODE_MORPH;
}

bool litTriangle(const Triangle& triangle)
{
    const Shader* shader = triangle.getShader();
    // Triangles with a blended shader get no light pass.
    return !shader || !shader->isBlended();
}

void setUnitOneColor(const float color[4])
{
    // Sets texture unit 1's environment colour, then makes unit 0 active again for the code that
    // follows.
    glActiveTextureARB(GL_TEXTURE1_ARB);
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, color);
    glActiveTextureARB(GL_TEXTURE0_ARB);
}

} // namespace

PerPixelLighting::PerPixelLighting() : PerPixelRoot(NODE_PER_PIXEL_LIGHTING, "PerPixelLighting {", LIT_BY) {}

PerPixelLighting::~PerPixelLighting()
{
    releaseShader(pointShader);
    releaseShader(spotShader);
}

void PerPixelLighting::renderLit(const Frustum* frustum)
{
    lookUpShader(pointShader, POINT_SHADER);
    lookUpShader(spotShader, SPOT_SHADER);
    // Filled only while empty, so the first render's gathering is kept.
    if (lights.count == 0)
        collectLights(this);
    List nodes;
    collectNodes(frustum, nodes);

    // firstPass stays true until a light passes all checks in drawLightPasses, even when that
    // light then overlaps no mesh.
    firstPass = true;
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_LIGHTING);
    for (ListNode* entry = lights.first; entry; entry = entry->next) {
        Group* light = static_cast<Group*>(entry->value);
        // Lights are culled only when a frustum is given.
        if (frustum && light->cullTest(*frustum) == 0)
            continue;
        if (drawLightPasses(*light, nodes))
            firstPass = false;
    }
    // Light passes after the first turn depth writes off, so writes are turned back on here.
    glDepthMask(GL_TRUE);
    // The base pass draws the lit meshes again at the depth their first light laid.
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    drawBasePass(nodes);
    glPopAttrib();

    // The shadow volumes are drawn without the frustum in both render paths.
    if (drawsShadows())
        shadowVolume->drawShadows(nodes);
    drawShadowPlanes(nodes);
    nodes.freeNodes();
}

bool PerPixelLighting::drawLightPasses(Group& light, const List& nodes)
{
    PointLight* point = light.getNodeType() == NODE_POINT_LIGHT ? dynamic_cast<PointLight*>(&light) : nullptr;
    SpotLight* spot = light.getNodeType() == NODE_SPOT_LIGHT ? dynamic_cast<SpotLight*>(&light) : nullptr;
    if (point && !pointShader) {
        // The missing shader is logged once, and every point light then returns false here and
        // adds no light.
        logOnce(reportedNoPointShader, std::string("no shader \"") + POINT_SHADER + "\": point lights add no light");
        return false;
    }
    if (spot && !spotShader) {
        logOnce(reportedNoSpotShader, std::string("no shader \"") + SPOT_SHADER + "\": spot lights add no light");
        return false;
    }
    // A radius of 0 along any axis reaches nothing.
    if (point && (point->radius[0] == 0.0f || point->radius[1] == 0.0f || point->radius[2] == 0.0f))
        return false;
    // Texture unit 1 carries the light's colour, so this root adds no light without the
    // multitexture extension.
    if ((!point && !spot) || !GL_ARB_multitexture_Flag)
        return false;
    for (ListNode* entry = nodes.first; entry; entry = entry->next) {
        Group* node = static_cast<Group*>(entry->value);
        if (!isMeshKind(node->getNodeType()) || !node->overlaps(light))
            continue;
        // A deform or morph node that is not a Mesh is skipped, as is a Mesh node with no mesh.
        Mesh* meshNode = dynamic_cast<Mesh*>(node);
        if (!meshNode || !meshNode->getMesh())
            continue;
        node->pushWorldMatrix();
        if (point)
            drawPointPass(*meshNode->getMesh(), node->worldPosition, node->worldRotation, *point);
        else
            drawSpotPass(*meshNode->getMesh(), node->worldMatrix, *spot);
        glPopMatrix();
    }
    return true;
}

void PerPixelLighting::setPassBlending() const
{
    // The first pass draws opaquely and writes depth with GL_LESS. Later passes compare with
    // GL_LEQUAL without writing and add their colour, so each light only adds to surfaces the
    // first pass laid.
    if (firstPass) {
        glDepthMask(GL_TRUE);
        glDepthFunc(GL_LESS);
        glDisable(GL_BLEND);
    } else {
        glDepthMask(GL_FALSE);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
    }
}

void PerPixelLighting::drawPointPass(::Mesh& mesh, const Vector3& position, const Matrix4& rotation,
                                     const PointLight& light)
{
    Shader* shader = pointShader.as<Shader>();
    if (!shader)
        return;
    // The radii are nonzero here because drawLightPasses returned before any zero radius.
    const float inverse[3] = {1.0f / light.radius[0], 1.0f / light.radius[1], 1.0f / light.radius[2]};
    shader->apply();
    setPassBlending();
    glClientActiveTextureARB(GL_TEXTURE0_ARB);
    // The light in the node's frame, by its rotation only.
    Vector3 d = light.worldPosition.subtract(position);
    const float* r = rotation.m;
    Vector3 local(r[0] * d.x + r[4] * d.y + r[8] * d.z, r[1] * d.x + r[5] * d.y + r[9] * d.z,
                  r[2] * d.x + r[6] * d.y + r[10] * d.z);
    // The direction runs from the node's origin to the light, so facing uses one direction for
    // every vertex.
    Vector3 direction = local;
    direction.normalize();
    setUnitOneColor(light.color);

    glBegin(GL_TRIANGLES);
    for (int i = 0; i < mesh.triangles.getCount(); ++i) {
        const Triangle& triangle = mesh.triangles[i];
        if (!litTriangle(triangle))
            continue;
        for (int corner : triangle.vertexIndex) {
            const Vertex& vertex = mesh.vertices[corner];
            const float* v = vertex.position;
            const float* n = vertex.normal;
            // Maps the vertex's offset from the light into 0 to 1 over the radius. Example: with a
            // radius of 2, the light itself gives s = 0.5 and a vertex 2 units away along x gives
            // s = 2 × 0.5 × 0.5 + 0.5 = 1.0.
            float s = (v[0] - local.x) * inverse[0] * 0.5f + 0.5f;
            float t = (v[1] - local.y) * inverse[1] * 0.5f + 0.5f;
            float q = (v[2] - local.z) * inverse[2] * 0.5f + 0.5f;
            float facing = n[0] * direction.x + n[1] * direction.y + n[2] * direction.z;
            // The cosine between the normal and the light direction, with back-facing vertices
            // black. A normal along the direction gives white.
            if (facing > 0.0f)
                glColor3f(facing, facing, facing);
            else
                glColor3f(0.0f, 0.0f, 0.0f);
            glMultiTexCoord2fARB(GL_TEXTURE0_ARB, s, t);
            glMultiTexCoord1fARB(GL_TEXTURE1_ARB, q);
            glVertex3fv(v);
        }
    }
    glEnd();
    shader->restore();
}

void PerPixelLighting::drawSpotPass(::Mesh& mesh, const Matrix4& world, const SpotLight& light)
{
    Shader* shader = spotShader.as<Shader>();
    if (!shader)
        return;
    shader->apply();
    setPassBlending();
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    // The texture matrix scales x and y by a factor taken from the cutoff.
    float scale = std::tan((90.0f - light.cutoff) * 0.017453292f);
    glScalef(scale, scale, 1.0f);
    // Row-major as OpenGL's column-major array: the transpose of the light's rotation.
    glMultMatrixf(light.worldRotation.m);
    glTranslatef(-light.worldPosition.x, -light.worldPosition.y, -light.worldPosition.z);
    // The mesh's own coordinates into the world first, so the cone stays where the light is.
    glMultMatrixf(world.transposed().m);
    glMatrixMode(GL_MODELVIEW);
    setUnitOneColor(light.getDiffuse());

    glBegin(GL_TRIANGLES);
    // Every vertex is white, and texture unit 1 always samples its centre.
    glColor3f(1.0f, 1.0f, 1.0f);
    for (int i = 0; i < mesh.triangles.getCount(); ++i) {
        const Triangle& triangle = mesh.triangles[i];
        if (!litTriangle(triangle))
            continue;
        for (int corner : triangle.vertexIndex) {
            const float* v = mesh.vertices[corner].position;
            glMultiTexCoord3fvARB(GL_TEXTURE0_ARB, v);
            glMultiTexCoord2fARB(GL_TEXTURE1_ARB, 0.5f, 0.5f);
            glVertex3fv(v);
        }
    }
    glEnd();
    // The texture matrix goes back to identity so that later draws on unit 0 are not projected.
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    shader->restore();
}

void PerPixelLighting::drawBasePass(const List& nodes)
{
    for (ListNode* entry = nodes.first; entry; entry = entry->next) {
        Group* node = static_cast<Group*>(entry->value);
        int type = node->getNodeType();
        Mesh* meshNode = type == NODE_MESH ? dynamic_cast<Mesh*>(node) : nullptr;
        // A Mesh node without a mesh is skipped. Deform and morph nodes fall through to the plain
        // draw below.
        if (type == NODE_MESH && (!meshNode || !meshNode->getMesh()))
            continue;
        node->pushWorldMatrix();
        if (meshNode) {
            ::Mesh* mesh = meshNode->getMesh();
            mesh->enableArrays();
            glEnable(GL_BLEND);
            // Multiplies the framebuffer by the mesh's own colour. Example: a summed light of 0.5
            // under a texel of 0.8 leaves 0.4.
            glBlendFunc(GL_DST_COLOR, GL_ZERO);
            glColor3f(1.0f, 1.0f, 1.0f);
            mesh->draw(true);
            glDisable(GL_BLEND);
            mesh->disableArrays();
        } else if (type == NODE_POINT_LIGHT) {
            // Point light nodes are drawn white.
            glColor3f(1.0f, 1.0f, 1.0f);
            node->draw();
        } else if (type == NODE_LENS_FLARE) {
            node->render();
        } else {
            node->draw();
        }
        glPopMatrix();
    }
}

Group* PerPixelLighting::read(NodeReader& loader, std::istream& in)
{
    auto root = std::make_unique<PerPixelLighting>();
    // The shared block reader fills the whole tree below the root.
    readBlock(loader, in, *root);
    return root.release();
}

} // namespace SG
