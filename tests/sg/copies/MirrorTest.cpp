// The Mirror node: its block, link pass and writer, mirrors attached to each
// other, mirrors seen in mirrors, several mirrors in a frame, an empty mirror
// mesh, and reflections read back from the window.
#include "sg/SceneTestSupport.h"

#include "anim/KeyframerLW.h"
#include "mesh/Mesh.h"
#include "mesh/MeshMgr.h"
#include "render/CullState.h"
#include "render/OverlayProjection.h"
#include "render/StencilState.h"
#include "sg/NodeListPasses.h"
#include "sg/copies/Mirror.h"
#include "support/GLTestContext.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

const int W = GLTestContext::WIDTH;
const int H = GLTestContext::HEIGHT;

std::vector<std::string> attachedNames(const SG::Mirror& mirror)
{
    std::vector<std::string> names;
    for (ListNode* entry = mirror.getAttached().first; entry; entry = entry->next)
        names.push_back(static_cast<SG::Group*>(entry->value)->getName());
    return names;
}

// Keeps the node at the point: without a keyframer, an update puts it at
// the origin.
void placeAt(SG::Group& node, const Vector3& p)
{
    node.setKeyframer(scenetest::keyframer(scenetest::lwChannel(0, p.x) + scenetest::lwChannel(1, p.y) +
                                           scenetest::lwChannel(2, p.z)));
}

void updateAll(std::initializer_list<SG::Group*> nodes)
{
    for (SG::Group* node : nodes)
        node->update(0.0f);
}

// Counts its draws.
class CountingNode : public SG::Group {
public:
    void draw() override { ++draws; }
    int draws = 0;
};

// Notes the front face and the cull and stencil locks in force when drawn.
class StateProbe : public SG::Group {
public:
    void draw() override
    {
        glGetIntegerv(GL_FRONT_FACE, &frontFace);
        cullLocked = CullState::isLocked();
        stencilLocked = StencilState::isLocked();
        ++draws;
    }
    GLint frontFace = 0;
    bool cullLocked = false;
    bool stencilLocked = false;
    int draws = 0;
};

// A 60° perspective from the eye towards the origin, y up; the pixel a
// point falls on.
class ViewOfOrigin {
public:
    ViewOfOrigin(double x, double y, double z)
    {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(60, 1, 0.5, 50);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        gluLookAt(x, y, z, 0, 0, 0, 0, 1, 0);
        glGetDoublev(GL_MODELVIEW_MATRIX, model);
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        glGetIntegerv(GL_VIEWPORT, viewport);
    }
    std::pair<int, int> pixelOf(double x, double y, double z) const
    {
        double sx, sy, sz;
        gluProject(x, y, z, model, projection, viewport, &sx, &sy, &sz);
        return std::pair<int, int>(int(sx), int(sy));
    }

private:
    double model[16], projection[16];
    int viewport[4];
};

GLubyte stencilAt(std::pair<int, int> pixel)
{
    GLubyte value = 0;
    glReadPixels(pixel.first, pixel.second, 1, 1, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, &value);
    return value;
}

std::vector<GLubyte> readStencil()
{
    std::vector<GLubyte> stencil(W * H);
    glReadPixels(0, 0, W, H, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, stencil.data());
    return stencil;
}

int stampedPixels()
{
    int stamped = 0;
    for (GLubyte value : readStencil())
        stamped += value != 0;
    return stamped;
}

// A mirror seen in no other drawn by its steps written out one by one: the
// stamp (the rectangle of a floor mirror, or the mesh), the attached nodes
// mirrored where it is, and a mesh mirror's surface over it.
void drawMirrorStepByStep(const SG::Mirror& mirror)
{
    const List& attached = mirror.getAttached();
    ::Mesh* mesh = mirror.getMesh();
    const bool plane = mirror.mirrorType == SG::Mirror::PLANE;
    glPushAttrib(GL_ENABLE_BIT | GL_STENCIL_BUFFER_BIT);
    if (!plane)
        StencilState::setLocked(true);
    glStencilOp(GL_REPLACE, GL_REPLACE, GL_REPLACE);
    glStencilFunc(GL_ALWAYS, 1, 1);
    glEnable(GL_STENCIL_TEST);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthMask(GL_FALSE);
    Vector3 normal(mirror.plane[0], mirror.plane[1], mirror.plane[2]);
    if (plane) {
        const Vector3& p = mirror.planePosition;
        const float x = 0.5f * mirror.planeSize.x, z = 0.5f * mirror.planeSize.z;
        glEnable(GL_CULL_FACE);
        glBegin(GL_QUADS);
        glVertex3f(p.x - x, p.y, p.z - z);
        glVertex3f(p.x - x, p.y, p.z + z);
        glVertex3f(p.x + x, p.y, p.z + z);
        glVertex3f(p.x + x, p.y, p.z - z);
        glEnd();
        glDisable(GL_CULL_FACE);
    } else {
        const Plane& face = mesh->triangles[0].plane;
        normal = Vector3(face.a, face.b, face.c);
        mesh->enableArrays();
        mesh->draw(false);
        mesh->disableArrays();
    }
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glStencilFunc(GL_EQUAL, 1, 1);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    SG::Mirror::multReflectionMatrix(normal);
    CullState::setLocked(true);
    glFrontFace(GL_CW);
    SG::drawOpaqueNodes(attached);
    SG::drawRemainingNodes(attached);
    glFrontFace(GL_CCW);
    CullState::setLocked(false);
    if (!plane) {
        glStencilOp(GL_REPLACE, GL_REPLACE, GL_REPLACE);
        glStencilFunc(GL_ALWAYS, 0, 0);
        mesh->enableArrays();
        mesh->draw(true);
        mesh->disableArrays();
        StencilState::setLocked(false);
    }
    glPopAttrib();
}

// Fills the whole view in its colour, nearer than anything, wherever the
// stencil test in force lets it: drawn in a mirror, it shows every pixel the
// mirror draws its reflection on.
class FillNode : public SG::Group {
public:
    explicit FillNode(RGBA colour) : colour(colour) {}
    void draw() override
    {
        glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_DEPTH_BUFFER_BIT | GL_VIEWPORT_BIT);
        glDisable(GL_LIGHTING);
        glDisable(GL_CULL_FACE);
        glDisable(GL_TEXTURE_2D);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_ALWAYS);
        glDepthRange(0, 0);
        glColor3ub(colour.r, colour.g, colour.b);
        beginOverlayProjection(-1, 1, -1, 1, -1, 1);
        glRectf(-1, -1, 1, 1);
        endOverlayProjection();
        glPopAttrib();
    }
    RGBA colour;
};

// A mirror at the origin, showing a fill of its colour: a plane mirror's
// rectangle, or the floor mesh (upright in z = 0, ±1).
struct MirrorSpec {
    int type;
    Vector3 normal, position, size;
    RGBA colour;
};

// A mirror, each one after the first seen in the one before.
using MirrorChain = std::vector<MirrorSpec>;

// The mirrors of a chain, from the given one on: each shows its fill, then
// the next.
class ChainNodes {
public:
    ChainNodes(const MirrorChain& chain, size_t from, size_t to)
    {
        for (size_t i = from; i < to; ++i) {
            const MirrorSpec& spec = chain[i];
            auto mirror = std::make_unique<SG::Mirror>();
            mirror->setMirrorType(spec.type);
            mirror->setPlane(spec.normal.x, spec.normal.y, spec.normal.z, 0);
            mirror->setPlanePosition(spec.position);
            mirror->setPlaneSize(spec.size);
            if (spec.type == SG::Mirror::MESH)
                mirror->setMesh(MeshMgr::instance->findMesh("floor.msh"));
            fills.push_back(std::make_unique<FillNode>(spec.colour));
            mirror->attach(fills.back().get());
            if (!mirrors.empty())
                mirrors.back()->attach(mirror.get());
            mirrors.push_back(std::move(mirror));
        }
        for (auto& fill : fills)
            fill->update(0.0f);
        for (auto& mirror : mirrors)
            mirror->update(0.0f);
    }
    SG::Mirror& first() { return *mirrors.front(); }

private:
    std::vector<std::unique_ptr<FillNode>> fills;
    std::vector<std::unique_ptr<SG::Mirror>> mirrors;
};

void drawAtItsPlace(SG::Mirror& mirror)
{
    glPushMatrix();
    mirror.pushWorldMatrix();
    mirror.draw();
    glPopMatrix();
    glPopMatrix();
}

// Puts the value into the stencil over a rectangle of the view (x and y
// in −1..1), as another pass of the frame may, drawing nothing else.
void writeStencil(GLuint value, float x0, float y0, float x1, float y1)
{
    glPushAttrib(GL_ENABLE_BIT | GL_STENCIL_BUFFER_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_STENCIL_TEST);
    glStencilOp(GL_REPLACE, GL_REPLACE, GL_REPLACE);
    glStencilFunc(GL_ALWAYS, value, ~0u);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthMask(GL_FALSE);
    beginOverlayProjection(-1, 1, -1, 1, -1, 1);
    glRectf(x0, y0, x1, y1);
    endOverlayProjection();
    glPopAttrib();
}

// What earlier passes of a frame left in the stencil.
enum class Before { NOTHING, SHADOW_PLANE, EVERY_KIND };

void writeStencilBefore(Before before)
{
    if (before == Before::SHADOW_PLANE) {
        // A shadow plane's stamp, 1, over the lower two thirds.
        writeStencil(1, -1, -1, 1, 0.3f);
    } else if (before == Before::EVERY_KIND) {
        const GLuint values[] = {1, 2, 3, 0x55, 0x80, 0xc1, 0xff};
        for (int i = 0; i < 7; ++i)
            writeStencil(values[i], -1 + 0.25f * i, -1, -0.75f + 0.25f * i, 1);
    }
}

class MirrorTest : public GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        MeshMgr::instance->clear();
        MeshMgr::instance->meshes.pushBack(scenetest::gridMesh("floor.msh", 2, 1.0f));
        const float lo[3] = {-0.5f, -0.5f, -0.5f}, hi[3] = {0.5f, 0.5f, 0.5f};
        MeshMgr::instance->meshes.pushBack(scenetest::boxMesh("cube.msh", lo, hi, MESH_COLOURS));
    }
    void TearDown() override
    {
        MeshMgr::instance->clear();
        EXPECT_TRUE(takeGLErrors().empty());
        GLTest::TearDown();
    }
};

TEST_F(MirrorTest, BlockKeysAndTheLinkPass)
{
    auto root = scenetest::parseInRoot(
        "Group {\nName \"a\"\n}\nGroup {\nName \"b\"\n}\n"
        "Mirror {\nName \"m\"\nMirrorType PLANE\nPlanePosition 1 2 3\nPlaneSize 4 0 5\nPlane 0 0 1 7\n"
        "Attach \"a\"\nAttach \"\"\nAttach \"b\"\nAttach \"a\"\nAttach \"nobody\"\nAttach \"m\"\n}\n"
        "Mirror {\nName \"mesh\"\nMirrorType MESH\nMesh \"floor.msh\"\n}\n"
        "Mirror {\nName \"dropped\"\nColour 1\n}\n");
    ASSERT_TRUE(root);
    auto* mirror = dynamic_cast<SG::Mirror*>(root->find("m"));
    ASSERT_NE(mirror, nullptr);
    EXPECT_EQ(mirror->getNodeType(), SG::NODE_MIRROR);
    EXPECT_EQ(mirror->mirrorType, SG::Mirror::PLANE);
    EXPECT_EQ(mirror->planePosition.z, 3.0f);
    EXPECT_EQ(mirror->planeSize.z, 5.0f);
    EXPECT_EQ(mirror->plane[2], 1.0f);
    EXPECT_EQ(mirror->plane[3], 7.0f);
    // Bound from the last name to the first, each node once, never itself.
    EXPECT_EQ(attachedNames(*mirror), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(mirror->getAttachNames().count, 0);

    auto* mesh = dynamic_cast<SG::Mirror*>(root->find("mesh"));
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->mirrorType, SG::Mirror::MESH);
    ASSERT_NE(mesh->getMesh(), nullptr);
    EXPECT_NEAR(mesh->boundingSphere.radius, std::sqrt(2.0f), 1e-5f);
    // A line the block does not know drops the node.
    EXPECT_EQ(root->find("dropped"), nullptr);

    EXPECT_EQ(scenetest::parseError("Mirror {\nMesh \"missing.msh\"\n}\n"), "unable to load mirror mesh");
}

TEST_F(MirrorTest, WrittenMirrorsReadBack)
{
    auto root = scenetest::parseInRoot("Group {\nName \"a\"\n}\n"
                                       "Mirror {\nName \"m\"\nPlanePosition 1 2 3\nPlaneSize 4 0 5\nPlane 0 1 0 0.5\n"
                                       "Attach \"a\"\nAttach \"gone\"\n}\n"
                                       "Mirror {\nName \"n\"\nMirrorType MESH\nMesh \"floor.msh\"\nAttach \"m\"\n}\n");
    ASSERT_TRUE(root);
    std::string once = scenetest::written(*root);
    EXPECT_NE(once.find("\tMirror {\n\t\tMirrorType \t\tPLANE\n\t\tPlanePosition 1 2 3\n\t\tPlaneSize 4 0 5\n"
                        "\t\tPlane 0 1 0 0.5\n\t\tAttach \"a\"\n\t\tName"),
        std::string::npos)
        << once;
    EXPECT_NE(once.find("\t\tMirrorType \t\tMESH\n\t\tMesh \"floor.msh\"\n\t\tAttach \"m\"\n"), std::string::npos)
        << once;
    auto again = std::unique_ptr<SG::Group>(scenetest::parse(once));
    ASSERT_TRUE(again) << once;
    EXPECT_EQ(scenetest::written(*again), once);

    SG::Mirror copy;
    static_cast<SG::Mirror*>(again->find("n"))->copyTo(copy);
    EXPECT_EQ(copy.mirrorType, SG::Mirror::MESH);
    EXPECT_EQ(attachedNames(copy), (std::vector<std::string>{"m"}));
}

TEST_F(MirrorTest, MirrorsAttachedToEachOtherStopAtTheDeepestLevelAndEmptyMeshesDrawNothing)
{
    // Each shows the other and the subject: a mirror seen in mirrors shows
    // its subject down to the deepest level, no deeper.
    auto root = scenetest::parseInRoot("Mirror {\nName \"a\"\nAttach \"b\"\nAttach \"a\"\n}\n"
                                       "Mirror {\nName \"b\"\nAttach \"a\"\n}\n");
    ASSERT_TRUE(root);
    auto* subject = new CountingNode;
    subject->setName("subject");
    root->addChild(subject);
    root->update(0.0f);
    auto* a = static_cast<SG::Mirror*>(root->find("a"));
    auto* b = static_cast<SG::Mirror*>(root->find("b"));
    EXPECT_EQ(attachedNames(*a), (std::vector<std::string>{"b"}));
    a->attach(subject);
    b->attach(subject);

    // a, b inside a, a inside that, and so on: the subject once a level.
    const int levels = SG::Mirror::MAX_NESTING;
    ASSERT_GE(levels, 3);
    a->draw();
    EXPECT_EQ(subject->draws, levels);
    // The depth is counted per draw: the next one goes as deep again.
    subject->draws = 0;
    a->draw();
    EXPECT_EQ(subject->draws, levels);
    // The root: the subject itself, then every level under each mirror.
    subject->draws = 0;
    root->render();
    EXPECT_EQ(subject->draws, 1 + 2 * levels);

    // A mesh mirror without a mesh, or on a mesh without triangles, draws nothing.
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    ::Mesh empty;
    SG::Mirror mesh;
    mesh.setMirrorType(SG::Mirror::MESH);
    mesh.attach(subject);
    subject->draws = 0;
    mesh.draw();
    mesh.setMesh(&empty);
    mesh.draw();
    EXPECT_EQ(subject->draws, 0);
    EXPECT_EQ(readPixel(W / 2, H / 2).r, 0);
}

TEST_F(MirrorTest, EveryPlaneOrientationReflectsInsideItsStamp)
{
    // A white cube 3 in front of a mirror through the origin and 2 along
    // one of its rectangle's axes, seen from 10 in front. Its reflection
    // lies 3 behind the plane; the stamp ends 1.6 along that axis, so the
    // reflection shows inside it and stops there. Seen from behind, the
    // mirror stamps nothing, with or without culling.
    const struct {
        const char* name;
        Vector3 normal, along;
        const char* size;
    } planes[] = {
        {"floor", {0, 1, 0}, {1, 0, 0}, "3.2 0 3.2"},
        {"ceiling", {0, -1, 0}, {0, 0, 1}, "3.2 0 3.2"},
        {"wall facing +z", {0, 0, 1}, {1, 0, 0}, "3.2 3.2 0"},
        {"wall facing -z", {0, 0, -1}, {0, 1, 0}, "3.2 3.2 0"},
        {"wall facing +x", {1, 0, 0}, {0, 0, 1}, "0 3.2 3.2"},
        {"wall facing -x", {-1, 0, 0}, {0, 1, 0}, "0 3.2 3.2"},
        // Leaning on y: the rectangle spans x and z seen along y, lifted
        // onto the plane, so ±1.28 in x is ±1.6 along (0.8, −0.6, 0).
        {"oblique", {0.6f, 0.8f, 0}, {0.8f, -0.6f, 0}, "2.56 0 3.2"},
    };
    auto at = [](const Vector3& n, float a, const Vector3& t, float b) {
        return Vector3(a * n.x + b * t.x, a * n.y + b * t.y, a * n.z + b * t.z);
    };
    for (const auto& p : planes) {
        SCOPED_TRACE(p.name);
        const Vector3& n = p.normal;
        Vector3 subject = at(n, 3, p.along, 2);
        std::ostringstream body;
        body << "Mesh {\nName \"subject\"\nObject \"cube.msh\"\n"
             << scenetest::lwKeyframer(scenetest::lwChannel(0, subject.x) + scenetest::lwChannel(1, subject.y) +
                                       scenetest::lwChannel(2, subject.z))
             << "}\nMirror {\nName \"m\"\nPlane " << n.x << ' ' << n.y << ' ' << n.z << " 0\nPlaneSize " << p.size
             << "\nAttach \"subject\"\n}\n";
        auto root = scenetest::parseInRoot(body.str());
        ASSERT_TRUE(root);
        root->update(0.0f);

        double model[16], projection[16];
        int viewport[4];
        // One frame seen from `side` times 10; true when the stencil holds a stamp.
        auto frame = [&](float side, bool culling) {
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
            glDisable(GL_LIGHTING);
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GL_LEQUAL);
            if (culling)
                glEnable(GL_CULL_FACE);
            glCullFace(GL_BACK);
            glMatrixMode(GL_PROJECTION);
            glLoadIdentity();
            gluPerspective(60, 1, 0.5, 50);
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
            Vector3 up(n.y * p.along.z - n.z * p.along.y, n.z * p.along.x - n.x * p.along.z,
                       n.x * p.along.y - n.y * p.along.x);
            gluLookAt(side * 10 * n.x, side * 10 * n.y, side * 10 * n.z, 0, 0, 0, up.x, up.y, up.z);
            glGetDoublev(GL_MODELVIEW_MATRIX, model);
            glGetDoublev(GL_PROJECTION_MATRIX, projection);
            glGetIntegerv(GL_VIEWPORT, viewport);
            root->render();
            glDisable(GL_CULL_FACE);
            glMatrixMode(GL_PROJECTION);
            glLoadIdentity();
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
            return stampedPixels() > 0;
        };
        auto pixelOf = [&](const Vector3& v) {
            double sx, sy, sz;
            gluProject(v.x, v.y, v.z, model, projection, viewport, &sx, &sy, &sz);
            return readPixel(int(sx), int(sy));
        };

        EXPECT_TRUE(frame(1, true));
        // Points of the plane, in the line of sight of the reflection.
        EXPECT_GT(pixelOf(at(n, 0, p.along, 1.35f)).r, 200) << "the reflection inside the stamp";
        EXPECT_LT(pixelOf(at(n, 0, p.along, 1.85f)).r, 10) << "the reflection beyond the stamp";
        EXPECT_LT(pixelOf(at(n, 0, p.along, -1.35f)).r, 10) << "the stamp where nothing is reflected";
        EXPECT_GT(pixelOf(at(n, 3.5f, p.along, 2)).r, 200) << "the cube itself";

        EXPECT_FALSE(frame(-1, true)) << "from behind, culling on";
        EXPECT_FALSE(frame(-1, false)) << "from behind, culling off";
    }
}

TEST_F(MirrorTest, AMirrorSeenInAMirrorStampsFromItsReflectedFrontOnly)
{
    // A floor mirror through the origin (x, z in −3..3) shows a wall
    // mirror standing at (2, 1, −1), seen from (0, 3, 6): the wall's image
    // lies at (2, −1, −1), seen through the floor. Facing +z, the image
    // turns its front to the eye and shows the green quad the wall
    // reflects; facing −z, its back, and shows nothing, as a mirror seen
    // directly from behind. The nodes the wall shows are reflected twice,
    // in the plain winding; the floor's own nodes after the wall keep the
    // floor's.
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    const ViewOfOrigin view(0, 3, 6);
    const auto image = view.pixelOf(2, -1, -1);

    SG::Mirror floorAlone;
    floorAlone.setPlaneSize(Vector3(6, 0, 6));
    floorAlone.update(0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glPushMatrix();
    floorAlone.draw();
    glPopMatrix();
    const int floorStamp = stampedPixels();
    EXPECT_GT(floorStamp, 2000);
    EXPECT_EQ(stencilAt(image), 1);

    for (float facing : {1.0f, -1.0f}) {
        SCOPED_TRACE(facing > 0 ? "wall facing +z" : "wall facing -z");
        StateProbe shownByWall, shownByFloor;
        // Reflected by the wall to z = 2, which the floor keeps: the whole view.
        scenetest::QuadNode green(0, 1, 0, false, 20.0f);
        placeAt(green, Vector3(0, 0, -2));
        SG::Mirror wall;
        wall.setPlane(0, 0, facing, 0);
        wall.setPlanePosition(Vector3(2, 1, -1));
        wall.setPlaneSize(Vector3(1, 1, 0));
        wall.attach(&shownByWall);
        wall.attach(&green);
        SG::Mirror floor;
        floor.setPlaneSize(Vector3(6, 0, 6));
        floor.attach(&wall);
        floor.attach(&shownByFloor);
        updateAll({&shownByWall, &shownByFloor, &green, &wall, &floor});

        glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glPushMatrix();
        floor.draw();
        glPopMatrix();
        int greenPixels = 0;
        for (const RGBA& pixel : readPixels(0, 0, W, H))
            greenPixels += pixel.g > 200;
        if (facing > 0) {
            EXPECT_GT(greenPixels, 200);
            EXPECT_GT(readPixel(image.first, image.second).g, 200);
        } else {
            EXPECT_EQ(greenPixels, 0);
        }
        EXPECT_EQ(stampedPixels(), floorStamp) << "the wall's stamp given back to the floor";
        ASSERT_EQ(shownByWall.draws, 1);
        EXPECT_EQ(shownByWall.frontFace, GL_CCW) << "reflected twice";
        EXPECT_TRUE(shownByWall.cullLocked);
        ASSERT_EQ(shownByFloor.draws, 1);
        EXPECT_EQ(shownByFloor.frontFace, GL_CW) << "reflected once, after the wall";
        EXPECT_TRUE(shownByFloor.cullLocked);
        GLint front = 0;
        glGetIntegerv(GL_FRONT_FACE, &front);
        EXPECT_EQ(front, GL_CCW);
        EXPECT_FALSE(CullState::isLocked());
    }
    glDisable(GL_CULL_FACE);
}

TEST_F(MirrorTest, AMirrorSeenInAMirrorDrawsOnlyWhereThatMirrorDraws)
{
    // A floor mirror through the origin (x, z in −1..1) shows a wall
    // mirror, a plane or a mesh facing +z, at x in 0.5..1.5, y in 0..1 on
    // z = 0, then a red quad. Seen from (0, 3, 6), the wall's image (y in
    // −1..0) reaches past the floor's front and right edges. The wall reflects a green
    // quad; the red one lies behind it. Inside the floor: green where the
    // wall is seen, red round it; outside: nothing; and the stencil as the
    // floor alone leaves it.
    MeshMgr::instance->meshes.pushBack(scenetest::gridMesh("wall.msh", 2, 0.5f));
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    const ViewOfOrigin view(0, 3, 6);
    auto drawn = [](SG::Group& node) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glPushMatrix();
        node.pushWorldMatrix();
        node.draw();
        glPopMatrix();
        glPopMatrix();
    };

    SG::Mirror floorAlone;
    floorAlone.setPlaneSize(Vector3(2, 0, 2));
    floorAlone.update(0.0f);
    drawn(floorAlone);
    const std::vector<GLubyte> floorStamp = readStencil();

    for (int type : {SG::Mirror::PLANE, SG::Mirror::MESH}) {
        SCOPED_TRACE(type == SG::Mirror::PLANE ? "plane wall" : "mesh wall");
        // Reflected by the wall to z = 2, nearer than the red one at z = −3.
        scenetest::QuadNode green(0, 1, 0, false, 20.0f), red(1, 0, 0, false, 20.0f);
        placeAt(green, Vector3(0, 0, -2));
        placeAt(red, Vector3(0, 0, -3));
        SG::Mirror wall;
        wall.setMirrorType(type);
        wall.setPlane(0, 0, 1, 0);
        wall.setPlaneSize(Vector3(1, 1, 0));
        wall.setMesh(MeshMgr::instance->findMesh("wall.msh"));
        placeAt(wall, Vector3(1, 0.5f, 0));
        wall.attach(&green);
        SG::Mirror floor;
        floor.setPlaneSize(Vector3(2, 0, 2));
        floor.attach(&wall);
        floor.attach(&red);
        updateAll({&green, &red, &wall, &floor});

        // The wall's image drawn on its own lies partly outside the floor.
        glFrontFace(GL_CW);
        glPushMatrix();
        SG::Mirror::multReflectionMatrix(Vector3(0, 1, 0));
        drawn(wall);
        glPopMatrix();
        glFrontFace(GL_CCW);
        const std::vector<RGBA> wallImage = readPixels(0, 0, W, H);
        int wallOutside = 0;
        for (int i = 0; i < W * H; ++i)
            wallOutside += wallImage[i].g > 200 && !floorStamp[i];
        ASSERT_GT(wallOutside, 300);

        drawn(floor);
        const std::vector<RGBA> colour = readPixels(0, 0, W, H);
        int outside = 0, greenInside = 0, redInside = 0;
        for (int i = 0; i < W * H; ++i) {
            const RGBA& pixel = colour[i];
            if (!floorStamp[i])
                outside += pixel.r > 0 || pixel.g > 0 || pixel.b > 0;
            else if (pixel.g > 200 && pixel.r < 10)
                ++greenInside;
            else if (pixel.r > 200 && pixel.g < 10)
                ++redInside;
        }
        EXPECT_EQ(outside, 0) << "pixels drawn outside the floor";
        EXPECT_GT(greenInside, 300) << "the wall seen in the floor";
        EXPECT_GT(redInside, 300) << "the floor's own node";
        EXPECT_TRUE(readStencil() == floorStamp);
    }
    glDisable(GL_DEPTH_TEST);
}

TEST_F(MirrorTest, AMeshMirrorInAMeshMirrorKeepsTheStencilLockedForTheRest)
{
    StateProbe after;
    SG::Mirror inner, outer;
    for (SG::Mirror* mirror : {&inner, &outer}) {
        mirror->setMirrorType(SG::Mirror::MESH);
        mirror->setMesh(MeshMgr::instance->findMesh("floor.msh"));
    }
    outer.attach(&inner);
    outer.attach(&after);
    updateAll({&after, &inner, &outer});
    glPushMatrix();
    outer.draw();
    glPopMatrix();
    ASSERT_EQ(after.draws, 1);
    EXPECT_TRUE(after.stencilLocked);
    EXPECT_TRUE(after.cullLocked);
    EXPECT_EQ(after.frontFace, GL_CW);
    EXPECT_FALSE(StencilState::isLocked());
    EXPECT_FALSE(CullState::isLocked());
}

TEST_F(MirrorTest, AMirrorSeenInNoOtherDrawsAsItsStepsWrittenOut)
{
    // A floor plane mirror and an upright mesh mirror, each reflecting a
    // red quad, drawn over a stencil already holding 0, 1, 2 and 3 in
    // stripes (what other passes may leave): the stencil bit for bit as
    // the steps leave it over the same stripes, the colours as they draw
    // over a clean stencil (where the stripes cannot show).
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    scenetest::QuadNode quad(1, 0, 0, false, 0.6f);
    SG::Mirror plane;
    plane.setPlaneSize(Vector3(3, 0, 4));
    plane.setPlanePosition(Vector3(0.2f, 0, 0.3f));
    SG::Mirror mesh;
    mesh.setMirrorType(SG::Mirror::MESH);
    mesh.setMesh(MeshMgr::instance->findMesh("floor.msh"));
    // The quad stands above the floor and behind the mesh, its images in
    // front of the mesh.
    const struct {
        const char* name;
        SG::Mirror* mirror;
        Vector3 quadAt;
    } cases[] = {{"plane", &plane, {0.3f, 1.2f, 0}}, {"mesh", &mesh, {0.3f, 0.2f, -1.5f}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        placeAt(quad, c.quadAt);
        quad.update(0.0f);
        c.mirror->attach(&quad);
        c.mirror->update(0.0f);
        auto frame = [&](void (*drawMirror)(SG::Mirror&), bool stripes) {
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
            for (int stripe = 0; stripe < (stripes ? 4 : 0); ++stripe)
                writeStencil(stripe, -1 + 0.5f * stripe, -1, -0.5f + 0.5f * stripe, 1);
            const ViewOfOrigin view(0, 3, 6);
            glPushMatrix();
            c.mirror->pushWorldMatrix();
            drawMirror(*c.mirror);
            glPopMatrix();
            glPopMatrix();
            return std::make_pair(readPixels(0, 0, W, H), readStencil());
        };
        const auto drawn = frame([](SG::Mirror& mirror) { mirror.draw(); }, true);
        const auto written = frame([](SG::Mirror& mirror) { drawMirrorStepByStep(mirror); }, true);
        const auto writtenClean = frame([](SG::Mirror& mirror) { drawMirrorStepByStep(mirror); }, false);
        int colourDiffers = 0, stencilDiffers = 0, red = 0;
        for (int i = 0; i < W * H; ++i) {
            const RGBA &a = drawn.first[i], &b = writtenClean.first[i];
            colourDiffers += a.r != b.r || a.g != b.g || a.b != b.b || a.a != b.a;
            stencilDiffers += drawn.second[i] != written.second[i];
            red += a.r > 200 && a.g < 10;
        }
        EXPECT_EQ(colourDiffers, 0);
        EXPECT_EQ(stencilDiffers, 0);
        EXPECT_GT(red, 300) << "the reflection";
    }
    glDisable(GL_DEPTH_TEST);
}

TEST_F(MirrorTest, PlaneMirrorShowsTheReflectionOnlyInsideItsStamp)
{
    // A red upright quad above the default floor mirror (x, z in −1..1),
    // seen from above at 45°: its reflection below the floor shows where
    // the floor is, and nowhere else.
    scenetest::QuadNode quad(1, 0, 0, false, 3.0f);
    quad.setName("quad");
    placeAt(quad, Vector3(0, 3.5f, 0));
    quad.update(0.0f);
    SG::Mirror mirror;
    mirror.setPlaneSize(Vector3(2, 0, 2));
    mirror.attach(&quad);
    mirror.update(0.0f);

    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    const ViewOfOrigin view(0, 3, 3);
    auto pixelOf = [&](double x, double y, double z) { return view.pixelOf(x, y, z); };
    glPushMatrix();
    mirror.draw();
    glPopMatrix();

    const RGBA red{255, 0, 0, 255}, black{0, 0, 0, 255};
    // The reflection of (0, 1, 0) is (0, −1, 0), seen through the floor.
    auto inside = pixelOf(0, -1, 0);
    expectPixel(inside.first, inside.second, red);
    // The reflected quad reaches x = ±3, the floor only ±1.
    auto outside = pixelOf(2.5, -1, 0);
    expectPixel(outside.first, outside.second, black);
    // The quad itself is not drawn where it stands (it is not in a scene).
    auto above = pixelOf(0, 1.5, 0);
    expectPixel(above.first, above.second, black);
    // The stamp stays in the stencil buffer.
    EXPECT_EQ(stencilAt(inside), 1);
    EXPECT_EQ(stencilAt(outside), 0);
    GLint front = 0;
    glGetIntegerv(GL_FRONT_FACE, &front);
    EXPECT_EQ(front, GL_CCW);
}

TEST_F(MirrorTest, MirrorsInOneFrameDrawOnlyInsideTheirOwnStamps)
{
    // Each mirror of a frame reflects a fill of its own colour. Expected:
    // a mirror's colour exactly where its stamp lies (drawn alone, under
    // the reflections of the mirrors it is seen in) within the pixels of
    // the mirror it is seen in, later mirrors over earlier ones; whatever
    // the stencil held before; and the stencil as the stamps that stay
    // leave it. Seen from (0, 3, 6).
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    const ViewOfOrigin view(0, 3, 6);
    const int PLANE = SG::Mirror::PLANE, MESH = SG::Mirror::MESH;
    const RGBA red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255}, yellow{255, 255, 0, 255};
    // Walls facing +z to the left and the right.
    const MirrorSpec leftWall{PLANE, {0, 0, 1}, {-0.8f, 0.6f, 0}, {1.2f, 1.2f, 0}, red};
    const MirrorSpec rightWall{PLANE, {0, 0, 1}, {0.8f, 0.6f, 0}, {1.2f, 1.2f, 0}, green};
    // Behind everything, over the whole view.
    const MirrorSpec backdrop{PLANE, {0, 0, 1}, {0, 0, -3}, {24, 24, 0}, blue};
    const MirrorSpec floor{PLANE, {0, 1, 0}, {0, 0, 0}, {2, 0, 2}, red};
    const MirrorSpec bigFloor{PLANE, {0, 1, 0}, {0, 0, 0}, {4, 0, 4}, red};
    const MirrorSpec meshWall{MESH, {0, 0, 1}, {}, {}, green};
    // Seen in the floor, the wall's image reaches past the floor's front
    // and right edges; seen in that wall, the ceiling's image past the
    // wall's and the floor's.
    const MirrorSpec floorsWall{PLANE, {0, 0, 1}, {1, 0.5f, 0}, {1, 1, 0}, green};
    const MirrorSpec wallsCeiling{PLANE, {0, -1, 0}, {1.25f, 0.5f, 0.75f}, {1.5f, 0, 1.5f}, yellow};
    const struct {
        const char* name;
        Before before;
        std::vector<MirrorChain> mirrors;
        // Drawn in a frame before, its stencil not cleared.
        std::vector<MirrorChain> frameBefore;
    } cases[] = {
        {"two plane mirrors", Before::NOTHING, {{leftWall}, {rightWall}}, {}},
        {"a plane mirror, then a mesh mirror", Before::NOTHING, {{bigFloor}, {meshWall}}, {}},
        {"a mesh mirror, then a plane mirror", Before::SHADOW_PLANE, {{meshWall}, {floor}}, {}},
        {"a mirror in a mirror, after another mirror", Before::NOTHING, {{backdrop}, {floor, floorsWall}}, {}},
        {"a mesh mirror in a mirror, after another mirror", Before::NOTHING, {{backdrop}, {floor, meshWall}}, {}},
        {"a mirror in a mirror, after a shadow plane", Before::SHADOW_PLANE, {{floor, floorsWall}}, {}},
        {"three deep, over every kind of stencil", Before::EVERY_KIND, {{floor, floorsWall, wallsCeiling}}, {}},
        {"after a frame of mirrors, without a stencil clear", Before::NOTHING, {{leftWall}, {floor, floorsWall}},
            {{rightWall}, {floor, floorsWall}}},
    };
    // The stencil compared below the bits mirrors mark their stamps with
    // while they draw.
    const GLubyte lowBits = 0x1f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<RGBA> expected(W * H, RGBA{0, 0, 0, 255});
        auto stencilBefore = [&] {
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
            writeStencilBefore(c.before);
            for (const MirrorChain& chain : c.frameBefore) {
                ChainNodes nodes(chain, 0, chain.size());
                drawAtItsPlace(nodes.first());
            }
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        };
        stencilBefore();
        std::vector<GLubyte> expectedStencil = readStencil();
        for (const MirrorChain& chain : c.mirrors) {
            std::vector<bool> seenIn(W * H, true);
            for (size_t level = 0; level < chain.size(); ++level) {
                // Alone on a clean frame, under the reflections of the
                // mirrors it is seen in.
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
                ChainNodes alone(chain, level, level + 1);
                glPushMatrix();
                for (size_t outer = 0; outer < level; ++outer) {
                    Vector3 n = chain[outer].normal;
                    if (chain[outer].type == MESH) {
                        const Plane& face = MeshMgr::instance->findMesh("floor.msh")->triangles[0].plane;
                        n = Vector3(face.a, face.b, face.c);
                    }
                    SG::Mirror::multReflectionMatrix(n);
                }
                glFrontFace(level % 2 ? GL_CW : GL_CCW);
                drawAtItsPlace(alone.first());
                glFrontFace(GL_CCW);
                glPopMatrix();
                const std::vector<RGBA> drawnAlone = readPixels(0, 0, W, H);
                const RGBA& colour = chain[level].colour;
                int inside = 0, outside = 0;
                for (int i = 0; i < W * H; ++i) {
                    const RGBA& pixel = drawnAlone[i];
                    const bool own = pixel.r == colour.r && pixel.g == colour.g && pixel.b == colour.b;
                    outside += own && !seenIn[i];
                    seenIn[i] = seenIn[i] && own;
                    if (seenIn[i]) {
                        expected[i] = colour;
                        ++inside;
                        if (level == 0)
                            expectedStencil[i] = chain[0].type == PLANE ? 1 : 0;
                    }
                }
                ASSERT_GT(inside, 200) << "mirror " << level << " shows little";
                if (level > 0) {
                    ASSERT_GT(outside, 200) << "mirror " << level << " lies inside the one it is seen in";
                }
            }
        }

        stencilBefore();
        for (const MirrorChain& chain : c.mirrors) {
            ChainNodes nodes(chain, 0, chain.size());
            drawAtItsPlace(nodes.first());
        }
        const std::vector<RGBA> colour = readPixels(0, 0, W, H);
        const std::vector<GLubyte> stencil = readStencil();
        int colourDiffers = 0, stencilDiffers = 0;
        for (int i = 0; i < W * H; ++i) {
            const RGBA &a = colour[i], &b = expected[i];
            colourDiffers += a.r != b.r || a.g != b.g || a.b != b.b;
            stencilDiffers += (stencil[i] & lowBits) != (expectedStencil[i] & lowBits);
        }
        EXPECT_EQ(colourDiffers, 0);
        EXPECT_EQ(stencilDiffers, 0);
    }
    glDisable(GL_DEPTH_TEST);
}

} // namespace
