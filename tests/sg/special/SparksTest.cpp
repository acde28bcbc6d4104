// The Sparks node: its block, link pass and writer, and the sparks' life cycle.
#include "sg/SceneTestSupport.h"

#include "anim/KeyframerLW.h"
#include "render/ShaderLoader.h"
#include "render/ShaderMgr.h"
#include "sg/Scene.h"
#include "sg/copies/Reference.h"
#include "sg/special/Sparks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Loads a "spark" shader with lighting off before each test and clears ShaderMgr afterwards, so
// each test starts with only that shader.
class SparksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::istringstream shaders("Shader {\nName \"spark\"\nLighting no\n}\n");
        ShaderLoader loader;
        loader.parse(shaders);
    }
    void TearDown() override { ShaderMgr::instance->clear(); }

    // A sparks node with one emitter at a source node placed at (1, 2, 3).
    struct Rig {
        SG::Group root;
        SG::Sparks* sparks = new SG::Sparks;
        SG::Group* source = new SG::Group;
        Rig(float rate, float life, float size, float fall)
        {
            source->setName("src");
            source->setWorldPosition(Vector3(1, 2, 3));
            root.addChild(source);
            root.addChild(sparks);
            // addEmitter stores only the node's name; link(root) resolves "src" to the source
            // node. Without the link the emitter has no node and does nothing, as in the lonely
            // case below.
            sparks->addEmitter("src", rate, life, size, fall);
            sparks->link(root);
        }
        SG::SparkEmitter& emitter() { return sparks->emitters[0]; }
        // Calls updateSelf directly, bypassing any tree update, so the node's own clock alone
        // decides the step.
        void step(float time) { sparks->updateSelf(time); }
    };
};

TEST_F(SparksTest, EmissionFollowsTheRate)
{
    Rig rig(10, 100, 1, 0);
    // The accumulator starts at the rate: ten births in a tiny first step.
    rig.step(0.0f);
    // New sparks start at the source's world position, (1, 2, 3).
    ASSERT_EQ(rig.emitter().sparks.size(), 10u);
    EXPECT_FLOAT_EQ(rig.emitter().sparks[0].x, 1.0f);
    EXPECT_FLOAT_EQ(rig.emitter().sparks[0].y, 2.0f);
    EXPECT_FLOAT_EQ(rig.emitter().sparks[0].z, 3.0f);
    // At 60 Hz one more about every sixth frame.
    std::vector<int> birthFrames;
    // At 10 per second, each 1/60 s frame adds 1/6 of a spark to the accumulator, so one spark is
    // born about every sixth frame and never more than one per frame.
    for (int frame = 1; frame <= 60; ++frame) {
        size_t before = rig.emitter().sparks.size();
        rig.step(frame / 60.0f);
        ASSERT_LE(rig.emitter().sparks.size(), before + 1);
        if (rig.emitter().sparks.size() > before)
            birthFrames.push_back(frame);
    }
    EXPECT_NEAR(double(birthFrames.size()), 10.0, 1.0);
    for (size_t i = 1; i < birthFrames.size(); ++i)
        EXPECT_NEAR(birthFrames[i] - birthFrames[i - 1], 6, 1);
}

TEST_F(SparksTest, SparksShrinkFadeFallAndDie)
{
    Rig rig(1, 2, 0.5f, 3);
    // Rate 1 means the accumulator starts at 1, so the first step gives exactly one spark.
    rig.step(0.0f);
    ASSERT_EQ(rig.emitter().sparks.size(), 1u);
    float t = 0.0f;
    for (int i = 0; i < 10; ++i)
        rig.step(t += 0.1f);
    const SG::Spark& first = rig.emitter().sparks.front();
    // After 1 s of its 2 s life, size shrinks in proportion to life left (0.5 → 0.25). y falls by
    // fallSpeed × elapsed time, which includes the 0.0001 aged by the first step: 2 − 3 × 1.0001.
    EXPECT_NEAR(first.size, 0.25f, 1e-3f);
    EXPECT_NEAR(first.lifeLeft / rig.emitter().life, 0.5f, 1e-3f);
    EXPECT_NEAR(first.y, 2.0f - 3.0f * 1.0001f, 1e-3f);
    for (int i = 0; i < 10; ++i)
        rig.step(t += 0.1f);
    // Its life reached 0 or below in this update: gone.
    EXPECT_GT(rig.emitter().sparks.front().lifeLeft, 0.0f);
    // The first spark is gone, so the front is a spark born later, with life left between 0 and
    // its full 2.
    EXPECT_LT(rig.emitter().sparks.front().lifeLeft, 2.0f);
}

// Each case gives a time the node does not treat as a real step: a jump over 1 s, a move
// backwards, and NaN.
TEST_F(SparksTest, StepsThatAreNoStep)
{
    struct Case {
        const char* what;
        float from, to;
    } cases[] = {
        {"a step above 1 s", 0.0f, 5.0f},
        {"a step back", 3.0f, 1.0f},
        {"no time", 0.0f, NAN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig(0.5f, 10, 1, 0);
        // Setting lastTime directly places the node at the case's starting time without stepping
        // it.
        rig.sparks->lastTime = c.from;
        rig.emitter().sparks.push_back(SG::Spark{0, 0, 0, 1.0f, 1.0f});
        rig.step(c.to);
        // In every case the spark ages by only 0.0001, the same small step as a first update.
        EXPECT_NEAR(rig.emitter().sparks[0].lifeLeft, 1.0f - 0.0001f, 1e-6f);
    }
}

TEST_F(SparksTest, DegenerateEmittersStayBounded)
{
    // Life 0 would divide by zero: such an emitter emits nothing.
    Rig dead(10, 0, 1, 0);
    dead.step(0.0f);
    dead.step(0.5f);
    EXPECT_TRUE(dead.emitter().sparks.empty());
    // A huge rate neither loops for ever nor grows without bound.
    Rig flood(1e30f, 1, 1, 0);
    flood.step(0.0f);
    flood.step(0.5f);
    // With an enormous rate, emission stops at MAX_SPARKS, so the loop ends and the list stays
    // bounded.
    EXPECT_EQ(int(flood.emitter().sparks.size()), SG::Sparks::MAX_SPARKS);
    // Without its node an emitter neither ages nor emits.
    Rig lonely(10, 1, 1, 0);
    // Clearing the node pointer mimics a name that link could not resolve.
    lonely.emitter().node = nullptr;
    lonely.emitter().sparks.push_back(SG::Spark{0, 0, 0, 1.0f, 1.0f});
    lonely.step(0.5f);
    ASSERT_EQ(lonely.emitter().sparks.size(), 1u);
    EXPECT_FLOAT_EQ(lonely.emitter().sparks[0].lifeLeft, 1.0f);
}

TEST_F(SparksTest, BlockKeysAndErrors)
{
    // Node lines in three forms: numbers then name, name then numbers, and name alone. "gone"
    // names no node. The Group is a child of the Sparks node. "Unknown 1" ends the block, so the
    // later Name line renames the root.
    auto root = scenetest::parseInRoot("Group {\nName \"fire\"\n}\n"
                      "Sparks {\nName \"s\"\nShader \"spark\"\nNode 12 1.5 0.25 2 \"fire\"\n"
                      "Node \"fire\" 3 4 5 6\nNode \"gone\"\nGroup {\nName \"after\"\n}\n"
                      "Unknown 1\nName \"outer\"\n}\n");
    ASSERT_TRUE(root);
    SG::Sparks* sparks = scenetest::named<SG::Sparks>(*root, "s");
    ASSERT_TRUE(sparks);
    ASSERT_EQ(sparks->emitters.size(), 3u);
    const SG::SparkEmitter& a = sparks->emitters[0];
    EXPECT_EQ(a.name, "fire");
    EXPECT_EQ(a.node, root->find("fire"));
    EXPECT_FLOAT_EQ(a.rate, 12.0f);
    // An emitter's accumulator starts equal to its rate, which is what gives the burst in the
    // first step.
    EXPECT_FLOAT_EQ(a.accumulator, 12.0f);
    EXPECT_FLOAT_EQ(a.life, 1.5f);
    EXPECT_FLOAT_EQ(a.size, 0.25f);
    EXPECT_FLOAT_EQ(a.fallSpeed, 2.0f);
    // The name first, as older files put it, reads the same.
    EXPECT_FLOAT_EQ(sparks->emitters[1].rate, 3.0f);
    EXPECT_FLOAT_EQ(sparks->emitters[1].fallSpeed, 6.0f);
    // A name with no numbers leaves life at 0, so this emitter emits nothing, as shown in
    // DegenerateEmittersStayBounded.
    EXPECT_FLOAT_EQ(sparks->emitters[2].life, 0.0f);
    EXPECT_EQ(sparks->emitters[2].node, nullptr);
    EXPECT_TRUE(sparks->shader);
    // A child block is one of the common keys; the first unknown line ends
    // the block and the rest goes to the root.
    EXPECT_EQ(root->find("after")->getParent(), sparks);
    EXPECT_EQ(root->getName(), "outer");

    try {
        // An unknown shader name throws a runtime_error whose message names the shader.
        scenetest::parseInRoot("Sparks {\nShader \"missing\"\n}\n");
        ADD_FAILURE() << "no throw";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "unable to find shader: missing");
    }
}

TEST_F(SparksTest, WrittenBlocksReadBack)
{
    const std::string text = "DefaultLighting {\nMesh {\nName \"m\"\n}\n"
                             "Sparks {\nName \"s\"\nShader \"spark\"\nNode 12 1.5 0.25 2 \"m\"\nNode 1 2 3 4 \"x\"\n}\n"
                             "Reference {\nName \"r\"\nRefNode \"m\"\n" +
                             scenetest::lwKeyframer(scenetest::lwChannel(0, 2)) + "}\n"
                             "Reference {\nName \"u\"\nRefNode \"unresolved\"\n}\n}\n";
    std::unique_ptr<SG::Group> root(scenetest::parse(text));
    ASSERT_TRUE(root);
    // The writer puts a Node line's numbers before its name. A Reference whose target never
    // resolved still writes its RefNode name.
    std::string once = scenetest::written(*root);
    EXPECT_NE(once.find("Node 12 1.5 0.25 2 \"m\""), std::string::npos) << once;
    EXPECT_NE(once.find("RefNode \"unresolved\""), std::string::npos) << once;
    std::unique_ptr<SG::Group> again(scenetest::parse(once));
    ASSERT_TRUE(again);
    EXPECT_EQ(scenetest::written(*again), once);
    SG::Sparks* sparks = scenetest::named<SG::Sparks>(*again, "s");
    ASSERT_TRUE(sparks);
    // The emitter for the unresolved "x" survives the write and the re-read, so both emitters are
    // still there.
    ASSERT_EQ(sparks->emitters.size(), 2u);
    EXPECT_FLOAT_EQ(sparks->emitters[0].life, 1.5f);
    // On reading back, names are linked again against the new tree, so emitter and Reference
    // targets point at its own "m".
    EXPECT_EQ(sparks->emitters[0].node, again->find("m"));
    EXPECT_FLOAT_EQ(sparks->emitters[1].fallSpeed, 4.0f);
    EXPECT_EQ(scenetest::named<SG::Reference>(*again, "r")->getTarget(), again->find("m"));
}

} // namespace
