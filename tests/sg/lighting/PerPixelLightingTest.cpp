// The per-pixel lighting root: its block and writer, the light and base
// passes through the show's lighting shaders, read back from the window.
#include "sg/lighting/LightingSceneFixture.h"

#include "sg/lighting/PerPixelLighting.h"
#include "sg/shadows/ShadowVolume.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

const float EYE_Z = -5.0f;

class PerPixelLightingTest : public LightingSceneTest {
protected:
    void SetUp() override
    {
        LightingSceneTest::SetUp();
        scenetest::registerMesh(scenetest::squareMesh("wall.msh", 2.0f, 16));
        const uint8_t red[3] = {255, 0, 0};
        scenetest::registerMesh(scenetest::squareMesh("red.msh", 2.0f, 16, false, false, red));
    }
    // A root holding the camera, the wall at the origin and the lights.
    void makeWall(const std::string& lights, const std::string& wall = "wall.msh")
    {
        makeScene("PerPixelLighting", eye(0, EYE_Z) + meshNode(wall, 0, 0, 0) + lights);
    }
    int columnOf(float x) { return column(x, 0.0f, EYE_Z); }
    int rowOf(float y) { return row(y, EYE_Z); }
};

// The block keys and the writer that both per-pixel roots share.
TEST(PerPixelRootBlocks, ShadowKeysAndWriter)
{
    struct Root {
        const char* head;
        int type;
    } roots[] = {
        {"PerPixelLighting {", SG::NODE_PER_PIXEL_LIGHTING},
        {"PerPixelBumpMapLighting {", SG::NODE_PER_PIXEL_BUMP_MAP_LIGHTING},
    };
    struct Case {
        const char* keys;
        bool shadows;
        bool volume;
        float color[4];
    } cases[] = {
        {"", false, false, {0, 0, 0, 0.25f}},
        {"Shadows yes\n", true, true, {0, 0, 0, 0.25f}},
        {"Shadows yes\nShadowColor 0.5 0.25 0 0.75\n", true, true, {0.5f, 0.25f, 0, 0.75f}},
        // Dropped while shadows are off: the volume keeps its own colour.
        {"ShadowColor 0.5 0.25 0 0.75\nShadows yes\n", true, true, {0, 0, 0, 0.25f}},
        {"Shadows \n", false, false, {0, 0, 0, 0.25f}},
        {"Shadows no\n", false, false, {0, 0, 0, 0.25f}},
        // Switching off keeps the volume.
        {"Shadows yes\nShadows no\n", false, true, {0, 0, 0, 0.25f}},
        // Values the line lacks stay as they were.
        {"Shadows yes\nShadowColor 1 1\n", true, true, {1, 1, 0, 0.25f}},
    };
    for (const Root& kind : roots) {
        for (const Case& c : cases) {
            std::unique_ptr<SG::Group> root(scenetest::parse(std::string(kind.head) + "\nName \"lit\"\n" + c.keys +
                                                             "Group {\nName \"inside\"\n}\n}\n"));
            SG::PerPixelRoot* lit = dynamic_cast<SG::PerPixelRoot*>(root.get());
            ASSERT_NE(lit, nullptr) << kind.head << c.keys;
            EXPECT_EQ(lit->getNodeType(), kind.type);
            EXPECT_EQ(lit->getName(), "lit");
            EXPECT_NE(lit->find("inside"), nullptr) << c.keys;
            EXPECT_EQ(lit->getShadows(), c.shadows) << c.keys;
            SG::ShadowVolume* volume = lit->getShadowVolume();
            ASSERT_EQ(volume != nullptr, c.volume) << c.keys;
            if (volume) {
                // The root is the volume's only child and the volume its parent.
                EXPECT_EQ(lit->getParent(), volume);
                ASSERT_EQ(volume->children.count, 1);
                EXPECT_EQ(volume->children.first->value, lit);
                for (int i = 0; i < 4; ++i)
                    EXPECT_FLOAT_EQ(volume->getColor()[i], c.color[i]) << c.keys << " component " << i;
            }
            // The writer leaves the shadows out; the tree reads back.
            std::string text = scenetest::written(*lit);
            EXPECT_EQ(text.rfind(std::string(kind.head) + "\n", 0), 0u) << text;
            EXPECT_EQ(text.find("Shadow"), std::string::npos) << text;
            std::unique_ptr<SG::Group> again(scenetest::parse(text));
            ASSERT_NE(again, nullptr) << text;
            EXPECT_EQ(again->getNodeType(), kind.type);
            EXPECT_EQ(scenetest::written(*again), text);
        }
    }
}

TEST_F(PerPixelLightingTest, PointLightIsBrighterNearItAndTwoLightsAdd)
{
    loadShowShaders();
    const int left = columnOf(-1.0f), right = columnOf(1.0f), middle = rowOf(0.0f);
    makeWall(pointLight("a", -1, 0, -1, 3));
    frame();
    double nearA = mean(left, middle), farA = mean(right, middle);
    // Under the light: attenuation 8/9 of the facing 1/sqrt(2).
    EXPECT_NEAR(nearA, 255 * 0.889 * 0.707, 12);
    EXPECT_LT(farA, nearA * 0.7);
    EXPECT_GT(farA, 20);

    makeWall(pointLight("b", 1, 0, -1, 3, "0 1 0 1"));
    frame();
    double greenNearB = mean(right, middle, 1), redB = mean(right, middle, 0);
    EXPECT_NEAR(greenNearB, nearA, 6) << "the mirror image in green";
    EXPECT_LT(redB, 3) << "the light's colour comes from unit 1";
    double greenAtLeft = mean(left, middle, 1);

    makeWall(pointLight("a", -1, 0, -1, 3) + pointLight("b", 1, 0, -1, 3, "0 1 0 1"));
    frame();
    EXPECT_NEAR(mean(left, middle, 0), nearA, 4);
    EXPECT_NEAR(mean(left, middle, 1), nearA + greenAtLeft, 6) << "the second light adds onto the first";
    EXPECT_NEAR(mean(right, middle, 1), greenNearB + farA, 6);
    EXPECT_NEAR(mean(right, middle, 0), farA, 4);
}

TEST_F(PerPixelLightingTest, BasePassMultipliesTheMeshColourOntoTheLight)
{
    loadShowShaders();
    makeWall(pointLight("a", 0, 0, -1, 3), "red.msh");
    frame();
    // The wall's red survives, its missing green and blue take the light away.
    EXPECT_GT(mean(W / 2, H / 2, 0), 200);
    EXPECT_LT(mean(W / 2, H / 2, 1), 3);
    EXPECT_LT(mean(W / 2, H / 2, 2), 3);
}

TEST_F(PerPixelLightingTest, SpotConeStaysWithTheLightWhenTheMeshMoves)
{
    loadShowShaders();
    const std::string spot = "SpotLight {\nName \"s\"\nCutoff 20\nLength 10\nDiffuse 1 1 1 1\n" + at(0, 0, -3) + "}\n";
    for (float shift : {0.0f, 1.0f}) {
        makeScene("PerPixelLighting", eye(0, EYE_Z) + meshNode("wall.msh", shift, 0, 0) + spot);
        frame();
        // The cone's edge lies 3 tan 20 = 1.09 off its axis.
        EXPECT_GT(mean(W / 2, H / 2), 200) << "shift " << shift;
        EXPECT_LT(mean(columnOf(1.4f), H / 2), 10) << "shift " << shift;
        EXPECT_LT(mean(columnOf(-0.5f), H / 2, 0, 1), mean(W / 2, H / 2)) << "shift " << shift;
    }
}

TEST_F(PerPixelLightingTest, WithoutTheLightShadersTheBasePassStillDrawsAndSaysSoOnce)
{
    scenetest::LogCapture log;
    makeWall(pointLight("a", 0, 0, -1, 3) + "SpotLight {\nName \"s\"\nCutoff 20\nLength 10\n" + at(0, 0, -3) + "}\n");
    glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
    frame();
    frame();
    glClearColor(0, 0, 0, 0);
    // No light was added: the base pass multiplies the white wall onto the clear.
    EXPECT_NEAR(mean(W / 2, H / 2), 128, 2);
    std::string text = log.text();
    for (const char* shader : {"PerPixelPointLightShader", "PerPixelSpotLightShader"}) {
        std::string line = std::string("no shader \"") + shader + "\"";
        size_t first = text.find(line);
        EXPECT_NE(first, std::string::npos) << text;
        EXPECT_EQ(text.find(line, first + 1), std::string::npos) << "logged once: " << text;
    }
}

TEST_F(PerPixelLightingTest, ZeroRadiusLightAddsNoLight)
{
    loadShowShaders();
    // The wall's row across the window.
    auto row = [&] { return readPixels(0, H / 2, W, 1); };
    auto same = [](const std::vector<RGBA>& a, const std::vector<RGBA>& b) {
        for (size_t i = 0; i < a.size(); ++i)
            if (std::abs(a[i].r - b[i].r) > 1 || std::abs(a[i].g - b[i].g) > 1 || std::abs(a[i].b - b[i].b) > 1)
                return false;
        return true;
    };
    // On a grey clear, so that a pass drawn for the light shows even when it adds nothing.
    glClearColor(0.25f, 0.25f, 0.25f, 1.0f);
    makeWall(pointLight("a", 1, 0, -1, 3));
    frame();
    std::vector<RGBA> lit = row();
    makeWall("");
    frame();
    std::vector<RGBA> unlit = row();
    for (const char* radius : {"0 3 3", "3 0 3", "3 3 0"}) {
        std::string flat = "PointLight {\nName \"flat\"\nRadius " + std::string(radius) + "\nSize 0\n" + at(0, 0, -1) + "}\n";
        makeWall(flat + pointLight("a", 1, 0, -1, 3));
        frame();
        EXPECT_LT(mean(columnOf(-1.0f), H / 2), mean(columnOf(1.0f), H / 2) * 0.7) << radius;
        EXPECT_NEAR(mean(columnOf(1.0f), H / 2), 255 * 0.889 * 0.707, 12) << radius;
        EXPECT_TRUE(same(row(), lit)) << radius << ": the frame of the other light alone";
        // Alone it has no pass: the frame is the one without lights.
        makeWall(flat);
        frame();
        EXPECT_TRUE(same(row(), unlit)) << radius << ": the frame without lights";
    }
    EXPECT_NEAR(unlit[W / 2].r, 64, 2) << "the white wall multiplied onto the clear";
    glClearColor(0, 0, 0, 1);
}

} // namespace
