/*
 * Draws its subtree lit per pixel by point lights through one bump-map shader, falling back to a
 * plain group render when the shader is missing. Each frame collects the nodes, takes the eye from
 * the current camera, then runs one additive pass per reaching light over the meshes and octrees,
 * and draws every other node unlit. Shadow volumes and shadow planes follow. The light list is
 * gathered once and kept, and lightSphere and lightPosition carry each light's values from
 * setLightParameters into drawLitNodes.
 */
#include "sg/lighting/PerPixelBumpMapLighting.h"

#include "app/Extensions.h"
#include "math/Camera.h"
#include "math/Frustum.h"
#include "mesh/Mesh.h"
#include "mesh/Octree.h"
#include "render/CameraMgr.h"
#include "render/Shader.h"
#include "render/ZBufferState.h"
#include "sg/NodeListPasses.h"
#include "sg/lighting/LightList.h"
#include "sg/lighting/PointLight.h"
#include "sg/mesh/Mesh.h"
#include "sg/mesh/Octree.h"
#include "sg/shadows/ShadowVolume.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace SG {

namespace {

constexpr const char* BUMP_SHADER = "PerPixelBumpMapShader";

void vertexParameter(unsigned index, const Vector3& v)
{
    // Without the vertex program extension, the parameter is not set at all.
    if (GL_ARB_vertex_program_Flag)
        glProgramLocalParameter4fARB(GL_VERTEX_PROGRAM_ARB, index, v.x, v.y, v.z, 1.0f);
}

void fragmentParameter(unsigned index, const float value[4])
{
    if (GL_ARB_fragment_program_Flag)
        glProgramLocalParameter4fvARB(GL_FRAGMENT_PROGRAM_ARB, index, value);
}

} // namespace

PerPixelBumpMapLighting::PerPixelBumpMapLighting()
    : PerPixelRoot(NODE_PER_PIXEL_BUMP_MAP_LIGHTING, "PerPixelBumpMapLighting {", nodeTypeBit(NODE_POINT_LIGHT))
{
    // Emptied here; setLightParameters sets it for each light before the nodes are drawn.
    lightSphere.clear();
}

PerPixelBumpMapLighting::~PerPixelBumpMapLighting()
{
    releaseShader(bumpShader);
}

void PerPixelBumpMapLighting::renderLit(const Frustum* frustum)
{
    lookUpShader(bumpShader, BUMP_SHADER);
    Shader* shader = bumpShader.as<Shader>();
    if (!shader) {
        // Logged once per node through the flag; the scene still draws, only without lighting.
        logOnce(reportedNoShader, std::string("no shader \"") + BUMP_SHADER + "\": the scene is drawn unlit");
        if (frustum)
            Group::renderCulled(*frustum);
        else
            Group::render();
        return;
    }
    // Filled only while empty, so the first render's gathering is kept.
    if (lights.count == 0)
        collectLights(this);
    List nodes;
    collectNodes(frustum, nodes);
    if (CameraMgr::instance && CameraMgr::instance->current)
        eyePosition = CameraMgr::instance->current->position;
    if (drawsShadows()) {
        // The lit fill gets a depth offset while it draws, and the offset is turned off again
        // before the shadow volumes.
        glPolygonOffset(0.0f, -2.0f);
        glEnable(GL_POLYGON_OFFSET_FILL);
    }

    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_LIGHTING);
    shader->apply();
    ZBufferState::setLocked(true);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    for (ListNode* entry = lights.first; entry; entry = entry->next) {
        PointLight* light = dynamic_cast<PointLight*>(static_cast<Group*>(entry->value));
        // With a frustum, disabled lights and lights whose cull test returns 0 are skipped;
        // without one, every point light in the list is used.
        if (!light || (frustum && (!light->isEnabled() || light->cullTest(*frustum) == 0)))
            continue;
        // A light with a zero radius draws nothing.
        if (setLightParameters(*light))
            drawLitNodes(*light, nodes);
    }
    // After a culled render, depth writes stay off while the unlit nodes draw; a full render goes
    // back to writing depth with GL_LESS.
    if (frustum) {
        glDepthMask(GL_FALSE);
        glDepthFunc(GL_LEQUAL);
    } else {
        glDepthMask(GL_TRUE);
        glDepthFunc(GL_LESS);
    }
    ZBufferState::setLocked(false);
    shader->restore();
    drawUnlitNodes(nodes);
    glPopAttrib();
    // The next frame's depth clear honours the depth mask.
    glDepthMask(GL_TRUE);

    if (drawsShadows()) {
        glDisable(GL_POLYGON_OFFSET_FILL);
        if (frustum)
            shadowVolume->drawShadowsCulled(nodes, *frustum);
        else
            shadowVolume->drawShadows(nodes);
    }
    drawShadowPlanes(nodes);
    nodes.freeNodes();
}

bool PerPixelBumpMapLighting::setLightParameters(const PointLight& light)
{
    const float* radius = light.radius;
    // A radius of 0 along any axis reaches nothing.
    if (radius[0] == 0.0f || radius[1] == 0.0f || radius[2] == 0.0f)
        return false;
    lightPosition = light.worldPosition;
    lightSphere.set(lightPosition, std::max(radius[0], std::max(radius[1], radius[2])));
    // Slot 0 carries the square root of the x radius.
    const float reach[4] = {1.0f, 0.0f, std::sqrt(radius[0]), 0.0f};
    // Example: radii 2, 4, 8 give 0.25, 0.0625 and 0.015625, and the light's sphere gets radius 8,
    // the largest of the three.
    const float falloff[4] = {1.0f / (radius[0] * radius[0]), 1.0f / (radius[1] * radius[1]),
                              1.0f / (radius[2] * radius[2]), 1.0f};
    fragmentParameter(0, reach);
    fragmentParameter(1, light.color);
    fragmentParameter(2, falloff);
    return true;
}

void PerPixelBumpMapLighting::drawLitNodes(PointLight& light, const List& nodes)
{
    for (ListNode* entry = nodes.first; entry; entry = entry->next) {
        Group* node = static_cast<Group*>(entry->value);
        int type = node->getNodeType();
        if ((type != NODE_MESH && type != NODE_OCTREE) || !node->overlaps(light))
            continue;
        Mesh* meshNode = type == NODE_MESH ? dynamic_cast<Mesh*>(node) : nullptr;
        ::Mesh* mesh = meshNode ? meshNode->getMesh() : nullptr;
        Octree* treeNode = type == NODE_OCTREE ? dynamic_cast<Octree*>(node) : nullptr;
        ::Octree* tree = treeNode ? treeNode->getOctree() : nullptr;
        if (!mesh && !tree)
            continue;
        // Light and eye are passed in the node's local frame, which is the frame its vertices are
        // drawn in.
        vertexParameter(0, node->worldToLocal(lightPosition));
        vertexParameter(1, node->worldToLocal(eyePosition));
        // The first light to reach a node draws it opaque and writes depth, then marks it. Each
        // later light adds its colour with GL_ONE, GL_ONE and leaves depth alone.
        if (node->drawn) {
            glDepthMask(GL_FALSE);
            glEnable(GL_BLEND);
            glBlendFunc(GL_ONE, GL_ONE);
        } else {
            node->drawn = true;
            glDisable(GL_BLEND);
            glDepthMask(GL_TRUE);
        }
        node->pushWorldMatrix();
        if (mesh) {
            mesh->enableArrays();
            mesh->draw(true);
            mesh->disableArrays();
        } else {
            // The parts of the octree that the light's sphere touches.
            tree->drawAll(lightSphere);
        }
        glPopMatrix();
    }
}

void PerPixelBumpMapLighting::drawUnlitNodes(const List& nodes)
{
    for (ListNode* entry = nodes.first; entry; entry = entry->next) {
        Group* node = static_cast<Group*>(entry->value);
        int type = node->getNodeType();
        // Meshes and octrees were drawn by the light passes.
        if (type == NODE_MESH || type == NODE_OCTREE)
            continue;
        node->pushWorldMatrix();
        // Lens flares go through render() and every other node through draw(), each under its own
        // world matrix.
        if (type == NODE_LENS_FLARE)
            node->render();
        else
            node->draw();
        glPopMatrix();
    }
}

Group* PerPixelBumpMapLighting::read(NodeReader& loader, std::istream& in)
{
    auto root = std::make_unique<PerPixelBumpMapLighting>();
    // The shared block reader fills the whole tree below the root.
    readBlock(loader, in, *root);
    return root.release();
}

} // namespace SG
