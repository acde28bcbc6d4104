// The Mirror node: its block, link pass and writer, mirrors attached to each
// other, an empty mirror mesh, and a reflection read back from the window.
#include "sg/SceneTestSupport.h"

#include "mesh/Mesh.h"
#include "mesh/MeshMgr.h"
#include "render/CullState.h"
#include "render/StencilState.h"
#include "sg/copies/Mirror.h"
#include "support/GLTestContext.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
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

int stampedPixels()
{
    std::vector<GLubyte> stencil(W * H);
    glReadPixels(0, 0, W, H, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, stencil.data());
    int stamped = 0;
    for (GLubyte value : stencil)
        stamped += value != 0;
    return stamped;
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

TEST_F(MirrorTest, MirrorsAttachedToEachOtherStopTwoLevelsDeepAndEmptyMeshesDrawNothing)
{
    // Each shows the other and the subject: a mirror seen in a mirror still
    // shows its subject, the mirror seen in that one no longer draws.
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

    // a, then b inside a: the subject twice; a inside b inside a is not drawn.
    a->draw();
    EXPECT_EQ(subject->draws, 2);
    // The depth is counted per draw: the next one goes as deep again.
    subject->draws = 0;
    a->draw();
    EXPECT_EQ(subject->draws, 2);
    // The root: the subject itself, then two levels under each mirror.
    subject->draws = 0;
    root->render();
    EXPECT_EQ(subject->draws, 5);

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
            std::vector<GLubyte> stencil(W * H);
            glReadPixels(0, 0, W, H, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, stencil.data());
            for (GLubyte value : stencil)
                if (value)
                    return true;
            return false;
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
    // A floor mirror through the origin (x, z in −0.5..0.5) shows a wall
    // mirror standing at (2, 1, −1), seen from (0, 3, 6): the wall's image
    // lies at (2, −1, −1), beside the floor's stamp on the screen. Facing
    // +z, the image turns its front to the eye and stamps; facing −z, its
    // back, and stamps nothing, as a mirror seen directly from behind.
    // The nodes the wall shows are reflected twice, in the plain winding;
    // the floor's own nodes after the wall keep the floor's.
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    const ViewOfOrigin view(0, 3, 6);
    auto stampAtImage = [&] { return stencilAt(view.pixelOf(2, -1, -1)); };

    SG::Mirror floorAlone;
    floorAlone.update(0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glPushMatrix();
    floorAlone.draw();
    glPopMatrix();
    const int floorStamp = stampedPixels();
    EXPECT_GT(floorStamp, 200);
    EXPECT_EQ(stampAtImage(), 0);

    for (float facing : {1.0f, -1.0f}) {
        SCOPED_TRACE(facing > 0 ? "wall facing +z" : "wall facing -z");
        StateProbe shownByWall, shownByFloor;
        SG::Mirror wall;
        wall.setPlane(0, 0, facing, 0);
        wall.setPlanePosition(Vector3(2, 1, -1));
        wall.setPlaneSize(Vector3(1, 1, 0));
        wall.attach(&shownByWall);
        SG::Mirror floor;
        floor.attach(&wall);
        floor.attach(&shownByFloor);
        for (SG::Group* node : {static_cast<SG::Group*>(&shownByWall), static_cast<SG::Group*>(&shownByFloor),
                 static_cast<SG::Group*>(&wall), static_cast<SG::Group*>(&floor)})
            node->update(0.0f);

        glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glPushMatrix();
        floor.draw();
        glPopMatrix();
        const int wallStamp = stampedPixels() - floorStamp;
        if (facing > 0) {
            EXPECT_GT(wallStamp, 200);
            EXPECT_EQ(stampAtImage(), 1);
        } else {
            EXPECT_EQ(wallStamp, 0);
            EXPECT_EQ(stampAtImage(), 0);
        }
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
    for (SG::Group* node : {static_cast<SG::Group*>(&after), static_cast<SG::Group*>(&inner),
             static_cast<SG::Group*>(&outer)})
        node->update(0.0f);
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

TEST_F(MirrorTest, PlaneMirrorShowsTheReflectionOnlyInsideItsStamp)
{
    // A red upright quad above the default floor mirror (x, z in −1..1),
    // seen from above at 45°: its reflection below the floor shows where
    // the floor is, and nowhere else.
    scenetest::QuadNode quad(1, 0, 0, false, 3.0f);
    quad.setName("quad");
    quad.setPosition(Vector3(0, 3.5f, 0));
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

} // namespace
