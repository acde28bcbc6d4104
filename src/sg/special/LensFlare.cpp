/*
 * Draws a row of lens flares for each named source node after the node's children have drawn. read
 * parses Flare rows and Node names, link turns each name into a node pointer, and the static image
 * table shared by all LensFlare nodes is filled by loadImages. Each render pass sets every
 * source's visible flag from the frustum and the occlusion test and draws every source whose fade
 * is above zero. updateSelf then moves each fade toward 1 or 0 by that flag.
 */
#include "sg/special/LensFlare.h"

#include "app/Extensions.h"
#include "core/LineScan.h"
#include "core/Logger.h"
#include "core/WriteIndent.h"
#include "math/Camera.h"
#include "math/Frustum.h"
#include "platform/OcclusionTest.h"
#include "render/CameraMgr.h"
#include "render/Image.h"
#include "render/ImageMgr.h"
#include "sg/NodeReader.h"

#include <GL/gl.h>

#include <climits>
#include <cmath>
#include <memory>

namespace SG {

namespace {

// The step after a seek backwards.
constexpr float REWIND_STEP = 0.030303031f;
// Fully in or out in 1/2.1 s.
constexpr float FADE_RATE = 2.1f;
// The distance in front of the camera at which the row is drawn.
constexpr float ROW_DISTANCE = 2.0f;

Vector3 add(const Vector3& a, const Vector3& b)
{
    return Vector3(a.x + b.x, a.y + b.y, a.z + b.z);
}

Vector3 scaled(const Vector3& v, float s)
{
    return Vector3(v.x * s, v.y * s, v.z * s);
}

Vector3 unit(Vector3 v)
{
    return v.normalize();
}

float dot(const Vector3& a, const Vector3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

void vertex(const Vector3& v)
{
    glVertex3f(v.x, v.y, v.z);
}

Image* imageAt(int index)
{
    return index >= 0 && index < LensFlare::IMAGE_COUNT ? LensFlare::images[index].as<Image>() : nullptr;
}

// Draws one point at the position with the test enabled, nothing written.
bool pointPassesDepthTest(const Vector3& position)
{
    // Colour and depth writes are off, so the point leaves no trace and only tests against the
    // depth already drawn; both masks are switched back on afterwards.
    glDepthMask(GL_FALSE);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    platform::setOcclusionTest(true);
    glBegin(GL_POINTS);
    vertex(position);
    glEnd();
    platform::setOcclusionTest(false);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    return platform::occlusionTestResult();
}

} // namespace

LensFlare::LensFlare() : Group(NODE_LENS_FLARE)
{
    setBoundingBox(Vector3(-2560.0f, -2560.0f, -2560.0f), Vector3(2560.0f, 2560.0f, 2560.0f));
}

void LensFlare::copyTo(NamedObject& other) const
{
    Group::copyTo(other);
    LensFlare* copy = dynamic_cast<LensFlare*>(&other);
    if (!copy)
        return;
    // Only the timer and the flare rows reach the copy, appended to any rows it has; its source
    // list is left as it was.
    copy->lastTime = lastTime;
    copy->flares.insert(copy->flares.end(), flares.begin(), flares.end());
}

bool LensFlare::write(std::ostream& out, int indent) const
{
    writeIndent(out, indent + 1);
    out << "LensFlare {\n";
    for (const Element& e : flares) {
        writeIndent(out, indent + 1);
        out << "Flare\t" << e.image << ' ' << e.position << ' ' << e.size << ' ' << e.red << ' ' << e.green << ' '
            << e.blue << ' ' << e.alpha << '\n';
    }
    for (const Source& s : sources) {
        writeIndent(out, indent + 1);
        out << "Node\t\"" << s.name << "\"\n";
    }
    if (!Group::write(out, indent))
        return false;
    writeIndent(out, indent + 1);
    out << "}\n";
    return true;
}

void LensFlare::updateSelf(float time)
{
    float dt = time - lastTime;
    // A time earlier than the last one, as after a seek backwards, still advances the fades by a
    // small fixed step, never a negative one.
    if (dt < 0.0f)
        dt = REWIND_STEP;
    lastTime = time;
    // Worked: dt 0.1 gives step 0.21, so a visible source at fade 0.9 reaches min(1.11, 1) = 1 and
    // a hidden one at 0.1 drops to max(-0.11, 0) = 0.
    float step = dt * FADE_RATE;
    for (Source& s : sources)
        s.fade = s.visible ? std::fmin(s.fade + step, 1.0f) : std::fmax(s.fade - step, 0.0f);
}

void LensFlare::renderCulled(const Frustum& frustum)
{
    // Children draw first so their depth is already in the buffer when drawSources runs the
    // occlusion test; render keeps the same order.
    Group::renderCulled(frustum);
    drawSources(&frustum);
}

void LensFlare::render()
{
    Group::render();
    drawSources(nullptr);
}

void LensFlare::drawSources(const Frustum* frustum)
{
    GLfloat m[16];
    // Elements 0, 4, 8 and 1, 5, 9 are the camera's right and up axes in the current frame; quads
    // spanned by them face the camera.
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    Vector3 right(m[0], m[4], m[8]);
    Vector3 up(m[1], m[5], m[9]);
    ::Camera* camera = CameraMgr::instance ? CameraMgr::instance->current : nullptr;
    if (!camera)
        return;
    for (Source& s : sources) {
        // A source whose name matched no node has no position.
        if (!s.node)
            continue;
        const Vector3& at = s.node->worldPosition;
        // Outside the frustum a source is hidden and skips the occlusion test; with no frustum and
        // no occlusion extension the flag keeps its last value.
        if (frustum)
            s.visible = frustum->containsPoint(at);
        if ((!frustum || s.visible) && GL_HP_occlusion_test_Flag)
            s.visible = pointPassesDepthTest(at);
        // Drawn while fade is above zero whatever the flag says, so a hidden source fades out
        // rather than vanishing.
        if (s.fade > 0.0f)
            drawFlares(camera->position, at, camera->direction, right, up, ROW_DISTANCE, s.fade);
    }
}

void LensFlare::drawFlares(const Vector3& cam, const Vector3& src, const Vector3& dir, const Vector3& right,
                           const Vector3& up, float d, float fade) const
{
    // mid lies at distance d along the bisector of the source and view directions, p lies on the
    // source ray at 2·d·cos of their angle, and the row runs from mid toward p. Worked: with the
    // source straight ahead, mid is cam + d·dir and p is cam + 2d·dir, so the axis is dir and the
    // row collapses onto the view centre.
    Vector3 l = unit(src.subtract(cam));
    Vector3 mid = add(cam, scaled(unit(add(l, dir)), d));
    float k = d * dot(l, dir);
    Vector3 p = add(cam, scaled(l, 2.0f * k));
    Vector3 axis = unit(p.subtract(mid));

    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    // Depth is tested but not written, so scene geometry hides flares but flares never hide each
    // other; additive blending sums them at alpha times fade.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    Image* bound = nullptr;
    int boundIndex = -1;
    for (const Element& e : flares) {
        if (e.image != boundIndex) {
            if (bound)
                bound->unbind(GL_TEXTURE0_ARB);
            boundIndex = e.image;
            // An index without an image draws untextured.
            bound = imageAt(e.image);
            if (bound && !bound->bind(GL_TEXTURE0_ARB))
                bound = nullptr;
        }
        float h = e.size * 1.5f;
        Vector3 centre = add(mid, scaled(axis, e.position));
        Vector3 r = scaled(right, h);
        Vector3 u = scaled(up, h);
        glColor4f(e.red, e.green, e.blue, e.alpha * fade);
        glBegin(GL_QUADS);
        glTexCoord2f(0.0f, 0.0f);
        vertex(add(centre, add(r, u)));
        glTexCoord2f(1.0f, 0.0f);
        vertex(add(centre, u.subtract(r)));
        glTexCoord2f(1.0f, 1.0f);
        vertex(centre.subtract(add(r, u)));
        glTexCoord2f(0.0f, 1.0f);
        vertex(add(centre, r.subtract(u)));
        glEnd();
    }
    if (bound)
        bound->unbind(GL_TEXTURE0_ARB);
    // The depth mask is not an enable bit, so glPopAttrib does not restore it and it is set back
    // by hand.
    glDepthMask(GL_TRUE);
    glPopAttrib();
}

bool LensFlare::loadImages()
{
    if (!ImageMgr::instance)
        return true;
    // Filled entries are skipped, so a repeated call only looks up those still empty; entry k uses
    // the number k + 1 in its name.
    for (int k = 0; k < IMAGE_COUNT; ++k) {
        if (images[k])
            continue;
        images[k] = ImageMgr::instance->findImage("sg_lensflare_" + std::to_string(k + 1));
    }
    return true;
}

bool LensFlare::releaseImages()
{
    for (Ref& image : images) {
        if (image && ImageMgr::instance)
            ImageMgr::instance->releaseImage(image);
        // Emptied, so that a second release gives nothing back twice.
        image.reset();
    }
    return true;
}

bool LensFlare::addFlare(int image, float position, float size, float red, float green, float blue, float alpha)
{
    if (image >= IMAGE_COUNT)
        return false;
    flares.push_back(Element{image, size, position, red, green, blue, alpha});
    return true;
}

bool LensFlare::addSource(const std::string& name)
{
    for (const Source& s : sources)
        if (s.name == name)
            return true;
    Source s;
    s.name = name;
    sources.push_back(s);
    return true;
}

void LensFlare::link(Group& root)
{
    for (Source& s : sources)
        s.node = root.find(s.name);
}

void LensFlare::linkNode(Group& node, Group& root)
{
    if (LensFlare* flare = dynamic_cast<LensFlare*>(&node))
        flare->link(root);
}

Group* LensFlare::read(NodeReader& loader, std::istream& in)
{
    auto node = std::make_unique<LensFlare>();
    loader.readNodeBlock(node.get(), in, [&](const std::string& line) {
        if (ScriptReader::contains(line, "Flare ")) {
            long long image = -1;
            float v[6] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
            scanLine(line, "%*s %lld %f %f %f %f %f %f", &image, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
            bool finite = true;
            for (float value : v)
                finite = finite && std::isfinite(value);
            // Narrowed without wrapping: anything above the table becomes IMAGE_COUNT, which
            // addFlare refuses, and anything below INT_MIN becomes -1. Worked: 4000000000 becomes
            // 6 and is refused; -3 stays -3 and draws untextured.
            int index = image < INT_MIN ? -1 : image > IMAGE_COUNT ? IMAGE_COUNT : int(image);
            if (!finite || !node->addFlare(index, v[0], v[1], v[2], v[3], v[4], v[5])) {
                if (Logger::instance)
                    Logger::instance->printf("LensFlare: refused the flare \"%s\" (images 0 to 5, finite numbers)",
                                             line.c_str());
            }
        } else if (ScriptReader::contains(line, "Node ")) {
            node->addSource(ScriptReader::quoted(line));
        } else {
            return false;
        }
        return true;
    });
    loadImages();
    loader.progressTick();
    return node.release();
}

KeptState LensFlare::keepState()
{
    // The saved copy holds names, node pointers, fades and flags plus the timer, but not the flare
    // rows.
    return keptTogether({Group::keepState(), [this, kept = sources, time = lastTime] {
                             sources = kept;
                             lastTime = time;
                         }});
}

} // namespace SG
