/*
 * Casts planar shadows of a node's children onto a rectangle. The light, plane, centre and
 * half-size are kept as plain values, and are read and written as keyed lines of the script block.
 * The bounding box is refreshed whenever the centre or size change. Every draw path goes through
 * drawStampAndShadow, which marks the rectangle in the stencil buffer and then draws the children
 * through a matrix that flattens them onto the plane, painting the marked pixels black. render and
 * renderCulled then draw the children again as they are.
 */
#include "sg/shadows/ShadowPlane.h"

#include "core/KeyNumbers.h"
#include "core/WriteIndent.h"
#include "sg/NodeReader.h"

#include <GL/gl.h>

#include <memory>

namespace SG {

ShadowPlane::ShadowPlane() : Group(NODE_SHADOW_PLANE)
{
    // Gives the default 10 × 0 × 10 half-size its bounds from the start: (−10, 0, −10) to (10, 0,
    // 10).
    updateBounds();
}

void ShadowPlane::copyTo(NamedObject& other) const
{
    Group::copyTo(other);
    ShadowPlane* copy = dynamic_cast<ShadowPlane*>(&other);
    if (!copy)
        return;
    copy->setLight(light[0], light[1], light[2], light[3]);
    copy->setPlane(plane[0], plane[1], plane[2], plane[3]);
    copy->setPosition(center.x, center.y, center.z);
    copy->setSize(size.x, size.y, size.z);
}

bool ShadowPlane::write(std::ostream& out, int indent) const
{
    writeIndent(out, indent);
    out << "ShadowPlane {\n";
    writeIndent(out, indent + 1);
    out << "Plane " << plane[0] << ' ' << plane[1] << ' ' << plane[2] << ' ' << plane[3] << '\n';
    writeIndent(out, indent + 1);
    out << "Light " << light[0] << ' ' << light[1] << ' ' << light[2] << ' ' << light[3] << '\n';
    writeIndent(out, indent + 1);
    out << "Position " << center.x << ' ' << center.y << ' ' << center.z << '\n';
    writeIndent(out, indent + 1);
    out << "Size " << size.x << ' ' << size.y << ' ' << size.z << '\n';
    return writeBodyAndClose(out, indent);
}

void ShadowPlane::setPlane(float a, float b, float c, float d)
{
    plane[0] = a;
    plane[1] = b;
    plane[2] = c;
    plane[3] = d;
}

void ShadowPlane::setLight(float x, float y, float z, float w)
{
    light[0] = x;
    light[1] = y;
    light[2] = z;
    light[3] = w;
}

// The rectangle lies in world space, so the node itself is not moved: the
// bounds alone carry the centre.
void ShadowPlane::setPosition(float x, float y, float z)
{
    center = Vector3(x, y, z);
    updateBounds();
}

void ShadowPlane::setSize(float x, float y, float z)
{
    size = Vector3(x, y, z);
    updateBounds();
}

void ShadowPlane::updateBounds()
{
    setBoundingBox(Vector3(center.x - size.x, center.y - size.y, center.z - size.z),
                   Vector3(center.x + size.x, center.y + size.y, center.z + size.z));
}

void ShadowPlane::multShadowMatrix(const float l[4], const float p[4])
{
    // Builds (p·l)·I − l·pᵀ in column-major order. With the default light (0, 10, 0, 1) and plane
    // y = 0, dot is 10 and the point (1, 2, 3) maps to (10, 0, 30, 8). That is (1.25, 0, 3.75),
    // where the ray from the light through the point meets the floor.
    float dot = p[0] * l[0] + p[1] * l[1] + p[2] * l[2] + p[3] * l[3];
    float m[16];
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            m[4 * c + r] = (r == c ? dot : 0.0f) - l[r] * p[c];
    glMultMatrixf(m);
}

void ShadowPlane::drawPlaneQuad() const
{
    // Each extent shrinks with the plane normal's component on that axis, so for the normal (0, 1,
    // 0) ey is 0 and the quad lies flat, 2·size.x by 2·size.z.
    float ex = (1.0f - plane[0]) * size.x, ey = (1.0f - plane[1]) * size.y, ez = (1.0f - plane[2]) * size.z;
    const Vector3& p = center;
    glBegin(GL_QUADS);
    glNormal3fv(plane);
    glVertex3f(p.x - ex, p.y - ey, p.z + ez);
    glVertex3f(p.x + ex, p.y + ey, p.z + ez);
    glVertex3f(p.x + ex, p.y + ey, p.z - ez);
    glVertex3f(p.x - ex, p.y - ey, p.z - ez);
    glEnd();
}

void ShadowPlane::drawShadow()
{
    if (enabled)
        drawStampAndShadow(false);
}

void ShadowPlane::drawStampAndShadow(bool visibleFloor)
{
    // Enable and stencil state come back with the two pops; the colour mask, depth mask and
    // blending are reset by hand below.
    glPushAttrib(GL_ENABLE_BIT);
    glPushAttrib(GL_STENCIL_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glPushMatrix();
    // The stamp is drawn under the shadow matrix as well, but points of the rectangle that lie on
    // the plane give p·x = 0 and so map to themselves.
    multShadowMatrix(light, plane);

    // Stencil 1 wherever the rectangle passes the depth test.
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 1, 1);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    if (visibleFloor)
        glColor3f(0.5f, 0.5f, 0.5f);
    else
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    drawPlaneQuad();

    // The flattened children blacken the stamped pixels.
    glEnable(GL_CULL_FACE);
    glDepthFunc(GL_LESS);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Only stamped pixels take the shadow, so flattened geometry falling beyond the rectangle
    // leaves no mark.
    glStencilFunc(GL_EQUAL, 1, 1);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glEnable(GL_BLEND);
    // Blend factors of zero write black whatever the current colour is. Depth testing is off
    // because the flattened children lie at the floor's own depth.
    glBlendFunc(GL_ZERO, GL_ZERO);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    if (visibleFloor)
        glColor3f(0.0f, 0.0f, 0.0f);
    // Drawn under the shadow matrix, the children come out flattened onto the plane.
    renderChildren();

    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glPopMatrix();
    glPopAttrib();
    glPopAttrib();
}

void ShadowPlane::renderChildren()
{
    for (ListNode* node = children.first; node; node = node->next)
        static_cast<Group*>(node->value)->render();
}

void ShadowPlane::render()
{
    if (!enabled)
        return;
    drawStampAndShadow(false);
    renderChildren();
}

void ShadowPlane::renderCulled(const Frustum&)
{
    if (!enabled)
        return;
    drawStampAndShadow(true);
    // The shadow pass left the current colour black, and the current colour is not among the
    // pushed attributes, so it is reset to white before the children draw.
    glColor3f(1.0f, 1.0f, 1.0f);
    renderChildren();
}

Group* ShadowPlane::read(NodeReader& loader, std::istream& in)
{
    auto node = std::make_unique<ShadowPlane>();
    ShadowPlane& p = *node;
    loader.readNodeBlock(node.get(), in, [&](const std::string& line) {
        if (ScriptReader::contains(line, "Plane ")) {
            // Each key starts from the current values, which are what the setter receives for any
            // entry that readKeyFloats leaves untouched.
            float v[4] = {p.plane[0], p.plane[1], p.plane[2], p.plane[3]};
            readKeyFloats(line, v, 4);
            p.setPlane(v[0], v[1], v[2], v[3]);
        } else if (ScriptReader::contains(line, "Light ")) {
            float v[4] = {p.light[0], p.light[1], p.light[2], p.light[3]};
            readKeyFloats(line, v, 4);
            p.setLight(v[0], v[1], v[2], v[3]);
        } else if (ScriptReader::contains(line, "Position ")) {
            float v[3] = {p.center.x, p.center.y, p.center.z};
            readKeyFloats(line, v, 3);
            p.setPosition(v[0], v[1], v[2]);
        } else if (ScriptReader::contains(line, "Size ")) {
            float v[3] = {p.size.x, p.size.y, p.size.z};
            readKeyFloats(line, v, 3);
            p.setSize(v[0], v[1], v[2]);
        } else {
            return false;
        }
        return true;
    });
    loader.progressTick();
    // Ownership passes to the caller here; until this point the unique_ptr frees the node if
    // reading throws.
    return node.release();
}

} // namespace SG
