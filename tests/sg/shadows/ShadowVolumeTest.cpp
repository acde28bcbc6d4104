// Stencil shadow volumes of the per-pixel roots, read back from the window:
// a cube between a point light and a wall, each stencil route.
#include "sg/lighting/LightingSceneFixture.h"

#include "app/Extensions.h"
#include "mesh/MshLoader.h"
#include "mesh/EdgeMesh.h"
#include "mesh/MeshMgr.h"
#include "sg/lighting/DirectionalLight.h"
#include "sg/lighting/PerPixelLighting.h"
#include "sg/lighting/PerPixelRoot.h"
#include "sg/mesh/Mesh.h"
#include "sg/shadows/ShadowVolume.h"
#include "support/TempDir.h"

#include <memory>
#include <cstdint>
#include <string>
#include <vector>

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

    // The show's torus or knot, tilted, at z = -2.5; the knot is the show's
    // small one, scaled up to the torus's size. A negative mirror scale
    // flips it along x.
    static std::string caster(const char* object, float mirror = 1.0f)
    {
        const float size = std::string(object) == "knot.msh" ? 1.7f : 1.0f;
        return std::string("Mesh {\nName \"caster\"\nType EDGEMESH\nObject \"") + object + "\"\n" +
               scenetest::lwKeyframer(scenetest::lwChannel(2, -2.5f) + scenetest::lwChannel(3, 0.5f) +
                                      scenetest::lwChannel(4, 1.1f) + scenetest::lwChannel(6, size * mirror) +
                                      scenetest::lwChannel(7, size) + scenetest::lwChannel(8, size)) +
               "}\n";
    }
    void useShowMeshes()
    {
        MeshMgr::instance->registerDefaults();
        MeshMgr::instance->addSearchPath(showFolder() + "/data/obj/");
    }
    // The caster's edge mesh in the current scene.
    ::EdgeMesh* casterMesh()
    {
        auto* node = scenetest::named<SG::Mesh>(*scene->getRoot(), "caster");
        return node ? dynamic_cast<::EdgeMesh*>(node->getMesh()) : nullptr;
    }
    static SG::ShadowVolume* volumeOf(SG::Group* root)
    {
        auto* perPixel = dynamic_cast<SG::PerPixelRoot*>(root);
        return perPixel ? perPixel->getShadowVolume() : nullptr;
    }
    std::vector<uint8_t> readStencil()
    {
        std::vector<uint8_t> stencil(size_t(W * H), 0);
        glReadPixels(0, 0, W, H, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, stencil.data());
        return stencil;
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

TEST_F(ShadowVolumeTest, SilhouetteSidesGiveTheSamePixelsAndCounts)
{
    // The show's torus and knot, tilted, between lights and the wall; each
    // frame drawn with every side and with the sides that do not cancel,
    // which the volume draws only while the camera's near plane is clear
    // of the volume (the last case has the camera in the shadow). Every
    // pixel off the caster and every final count match. On the caster's
    // lit face, where the near ends of the side quads lie on its surface,
    // a twin pair drawn with its two diagonals can fail to cancel in a
    // pixel (a stray count the fill darkens): the only difference allowed,
    // a few pixels, each darker with every side drawn.
    useShowMeshes();
    struct Case {
        const char* name;
        std::string lights;
        float eyeX, eyeZ;
        bool clear;
    } cases[] = {
        {"point light before the eye", pointLight("light", 0.3f, 0.4f, -6, 14), 0.0f, EYE_Z, true},
        {"point light to the side", pointLight("light", -2.5f, 1.0f, -5, 14), 1.5f, EYE_Z, true},
        {"two point lights", pointLight("one", -1.5f, 0.5f, -6, 14) + pointLight("two", 1.0f, -1.0f, -5.5f, 14), 0.5f,
         EYE_Z, true},
        {"directional light", "DirectionalLight {\nName \"sun\"\n}\n" + pointLight("fill", -4, 0, -6, 14), 4.5f,
         EYE_Z, true},
        {"camera in the shadow", pointLight("light", 0.3f, 0.4f, -6, 14), 0.9f, -1.5f, false},
    };
    const std::string shadows = "Shadows yes\nShadowColor 0 0 0 0.5\n";
    for (const char* object : {"torus.msh", "knot.msh"}) {
        for (const Case& c : cases) {
            const std::string where = std::string(object) + ", " + c.name;
            // The caster's pixels: those it covers drawn alone.
            makeScene("PerPixelLighting", eye(c.eyeX, c.eyeZ) + caster(object) + c.lights);
            frame();
            std::vector<float> depth(size_t(W * H), 1.0f);
            glReadPixels(0, 0, W, H, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
            makeScene("PerPixelLighting", eye(c.eyeX, c.eyeZ) + meshNode("wall.msh", 0, 0, 0) + caster(object) + c.lights);
            frame();
            const std::vector<RGBA> unshadowed = readPixels(0, 0, W, H);

            std::vector<RGBA> colour[2];
            std::vector<uint8_t> stencil[2];
            for (int silhouette = 0; silhouette < 2; ++silhouette) {
                makeScene("PerPixelLighting", shadows + eye(c.eyeX, c.eyeZ) + meshNode("wall.msh", 0, 0, 0) +
                                                  caster(object) + c.lights);
                SG::ShadowVolume* volume = volumeOf(scene->getRoot());
                ASSERT_NE(volume, nullptr);
                volume->setSilhouetteSides(silhouette != 0);
                volume->setFrontFacesFill(false);
                frame();
                colour[silhouette] = readPixels(0, 0, W, H);
                stencil[silhouette] = readStencil();
                auto* mesh = casterMesh();
                ASSERT_NE(mesh, nullptr) << where;
                EXPECT_EQ(mesh->drawsSilhouetteSides(), silhouette && c.clear) << where;
                if (mesh->drawsSilhouetteSides()) {
                    EXPECT_LT(mesh->silhouetteSides.getCount() * 4, mesh->shadowSides.getCount()) << where;
                }
            }
            auto sum = [](const RGBA& p) { return int(p.r) + int(p.g) + int(p.b); };
            int offCaster = 0, onCaster = 0, casterPixels = 0, lighter = 0, counts = 0, darkened = 0;
            for (size_t i = 0; i < colour[0].size(); ++i) {
                const RGBA &every = colour[0][i], &some = colour[1][i];
                const bool differs = every.r != some.r || every.g != some.g || every.b != some.b || every.a != some.a;
                const bool onTheCaster = depth[i] < 1.0f;
                casterPixels += onTheCaster;
                (onTheCaster ? onCaster : offCaster) += differs;
                lighter += differs && sum(every) > sum(some);
                counts += stencil[0][i] != stencil[1][i];
                darkened += sum(unshadowed[i]) > sum(every) + 10;
            }
            EXPECT_EQ(offCaster, 0) << where;
            EXPECT_LE(onCaster, casterPixels / 500 + 1) << where;
            EXPECT_EQ(lighter, 0) << where;
            EXPECT_EQ(counts, 0) << where;
            EXPECT_GT(darkened, 300) << where;
        }
    }
}

TEST_F(ShadowVolumeTest, FillOfTheFacingFacesGivesTheSamePixelsAndCounts)
{
    // Each frame drawn with the fill over every face of the volume and over
    // the faces that face the camera only, which the volume does only while
    // the camera's near plane is clear of the volume. Lights before, beside
    // and behind the caster, point and directional, a mirrored caster (its
    // faces wind the other way on the screen), both roots, and the camera
    // inside the shadow. Every pixel off the caster and every count there
    // match. On the caster, where the sides start on its surface, a pixel
    // that a back face reaches but the front face beside it misses by a
    // rounding can keep its count (the full fill darkens it): the only
    // difference allowed, a few pixels, each darker with every face.
    useShowMeshes();
    scenetest::registerMesh(scenetest::squareMesh("bumpwall.msh", 4.0f, 32, false, true));
    const std::string fill = pointLight("fill", -4, 0, -6, 14);
    // Turned by heading and pitch (radians); unturned it shines along +Z.
    auto sun = [](float heading, float pitch) {
        return "DirectionalLight {\nName \"sun\"\n" +
               scenetest::lwKeyframer(scenetest::lwChannel(3, heading) + scenetest::lwChannel(4, pitch)) + "}\n";
    };
    struct Case {
        const char* name;
        std::string lights; // the last one's volume is clear of the camera or not
        float eyeX, eyeZ;
        bool clear;
        float mirror;
        const char* root;
    } cases[] = {
        {"point light before the caster", pointLight("light", 0.3f, 0.4f, -6, 14), 0.0f, EYE_Z, true, 1.0f,
         "PerPixelLighting"},
        {"point light beside the caster", pointLight("light", -2.5f, 1.0f, -5, 14), 1.5f, EYE_Z, true, 1.0f,
         "PerPixelLighting"},
        {"point light behind the caster", fill + pointLight("light", 4.5f, 0.0f, 0.5f, 14), 2.5f, EYE_Z, true, 1.0f,
         "PerPixelLighting"},
        {"two point lights", pointLight("one", -1.5f, 0.5f, -6, 14) + pointLight("two", 1.0f, -1.0f, -5.5f, 14), 0.5f,
         EYE_Z, true, 1.0f, "PerPixelLighting"},
        {"directional light before the caster", fill + sun(0.0f, 0.0f), 4.5f, EYE_Z, true, 1.0f, "PerPixelLighting"},
        {"directional light beside the caster", fill + sun(1.0f, 0.3f), 2.5f, EYE_Z, true, 1.0f, "PerPixelLighting"},
        {"directional light behind the caster", fill + sun(3.0f, 0.8f), 0.0f, EYE_Z, true, 1.0f,
         "PerPixelLighting"},
        {"mirrored caster", pointLight("light", -1.0f, 0.4f, -6, 14), 0.5f, EYE_Z, true, -1.0f, "PerPixelLighting"},
        {"bump-mapped root", pointLight("light", 0.3f, 0.4f, -6, 14), 0.0f, EYE_Z, true, 1.0f,
         "PerPixelBumpMapLighting"},
        {"camera in the shadow", pointLight("light", 0.3f, 0.4f, -6, 14), 0.9f, -1.5f, false, 1.0f,
         "PerPixelLighting"},
    };
    const std::string shadows = "Shadows yes\nShadowColor 0 0 0 0.5\n";
    for (const char* object : {"torus.msh", "knot.msh"}) {
        for (const Case& c : cases) {
            const std::string where = std::string(object) + ", " + c.name;
            const bool bump = std::string(c.root) == "PerPixelBumpMapLighting";
            const std::string wall = bump ? meshNode("bumpwall.msh", 0, 0, 0, "BUMPMAP") : meshNode("wall.msh", 0, 0, 0);
            const std::string stage = eye(c.eyeX, c.eyeZ) + caster(object, c.mirror) + c.lights;
            // The caster's pixels: those it covers drawn alone.
            makeScene(c.root, stage);
            frame();
            std::vector<float> depth(size_t(W * H), 1.0f);
            glReadPixels(0, 0, W, H, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
            makeScene(c.root, wall + stage);
            frame();
            const std::vector<RGBA> unshadowed = readPixels(0, 0, W, H);

            std::vector<RGBA> colour[2];
            std::vector<uint8_t> stencil[2];
            for (int facing = 0; facing < 2; ++facing) {
                makeScene(c.root, shadows + wall + stage);
                SG::ShadowVolume* volume = volumeOf(scene->getRoot());
                ASSERT_NE(volume, nullptr) << where;
                volume->setFrontFacesFill(facing != 0);
                // A directional light takes its direction from the update before.
                scene->update(0.0f);
                frame();
                colour[facing] = readPixels(0, 0, W, H);
                stencil[facing] = readStencil();
                auto* mesh = casterMesh();
                ASSERT_NE(mesh, nullptr) << where;
                EXPECT_EQ(mesh->drawsSilhouetteSides(), c.clear) << where;
            }
            auto sum = [](const RGBA& p) { return int(p.r) + int(p.g) + int(p.b); };
            int offCaster = 0, onCaster = 0, casterPixels = 0, darker = 0, countsOff = 0, countsOn = 0, shadowed = 0;
            for (size_t i = 0; i < colour[0].size(); ++i) {
                const RGBA &every = colour[0][i], &facing = colour[1][i];
                const bool differs =
                    every.r != facing.r || every.g != facing.g || every.b != facing.b || every.a != facing.a;
                const bool onTheCaster = depth[i] < 1.0f;
                casterPixels += onTheCaster;
                (onTheCaster ? onCaster : offCaster) += differs;
                darker += differs && sum(facing) < sum(every);
                (onTheCaster ? countsOn : countsOff) += stencil[0][i] != stencil[1][i];
                shadowed += sum(unshadowed[i]) > sum(every) + 10;
            }
            EXPECT_EQ(offCaster, 0) << where;
            EXPECT_EQ(countsOff, 0) << where;
            EXPECT_LE(onCaster, casterPixels / 500 + 1) << where;
            EXPECT_LE(countsOn, casterPixels / 500 + 1) << where;
            EXPECT_EQ(darker, 0) << where;
            EXPECT_GT(shadowed, 300) << where;
        }
    }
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
