/*
 * Draws a list of nodes with a shadow map cast by one light. render needs a caster and a sized
 * depth image, and then runs its steps in a fixed order. First the casters are drawn from the
 * light into the depth buffer, which is copied into the image while the light's projection and
 * view matrices are read back. Then the depth buffer is cleared and the scene is drawn normally,
 * opaque parts first and then the rest. Last, the casters are drawn again with the image projected
 * onto them through eye-linear texture generation and a depth comparison. Each begin step locks
 * state classes that meshes would otherwise change mid-pass, and its end step unlocks them.
 */
#include "sg/shadows/ShadowMap.h"

#include "app/Extensions.h"
#include "core/List.h"
#include "core/Logger.h"
#include "core/WriteIndent.h"
#include "mesh/Mesh.h"
#include "render/AlphaState.h"
#include "render/BlendState.h"
#include "render/CullState.h"
#include "render/FogState.h"
#include "render/Image2D.h"
#include "render/ImageMgr.h"
#include "render/LogicOpState.h"
#include "render/MaterialState.h"
#include "render/PolygonState.h"
#include "render/StencilState.h"
#include "render/TextureState.h"
#include "render/WholeBufferClear.h"
#include "render/ZBufferState.h"
#include "sg/Group.h"
#include "sg/copies/Array.h"
#include "sg/lighting/SpotLight.h"
#include "sg/mesh/Mesh.h"
#include "sg/mesh/Octree.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>

namespace SG {

namespace {

// Maps −1..1 to 0..1, as OpenGL takes it (column-major).
const float BIAS[16] = {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0, 0.5f, 0.5f, 0.5f, 1};

// gluPerspective refuses 180 degrees and more.
const float MAX_FIELD_OF_VIEW = 179.0f;

// The states that the meshes' shaders must leave alone during a pass, besides
// the cull and depth states that each pass locks itself.
void lockPassStates(bool on)
{
    AlphaState::setLocked(on);
    BlendState::setLocked(on);
    FogState::setLocked(on);
    TextureState::setLocked(on);
    StencilState::setLocked(on);
    MaterialState::setLocked(on);
    PolygonState::setLocked(on);
    LogicOpState::setLocked(on);
}

// The Mesh node kinds: Mesh, DeformMesh and Morph.
Mesh* asMeshNode(Group* node)
{
    // The type is checked first, so dynamic_cast runs only on the three mesh kinds; any other
    // node, or a failed cast, gives null.
    int type = node->getNodeType();
    if (type != NODE_MESH && type != NODE_DEFORM_MESH && type != NODE_MORPH)
        return nullptr;
    return dynamic_cast<Mesh*>(node);
}

Octree* asOctree(Group* node)
{
    return node->getNodeType() == NODE_OCTREE ? dynamic_cast<Octree*>(node) : nullptr;
}

Array* asArray(Group* node)
{
    return node->getNodeType() == NODE_ARRAY ? dynamic_cast<Array*>(node) : nullptr;
}

Group* nodeOf(const ListNode* entry)
{
    return static_cast<Group*>(entry->value);
}

} // namespace

ShadowMap::~ShadowMap()
{
    // The image goes back to the registry only while an ImageMgr instance exists; the handle is
    // dropped either way.
    if (image && ImageMgr::instance)
        ImageMgr::instance->releaseImage(image);
    image.reset();
}

void ShadowMap::setColor(float r, float g, float b, float a)
{
    color[0] = r;
    color[1] = g;
    color[2] = b;
    color[3] = a;
}

void ShadowMap::getColor(float& r, float& g, float& b, float& a) const
{
    r = color[0];
    g = color[1];
    b = color[2];
    a = color[3];
}

void ShadowMap::setImage(const Ref& next)
{
    // A null handle or the image already held changes nothing; otherwise the old image is returned
    // to the registry before it is replaced.
    if (!next || next == image)
        return;
    if (image && ImageMgr::instance)
        ImageMgr::instance->releaseImage(image);
    image = next;
}

Image2D* ShadowMap::depthImage() const
{
    // Null when the held image is not an Image2D or either side is zero or negative, so a map with
    // no usable size draws nothing.
    Image2D* target = image.as<Image2D>();
    if (!target || target->getWidth() <= 0 || target->getHeight() <= 0)
        return nullptr;
    return target;
}

void ShadowMap::render(const List& nodes)
{
    if (!caster) {
        if (Logger::instance)
            Logger::instance->printf("null pointer shadow caster");
        return;
    }
    // drawDepthPass and drawProjectionPass dereference depthImage() without checking it, so they
    // rely on this test having passed.
    Image2D* target = depthImage();
    if (!target)
        return;
    drawDepthPass(nodes);
    // The depth pass left light-space depths in the depth buffer. The camera passes need it
    // cleared, and endDepthPass has already copied it into the image by now.
    clearWholeBuffer(GL_DEPTH_BUFFER_BIT);
    drawOpaquePass(nodes);
    drawRemainingPass(nodes);
    drawProjectionPass(nodes);
}

void ShadowMap::drawCasters(const List& nodes)
{
    // Octrees and arrays draw their own caster geometry, mesh nodes draw their mesh's opaque part
    // with its arrays, and any other node is skipped.
    for (const ListNode* entry = nodes.first; entry; entry = entry->next) {
        Group* node = nodeOf(entry);
        Octree* octree = asOctree(node);
        Array* array = asArray(node);
        if (octree || array) {
            // In the current colour (the shadow colour in the projection
            // pass), not the leaves' white nor the vertex colours.
            node->pushWorldMatrix();
            if (octree)
                octree->drawCaster();
            else
                array->drawCaster();
            glPopMatrix();
            continue;
        }
        Mesh* meshNode = asMeshNode(node);
        if (!meshNode || !meshNode->getMesh())
            continue;
        ::Mesh& mesh = *meshNode->getMesh();
        meshNode->pushWorldMatrix();
        mesh.enableArrays();
        // The current colour (the shadow colour in the projection pass), not
        // the vertex colours.
        glDisableClientState(GL_COLOR_ARRAY);
        mesh.drawOpaque(false);
        mesh.disableArrays();
        glPopMatrix();
    }
}

void ShadowMap::drawDepthPass(const List& nodes)
{
    Image2D& target = *depthImage();
    beginDepthPass(target);
    drawCasters(nodes);
    endDepthPass(target);
}

void ShadowMap::beginDepthPass(const Image2D& target)
{
    // The window viewport is saved so that endDepthPass can restore it after drawing at the
    // image's size.
    glGetIntegerv(GL_VIEWPORT, savedViewport);
    glViewport(0, 0, target.getWidth(), target.getHeight());
    clearWholeBuffer(GL_DEPTH_BUFFER_BIT);

    double aspect = double(target.getWidth()) / double(target.getHeight());
    int type = caster->getNodeType();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    if (type == NODE_DIRECTIONAL_LIGHT) {
        // A directional light gets a fixed 90-degree frustum with far plane 1024; any caster type
        // other than these two keeps the identity projection.
        gluPerspective(90.0, aspect, 0.1, 1024.0);
    } else if (type == NODE_SPOT_LIGHT) {
        // The whole cone: the cutoff is measured from its axis.
        const SpotLight* spot = static_cast<const SpotLight*>(caster);
        // The full cone angle is twice the cutoff, capped: a cutoff of 45 gives 90 degrees, while
        // one of 100 would give 200 and is held at 179.
        float fieldOfView = std::min(2.0f * spot->cutoff, MAX_FIELD_OF_VIEW);
        gluPerspective(fieldOfView, aspect, 0.1, spot->length);
    }
    // Read back for beginProjection, which builds the texture matrix from this and lightView.
    glGetFloatv(GL_PROJECTION_MATRIX, lightProjection);

    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    if (type == NODE_DIRECTIONAL_LIGHT || type == NODE_SPOT_LIGHT) {
        const Vector3& eye = caster->worldPosition;
        const float* r = caster->worldRotation.m;
        // The eye is at the light's world position, looking along elements 2, 6 and 10 of its
        // rotation, with elements 1, 5 and 9 as up.
        gluLookAt(eye.x, eye.y, eye.z, eye.x + r[2], eye.y + r[6], eye.z + r[10], r[1], r[5], r[9]);
    }
    glGetFloatv(GL_MODELVIEW_MATRIX, lightView);

    // Culling front faces stores the casters' back faces in the map, and the polygon offset below
    // pushes the depths further away; both keep lit front surfaces from comparing as shadowed
    // against themselves.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT);
    CullState::setLocked(true);
    ZBufferState::setLocked(true);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glShadeModel(GL_FLAT);
    // Only depth is written in this pass, and the locked states keep the meshes' shaders from
    // changing the set-up until endDepthPass.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    lockPassStates(true);
    glPolygonOffset(1.1f, 4.0f);
    glEnable(GL_POLYGON_OFFSET_FILL);
}

void ShadowMap::endDepthPass(Image2D& target)
{
    // The texture storage is made on the first bind; the copy needs it now.
    target.create();
    // The viewport matches the image, so copying from the framebuffer's corner takes the whole
    // rendered map.
    target.copyFromFramebuffer(0, 0, 0, 0, target.getWidth(), target.getHeight());

    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();

    lockPassStates(false);
    glCullFace(GL_BACK);
    CullState::setLocked(false);
    glShadeModel(GL_SMOOTH);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glViewport(savedViewport[0], savedViewport[1], savedViewport[2], savedViewport[3]);
    ZBufferState::setLocked(false);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(0.0f, 0.0f);
}

void ShadowMap::drawOpaquePass(const List& nodes)
{
    for (const ListNode* entry = nodes.first; entry; entry = entry->next) {
        Group* node = nodeOf(entry);
        // Meshes with two-pass blending draw only their opaque batches here and leave their
        // blended part to drawRemainingPass.
        Mesh* mesh = asMeshNode(node);
        Octree* octree = asOctree(node);
        Array* array = asArray(node);
        if (!mesh && !octree && !array)
            continue;
        node->pushWorldMatrix();
        if (octree)
            octree->drawOpaque(true);
        else if (array)
            array->drawOpaque(true);
        else if (mesh->twoPassBlending)
            mesh->drawOpaqueBatches(true);
        else
            mesh->draw();
        glPopMatrix();
    }
}

void ShadowMap::drawRemainingPass(const List& nodes)
{
    // Every node is drawn here in its world matrix: the blended parts of two-pass meshes, octrees
    // and arrays, lens flares through render, and anything else through draw.
    for (const ListNode* entry = nodes.first; entry; entry = entry->next) {
        Group* node = nodeOf(entry);
        int type = node->getNodeType();
        Mesh* mesh = asMeshNode(node);
        node->pushWorldMatrix();
        if (mesh && mesh->twoPassBlending)
            mesh->drawBlendedPart(true);
        else if (Octree* octree = asOctree(node))
            octree->drawBlended(true);
        else if (Array* array = asArray(node))
            array->drawBlended(true);
        else if (type == NODE_LENS_FLARE)
            node->render();
        else
            node->draw();
        glPopMatrix();
    }
}

void ShadowMap::drawProjectionPass(const List& nodes)
{
    Image2D& target = *depthImage();
    beginProjection(target);
    drawCasters(nodes);
    endProjection(target);
}

void ShadowMap::beginProjection(Image2D& target)
{
    float texture[16];
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // The modelview stack is used only to multiply: texture = BIAS × lightProjection × lightView,
    // which is read back and then popped.
    glMultMatrixf(BIAS);
    glMultMatrixf(lightProjection);
    glMultMatrixf(lightView);
    glGetFloatv(GL_MODELVIEW_MATRIX, texture);
    glPopMatrix();

    // Row k of the column-major matrix is the plane of coordinate k; given
    // under the camera's view, so each coordinate comes from world space.
    const GLenum coordinates[4] = {GL_S, GL_T, GL_R, GL_Q};
    for (int k = 0; k < 4; ++k) {
        const float plane[4] = {texture[k], texture[k + 4], texture[k + 8], texture[k + 12]};
        glTexGeni(coordinates[k], GL_TEXTURE_GEN_MODE, GL_EYE_LINEAR);
        glTexGenfv(coordinates[k], GL_EYE_PLANE, plane);
    }
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    glEnable(GL_TEXTURE_GEN_R);
    glEnable(GL_TEXTURE_GEN_Q);

    TextureState::setLocked(true);
    // The depth image is compared rather than sampled. The fragment's r is tested against the
    // stored depth under GL_GEQUAL, and the 0-or-1 result comes out as intensity, so it also
    // reaches alpha for the test below.
    target.bind(GL_TEXTURE0_ARB);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE_ARB, GL_COMPARE_R_TO_TEXTURE_ARB);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC_ARB, GL_GEQUAL);
    glTexParameteri(GL_TEXTURE_2D, GL_DEPTH_TEXTURE_MODE_ARB, GL_INTENSITY);
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, white);
    if (GL_ARB_shadow_ambient_Flag)
        glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FAIL_VALUE_ARB, color);

    // Only the fragments at or behind the stored depth pass.
    AlphaState::setLocked(true);
    glAlphaFunc(GL_GEQUAL, 0.99f);
    glEnable(GL_ALPHA_TEST);

    BlendState::setLocked(true);
    glEnable(GL_BLEND);
    // The result is the fragment colour times the framebuffer's: a fragment of 0.5 over a pixel of
    // 0.8 leaves 0.4.
    glBlendFunc(GL_DST_COLOR, GL_ZERO);

    ZBufferState::setLocked(true);
    glDepthFunc(GL_LEQUAL);
    // The casters are redrawn at their own depths, so LEQUAL lets them through, and depth writes
    // stay off.
    glDepthMask(GL_FALSE);

    // The colour-material set-up and the current colour go back as they were.
    glPushAttrib(GL_LIGHTING_BIT | GL_CURRENT_BIT);
    MaterialState::setLocked(true);
    // Colour material makes the shadow colour set by glColor4fv the material's ambient and
    // diffuse.
    glColorMaterial(GL_FRONT, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    glColor4fv(color);

    FogState::setLocked(true);
    TextureState::setLocked(true);
    StencilState::setLocked(true);
    PolygonState::setLocked(true);
    LogicOpState::setLocked(true);
}

void ShadowMap::endProjection(Image2D& target)
{
    FogState::setLocked(false);
    StencilState::setLocked(false);
    PolygonState::setLocked(false);
    LogicOpState::setLocked(false);
    // Each lock taken in beginProjection is released here; texture generation and the depth image
    // binding are turned off last.
    glDisable(GL_ALPHA_TEST);
    AlphaState::setLocked(false);
    glDisable(GL_BLEND);
    BlendState::setLocked(false);
    MaterialState::setLocked(false);
    glPopAttrib();
    ZBufferState::setLocked(false);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_TEXTURE_GEN_Q);
    glDisable(GL_TEXTURE_GEN_R);
    glDisable(GL_TEXTURE_GEN_T);
    glDisable(GL_TEXTURE_GEN_S);
    target.unbind(GL_TEXTURE0_ARB);
    TextureState::setLocked(false);
}

bool ShadowMap::write(std::ostream& out, int indent) const
{
    // The caster is quoted by name and the image by alias, and each of those lines is written only
    // when present.
    writeIndent(out, indent + 1);
    out << "Shadows " << (shadows ? "yes" : "no") << '\n';
    writeIndent(out, indent + 1);
    out << "ShadowColor " << color[0] << ' ' << color[1] << ' ' << color[2] << ' ' << color[3] << '\n';
    if (caster) {
        writeIndent(out, indent + 1);
        out << "ShadowCaster \"" << caster->getName() << "\"\n";
    }
    if (Image* held = image.as<Image>()) {
        writeIndent(out, indent + 1);
        out << "ShadowImage \"" << held->getAlias() << "\"\n";
    }
    return true;
}

} // namespace SG
