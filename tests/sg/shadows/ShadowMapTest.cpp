// The shadow map of the DefaultLighting root: its keys and writer, the
// caster look-up, and the shadow it casts read back from the window.
#include "sg/SceneTestSupport.h"

#include "math/Camera.h"
#include "mesh/Mesh.h"
#include "mesh/MeshMgr.h"
#include "render/CameraMgr.h"
#include "render/DepthMap.h"
#include "render/ImageMgr.h"
#include "render/PixelFormat.h"
#include "render/ShaderMgr.h"
#include "sg/Scene.h"
#include "sg/lighting/DefaultLighting.h"
#include "sg/lighting/Light.h"
#include "sg/shadows/ShadowMap.h"
#include "support/GLTestContext.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

const int W = GLTestContext::WIDTH;
const int H = GLTestContext::HEIGHT;

// The spot light's pitch that turns its +Z from (0, 2, −4) towards the box.
const float SPOT_PITCH = std::atan2(2.0f, 3.0f);

std::string spotLight(float cutoff)
{
    return "SpotLight {\nName \"spot\"\nDiffuse 1 1 1 1\nAmbient 0 0 0 1\nSpecular 0 0 0 1\nCutoff " +
           std::to_string(cutoff) + "\nLength 100\n" +
           scenetest::lwKeyframer(scenetest::lwChannel(1, 2) + scenetest::lwChannel(2, -4) +
                                  scenetest::lwChannel(4, SPOT_PITCH)) +
           "}\n";
}

const std::string FLOOR = "Mesh {\nObject \"floor.msh\"\n}\n";

// An array of one copy at its own origin; the node it copies sits far away,
// out of the light and out of sight.
std::string arrayOf(const std::string& mesh)
{
    return "Mesh {\nName \"copied\"\nObject \"" + mesh + "\"\n" +
           scenetest::lwKeyframer(scenetest::lwChannel(0, 500)) + "}\nArray {\nCloneNode \"copied\"\n}\n";
}

class ShadowMapTest : public scenetest::SceneGLTest {
protected:
    void SetUp() override
    {
        SceneGLTest::SetUp();
        const float floorLo[3] = {-3, -3, 0}, floorHi[3] = {3, 3, 0.2f};
        const float boxLo[3] = {-0.3f, -0.3f, -1.3f}, boxHi[3] = {0.3f, 0.3f, -0.7f};
        addMesh(scenetest::boxMesh("floor.msh", floorLo, floorHi, MESH_NORMALS | MESH_COLOURS, 40));
        addMesh(scenetest::boxMesh("box.msh", boxLo, boxHi, MESH_NORMALS | MESH_COLOURS));
        // No colours: its material is whatever colour is current.
        addMesh(scenetest::boxMesh("plain.msh", boxLo, boxHi, MESH_NORMALS));
        DepthMap* depth = new DepthMap(GL_DEPTH_COMPONENT24);
        depth->setName("ShadowImage.small");
        depth->setAlias("256x256 ShadowImage");
        depth->allocate(256, 256, PF_DEPTH_COMPONENT);
        ImageMgr::instance->addImage(depth);
    }
    void TearDown() override
    {
        ImageMgr::instance->clear();
        SceneGLTest::TearDown();
    }
    // A DefaultLighting root with these keys over a floor, a box between it
    // and the spot light, and a camera at (0, 0, −5) looking along +Z.
    std::unique_ptr<SG::Scene> sceneOf(const std::string& keys, const std::string& body = "",
                                       float cutoff = 45.0f, const std::string& floor = FLOOR)
    {
        auto scene = std::make_unique<SG::Scene>();
        scene->setRoot(scenetest::parse("DefaultLighting {\n" + keys + "Camera {\nActive yes\nFOV 60\n" +
                                        scenetest::lwKeyframer(scenetest::lwChannel(2, -5)) + "}\n" +
                                        spotLight(cutoff) + body + floor + "}\n"));
        EXPECT_NE(scene->getRoot(), nullptr);
        return scene;
    }
    static std::string shadowKeys(const std::string& extra = "")
    {
        return "Shadows yes\nShadowCaster \"spot\"\nShadowImage \"256x256 ShadowImage\"\n" + extra;
    }
    void frame(SG::Scene& scene)
    {
        // The spot light takes its place from the previous update.
        scene.update(0.0f);
        scene.update(0.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glEnable(GL_LIGHTING);
        glEnable(GL_COLOR_MATERIAL);
        glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
        const float black[4] = {0, 0, 0, 1};
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, black);
        scene.render();
        glDisable(GL_LIGHTING);
    }
    static SG::DefaultLighting* root(SG::Scene& scene) { return dynamic_cast<SG::DefaultLighting*>(scene.getRoot()); }

    // On the floor, 40 pixels below the box's image: in its shadow from the
    // light above; 40 pixels above it: in the light.
    int behind() { return readPixel(W / 2, H / 2 - 40).r; }
    int inFront() { return readPixel(W / 2, H / 2 + 40).r; }
};

TEST_F(ShadowMapTest, SpotLightShadowDarkensTheFloorBehindTheBox)
{
    auto lit = sceneOf("");
    frame(*lit);
    ASSERT_GT(behind(), 100) << "the floor is lit there without shadows";
    ASSERT_GT(inFront(), 100);
    EXPECT_GT(readPixel(W / 2, H / 2).r, 100) << "the box itself";

    // The very first frame: the depth texture is made before the copy.
    auto shadowed = sceneOf(shadowKeys("Mesh {\nObject \"box.msh\"\n}\n"));
    frame(*shadowed);
    EXPECT_LT(behind(), 20) << "the shadow colour (black) multiplied onto the floor";
    EXPECT_GT(inFront(), 100);
    EXPECT_GT(readPixel(W / 2, H / 2).r, 100) << "the box's face towards the light stays lit";
    EXPECT_GT(readPixel(W / 2, 10).r, 100) << "beyond the shadow";
    frame(*shadowed);
    EXPECT_LT(behind(), 20);
    EXPECT_GT(inFront(), 100);

    // Shadows off: the same scene draws no darkening.
    auto off = sceneOf("Shadows no\nShadowCaster \"spot\"\nShadowImage \"256x256 ShadowImage\"\n",
                       "Mesh {\nObject \"box.msh\"\n}\n");
    frame(*off);
    EXPECT_GT(behind(), 100);
    EXPECT_NEAR(behind(), inFront(), 40);
}

TEST_F(ShadowMapTest, EveryKindCastsAndReceivesInTheShadowColour)
{
    // Octree leaves are drawn in white and both kinds have vertex colours
    // (white here): the projection pass must draw them in the shadow colour,
    // and leave that colour current for the nodes after them.
    const std::string box = "Mesh {\nObject \"box.msh\"\n}\n";
    struct Case {
        const char* kind;
        std::string caster;
        std::string floor;
    };
    const Case cases[] = {
        {"mesh over a mesh", box, FLOOR},
        {"octree over a mesh", "Octree {\nMaxTris 4\nBoxSide 0.2\nObject \"box.msh\"\n}\n", FLOOR},
        {"array over a mesh", arrayOf("box.msh"), FLOOR},
        {"mesh over an octree", box, "Octree {\nMaxTris 50\nBoxSide 1\nObject \"floor.msh\"\n}\n"},
        {"mesh over an array", box, arrayOf("floor.msh")},
    };
    for (const Case& c : cases) {
        auto scene = sceneOf(shadowKeys(c.caster), "", 45.0f, c.floor);
        frame(*scene);
        frame(*scene);
        EXPECT_LT(behind(), 20) << c.kind << ": the floor behind the box is in its shadow";
        EXPECT_GT(inFront(), 100) << c.kind;
        EXPECT_GT(readPixel(W / 2, H / 2).r, 100) << c.kind << ": the box's face towards the light stays lit";
    }
}

TEST_F(ShadowMapTest, ShadowColourIsMultipliedOn)
{
    auto half = sceneOf(shadowKeys("ShadowColor 0.5 0.5 0.5 1\nMesh {\nObject \"box.msh\"\n}\n"));
    frame(*half);
    int shadow = behind();
    auto lit = sceneOf("", "Mesh {\nObject \"box.msh\"\n}\n");
    frame(*lit);
    // The shadow colour is lit by the spot light as the floor is.
    EXPECT_GT(shadow, 20);
    EXPECT_LT(shadow, behind() * 3 / 4);
}

TEST_F(ShadowMapTest, WholeConeCastsShadows)
{
    // A cutoff of 45 degrees from the axis: the depth pass sees the whole
    // 90-degree cone, so its projection scales x and y by 1.
    auto scene = sceneOf(shadowKeys("Mesh {\nObject \"box.msh\"\n}\n"), "", 45.0f);
    frame(*scene);
    const float* projection = root(*scene)->getShadowMap()->getLightProjection();
    EXPECT_NEAR(projection[0], 1.0f, 1e-5f);
    EXPECT_NEAR(projection[5], 1.0f, 1e-5f);
    // Near 0.1, far the spot's Length.
    float n = projection[14] / (projection[10] - 1.0f), f = projection[14] / (projection[10] + 1.0f);
    EXPECT_NEAR(n, 0.1f, 1e-3f);
    EXPECT_NEAR(f, 100.0f, 0.5f);
    // A box near the light in the outer part of the cone (about 37 degrees
    // off its axis, out of sight above the camera's view, so forced into the
    // node list) still casts its shadow onto the upper half of the floor.
    const float lo[3] = {-0.3f, 1.85f, -2.7f}, hi[3] = {0.3f, 2.2f, -2.3f};
    addMesh(scenetest::boxMesh("outer.msh", lo, hi, MESH_NORMALS | MESH_COLOURS));
    auto outer = sceneOf(shadowKeys("Mesh {\nObject \"outer.msh\"\nForceVisible yes\n}\n"));
    frame(*outer);
    auto plain = sceneOf("", "Mesh {\nObject \"outer.msh\"\nForceVisible yes\n}\n");
    frame(*plain);
    std::vector<RGBA> lit = readPixels(W / 2, H / 2, 1, H / 2);
    frame(*outer);
    std::vector<RGBA> shadowed = readPixels(W / 2, H / 2, 1, H / 2);
    int darkened = 0;
    for (int y = 0; y < H / 2; ++y)
        if (lit[y].r > 100 && shadowed[y].r < 20)
            ++darkened;
    EXPECT_GT(darkened, 10) << "floor pixels in the outer box's shadow";
}

TEST_F(ShadowMapTest, ProjectionPassLeavesColourMaterialAsItFoundIt)
{
    // A box without vertex colours drawn by its opaque batches takes the
    // current colour as its material: the shadow colour must not stay current.
    auto scene = sceneOf(shadowKeys("ShadowColor 0 0 0 1\n"),
                         "Mesh {\nObject \"plain.msh\"\nTwoPassBlending yes\n}\n");
    glColor3f(1, 1, 1);
    frame(*scene);
    int first = readPixel(W / 2, H / 2).r;
    EXPECT_GT(first, 100);
    frame(*scene);
    EXPECT_NEAR(readPixel(W / 2, H / 2).r, first, 3) << "the next frame draws the box as the first did";

    // Switched off before, off again after; the face and mode as they were.
    glDisable(GL_LIGHTING);
    scene->update(0.0f);
    glDisable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE);
    scene->render();
    EXPECT_FALSE(glIsEnabled(GL_COLOR_MATERIAL));
    GLint face = 0, mode = 0;
    glGetIntegerv(GL_COLOR_MATERIAL_FACE, &face);
    glGetIntegerv(GL_COLOR_MATERIAL_PARAMETER, &mode);
    EXPECT_EQ(face, GL_FRONT_AND_BACK);
    EXPECT_EQ(mode, GL_DIFFUSE);
}

TEST_F(ShadowMapTest, WithoutShadowImageTheSceneDrawsUnshadowedAndSaysSoOnce)
{
    scenetest::LogCapture log;
    auto scene = sceneOf("Shadows yes\nShadowCaster \"spot\"\n", "Mesh {\nObject \"box.msh\"\n}\n");
    frame(*scene);
    frame(*scene);
    EXPECT_GT(behind(), 100);
    EXPECT_GT(inFront(), 100);
    std::string text = log.text();
    size_t at = text.find("no shadow image: drawing without shadows");
    ASSERT_NE(at, std::string::npos) << text;
    EXPECT_EQ(text.find("no shadow image", at + 1), std::string::npos) << "once";
}

TEST_F(ShadowMapTest, CasterLookUpIsLoggedOnce)
{
    struct Case {
        const char* caster;
        const char* line;
        bool shadowsAfter;
    };
    const Case cases[] = {
        {"spot", "found shadow caster \"spot\"", true},
        {"nobody", "unable to find shadow caster \"nobody\"", false},
    };
    for (const Case& c : cases) {
        scenetest::LogCapture log;
        auto scene = sceneOf(std::string("Shadows yes\nShadowImage \"ShadowImage.small\"\nShadowCaster \"") + c.caster +
                             "\"\n");
        frame(*scene);
        frame(*scene);
        SG::ShadowMap* map = root(*scene)->getShadowMap();
        EXPECT_EQ(map->getShadows(), c.shadowsAfter) << c.caster;
        EXPECT_EQ(map->getCaster() != nullptr, c.shadowsAfter);
        std::string text = log.text();
        size_t at = text.find(c.line);
        ASSERT_NE(at, std::string::npos) << text;
        EXPECT_EQ(text.find(c.line, at + 1), std::string::npos) << "once: " << text;
    }
}

TEST_F(ShadowMapTest, RootKeysAndWriter)
{
    struct Case {
        const char* keys;
        const char* written;
    };
    const Case cases[] = {
        // A colour before "Shadows yes" makes the map and keeps the colour.
        {"ShadowColor 0.2 0.3 0.4 0.5\nShadows yes\n", "\tShadows yes\n\tShadowColor 0.2 0.3 0.4 0.5\n"},
        // "Shadows " without yes still makes a map, written back with no.
        {"Shadows maybe\n", "\tShadows no\n\tShadowColor 0 0 0 1\n"},
        {"ShadowImage \"256x256 ShadowImage\"\n",
         "\tShadows no\n\tShadowColor 0 0 0 1\n\tShadowImage \"256x256 ShadowImage\"\n"},
        // The caster is written only once a render has found it.
        {"Shadows yes\nShadowCaster \"spot\"\n", "\tShadows yes\n\tShadowColor 0 0 0 1\n\tEnable"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<SG::Group> root(scenetest::parse(std::string("DefaultLighting {\n") + c.keys + spotLight(45) +
                                                         "}\n"));
        ASSERT_NE(root, nullptr);
        std::string text = scenetest::written(*root);
        EXPECT_EQ(text.find(std::string("DefaultLighting {\n") + c.written), 0u) << text;
    }
    std::unique_ptr<SG::Group> none(scenetest::parse("DefaultLighting {\n}\n"));
    EXPECT_EQ(dynamic_cast<SG::DefaultLighting&>(*none).getShadowMap(), nullptr) << "no shadow key, no map";

    // A resolved caster is written, and the whole root reads back.
    auto scene = sceneOf(shadowKeys("ShadowColor 0.25 0.5 0.75 1\n"));
    frame(*scene);
    std::string once = scenetest::written(*scene->getRoot());
    EXPECT_NE(once.find("\tShadowCaster \"spot\"\n"), std::string::npos) << once;
    std::unique_ptr<SG::Group> again(scenetest::parse(once));
    ASSERT_NE(again, nullptr);
    SG::ShadowMap* map = dynamic_cast<SG::DefaultLighting&>(*again).getShadowMap();
    ASSERT_NE(map, nullptr);
    float r, g, b, a;
    map->getColor(r, g, b, a);
    EXPECT_EQ(r, 0.25f);
    EXPECT_EQ(g, 0.5f);
    EXPECT_EQ(b, 0.75f);
    EXPECT_TRUE(map->getShadows());
    EXPECT_NE(map->depthImage(), nullptr);
    EXPECT_EQ(dynamic_cast<SG::DefaultLighting&>(*again).getCasterName(), "spot");

    EXPECT_THROW(scenetest::parse("DefaultLighting {\nShadowImage \"missing\"\n}\n"), std::runtime_error);
}

} // namespace
