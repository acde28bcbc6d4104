/*
 * Draws stencil shadow volumes for the mesh nodes under a node. renderTree first draws the
 * children normally, then gathers the nodes (all of them, or only the visible ones) and runs the
 * per-light loop with the current camera's projection pushed. For each gathered light, every mesh
 * node with an edge mesh gets a volume built in its local frame, rendered, and then filled. The
 * fill blends the shadow colour wherever the stencil count is non-zero, clearing the count as it
 * goes. Whether the camera's near plane is clear of a volume decides the silhouette-side and
 * front-face-fill options.
 */
#include "sg/shadows/ShadowVolume.h"

#include "core/WriteIndent.h"
#include "math/Camera.h"
#include "mesh/EdgeMesh.h"
#include "render/CameraMgr.h"
#include "sg/lighting/DirectionalLight.h"
#include "sg/lighting/LightList.h"
#include "sg/lighting/SpotLight.h"
#include "sg/mesh/Mesh.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace SG {

namespace {

constexpr unsigned SHADOW_LIGHTS =
    nodeTypeBit(NODE_POINT_LIGHT) | nodeTypeBit(NODE_DIRECTIONAL_LIGHT) | nodeTypeBit(NODE_SPOT_LIGHT);
constexpr float DEGREES_TO_RADIANS = 0.017453292f;

// A world direction in the node's frame: rotation and scale undone, no translation.
Vector3 localDirection(const Group& node, const Vector3& direction)
{
    // Offsetting from the node's own world position, which maps to its local origin, leaves only
    // the direction after worldToLocal.
    Vector3 through(node.worldPosition.x + direction.x, node.worldPosition.y + direction.y,
                    node.worldPosition.z + direction.z);
    return node.worldToLocal(through);
}

// The edge mesh of a mesh node whose type has edges, or null.
::EdgeMesh* edgeMeshOf(Group& node)
{
    // Only NODE_MESH nodes with meshType 1 or 3 qualify, and the last cast gives null for a mesh
    // that is not an EdgeMesh.
    if (node.getNodeType() != NODE_MESH)
        return nullptr;
    Mesh* meshNode = dynamic_cast<Mesh*>(&node);
    if (!meshNode || (meshNode->meshType != 1 && meshNode->meshType != 3))
        return nullptr;
    return dynamic_cast<::EdgeMesh*>(meshNode->getMesh());
}

float dot(const Vector3& a, const Vector3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The radius of the sphere round the camera through its near plane's corners.
float nearPlaneReach(const ::Camera& camera)
{
    // A zero viewport height falls back to an aspect of 1.
    const float aspect =
        camera.viewportHeight > 0 ? float(camera.viewportWidth) / float(camera.viewportHeight) : 1.0f;
    const float halfHeight = std::tan(camera.fov * DEGREES_TO_RADIANS * 0.5f);
    // With h the half-height at unit distance, a corner lies at near·√(1 + h² + (h·aspect)²): fov
    // 90, aspect 1 and near 1 give √3 ≈ 1.73.
    return camera.nearDistance * std::sqrt(1.0f + halfHeight * halfHeight * (1.0f + aspect * aspect));
}

// Whether the camera's near plane lies clear of the light's volume over the
// node. A point light's volume lies in the cone from the light round the
// node's world sphere, a directional light's in the cylinder along its vector
// through that sphere; the near plane lies in the sphere of nearPlaneReach
// round the camera. A light inside the node's sphere is never clear.
bool nearPlaneClearOfVolume(const Group& light, const Group& node, const ::Camera& camera)
{
    // Both spheres are grown by 0.1% so that borderline cases count as not clear; non-finite sizes
    // count as not clear too.
    constexpr float MARGIN = 1.001f;
    const Vector3 centre = node.worldBoundingSphere.center;
    const float radius = node.worldBoundingSphere.radius * MARGIN;
    const float reach = nearPlaneReach(camera) * MARGIN;
    if (!std::isfinite(radius) || !std::isfinite(reach))
        return false;
    switch (light.getNodeType()) {
    case NODE_POINT_LIGHT: {
        const Vector3 toNode = centre.subtract(light.worldPosition);
        const Vector3 toCamera = camera.position.subtract(light.worldPosition);
        const float nodeDistance = toNode.length(), cameraDistance = toCamera.length();
        // A light inside the node's sphere, or within reach of the camera, gives no cone to test.
        if (!(nodeDistance > radius) || !(cameraDistance > reach))
            return false;
        const float cosine = std::max(-1.0f, std::min(1.0f, dot(toNode, toCamera) / (nodeDistance * cameraDistance)));
        // Clear when the angle between node and camera, seen from the light, exceeds the node's
        // half-angle plus the camera sphere's. At distance 10 with radius 1 on each side, the
        // angle must exceed about 0.2 radians.
        return std::acos(cosine) > std::asin(radius / nodeDistance) + std::asin(reach / cameraDistance) + 1e-3f;
    }
    case NODE_DIRECTIONAL_LIGHT: {
        const DirectionalLight* directional = dynamic_cast<const DirectionalLight*>(&light);
        if (!directional)
            return false;
        Vector3 axis = directional->direction;
        if (!(axis.length() > 0.0f))
            return false;
        axis.normalize();
        // The camera's distance from the axis line through the node centre is |(camera − centre) ×
        // axis| for a unit axis; with radius and reach of 1, it must exceed about 2.002.
        const float fromAxis = camera.position.subtract(centre).cross(axis).length();
        return fromAxis > radius + reach;
    }
    default:
        return false;
    }
}

} // namespace

ShadowVolume::ShadowVolume() : Group(NODE_SHADOW_VOLUME) {}

ShadowVolume::~ShadowVolume()
{
    lights.freeNodes();
}

void ShadowVolume::copyTo(NamedObject& other) const
{
    Group::copyTo(other);
    ShadowVolume* volume = dynamic_cast<ShadowVolume*>(&other);
    if (!volume)
        return;
    // The light list is not copied; the copy gathers its own on first draw, since drawEachLight
    // and renderTree collect lights when the list is empty.
    volume->extrusion = extrusion;
    volume->silhouetteSides = silhouetteSides;
    volume->frontFacesFill = frontFacesFill;
    volume->setColor(color[0], color[1], color[2], color[3]);
}

bool ShadowVolume::write(std::ostream& out, int indent) const
{
    writeIndent(out, indent);
    out << "ShadowVolume {\n";
    writeIndent(out, indent + 1);
    // Only the shadow colour is written; the other settings are not part of the block.
    out << "ShadowColor " << color[0] << ' ' << color[1] << ' ' << color[2] << ' ' << color[3] << '\n';
    return writeBodyAndClose(out, indent);
}

void ShadowVolume::setColor(float r, float g, float b, float a)
{
    color[0] = r;
    color[1] = g;
    color[2] = b;
    color[3] = a;
}

void ShadowVolume::getColor(float rgba[4]) const
{
    for (int i = 0; i < 4; ++i)
        rgba[i] = color[i];
}

void ShadowVolume::collectLights(Group* node)
{
    collectLightNodes(node, SHADOW_LIGHTS, lights);
}

void ShadowVolume::drawShadows(const List& nodes)
{
    drawEachLight(nodes, nullptr);
}

void ShadowVolume::drawShadowsCulled(const List& nodes, const Frustum& frustum)
{
    drawEachLight(nodes, &frustum);
}

void ShadowVolume::drawEachLight(const List& nodes, const Frustum* frustum)
{
    // Lights are gathered from this node's subtree on first use only, so later changes to the
    // tree's lights are not picked up while the list is non-empty.
    if (lights.count == 0)
        collectLights(this);
    ::Camera* camera = CameraMgr::instance ? CameraMgr::instance->current : nullptr;
    if (!camera)
        return;
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    camera->applyInfiniteProjection();
    glMatrixMode(GL_MODELVIEW);
    // The two-pass stencil route counts front and back faces by culling.
    glPushAttrib(GL_ENABLE_BIT | GL_POLYGON_BIT);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    for (ListNode* entry = lights.first; entry; entry = entry->next) {
        Group* light = static_cast<Group*>(entry->value);
        if (frustum && light->cullTest(*frustum) == 0)
            continue;
        drawVolumes(*light, nodes);
    }
    glPopAttrib();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glDisable(GL_STENCIL_TEST);
}

bool ShadowVolume::buildVolume(Group& light, const Group& node, ::EdgeMesh& mesh)
{
    // Volumes are built in the node's local frame, so the light position is mapped there and the
    // mesh is drawn under the node's world matrix.
    Vector3 lightPosition = node.worldToLocal(light.worldPosition);
    switch (light.getNodeType()) {
    case NODE_POINT_LIGHT:
        mesh.buildPointLightVolume(lightPosition, extrusion);
        return true;
    case NODE_SPOT_LIGHT: {
        SpotLight* spot = dynamic_cast<SpotLight*>(&light);
        if (!spot)
            return false;
        // The cutoff arrives in degrees: 30 becomes about 0.524 radians.
        mesh.buildSpotLightVolume(lightPosition, localDirection(node, spot->direction),
                                  spot->cutoff * DEGREES_TO_RADIANS, extrusion);
        return true;
    }
    case NODE_DIRECTIONAL_LIGHT: {
        DirectionalLight* directional = dynamic_cast<DirectionalLight*>(&light);
        if (!directional)
            return false;
        mesh.buildDirectionalLightVolume(localDirection(node, directional->direction), extrusion);
        return true;
    }
    default:
        // A light type with no volume, or a failed cast, makes drawVolumes skip the node.
        return false;
    }
}

void ShadowVolume::drawVolumes(Group& light, const List& nodes)
{
    const ::Camera* camera = CameraMgr::instance ? CameraMgr::instance->current : nullptr;
    for (ListNode* entry = nodes.first; entry; entry = entry->next) {
        Group* node = static_cast<Group*>(entry->value);
        ::EdgeMesh* mesh = edgeMeshOf(*node);
        if (!mesh)
            continue;
        // The twin side quads, and in the fill the faces turned away, change
        // nothing drawn while the camera is clear of the volume.
        const bool clear = camera && nearPlaneClearOfVolume(light, *node, *camera);
        mesh->setSilhouetteSides(silhouetteSides && clear);
        if (!buildVolume(light, *node, *mesh))
            continue;
        node->pushWorldMatrix();
        mesh->renderShadowVolume();
        fill(*mesh, frontFacesFill && clear);
        glPopMatrix();
    }
}

void ShadowVolume::fillShadow(::EdgeMesh& mesh)
{
    // Runs the full fill with no face culling, for callers outside the per-light loop.
    fill(mesh, false);
}

void ShadowVolume::fill(::EdgeMesh& mesh, bool facingOnly)
{
    glPushAttrib(GL_ENABLE_BIT | GL_POLYGON_BIT);
    glDisable(GL_LIGHTING);
    if (facingOnly) {
        // The volume winds counter-clockwise seen from outside; a mirroring
        // modelview turns that round on the screen.
        GLfloat m[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, m);
        // The determinant of the modelview's upper 3×3: a mirror such as scale (−1, 1, 1) gives
        // −1, so the front face becomes clockwise.
        const float det = m[0] * (m[5] * m[10] - m[9] * m[6]) - m[4] * (m[1] * m[10] - m[9] * m[2]) +
                          m[8] * (m[1] * m[6] - m[5] * m[2]);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(det < 0.0f ? GL_CW : GL_CCW);
    } else {
        glDisable(GL_CULL_FACE);
    }
    glDepthFunc(GL_LESS);
    glDepthMask(GL_FALSE);
    glEnable(GL_STENCIL_TEST);
    // Colour lands only where the volume left a non-zero count, and each drawn fragment zeroes
    // that count. A pixel covered by several sides and caps is therefore shaded once, and the
    // stencil is clear for the next light.
    glStencilFunc(GL_NOTEQUAL, 0, ~0u);
    glStencilOp(GL_KEEP, GL_KEEP, GL_ZERO);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4fv(color);
    mesh.drawVolumeSides();
    mesh.drawShadowCaps();
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glDisable(GL_STENCIL_TEST);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    glPopAttrib();
}

void ShadowVolume::render()
{
    renderTree(nullptr);
}

void ShadowVolume::renderCulled(const Frustum& frustum)
{
    renderTree(&frustum);
}

void ShadowVolume::renderTree(const Frustum* frustum)
{
    if (lights.count == 0)
        collectLights(this);
    // Stencil is reset to pass-through and switched off so that the children draw unaffected by
    // what the last shadow pass left.
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glStencilMask(~0u);
    glStencilFunc(GL_ALWAYS, 0, ~0u);
    glDisable(GL_STENCIL_TEST);
    glPolygonOffset(0.0f, -2.0f);
    // The offset applies only to the children's filled polygons and is off again before the
    // volumes are drawn.
    glEnable(GL_POLYGON_OFFSET_FILL);
    if (frustum)
        Group::renderCulled(*frustum);
    else
        Group::render();
    glDisable(GL_POLYGON_OFFSET_FILL);
    List nodes;
    // With a frustum, only visible nodes receive volumes, matching the culled draw just made.
    if (frustum)
        collectVisible(*frustum, nodes);
    else
        collectAll(nodes);
    drawEachLight(nodes, frustum);
    nodes.freeNodes();
}

} // namespace SG
