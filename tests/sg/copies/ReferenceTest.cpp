// The Reference node: its link pass and loop refusal, and a reference read
// back from the window.
#include "sg/SceneTestSupport.h"

#include "anim/KeyframerLW.h"
#include "math/EulerCamera.h"
#include "render/CameraMgr.h"
#include "sg/Scene.h"
#include "sg/copies/Reference.h"
#include "support/GLTestContext.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The GL test context's framebuffer size; the pixel checks below sample relative to it, so W / 2,
// H / 2 is the centre of the picture.
const int W = GLTestContext::WIDTH;
const int H = GLTestContext::HEIGHT;

// A group whose draw only counts its calls, so a test can tell how often a reference drew its
// target and whether the target's children were reached too.
class CountingNode : public SG::Group {
public:
    void draw() override { ++draws; }
    int draws = 0;
};

// The parsed references cover a direct link, a link to another reference, a self link, a two-node
// loop, an unknown name and no name at all.
TEST(ReferenceTest, LinkPassResolvesTargetsAndRefusesLoops)
{
    // The capture is opened before the parse so that the refusals logged during the link pass are
    // recorded.
    scenetest::LogCapture log;
    auto root = scenetest::parseInRoot("Group {\nName \"box\"\n}\n"
                      "Reference {\nName \"one\"\nRefNode \"box\"\n}\n"
                      "Reference {\nName \"two\"\nRefNode \"one\"\n}\n"
                      "Reference {\nName \"self\"\nRefNode \"self\"\n}\n"
                      "Reference {\nName \"a\"\nRefNode \"b\"\n}\n"
                      "Reference {\nName \"b\"\nRefNode \"a\"\n}\n"
                      "Reference {\nName \"lost\"\nRefNode \"nowhere\"\n}\n"
                      "Reference {\n}\n");
    ASSERT_TRUE(root);
    SG::Group* box = root->find("box");
    EXPECT_EQ(scenetest::named<SG::Reference>(*root, "one")->getTarget(), box);
    // A reference to a reference links to that reference node itself, not to whatever it in turn
    // points at.
    EXPECT_EQ(scenetest::named<SG::Reference>(*root, "two")->getTarget(), root->find("one"));
    EXPECT_EQ(scenetest::named<SG::Reference>(*root, "self")->getTarget(), nullptr);
    // The first of a loop links; the one that closes it does not.
    EXPECT_EQ(scenetest::named<SG::Reference>(*root, "a")->getTarget(), root->find("b"));
    EXPECT_EQ(scenetest::named<SG::Reference>(*root, "b")->getTarget(), nullptr);
    EXPECT_EQ(scenetest::named<SG::Reference>(*root, "lost")->getTarget(), nullptr);
    // No name links to nothing, not to the first unnamed node.
    SG::Reference* unnamed = dynamic_cast<SG::Reference*>(static_cast<SG::Group*>(root->children.last->value));
    ASSERT_TRUE(unnamed);
    EXPECT_EQ(unnamed->getTarget(), nullptr);
    // Every draw ends.
    for (ListNode* node = root->children.first; node; node = node->next)
        static_cast<SG::Group*>(node->value)->draw();
    // Drawing every child above must have ended for these messages to be checked at all.
    std::string text = log.text();
    EXPECT_NE(text.find("Reference \"self\" to \"self\" refused"), std::string::npos) << text;
    EXPECT_NE(text.find("Reference \"b\" to \"a\" refused"), std::string::npos) << text;
}

// Two draws of the reference must reach the target twice and its child never: a reference draws
// the target's own geometry, not its subtree.
TEST(ReferenceTest, DrawsTheTargetsOwnGeometryOnly)
{
    SG::Group root;
    CountingNode* target = new CountingNode;
    target->setName("t");
    CountingNode* child = new CountingNode;
    target->addChild(child);
    root.addChild(target);
    SG::Reference* reference = new SG::Reference;
    reference->setRefName("t");
    root.addChild(reference);
    // The link is made by hand because the tree is built in code, not parsed; the name "t" is
    // looked up under the root.
    SG::Reference::linkNode(*reference, root);
    reference->draw();
    reference->draw();
    EXPECT_EQ(target->draws, 2);
    EXPECT_EQ(child->draws, 0);
    // A loop through a later retarget is refused as well.
    SG::Reference* back = new SG::Reference;
    root.addChild(back);
    // back pointing at reference is fine, but reference pointing at back would close reference,
    // back, reference into a loop, so it is refused and the earlier target stays.
    EXPECT_TRUE(back->setTarget(reference));
    EXPECT_FALSE(reference->setTarget(back));
    EXPECT_EQ(reference->getTarget(), target);
}

// A reference draws its target a second time, where its own transform puts it.
class ReferenceGLTest : public GLTest {
protected:
    // The camera manager is emptied and given the context's size, so the projection matches the
    // pixel arithmetic in the test.
    void SetUp() override
    {
        GLTest::SetUp();
        CameraMgr::instance->clear();
        CameraMgr::instance->setViewport(W, H);
    }
    // Cameras are cleared again so none carries over to the next test, and any GL error raised
    // during the test fails it.
    void TearDown() override
    {
        CameraMgr::instance->clear();
        EXPECT_TRUE(takeGLErrors().empty());
        GLTest::TearDown();
    }
};

// The camera's channel 2 is keyed to -5, which matches the distance 5 used by the column helper
// below; the copy's channel 0 is keyed to +1.5 and the quad's to -1.5, so the two quads should
// show at world x ±1.5.
TEST_F(ReferenceGLTest, DrawsItsTargetTwice)
{
    auto scene = std::make_unique<SG::Scene>();
    scene->setRoot(scenetest::parse("DefaultLighting {\nCamera {\nActive yes\nFOV 60\n" +
                                    scenetest::lwKeyframer(scenetest::lwChannel(2, -5)) + "}\n"
                                    "Reference {\nName \"copy\"\nRefNode \"quad\"\n" +
                                    scenetest::lwKeyframer(scenetest::lwChannel(0, 1.5f)) + "}\n}\n"));
    SG::Group* root = scene->getRoot();
    ASSERT_TRUE(root);
    // The quad is added after parsing, so the parse's link pass cannot have found "quad" and the
    // copy is linked again by hand below.
    auto* quad = new scenetest::QuadNode(1, 0, 0, false, 0.5f);
    quad->setName("quad");
    quad->setKeyframer(scenetest::keyframer(scenetest::lwChannel(0, -1.5f)));
    root->addChild(quad);
    SG::Reference* copy = scenetest::named<SG::Reference>(*root, "copy");
    SG::Reference::linkNode(*copy, *root);
    ASSERT_EQ(copy->getTarget(), quad);

    // Updating at time 0 applies the keyframers before the first render.
    scene->update(0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    scene->render();
    // The camera looks along +Z: world +X is on the screen's left.
    auto column = [](float worldX) { return int(W / 2 - worldX / (5.0f * std::tan(0.5236f)) * (W / 2)); };
    // Both quads must be bright red at their columns, and the centre between them must be dark.
    EXPECT_GT(readPixel(column(-1.5f), H / 2).r, 200);
    EXPECT_GT(readPixel(column(1.5f), H / 2).r, 200);
    EXPECT_LT(readPixel(W / 2, H / 2).r, 5);
    // Unlinked, the copy is gone.
    copy->setTarget(nullptr);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    scene->render();
    EXPECT_GT(readPixel(column(-1.5f), H / 2).r, 200);
    EXPECT_LT(readPixel(column(1.5f), H / 2).r, 5);
}


} // namespace
