// The shadow plane: its block and writer, its bounds, and the shadow of its
// children read back from the window, on its own and under a lighting root.
#include "sg/SceneTestSupport.h"

#include "math/Frustum.h"
#include "mesh/Mesh.h"
#include "mesh/MeshBatch.h"
#include "mesh/MeshMgr.h"
#include "render/CameraMgr.h"
#include "render/ShaderLoader.h"
#include "render/ShaderMgr.h"
#include "sg/Scene.h"
#include "sg/lighting/Light.h"
#include "sg/shadows/ShadowPlane.h"
#include "support/GLTestContext.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>

namespace {

const int W = GLTestContext::WIDTH;
const int H = GLTestContext::HEIGHT;
// Seen from 12 above the plane y = 0 with fov 60: pixels per unit there.
const float PIXELS_PER_UNIT = 128.0f / 0.57735f / 12.0f;

// A cube of side 1 round (0, 5, 0) under a plane lit from (4, 10, 0): its
// shadow lies round x = −4, about two units across.
std::string planeBlock(const std::string& keys)
{
    return "ShadowPlane {\nName \"plane\"\nLight 4 10 0 1\n" + keys + "Mesh {\nObject \"cube.msh\"\n" +
           scenetest::lwKeyframer(scenetest::lwChannel(1, 5)) + "}\n}\n";
}

class ShadowPlaneTest : public scenetest::SceneGLTest {
protected:
    void SetUp() override
    {
        SceneGLTest::SetUp();
        const float lo[3] = {-0.5f, -0.5f, -0.5f}, hi[3] = {0.5f, 0.5f, 0.5f};
        addMesh(scenetest::boxMesh("cube.msh", lo, hi, MESH_NORMALS | MESH_COLOURS));
        const float floorLo[3] = {-8, -0.5f, -8}, floorHi[3] = {8, -0.01f, 8};
        addMesh(scenetest::boxMesh("floor.msh", floorLo, floorHi, MESH_COLOURS));
    }
    void clear()
    {
        glClearColor(0, 0, 1, 1);
        glClearStencil(0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glClearColor(0, 0, 0, 1);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
    }
    // The plane node of a parsed root, updated, drawn by its own culled render
    // under a camera 12 above looking down (world −x to the right).
    void renderAlone(SG::Group& root)
    {
        root.update(0.0f);
        clear();
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(60.0, 1.0, 0.1, 100.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        gluLookAt(0, 12, 0, 0, 0, 0, 0, 0, 1);
        Frustum frustum;
        frustum.clear();
        root.find("plane")->renderCulled(frustum);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    // Screen pixel of the world point (x, 0, z) on the plane.
    RGBA onPlane(float x, float z)
    {
        return readPixel(W / 2 - int(x * PIXELS_PER_UNIT), H / 2 + int(z * PIXELS_PER_UNIT));
    }
};

TEST_F(ShadowPlaneTest, ChildrenDarkenTheirProjectedFootprint)
{
    std::unique_ptr<SG::Group> root(scenetest::parse("DefaultLighting {\n" + planeBlock("Size 6 0 6\n") + "}\n"));
    ASSERT_NE(root, nullptr);
    renderAlone(*root);
    RGBA shadow = onPlane(-4, 0);
    EXPECT_LE(shadow.r, 2);
    EXPECT_LE(shadow.b, 2) << "the shadow is black";
    EXPECT_NEAR(onPlane(4, 0).r, 128, 3) << "the grey floor away from the shadow";
    EXPECT_NEAR(onPlane(-4, 2).r, 128, 3) << "beside the shadow";
    EXPECT_GT(onPlane(0, 0).r, 200) << "the cube itself, drawn after its shadow";
    EXPECT_EQ(onPlane(-6.5f, 0).b, 255) << "outside the rectangle the background stays";

    // A smaller rectangle: the shadow beyond it leaves the background as it was.
    std::unique_ptr<SG::Group> small(scenetest::parse("DefaultLighting {\n" + planeBlock("Size 3 0 3\n") + "}\n"));
    renderAlone(*small);
    RGBA beyond = onPlane(-4, 0);
    EXPECT_EQ(beyond.b, 255);
    EXPECT_EQ(beyond.r, 0);

    // A light at infinity straight down: the shadow lies under the cube, of its size.
    std::unique_ptr<SG::Group> parallel(
        scenetest::parse("DefaultLighting {\nShadowPlane {\nName \"plane\"\nLight 0 1 0 0\nSize 6 0 6\nMesh {\n"
                         "Object \"cube.msh\"\n" +
                         scenetest::lwKeyframer(scenetest::lwChannel(0, 3) + scenetest::lwChannel(1, 5)) + "}\n}\n}\n"));
    renderAlone(*parallel);
    EXPECT_LE(onPlane(3.4f, 0).r, 2) << "under the cube's edge, beyond its image";
    EXPECT_NEAR(onPlane(3.7f, 0).r, 128, 3) << "just beyond its size";
}

TEST_F(ShadowPlaneTest, EnableNoDrawsNothing)
{
    std::unique_ptr<SG::Group> root(scenetest::parse("DefaultLighting {\n" + planeBlock("Size 6 0 6\nEnable no\n") + "}\n"));
    ASSERT_NE(root, nullptr);
    renderAlone(*root);
    EXPECT_EQ(onPlane(4, 0).b, 255) << "no floor";
    EXPECT_EQ(onPlane(-4, 0).b, 255) << "no shadow";
    EXPECT_EQ(onPlane(0, 0).b, 255) << "no children";
}

TEST_F(ShadowPlaneTest, UnderEachLightingRootTheShadowFallsOnTheFloorBeneath)
{
    // The bump-mapped root needs its shader to draw its lists; an empty
    // one will do, and with no light it draws no mesh at all.
    std::istringstream shaders("Shader {\nName \"PerPixelBumpMapShader\"\n}\n");
    ShaderLoader loader;
    loader.parse(shaders);
    for (const char* root : {"DefaultLighting", "PerPixelLighting", "PerPixelBumpMapLighting"}) {
        SCOPED_TRACE(root);
        SG::Scene scene;
        scene.setRoot(scenetest::parse(std::string(root) + " {\nCamera {\nActive yes\nFOV 60\n" +
                                       scenetest::lwKeyframer(scenetest::lwChannel(1, 12) +
                                                              scenetest::lwChannel(4, 1.5707964f)) +
                                       "}\nMesh {\nObject \"floor.msh\"\n}\n" + planeBlock("Size 6 0 6\n") + "}\n"));
        ASSERT_NE(scene.getRoot(), nullptr);
        scene.update(0.0f);
        clear();
        scene.render();
        // The blue channel: the per-pixel roots multiply the white meshes
        // onto the blue clear, the bump-mapped one leaves it.
        EXPECT_LE(onPlane(-4, 0).b, 2) << "the shadow";
        EXPECT_GT(onPlane(4, 0).b, 200) << "the floor in the light";
        EXPECT_GT(onPlane(-4, 2).b, 200) << "beside the shadow";
        EXPECT_GT(onPlane(0, 0).b, 200) << "the cube";
        EXPECT_EQ(onPlane(-6.5f, 0).b, 255) << "beyond the rectangle";
        CameraMgr::instance->clear();
    }
    ShaderMgr::instance->clear();
}

TEST_F(ShadowPlaneTest, UnderALightingRootTheChildrenAreDrawnByItsListsAndTheirShadowOnce)
{
    // The cube adds (60, 0, 0) wherever it is drawn, unlit and without a
    // depth test, so a pixel counts its draws.
    std::istringstream shaders("Shader {\nName \"add\"\nLighting no\nBlend {\nEnable yes\nSrc ONE\nDst ONE\n}\n"
                               "ZBuffer {\nEnable no\n}\n}\n");
    ShaderLoader loader;
    loader.parse(shaders);
    const float lo[3] = {-0.5f, -0.5f, -0.5f}, hi[3] = {0.5f, 0.5f, 0.5f};
    ::Mesh* adding = scenetest::boxMesh("adding.msh", lo, hi, MESH_COLOURS);
    Ref add = ShaderMgr::instance->findShader("add");
    ASSERT_TRUE(add);
    for (int i = 0; i < adding->triangles.getCount(); ++i)
        adding->triangles[i].setShader(add);
    for (ListNode* batch = adding->batches.first; batch; batch = batch->next)
        static_cast<MeshBatch*>(batch->value)->shader = add;
    for (int i = 0; i < adding->vertices.getCount(); ++i) {
        uint8_t* colour = adding->vertices[i].colour;
        colour[0] = 60;
        colour[1] = colour[2] = 0;
    }
    addMesh(adding);

    auto scene = std::make_unique<SG::Scene>();
    scene->setRoot(scenetest::parse(
        "DefaultLighting {\nCamera {\nActive yes\nFOV 60\n" +
        scenetest::lwKeyframer(scenetest::lwChannel(1, 12) + scenetest::lwChannel(4, 1.5707964f)) +
        "}\nShadowPlane {\nName \"plane\"\nLight 4 10 0 1\nSize 6 0 6\nMesh {\nObject \"adding.msh\"\n" +
        scenetest::lwKeyframer(scenetest::lwChannel(1, 5)) + "}\n}\n}\n"));
    ASSERT_NE(scene->getRoot(), nullptr);
    scene->update(0.0f);
    glClearColor(0, 0, 0, 1);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    scene->render();
    glDisable(GL_CULL_FACE);
    // A plain mesh is drawn by both of the root's passes, and by nothing else.
    EXPECT_NEAR(onPlane(0, 0).r, 120, 3) << "the cube";
    // Flattened once (its shader's blend adds instead of blackening).
    EXPECT_NEAR(onPlane(-4, 0).r, 60, 3) << "the shadow";
    EXPECT_EQ(onPlane(4, 0).r, 0) << "away from both";
    // The meshes give their shader handles back before the shader goes.
    scene.reset();
    CameraMgr::instance->clear();
    MeshMgr::instance->clear();
    add.reset();
    ShaderMgr::resetStateLocks();
    ShaderMgr::instance->clear();
}

TEST_F(ShadowPlaneTest, BlockBoundsAndRoundTrip)
{
    std::unique_ptr<SG::Group> root(scenetest::parse(
        "DefaultLighting {\nShadowPlane {\nName \"plane\"\nPlane 1 0 0 -2\nLight 1 2 3 0\nPosition 2 1 1\nSize 0 4 4\n"
        "Mesh {\nObject \"cube.msh\"\n}\n}\n}\n"));
    ASSERT_NE(root, nullptr);
    auto* plane = dynamic_cast<SG::ShadowPlane*>(root->find("plane"));
    ASSERT_NE(plane, nullptr);
    EXPECT_EQ(plane->plane[0], 1.0f);
    EXPECT_EQ(plane->plane[3], -2.0f);
    EXPECT_EQ(plane->light[2], 3.0f);
    EXPECT_EQ(plane->light[3], 0.0f);
    EXPECT_EQ(plane->children.count, 1);

    // The bounds sit round the rectangle's centre once, before and after an
    // update, whichever of "Position " and "Size " comes first.
    std::unique_ptr<SG::Group> reversed(scenetest::parse(
        "DefaultLighting {\nShadowPlane {\nName \"plane\"\nSize 0 4 4\nPosition 2 1 1\n}\n}\n"));
    ASSERT_NE(reversed, nullptr);
    for (SG::Group* tree : {root.get(), reversed.get()}) {
        auto* bounded = dynamic_cast<SG::ShadowPlane*>(tree->find("plane"));
        ASSERT_NE(bounded, nullptr);
        EXPECT_NEAR(bounded->boundingSphere.center.x, 2.0f, 1e-5f) << "before an update";
        EXPECT_NEAR(bounded->boundingSphere.radius, std::sqrt(32.0f), 1e-4f) << "before an update";
        for (int pass = 0; pass < 2; ++pass) {
            tree->update(0.0f);
            const Vector3& centre = bounded->worldBoundingSphere.center;
            EXPECT_NEAR(centre.x, 2.0f, 1e-5f);
            EXPECT_NEAR(centre.y, 1.0f, 1e-5f);
            EXPECT_NEAR(centre.z, 1.0f, 1e-5f);
            EXPECT_NEAR(bounded->worldBoundingSphere.radius, std::sqrt(32.0f), 1e-4f);
        }
    }

    std::string once = scenetest::written(*root);
    EXPECT_NE(once.find("\tShadowPlane {\n\t\tPlane 1 0 0 -2\n\t\tLight 1 2 3 0\n\t\tPosition 2 1 1\n\t\tSize 0 4 4\n"),
              std::string::npos)
        << once;
    std::unique_ptr<SG::Group> again(scenetest::parse(once));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(scenetest::written(*again), once);

    // A copy keeps the values.
    SG::ShadowPlane copy;
    plane->copyTo(copy);
    EXPECT_EQ(copy.center.x, 2.0f);
    EXPECT_EQ(copy.size.z, 4.0f);
    EXPECT_EQ(copy.light[1], 2.0f);
    EXPECT_EQ(copy.plane[3], -2.0f);

    // Defaults; the first line no key takes ends the block.
    std::unique_ptr<SG::Group> plain(scenetest::parse("DefaultLighting {\nShadowPlane {\nName \"plane\"\nSomething else\n"
                                                      "Light 9 9 9 9\n}\n"));
    auto* defaults = dynamic_cast<SG::ShadowPlane*>(plain->find("plane"));
    ASSERT_NE(defaults, nullptr);
    EXPECT_EQ(defaults->light[1], 10.0f) << "the Light line lay after the end of the block";
    EXPECT_EQ(defaults->plane[1], 1.0f);
    EXPECT_EQ(defaults->size.x, 10.0f);
    EXPECT_NEAR(defaults->boundingSphere.radius, std::sqrt(200.0f), 1e-4f) << "round the default rectangle";
}

TEST_F(ShadowPlaneTest, ACulledRootKeepsAPlaneWhoseRectangleIsInView)
{
    // The rectangle round (20, 0, 0) fills the view; the node's origin, and
    // a sphere of the rectangle's size round it, lie outside. Either order
    // of the lines bounds the node by the rectangle.
    for (const char* keys : {"Position 20 0 0\nSize 6 0 6\n", "Size 6 0 6\nPosition 20 0 0\n"}) {
        SCOPED_TRACE(keys);
        SG::Scene scene;
        scene.setRoot(scenetest::parse(
            "DefaultLighting {\nCamera {\nActive yes\nFOV 60\n" +
            scenetest::lwKeyframer(scenetest::lwChannel(0, 20) + scenetest::lwChannel(1, 12) +
                                   scenetest::lwChannel(4, 1.5707964f)) +
            "}\nShadowPlane {\nName \"plane\"\nLight 24 10 0 1\n" + keys + "Mesh {\nObject \"cube.msh\"\n" +
            scenetest::lwKeyframer(scenetest::lwChannel(0, 20) + scenetest::lwChannel(1, 5)) + "}\n}\n}\n"));
        ASSERT_NE(scene.getRoot(), nullptr);
        scene.update(0.0f);
        clear();
        scene.render();
        // Pixels relative to the camera above (20, 0, 0).
        EXPECT_LE(onPlane(-4, 0).b, 2) << "the shadow round x = 16";
        EXPECT_EQ(onPlane(4, 0).b, 255) << "the background in the light";
        CameraMgr::instance->clear();
    }
}

} // namespace
