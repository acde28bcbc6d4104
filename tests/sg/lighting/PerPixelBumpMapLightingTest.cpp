// The bump-mapped lighting root through the show's bump shader: its light
// passes, the depth state it leaves and its plain fall-back.
#include "sg/lighting/LightingSceneFixture.h"

#include "sg/lighting/PerPixelBumpMapLighting.h"

#include <string>

namespace {

const float EYE_Z = -5.0f;

class PerPixelBumpMapLightingTest : public LightingSceneTest {
protected:
    void SetUp() override
    {
        LightingSceneTest::SetUp();
        scenetest::registerMesh(scenetest::squareMesh("bump.msh", 2.0f, 16, false, true));
    }
    void makeWall(const std::string& lights)
    {
        makeScene("PerPixelBumpMapLighting", eye(0, EYE_Z) + meshNode("bump.msh", 0, 0, 0, "BUMPMAP") + lights);
    }
    // The mean red over a wider patch about a point of the wall, so the studs average out.
    double brightness(float x) { return mean(column(x, 0.0f, EYE_Z), H / 2, 0, 8); }
};

TEST_F(PerPixelBumpMapLightingTest, BrightnessFollowsTheLight)
{
    loadShowShaders();
    const std::string dim = "0.3 0.3 0.3 1";
    makeWall(pointLight("a", -1, 0, -1, 3, dim));
    frame();
    double leftA = brightness(-1.0f), rightA = brightness(1.0f);
    EXPECT_GT(leftA, 40);
    EXPECT_GT(leftA, rightA * 2.0);

    makeWall(pointLight("b", 1, 0, -1, 3, dim));
    frame();
    double leftB = brightness(-1.0f), rightB = brightness(1.0f);
    EXPECT_GT(rightB, leftB * 2.0);
    EXPECT_NEAR(rightB, leftA, leftA * 0.15) << "the mirror image";

    // The first light lays the wall down, the second adds onto it.
    makeWall(pointLight("a", -1, 0, -1, 3, dim) + pointLight("b", 1, 0, -1, 3, dim));
    frame();
    EXPECT_NEAR(brightness(-1.0f), leftA + leftB, 6);
    EXPECT_NEAR(brightness(1.0f), rightA + rightB, 6);
}

TEST_F(PerPixelBumpMapLightingTest, EveryNodeIsLitFromWhereTheLightIsInItsOwnFrame)
{
    // Two halves of the wall, each a node of its own, placed and turned:
    // the light's and the eye's place in each node's frame reach the
    // programs for that node, whichever node comes first.
    loadShowShaders();
    scenetest::registerMesh(scenetest::squareMesh("half.msh", 1.0f, 8, false, true));
    const std::string dim = "0.3 0.3 0.3 1";
    // One of them static, drawn from a vertex buffer.
    scenetest::registerMesh(scenetest::squareMesh("static half.msh", 1.0f, 8, false, true));
    auto half = [](const char* name, float x, float bank) {
        const bool fixed = x < 0.0f;
        return std::string("Mesh {\nName \"") + name + "\"\nType BUMPMAP" + (fixed ? " STATIC" : "") +
               "\nObject \"" + (fixed ? "static half.msh" : "half.msh") + "\"\n" +
               scenetest::lwKeyframer(scenetest::lwChannel(0, x) + scenetest::lwChannel(5, bank)) + "}\n";
    };
    for (float lightX : {-1.0f, 1.0f}) {
        double lit[2][2];
        for (int order = 0; order < 2; ++order) {
            const std::string left = half("left", -1.0f, 0.0f), right = half("right", 1.0f, 1.5708f);
            makeScene("PerPixelBumpMapLighting",
                      eye(0, EYE_Z) + (order ? right + left : left + right) + pointLight("a", lightX, 0, -1, 3, dim));
            frame();
            lit[order][0] = brightness(-1.0f);
            lit[order][1] = brightness(1.0f);
        }
        const int near = lightX < 0 ? 0 : 1;
        for (int order = 0; order < 2; ++order) {
            EXPECT_GT(lit[order][near], 40) << "light at " << lightX << ", order " << order;
            EXPECT_GT(lit[order][near], lit[order][1 - near] * 2.0) << "light at " << lightX << ", order " << order;
        }
        EXPECT_NEAR(lit[0][near], lit[1][near], 4) << "light at " << lightX;
    }
}

TEST_F(PerPixelBumpMapLightingTest, OctreeIsLitWhereTheLightReaches)
{
    loadShowShaders();
    const std::string dim = "0.3 0.3 0.3 1";
    makeWall(pointLight("a", -1, 0, -1, 3, dim));
    frame();
    double meshLeft = brightness(-1.0f);
    // The same wall split into leaves of a quarter of its side.
    makeScene("PerPixelBumpMapLighting", eye(0, EYE_Z) +
                                             "Octree {\nType BUMPMAP\nMaxTris 8\nBoxSide 1\nMaxDepth 4\n"
                                             "Object \"bump.msh\"\n}\n" +
                                             pointLight("a", -1, 0, -1, 3, dim));
    frame();
    EXPECT_NEAR(brightness(-1.0f), meshLeft, 4);
    EXPECT_GT(brightness(-1.0f), brightness(1.0f) * 2.0);
}

TEST_F(PerPixelBumpMapLightingTest, CulledRenderLeavesDepthWritesOn)
{
    loadShowShaders();
    makeWall(pointLight("a", 0, 0, -1, 3));
    frame();
    GLboolean writes = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &writes);
    EXPECT_EQ(writes, GL_TRUE);
    // The next frame's depth clear clears.
    glClear(GL_DEPTH_BUFFER_BIT);
    float depth = 0.0f;
    glReadPixels(W / 2, H / 2, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    EXPECT_FLOAT_EQ(depth, 1.0f);
}

TEST_F(PerPixelBumpMapLightingTest, WithoutTheBumpShaderTheTreeDrawsPlainAndSaysSoOnce)
{
    scenetest::LogCapture log;
    makeWall(pointLight("a", 0, 0, -1, 3));
    frame();
    frame();
    // The wall's own draw: white.
    EXPECT_NEAR(mean(W / 2, H / 2), 255, 2);
    std::string text = log.text();
    const std::string line = "no shader \"PerPixelBumpMapShader\"";
    size_t first = text.find(line);
    EXPECT_NE(first, std::string::npos) << text;
    EXPECT_EQ(text.find(line, first + 1), std::string::npos) << "logged once: " << text;
}

} // namespace
