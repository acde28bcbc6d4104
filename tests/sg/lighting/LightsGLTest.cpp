// The light nodes and the light allocator under a real context, and their
// light read back from the window.
#include "sg/SceneTestSupport.h"

#include "core/Logger.h"
#include "math/EulerCamera.h"
#include "render/CameraMgr.h"
#include "render/ShaderMgr.h"
#include "sg/Scene.h"
#include "sg/lighting/DefaultLighting.h"
#include "sg/lighting/DirectionalLight.h"
#include "sg/lighting/PointLight.h"
#include "sg/lighting/SpotLight.h"
#include "support/GLTestContext.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Window size in pixels, used for every pixel read below.
const int W = GLTestContext::WIDTH;
const int H = GLTestContext::HEIGHT;

class LightsGLTest : public GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        CameraMgr::instance->clear();
        CameraMgr::instance->setViewport(W, H);
        // The allocator is sized to the driver's light count, so each number it hands out is a
        // light GL can enable.
        int limit = 0;
        glGetIntegerv(GL_MAX_LIGHTS, &limit);
        SG::Light::resetAllocator(limit);
    }
    void TearDown() override
    {
        CameraMgr::instance->clear();
        // Leaves fixed-function lighting off for the next test, whatever the test body did.
        glDisable(GL_LIGHTING);
        GLTest::TearDown();
    }
    // A scene of the given script body under a DefaultLighting root, seen by
    // a camera at (0, 0, −5) looking along +Z.
    std::unique_ptr<SG::Scene> sceneOf(const std::string& body)
    {
        auto scene = std::make_unique<SG::Scene>();
        // The camera is keyframed to z = −5 on channel 2, so the scene's origin sits at the
        // window's centre, five units ahead.
        scene->setRoot(scenetest::parse("DefaultLighting {\nCamera {\nName \"eye\"\nActive yes\nFOV 60\n" +
                                        scenetest::lwKeyframer(scenetest::lwChannel(2, -5)) + "}\n" + body + "}\n"));
        EXPECT_NE(scene->getRoot(), nullptr);
        return scene;
    }
    // Update runs before the clear and render so lights and transforms are current for the drawn
    // frame; lighting is on only around render, which keeps the pixel reads and later GL calls
    // unlit.
    void frame(SG::Scene& scene)
    {
        scene.update(0.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_LIGHTING);
        scene.render();
        glDisable(GL_LIGHTING);
    }
    // Red of one window pixel, 0 to 255.
    int red(int x, int y) { return readPixel(x, y).r; }
};

TEST_F(LightsGLTest, AllocatorHandsOutTheLowestFreeNumbers)
{
    // Eight numbers, so the ninth light of the loop finds the table full.
    SG::Light::resetAllocator(8);
    std::vector<std::unique_ptr<SG::DirectionalLight>> lights;
    scenetest::LogCapture log;
    for (int i = 0; i < 9; ++i) {
        lights.push_back(std::make_unique<SG::DirectionalLight>());
        lights.back()->switchOn();
    }
    // Numbers come out in order: the i-th light switched on gets GL_LIGHT0 + i.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(lights[i]->getLightNumber(), GL_LIGHT0 + i);
    // The ninth gets none, is disabled and says so.
    EXPECT_EQ(lights[8]->getLightNumber(), 0);
    EXPECT_FALSE(lights[8]->isEnabled());
    EXPECT_NE(log.text().find("ERROR! Unable to aquire light. To many lights in scene."), std::string::npos);

    // Off and on again: the lowest free number, not the old one.
    lights[5]->switchOff();
    // With 2 and 5 both free, switching 5 back on takes 2, the lowest; GL_LIGHT5 stays disabled
    // and GL_LIGHT2 is enabled again.
    lights[2]->switchOff();
    lights[5]->switchOn();
    EXPECT_EQ(lights[5]->getLightNumber(), GL_LIGHT0 + 2);
    EXPECT_FALSE(glIsEnabled(GL_LIGHT5));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT2));
    for (auto& light : lights)
        light->switchOff();
    // The used set is a bit per number; all nine switched off leaves no bit set.
    EXPECT_EQ(SG::Light::getUsedLights(), 0u);
    EXPECT_TRUE(takeGLErrors().empty());
}

TEST_F(LightsGLTest, AllocatorNeverPassesItsTableOf32)
{
    // Asked for 64, the allocator still stops at 32 numbers: the 33rd light gets 0, and 32 taken
    // numbers set all 32 bits, 0xffffffff.
    SG::Light::resetAllocator(64);
    std::vector<std::unique_ptr<SG::SpotLight>> lights;
    for (int i = 0; i < 33; ++i) {
        lights.push_back(std::make_unique<SG::SpotLight>());
        // enable() runs while the light holds no number; the number is then set straight from
        // acquireLight().
        lights.back()->lightNumber = 0;
        lights.back()->enable();
        // Only the numbers, no GL: the driver here has fewer than 32 lights.
        lights.back()->lightNumber = SG::Light::acquireLight();
    }
    EXPECT_EQ(lights[31]->getLightNumber(), GL_LIGHT0 + 31);
    EXPECT_EQ(lights[32]->getLightNumber(), 0);
    EXPECT_EQ(SG::Light::getUsedLights(), 0xffffffffu);
    // The numbers are dropped by hand, not switched off, and the table is reset to 8 so the next
    // test starts empty.
    for (auto& light : lights)
        light->lightNumber = 0;
    SG::Light::resetAllocator(8);
}

TEST_F(LightsGLTest, DisabledLightsHoldNoLightButAreSwitchedOff)
{
    SG::Group root;
    SG::Group* hidden = new SG::Group;
    root.addChild(hidden);
    SG::DirectionalLight* below = new SG::DirectionalLight;
    hidden->addChild(below);
    SG::SpotLight* disabled = new SG::SpotLight;
    disabled->disable();
    root.addChild(disabled);
    root.switchLightsOn();
    EXPECT_NE(below->getLightNumber(), 0);
    EXPECT_EQ(disabled->getLightNumber(), 0);
    // The group is disabled only after its light holds a number: switching off still reaches it,
    // while switching on again skips it.
    hidden->disable();
    root.switchLightsOff();
    EXPECT_EQ(below->getLightNumber(), 0) << "switching off reaches lights under a disabled group";
    root.switchLightsOn();
    EXPECT_EQ(below->getLightNumber(), 0);
    root.switchLightsOff();
    EXPECT_EQ(SG::Light::getUsedLights(), 0u);
}

TEST_F(LightsGLTest, DirectionsFollowTheWorldRotation)
{
    // No keyframer: the scripted direction gives way to a light along +Z.
    auto tree = std::unique_ptr<SG::Group>(scenetest::parse(
        "DefaultLighting {\nDirectionalLight {\nName \"sun\"\nDirection 1 0 0\n}\n"
        "SpotLight {\nName \"spot\"\nPosition 9 9 9\n" +
        scenetest::lwKeyframer(scenetest::lwChannel(0, 3) + scenetest::lwChannel(3, 1.5707963f)) + "}\n}\n"));
    ASSERT_TRUE(tree);
    // The static casts rely on the parsed names; a missing name would give null.
    SG::DirectionalLight* sun = static_cast<SG::DirectionalLight*>(tree->find("sun"));
    SG::SpotLight* spot = static_cast<SG::SpotLight*>(tree->find("spot"));
    // After loading, the scripted direction 1 0 0 reads back as −1 in x; the first update, with no
    // keyframer rotation, turns it to −1 in z.
    EXPECT_FLOAT_EQ(sun->direction.x, -1.0f);
    tree->update(0.0f);
    EXPECT_FLOAT_EQ(sun->direction.z, -1.0f);
    // The spot light takes the world transform of the update before.
    tree->update(0.0f);
    EXPECT_NEAR(spot->lightPosition.x, 3.0f, 1e-5f);
    EXPECT_NEAR(spot->direction.x, 1.0f, 1e-5f);
    EXPECT_NEAR(spot->direction.z, 0.0f, 1e-5f);
}

TEST_F(LightsGLTest, SpotLightLengthAndCopy)
{
    SG::SpotLight spot;
    spot.setLength(2.0f);
    // The sphere's radius is the length times √3: length 2 gives 3.464.
    EXPECT_NEAR(spot.boundingSphere.radius, 2.0f * std::sqrt(3.0f), 1e-5f);
    spot.setCutoff(25.0f);
    spot.setExponent(3.0f);
    spot.setDiffuse(0.1f, 0.2f, 0.3f, 0.4f);
    spot.setAttenuation(1, 2, 3);
    SG::SpotLight copy;
    spot.copyTo(copy);
    EXPECT_EQ(copy.cutoff, 25.0f);
    EXPECT_EQ(copy.exponent, 3.0f);
    EXPECT_EQ(copy.length, 2.0f);
    EXPECT_EQ(copy.diffuse[2], 0.3f);
    EXPECT_EQ(copy.attenuation[2], 3.0f);
    // The copy takes the settings but no light number.
    EXPECT_EQ(copy.getLightNumber(), 0);
}

TEST_F(LightsGLTest, DirectionalLightLightsTheFaceTurnedToIt)
{
    // The quad faces −Z, towards the camera; the light comes from −Z.
    auto scene = sceneOf("DirectionalLight {\nDiffuse 1 1 1 1\nAmbient 0 0 0 1\n}\n");
    // A white quad facing −Z, lit head-on by a full diffuse light with no ambient, reads full red,
    // 255.
    SG::Group* quad = new scenetest::QuadNode(1, 1, 1, true, 10);
    scene->getRoot()->addChild(quad);
    frame(*scene);
    EXPECT_NEAR(red(W / 2, H / 2), 255, 3);

    // Turned away (heading 180 degrees: the light from +Z): dark.
    auto away = sceneOf("DirectionalLight {\nDiffuse 1 1 1 1\n" +
                        scenetest::lwKeyframer(scenetest::lwChannel(3, 3.1415927f)) + "}\n");
    away->getRoot()->addChild(new scenetest::QuadNode(1, 1, 1, true, 10));
    frame(*away); // the direction follows the rotation from the second update on
    frame(*away);
    // Lit from behind with no ambient, the facing side gets nothing.
    EXPECT_LE(red(W / 2, H / 2), 3);
    EXPECT_TRUE(takeGLErrors().empty());
    // The scene leaves the allocator empty once drawn.
    EXPECT_EQ(SG::Light::getUsedLights(), 0u) << "the scene switches its lights off";
}

TEST_F(LightsGLTest, SpotLightLightsItsConeOnly)
{
    // From the camera's place along +Z, 10 degrees wide, onto a quad 5 away.
    auto scene = sceneOf("SpotLight {\nDiffuse 1 1 1 1\nCutoff 10\n" +
                         scenetest::lwKeyframer(scenetest::lwChannel(2, -5)) + "}\n");
    scene->getRoot()->addChild(new scenetest::QuadNode(1, 1, 1, true, 10));
    frame(*scene);
    // Two frames, as the spot's direction follows its transform from the second update on.
    frame(*scene);
    EXPECT_GT(red(W / 2, H / 2), 200);
    // Sixty pixels off centre lies outside a 10 degree cone five units out.
    EXPECT_LE(red(W / 2 + 60, H / 2), 3) << "outside the cone";
    EXPECT_LE(red(10, 10), 3);
    EXPECT_TRUE(takeGLErrors().empty());
}

TEST_F(LightsGLTest, ValuesOpenGLRefusesAreHeldInRangeAtLoad)
{
    // OpenGL refuses a spot cutoff outside 0..90 (but 180), an exponent
    // outside 0..128 and a negative attenuation, at every switch-on.
    const struct {
        const char* block;
        const char* line;
        float cutoff, exponent, linear;
        // Whether the load logs a line holding "used" for a value it changed.
        bool logged;
    } cases[] = {
        {"SpotLight", "Cutoff 45", 45, 0, 0, false},
        {"SpotLight", "Cutoff 90", 90, 0, 0, false},
        {"SpotLight", "Cutoff 180", 180, 0, 0, false},
        {"SpotLight", "Cutoff 0", 0, 0, 0, false},
        {"SpotLight", "Cutoff 120", 90, 0, 0, true},
        {"SpotLight", "Cutoff 181", 90, 0, 0, true},
        {"SpotLight", "Cutoff -5", 0, 0, 0, true},
        {"SpotLight", "Exponent 128", 180, 128, 0, false},
        {"SpotLight", "Exponent 200", 180, 128, 0, true},
        {"SpotLight", "Exponent -1", 180, 0, 0, true},
        {"SpotLight", "Attenuation 1 -0.5 0", 180, 0, 0, true},
        {"DirectionalLight", "Attenuation 1 0.25 -2", 0, 0, 0.25f, true},
    };
    for (const auto& c : cases) {
        scenetest::LogCapture log;
        auto scene = sceneOf(std::string(c.block) + " {\nName \"light\"\nDiffuse 1 1 1 1\n" + c.line + "\n}\n");
        auto* light = dynamic_cast<SG::Light*>(scene->getRoot()->find("light"));
        ASSERT_NE(light, nullptr);
        // Cases that leave cutoff unset expect 180 and those leaving exponent unset expect 0, the
        // values a spot light loads with.
        if (auto* spot = dynamic_cast<SG::SpotLight*>(light)) {
            EXPECT_EQ(spot->cutoff, c.cutoff) << c.line;
            EXPECT_EQ(spot->exponent, c.exponent) << c.line;
        }
        EXPECT_EQ(light->attenuation[1], c.linear) << c.line;
        // Every factor, not only the one checked above, must end non-negative.
        for (float factor : light->attenuation)
            EXPECT_GE(factor, 0.0f) << c.line;
        // Two frames switch the light on and send its values to GL twice; no GL error may follow.
        frame(*scene);
        frame(*scene);
        EXPECT_TRUE(takeGLErrors().empty()) << c.line;
        EXPECT_EQ(log.text().find("used") != std::string::npos, c.logged) << c.line;
    }
}

TEST_F(LightsGLTest, PointLightDrawsItsSpriteWithoutAShader)
{
    // Size 0.5 and red colour draw a sprite at the origin with no shader bound; Radius 2 2 2 is
    // set too.
    auto scene = sceneOf("PointLight {\nSize 0.5\nColor 1 0 0 1\nRadius 2 2 2\n}\n");
    frame(*scene);
    RGBA centre = readPixel(W / 2, H / 2);
    EXPECT_NEAR(centre.r, 255, 2);
    EXPECT_NEAR(centre.g, 0, 2);
    // A corner pixel stays at the black clear.
    EXPECT_NEAR(readPixel(5, 5).r, 0, 2);
    EXPECT_TRUE(takeGLErrors().empty());
}

} // namespace
