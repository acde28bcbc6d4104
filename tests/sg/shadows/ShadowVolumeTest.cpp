// Stencil shadow volumes of the per-pixel roots, read back from the window:
// a cube between a point light and a wall, each stencil route.
#include "sg/lighting/LightingSceneFixture.h"

#include "app/Extensions.h"
#include "mesh/MshLoader.h"
#include "sg/lighting/PerPixelLighting.h"
#include "sg/shadows/ShadowVolume.h"
#include "support/TempDir.h"

#include <memory>
#include <string>

namespace {

const float EYE_Z = -8.0f;

enum class Route { SeparateStencil, TwoSidedStencil, TwoPasses };

class ShadowVolumeTest : public LightingSceneTest {
protected:
    void SetUp() override
    {
        LightingSceneTest::SetUp();
        separate = GL_ATI_separate_stencil_Flag;
        twoSided = GL_EXT_stencil_two_side_Flag;
        scenetest::registerMesh(scenetest::squareMesh("wall.msh", 4.0f, 32));
        scenetest::registerMesh(scenetest::cubeMesh("cube.msh", 0.5f));
        loadShowShaders();
    }
    void TearDown() override
    {
        GL_ATI_separate_stencil_Flag = separate;
        GL_EXT_stencil_two_side_Flag = twoSided;
        LightingSceneTest::TearDown();
    }
    void useRoute(Route route)
    {
        GL_ATI_separate_stencil_Flag = route == Route::SeparateStencil ? separate : 0;
        GL_EXT_stencil_two_side_Flag = route == Route::TwoSidedStencil ? twoSided : 0;
    }
    // The wall's red at a point of the plane z = 0 seen from (eyeX, 0, EYE_Z).
    double wallAt(float x, float eyeX = 0.0f) { return mean(column(x, eyeX, EYE_Z), H / 2, 0, 2); }

    // The wall at z = 0, the cube at z = -2, the light at z = -4: the cube's
    // shadow reaches 1.33 off the axis, the cube itself hides 0.73 of it.
    static std::string stage(const std::string& shadowKeys, const std::string& cubeType)
    {
        return shadowKeys + eye(0, EYE_Z) + meshNode("wall.msh", 0, 0, 0) + meshNode("cube.msh", 0, 0, -2, cubeType) +
               pointLight("light", 0, 0, -4, 8);
    }

    unsigned char separate = 0, twoSided = 0;
};

TEST_F(ShadowVolumeTest, EveryStencilRouteDarkensTheWallBehindTheCube)
{
    ASSERT_TRUE(separate && twoSided) << "Mesa offers both stencil extensions";
    // Lit: attenuation 0.73 at 1 off the axis; the shadow keeps half of it.
    const double lit = 255 * 0.734;
    for (Route route : {Route::SeparateStencil, Route::TwoSidedStencil, Route::TwoPasses}) {
        useRoute(route);
        makeScene("PerPixelLighting", stage("Shadows yes\nShadowColor 0 0 0 0.5\n", "EDGEMESH"));
        frame();
        EXPECT_NEAR(wallAt(1.0f), lit * 0.5, 8) << "route " << int(route);
        EXPECT_NEAR(wallAt(-1.0f), lit * 0.5, 8) << "route " << int(route);
        EXPECT_NEAR(wallAt(2.0f), 255 * 0.69, 8) << "route " << int(route);
        EXPECT_NEAR(mean(W / 2, row(1.0f, EYE_Z), 0, 2), lit * 0.5, 8) << "route " << int(route);
        // The counts it filled are zeroed.
        GLint stencil = -1;
        glReadPixels(column(1.0f, 0.0f, EYE_Z), H / 2, 1, 1, GL_STENCIL_INDEX, GL_INT, &stencil);
        EXPECT_EQ(stencil, 0) << "route " << int(route);
        EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
    }
}

TEST_F(ShadowVolumeTest, OnlyEdgeMeshTypesCastAndOnlyWithShadowsOn)
{
    const double lit = 255 * 0.734;
    struct Case {
        const char* keys;
        const char* type;
        double expected;
    } cases[] = {
        {"Shadows yes\nShadowColor 0 0 0 0.5\n", "EDGEMESH", lit * 0.5},
        {"Shadows yes\nShadowColor 0 0 0 0.5\n", "BUMPMAP_EDGEMESH", lit * 0.5},
        // The default colour keeps three quarters.
        {"Shadows yes\n", "EDGEMESH", lit * 0.75},
        {"Shadows yes\nShadowColor 0 0 0 0.5\nShadows no\n", "EDGEMESH", lit},
        {"", "EDGEMESH", lit},
        {"Shadows yes\nShadowColor 0 0 0 0.5\n", "", lit},
        {"Shadows yes\nShadowColor 0 0 0 0.5\n", "BUMPMAP", lit},
    };
    for (const Case& c : cases) {
        makeScene("PerPixelLighting", stage(c.keys, c.type));
        frame();
        EXPECT_NEAR(wallAt(1.0f), c.expected, 8) << c.keys << c.type;
    }
}

TEST_F(ShadowVolumeTest, DirectionalLightCastsAlongItsDirectionFromAMovedMesh)
{
    // Seen from the side: the wall straight behind the cube shows between
    // x = 0 and 0.5. The directional light shines along +Z and adds no light
    // of its own; the point light far to the side lights the wall.
    const float eyeX = 3.0f;
    makeScene("PerPixelLighting", "Shadows yes\nShadowColor 0 0 0 0.5\n" + eye(eyeX, EYE_Z) +
                                      meshNode("wall.msh", 0, 0, 0) + meshNode("cube.msh", 0, 0, -2, "EDGEMESH") +
                                      pointLight("side", -4, 0, -3, 12) + "DirectionalLight {\nName \"sun\"\n}\n");
    frame();
    double shadowed = wallAt(0.25f, eyeX), beside = wallAt(1.5f, eyeX);
    EXPECT_GT(beside, 60);
    EXPECT_NEAR(shadowed, 255 * 0.49 * 0.5, 10);
    EXPECT_LT(shadowed, beside * 0.7);
}

TEST_F(ShadowVolumeTest, BothRootsDarkenTheWallButNotTheCastersLitFace)
{
    // The cube's face towards the light and the eye is the near cap of its
    // own volume: it must not count as shadowed.
    scenetest::registerMesh(scenetest::squareMesh("bumpwall.msh", 4.0f, 32, false, true));
    struct Root {
        const char* head;
        const char* wall;
        const char* wallType;
    } roots[] = {{"PerPixelLighting", "wall.msh", ""}, {"PerPixelBumpMapLighting", "bumpwall.msh", "BUMPMAP"}};
    for (const Root& root : roots) {
        double face[2], wall[2];
        for (int on = 0; on < 2; ++on) {
            makeScene(root.head, std::string(on ? "Shadows yes\nShadowColor 0 0 0 0.5\n" : "") + eye(0, EYE_Z) +
                                     meshNode(root.wall, 0, 0, 0, root.wallType) +
                                     meshNode("cube.msh", 0, 0, -2, "EDGEMESH") +
                                     pointLight("light", 0, 0, -4, 8, "0.5 0.5 0.5 1"));
            frame();
            face[on] = mean(W / 2, H / 2, 0, 3);
            wall[on] = mean(column(1.0f, 0.0f, EYE_Z), H / 2, 0, 3);
        }
        EXPECT_GT(face[0], 40) << root.head;
        EXPECT_GT(wall[0], 40) << root.head;
        EXPECT_NEAR(face[1], face[0], 3) << root.head;
        EXPECT_NEAR(wall[1], wall[0] * 0.5, 6) << root.head;
        // The camera's projection is back for what the scene draws next.
        GLfloat projection[16];
        glGetFloatv(GL_PROJECTION_MATRIX, projection);
        EXPECT_NEAR(projection[10], -1025.0f / 1023.0f, 1e-4f) << root.head;
    }
}

TEST_F(ShadowVolumeTest, EdgeMeshWantedAfterAPlainOneOfTheSameFileCasts)
{
    // The file is first wanted as a plain mesh (out of view), then with
    // edges: the second node gets a mesh of its own type, which casts.
    TempDir dir;
    {
        std::unique_ptr<::Mesh> cube(scenetest::cubeMesh("file_cube.msh", 0.5f));
        MshSaver saver;
        ASSERT_TRUE(saver.save(dir.path() + "/file_cube.msh", *cube));
    }
    MeshMgr::instance->registerDefaults();
    MeshMgr::instance->addSearchPath(dir.path() + "/");
    makeScene("PerPixelLighting", "Shadows yes\nShadowColor 0 0 0 0.5\n" + eye(0, EYE_Z) + meshNode("wall.msh", 0, 0, 0) +
                                      meshNode("file_cube.msh", 40, 0, -2) +
                                      meshNode("file_cube.msh", 0, 0, -2, "EDGEMESH") + pointLight("light", 0, 0, -4, 8));
    frame();
    EXPECT_NEAR(wallAt(1.0f), 255 * 0.734 * 0.5, 8);
}

TEST(ShadowVolumeNode, WriterAndCopy)
{
    SG::ShadowVolume volume;
    volume.setColor(0.5f, 0.25f, 0.0f, 1.0f);
    SG::Group* child = new SG::Group;
    child->setName("inside");
    volume.addChild(child);
    std::string text = scenetest::written(volume);
    EXPECT_EQ(text, "ShadowVolume {\n\tShadowColor 0.5 0.25 0 1\n\tEnable\tyes\n\tGroup {\n\t\tName\t\"inside\"\n"
                    "\t\tEnable\tyes\n\t}\n}\n");
    SG::ShadowVolume copy;
    volume.copyTo(copy);
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(copy.getColor()[i], volume.getColor()[i]);
    EXPECT_FLOAT_EQ(copy.getExtrusion(), 2048.0f);
}

} // namespace
