// A scene's first update, and its first after its time jumped, draws what
// the same update repeated draws; ordinary steps keep the one-update lag of
// the lights and metaballs.
#include "sg/SceneTestSupport.h"

#include "render/CameraMgr.h"
#include "sg/Scene.h"
#include "sg/SceneMgr.h"
#include "sg/lighting/DirectionalLight.h"
#include "sg/lighting/SpotLight.h"
#include "sg/metaballs/CubeGrid.h"
#include "sg/metaballs/MetaballGrid.h"
#include "support/GLTestContext.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using scenetest::lwChannel;
using scenetest::lwKeyframer;
using scenetest::rampEnvelope;

const int W = GLTestContext::WIDTH;
const int H = GLTestContext::HEIGHT;

// A keyframer channel that runs from v0 at 0 s to v1 at 4 s.
std::string ramp(int channel, float v0, float v1)
{
    return "Channel " + std::to_string(channel) + "\n" + rampEnvelope(0.0f, v0, 4.0f, v1);
}

std::string sphere(float radius, const std::string& channels)
{
    return "MetaObject {\nType SPHERE\nRadius " + std::to_string(radius) + "\n" + lwKeyframer(channels) + "}\n";
}

// The nodes of each kind whose update follows the transform of the update before.
struct Kind {
    const char* what;
    std::string body;
    bool floor; // a lit quad filling the view behind the nodes
};

const std::vector<Kind>& kinds()
{
    static const std::vector<Kind> list = {
        {"directional light turned by its keyframer",
         "DirectionalLight {\nDiffuse 1 1 1 1\n" + lwKeyframer(ramp(3, 0.0f, 2.4f)) + "}\n", true},
        {"directional light under a turning group",
         "Group {\n" + lwKeyframer(ramp(4, -1.2f, 1.2f)) + "DirectionalLight {\nDiffuse 1 1 1 1\n" +
             lwKeyframer(lwChannel(3, 0.3f)) + "}\n}\n",
         true},
        {"spot light moved and turned by its keyframer",
         "SpotLight {\nDiffuse 1 1 1 1\nCutoff 15\n" +
             lwKeyframer(ramp(0, -12.0f, 12.0f) + lwChannel(2, -20) + ramp(3, 0.4f, -0.4f)) + "}\n",
         true},
        {"metaball spheres moving apart",
         "DirectionalLight {\nDiffuse 1 1 1 1\n}\nCubeGrid {\nGridSize 24\nThreshold 0.02\n" +
             sphere(7, ramp(0, -1.0f, -10.0f) + ramp(1, 0.0f, 4.0f)) + sphere(6, ramp(0, 1.0f, 9.0f)) + "}\n",
         false},
        {"metaball torus and cube turning",
         "DirectionalLight {\nDiffuse 1 1 1 1\n}\nCubeGrid {\nGridSize 24\nThreshold 0.02\n"
         "MetaObject {\nType TORUS\nRevolution 7\nDisk 2.5\n" +
             lwKeyframer(ramp(0, -3.0f, 3.0f) + ramp(4, 0.0f, 3.0f) + ramp(5, 0.0f, 1.5f)) +
             "}\nMetaObject {\nType CUBE\nN 4\nSide 6\n" + lwKeyframer(ramp(1, -6.0f, 6.0f) + ramp(3, 0.0f, 2.0f)) +
             "}\n}\n",
         false},
    };
    return list;
}

class SceneFirstUpdateTest : public scenetest::SceneGLTest {
protected:
    // The kind under a DefaultLighting root, seen from (0, 0, −40) along +Z.
    static std::unique_ptr<SG::Scene> sceneOf(const Kind& kind)
    {
        auto scene = std::make_unique<SG::Scene>();
        scene->setRoot(scenetest::parse("DefaultLighting {\nCamera {\nName \"eye\"\nActive yes\nFOV 60\n"
                                        "ClipPlanes 1 200\n" +
                                        lwKeyframer(lwChannel(2, -40)) + "}\n" + kind.body + "}\n"));
        EXPECT_NE(scene->getRoot(), nullptr) << kind.what;
        if (scene->getRoot() && kind.floor)
            scene->getRoot()->addChild(new scenetest::QuadNode(1, 1, 1, true, 30));
        return scene;
    }
    // Draws the scene as it stands and reads the window back.
    std::vector<uint8_t> frame(SG::Scene& scene)
    {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_LIGHTING);
        scene.render();
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
        std::vector<uint8_t> pixels(size_t(W) * H * 4);
        glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }
    static int differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
    {
        int count = 0;
        for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4)
            count += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2];
        return count;
    }
    static int lit(const std::vector<uint8_t>& a)
    {
        int count = 0;
        for (size_t i = 0; i + 3 < a.size(); i += 4)
            count += a[i] > 8;
        return count;
    }
    // What the lights and the metaball field hold after an update.
    static std::vector<float> carried(SG::Group& node)
    {
        std::vector<float> values;
        if (auto* light = dynamic_cast<SG::DirectionalLight*>(&node))
            values = {light->direction.x, light->direction.y, light->direction.z};
        if (auto* spot = dynamic_cast<SG::SpotLight*>(&node))
            values = {spot->lightPosition.x, spot->lightPosition.y, spot->lightPosition.z,
                      spot->direction.x,     spot->direction.y,     spot->direction.z};
        if (auto* grid = dynamic_cast<SG::CubeGrid*>(&node))
            if (const SG::MetaballGrid* points = grid->getGrid())
                for (int i = 0; i < points->pointCount(); ++i)
                    values.push_back(points->pointAt(i).value);
        for (ListNode* child = node.children.first; child; child = child->next) {
            std::vector<float> below = carried(*static_cast<SG::Group*>(child->value));
            values.insert(values.end(), below.begin(), below.end());
        }
        return values;
    }
};

TEST_F(SceneFirstUpdateTest, FirstUpdateAfterAJumpDrawsWhatTheUpdateRepeatedDraws)
{
    struct Timing {
        const char* what;
        std::vector<float> before; // the scene's earlier updates
        float time;                // the first after the jump
    };
    const Timing timings[] = {
        {"the scene's first update, exactly at its cut", {}, 2.0f},
        {"after a 1-s gap", {0.5f, 0.5f + 1.0f / 60.0f}, 1.5f + 1.0f / 60.0f},
        {"after a frame 0.6 s long", {1.0f}, 1.6f},
        {"a seek forwards, 0.85 s in a 60 Hz frame", {0.8f}, 0.8f + 0.85f + 1.0f / 60.0f},
        {"a seek back", {3.0f, 3.0f + 1.0f / 60.0f}, 1.0f},
    };
    for (const Kind& kind : kinds()) {
        for (const Timing& timing : timings) {
            SCOPED_TRACE(std::string(kind.what) + ", " + timing.what);
            auto scene = sceneOf(kind);
            for (float t : timing.before)
                scene->update(t);
            scene->update(timing.time);
            std::vector<float> firstState = carried(*scene->getRoot());
            std::vector<uint8_t> first = frame(*scene);
            scene->update(timing.time);
            std::vector<float> secondState = carried(*scene->getRoot());
            std::vector<uint8_t> second = frame(*scene);
            scene->update(timing.time);
            EXPECT_EQ(firstState, secondState);
            EXPECT_EQ(secondState, carried(*scene->getRoot())) << "the second update settles nothing more";
            EXPECT_EQ(differing(first, second), 0);
            EXPECT_GT(lit(first), 500) << "the fixture draws something";

            // The same updates through the node traversal alone lag: the
            // picture the settling mends.
            auto plain = sceneOf(kind);
            for (float t : timing.before)
                plain->getRoot()->update(t);
            plain->getRoot()->update(timing.time);
            EXPECT_GT(differing(first, frame(*plain)), 300) << "the fixture shows the lag";
        }
    }
}

TEST_F(SceneFirstUpdateTest, OrdinaryStepsKeepTheLagOfOneUpdate)
{
    // Steps up to the longest ordinary one: after the first update the scene
    // holds, bit for bit, what the node traversal gives the same updates, as
    // soon as the metaballs' two updates have passed.
    for (float step : {1.0f / 60.0f, 1.0f / 3.0f, SG::Scene::LONGEST_STEP}) {
        for (const Kind& kind : kinds()) {
            SCOPED_TRACE(std::string(kind.what) + ", a step of " + std::to_string(step) + " s");
            auto scene = sceneOf(kind);
            auto plain = sceneOf(kind);
            std::vector<float> settled;
            for (int n = 0; n < 6; ++n) {
                const float t = 0.5f + float(n) * step;
                scene->update(t);
                plain->getRoot()->update(t);
                if (n >= 2) {
                    EXPECT_EQ(carried(*scene->getRoot()), carried(*plain->getRoot())) << "update " << n;
                    EXPECT_EQ(differing(frame(*scene), frame(*plain)), 0) << "update " << n;
                }
            }
            // The lag is there: the last update repeated moves the picture on.
            std::vector<float> lagging = carried(*scene->getRoot());
            scene->update(0.5f + 5.0f * step);
            EXPECT_NE(carried(*scene->getRoot()), lagging);
        }
    }
}

TEST_F(SceneFirstUpdateTest, KeptStatePutsBackThatTheSceneWasNeverUpdated)
{
    // The registry's kept state, as the warm-up uses it: the show's first
    // update of the scene is still its first.
    const Kind& kind = kinds()[0];
    SG::SceneMgr& registry = *SG::SceneMgr::instance;
    SG::Scene* scene = sceneOf(kind).release();
    registry.add(scene);
    KeptState kept = registry.keepState();
    scene->update(2.0f);
    scene->update(2.2f);
    kept();
    scene->update(2.3f);
    auto fresh = sceneOf(kind);
    fresh->update(2.3f);
    EXPECT_EQ(carried(*scene->getRoot()), carried(*fresh->getRoot()));
    registry.clear();
}

} // namespace
