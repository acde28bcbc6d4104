// The camera node, scenes and the scene registry.
#include "SceneTestSupport.h"

#include "anim/KeyframerLW.h"
#include "core/Logger.h"
#include "math/EulerCamera.h"
#include "math/Frustum.h"
#include "render/CameraMgr.h"
#include "sg/Camera.h"
#include "sg/Scene.h"
#include "sg/SceneMgr.h"
#include "sg/lighting/DirectionalLight.h"
#include "support/GLTestContext.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Both ends clear the camera registry, so cameras left by one test's nodes can neither become
// current nor hold a name in the next test.
class CameraNodeTest : public ::testing::Test {
protected:
    void SetUp() override { CameraMgr::instance->clear(); }
    void TearDown() override { CameraMgr::instance->clear(); }
};

// The group's channel 1 lifts everything by 2 and the camera's channel 0 moves it 3 along X, so
// the camera should sit at (3, 2), its world position taken from both keyframers.
TEST_F(CameraNodeTest, CameraFollowsTheNodesWorldTransform)
{
    // Heading +90 degrees (world rotation Ry(90°)) looks along +X.
    std::unique_ptr<SG::Group> root(scenetest::parse(
        "DefaultLighting {\nGroup {\n" + scenetest::lwKeyframer(scenetest::lwChannel(1, 2)) + "Camera {\nName \"eye\"\n" +
        scenetest::lwKeyframer(scenetest::lwChannel(0, 3) + scenetest::lwChannel(3, 1.5707963f) +
                               scenetest::lwChannel(6, 5)) +
        "}\n}\n}\n"));
    ASSERT_TRUE(root);
    SG::Camera* node = static_cast<SG::Camera*>(root->find("eye"));
    root->update(0.0f);
    EulerCamera* camera = node->getCamera();
    // The node registers its camera under the block's name.
    EXPECT_EQ(CameraMgr::instance->findCamera("eye"), camera);
    EXPECT_NEAR(camera->position.x, 3.0f, 1e-5f);
    EXPECT_NEAR(camera->position.y, 2.0f, 1e-5f);
    // Direction and up are read only after updateBasis has worked them out from the camera's
    // state.
    camera->updateBasis();
    EXPECT_NEAR(camera->direction.x, 1.0f, 1e-5f);
    EXPECT_NEAR(camera->direction.z, 0.0f, 1e-5f);
    EXPECT_NEAR(camera->up.y, 1.0f, 1e-5f);
    // The scale channel never reaches the camera node's matrix.
    EXPECT_FLOAT_EQ(node->worldScale.x, 1.0f);
}

TEST_F(CameraNodeTest, ActiveCameraBecomesCurrentAndFovFollowsItsEnvelope)
{
    // Camera "two" is the only active one, and its FovAmount ramp gives 45 at time 0.5, halfway
    // between 30 and 60; the third block has no name.
    std::unique_ptr<SG::Group> root(scenetest::parse(
        "DefaultLighting {\nCamera {\nName \"one\"\n}\nCamera {\nName \"two\"\nActive yes\nClipPlanes 2 300\n"
        "FovAmount {\n" +
        scenetest::rampEnvelope(0, 30, 1, 60) + "}\n}\nCamera {\n}\n}\n"));
    ASSERT_TRUE(root);
    Camera* one = CameraMgr::instance->findCamera("one");
    Camera* two = CameraMgr::instance->findCamera("two");
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    // Parsing alone leaves the first registered camera current; only the update switches it to the
    // active one.
    EXPECT_EQ(CameraMgr::instance->current, one) << "the first registered is current at first";
    root->update(0.5f);
    EXPECT_EQ(CameraMgr::instance->current, two);
    EXPECT_NEAR(two->fov, 45.0f, 1e-4f);
    EXPECT_EQ(two->nearDistance, 2.0f);
    EXPECT_EQ(two->farDistance, 300.0f);
    // A block without a name gives the camera the node's empty name.
    EXPECT_NE(CameraMgr::instance->findCamera(""), nullptr);
}

TEST_F(CameraNodeTest, CameraTheRegistryRefusesGoesWithItsNode)
{
    // While "SG_Camera0" is taken, a new node's camera is refused; the node
    // owns it then (the sanitizer build sees a leak otherwise).
    SG::Camera first;
    // Both nodes are made without a name, and the checks below show the first registers while the
    // second is refused.
    auto second = std::make_unique<SG::Camera>();
    EXPECT_TRUE(first.isRegistered());
    EXPECT_FALSE(second->isRegistered());
    second->setActive(true);
    // A refused camera still becomes current when its node is active and updated, which is why
    // deleting that node must clear it.
    second->update(0.0f);
    EXPECT_EQ(CameraMgr::instance->current, second->getCamera());
    second.reset();
    EXPECT_EQ(CameraMgr::instance->current, nullptr) << "no current camera left dangling";
}

// Names are compared as they stand: the backslash and slash paths are two scenes, case counts, and
// a null scene is not added.
TEST(SceneMgrTest, ScenesAreFoundByTheirExactFileName)
{
    SG::SceneMgr& scenes = *SG::SceneMgr::instance;
    scenes.clear();
    for (const char* name : {"data\\scene\\a.scene", "data/scene/a.scene"}) {
        SG::Scene* scene = new SG::Scene;
        scene->setName(name);
        scenes.add(scene);
    }
    scenes.add(nullptr);
    EXPECT_EQ(scenes.count(), 2);
    ASSERT_NE(scenes.find("data\\scene\\a.scene"), nullptr);
    EXPECT_NE(scenes.find("data\\scene\\a.scene"), scenes.find("data/scene/a.scene"));
    EXPECT_EQ(scenes.find("DATA\\scene\\a.scene"), nullptr);
    scenes.clear();
    EXPECT_EQ(scenes.count(), 0);
    EXPECT_EQ(scenes.find("data/scene/a.scene"), nullptr);
}

// Resets the light allocator as well as the cameras, so light slots taken in earlier tests do not
// carry over.
class SceneRenderTest : public GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        CameraMgr::instance->clear();
        SG::Light::resetAllocator(8);
    }
    void TearDown() override
    {
        CameraMgr::instance->clear();
        GLTest::TearDown();
    }
};

// There are two cases. A scene with no root draws nothing and leaves element 0 of the projection
// at 1. A scene with a root but no current camera draws nothing and logs the missing camera once,
// even though it is rendered twice.
TEST_F(SceneRenderTest, WithoutRootOrCameraNothingIsDrawn)
{
    SG::Scene empty;
    empty.render();
    glMatrixMode(GL_PROJECTION);
    float projection[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glMatrixMode(GL_MODELVIEW);
    EXPECT_EQ(projection[0], 1.0f) << "no camera set-up without a root";

    scenetest::LogCapture log;
    SG::Scene scene;
    scene.setName("lonely.scene");
    scene.setRoot(scenetest::parse("DefaultLighting {\n}\n"));
    scene.getRoot()->addChild(new scenetest::QuadNode(1, 0, 0, false, 100));
    ASSERT_EQ(CameraMgr::instance->current, nullptr);
    scene.update(0.0f);
    scene.render();
    // A second render checks that the message is not repeated.
    scene.render();
    expectPixel(GLTestContext::WIDTH / 2, GLTestContext::HEIGHT / 2, {0, 0, 0, 255});
    std::string text = log.text();
    auto first = text.find("\"lonely.scene\" has no camera");
    EXPECT_NE(first, std::string::npos) << text;
    // first + 20 lands inside the first message's "has no camera", so only a later message can
    // match.
    EXPECT_EQ(text.find("has no camera", first + 20), std::string::npos) << "logged once";
    EXPECT_TRUE(takeGLErrors().empty());
}

TEST_F(SceneRenderTest, DeletingASceneSwitchesItsLightsOff)
{
    auto scene = std::make_unique<SG::Scene>();
    scene->setRoot(scenetest::parse("DefaultLighting {\nDirectionalLight {\nName \"sun\"\n}\n}\n"));
    // Switching lights on takes an allocator slot and enables GL_LIGHT0; the scene's destructor
    // must give both back.
    scene->getRoot()->switchLightsOn();
    EXPECT_NE(SG::Light::getUsedLights(), 0u);
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    scene.reset();
    EXPECT_EQ(SG::Light::getUsedLights(), 0u);
    EXPECT_FALSE(glIsEnabled(GL_LIGHT0));
}

// The camera sits at z −5. The red quad at z −20 is behind it, and the child group's +20 puts the
// green quad at world z 0, in front. Green at the centre shows that a culled node's child is still
// drawn.
TEST_F(SceneRenderTest, CulledNodesAreNotDrawnButTheirChildrenAre)
{
    CameraMgr::instance->setViewport(GLTestContext::WIDTH, GLTestContext::HEIGHT);
    SG::Scene scene;
    scene.setRoot(scenetest::parse("DefaultLighting {\nCamera {\nActive yes\n" +
                                   scenetest::lwKeyframer(scenetest::lwChannel(2, -5)) + "}\n}\n"));
    // Behind the camera, a red quad; its child is moved back in front, green.
    auto* back = new scenetest::QuadNode(1, 0, 0, false, 100);
    back->setKeyframer(scenetest::keyframer(scenetest::lwChannel(2, -20)));
    SG::Group* forward = new SG::Group;
    forward->setKeyframer(scenetest::keyframer(scenetest::lwChannel(2, 20)));
    auto* front = new scenetest::QuadNode(0, 1, 0, false, 1);
    back->addChild(forward);
    forward->addChild(front);
    scene.getRoot()->addChild(back);
    scene.update(0.0f);
    scene.render();
    expectPixel(GLTestContext::WIDTH / 2, GLTestContext::HEIGHT / 2, {0, 255, 0, 255});
    // Under the lighting root the passes draw from the collected list.
    List visible;
    Frustum frustum;
    // Built from the camera that the active node made current.
    frustum.fromCamera(*CameraMgr::instance->current);
    scene.getRoot()->collectVisible(frustum, visible);
    bool backListed = false, frontListed = false;
    for (ListNode* n = visible.first; n; n = n->next) {
        backListed |= n->value == back;
        frontListed |= n->value == front;
    }
    visible.freeNodes();
    EXPECT_FALSE(backListed);
    EXPECT_TRUE(frontListed);
}

} // namespace
