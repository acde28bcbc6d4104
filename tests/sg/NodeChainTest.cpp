// The node chain without drawing: transforms, enable envelopes, spheres,
// culling, the collect traversals, find and the controllers.
#include "SceneTestSupport.h"

#include "anim/Envelope.h"
#include "anim/KeyframerLW.h"
#include "anim/TrackKeyframer.h"
#include "math/EulerCamera.h"
#include "math/Frustum.h"
#include "sg/Camera.h"
#include "sg/Controller.h"
#include "sg/Group.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// π/2 in radians, since heading is given in radians on channel 3 in these tests.
const float HALF_PI = 1.5707963f;

// Loads an envelope from text; a failed load is reported but the envelope is still returned, and
// the caller owns the raw pointer it hands to the node.
Envelope* envelopeOf(const std::string& text)
{
    auto envelope = std::make_unique<Envelope>();
    std::istringstream in(text);
    EXPECT_TRUE(envelope->load(in));
    return envelope.release();
}

KeyframerLW* lw(const std::string& channels)
{
    auto keyframer = std::make_unique<KeyframerLW>();
    // Closes the channel text with the brace the keyframer's block ends on.
    std::istringstream in(channels + "}\n");
    EXPECT_TRUE(keyframer->load(in));
    return keyframer.release();
}

// Checks each axis within 1e-4; what names the check in the failure output.
void expectNear(const Vector3& v, float x, float y, float z, const char* what)
{
    EXPECT_NEAR(v.x, x, 1e-4f) << what;
    EXPECT_NEAR(v.y, y, 1e-4f) << what;
    EXPECT_NEAR(v.z, z, 1e-4f) << what;
}

TEST(NodeChain, EnableEnvelopeValuesByTheCeilingRule)
{
    // A node is enabled when the ceiling of its envelope value is not zero: 0.5 rounds up to 1
    // (on), −0.5 to 0 (off), −3.2 to −3 (on).
    const struct {
        float value;
        bool enabled;
    } cases[] = {{0.5f, true}, {0.0f, false}, {-0.5f, false}, {-1.0f, true}, {-3.2f, true}, {2.0f, true}};
    for (const auto& c : cases) {
        SG::Group group;
        group.setEnableEnvelope(envelopeOf(scenetest::constantEnvelope(c.value)));
        group.update(0.0f);
        EXPECT_EQ(group.isEnabled(), c.enabled) << c.value;
    }
}

TEST(NodeChain, DisabledSubtreeKeepsLastFrameAndIsNotCollected)
{
    SG::Group root;
    SG::Group* parent = new SG::Group;
    SG::Group* child = new SG::Group;
    root.addChild(parent);
    parent->addChild(child);
    parent->setKeyframer(lw(scenetest::lwChannel(0, 5.0f)));
    root.update(0.0f);
    EXPECT_FLOAT_EQ(child->worldPosition.x, 5.0f);

    parent->disable();
    // Replacing the keyframer of a disabled node moves nothing: the child still reads 5, not 9,
    // after the next update.
    parent->setKeyframer(lw(scenetest::lwChannel(0, 9.0f)));
    root.update(1.0f);
    EXPECT_FLOAT_EQ(child->worldPosition.x, 5.0f) << "a disabled subtree is not updated";
    List all;
    // Only the root is collected; the disabled parent and its child are left out, so the count is
    // 1.
    root.collectAll(all);
    EXPECT_EQ(all.count, 1);
    all.freeNodes();
}

TEST(NodeChain, NodeWithoutKeyframerSitsAtItsParentsOrigin)
{
    SG::Group root;
    SG::Group* child = new SG::Group;
    root.addChild(child);
    root.setKeyframer(lw(scenetest::lwChannel(0, 3.0f) + scenetest::lwChannel(3, HALF_PI)));
    // Without a keyframer, the position and scale set by hand are not used: the child reads (3, 0,
    // 0) and scale 1, its parent's origin and unit scale.
    child->setPosition(Vector3(7, 7, 7));
    child->setScale(Vector3(4, 4, 4));
    root.update(0.0f);
    expectNear(child->worldPosition, 3, 0, 0, "position");
    expectNear(child->worldScale, 1, 1, 1, "scale");
    // The parent's heading of 90 degrees: local +Z points along world +X.
    Vector3 axis(child->worldRotation.m[2], child->worldRotation.m[6], child->worldRotation.m[10]);
    expectNear(axis, 1, 0, 0, "orientation");
}

TEST(NodeChain, PivotStaysInPlaceUnderTheRotation)
{
    SG::Group node;
    node.setPivot(Vector3(1, 2, 3));
    // Channels 3 and 4 turn by 0.7 and 0.3 radians; the pivot (1, 2, 3) must map to itself while
    // the origin moves by more than 0.1.
    node.setKeyframer(lw(scenetest::lwChannel(3, 0.7f) + scenetest::lwChannel(4, 0.3f)));
    node.update(0.0f);
    expectNear(node.worldMatrix.transformPoint(Vector3(1, 2, 3)), 1, 2, 3, "pivot");
    Vector3 moved = node.worldMatrix.transformPoint(Vector3(0, 0, 0));
    EXPECT_GT(moved.distance(Vector3(0, 0, 0)), 0.1f) << "other points turn about the pivot";
}

TEST(NodeChain, TransformOrderTranslatePivotRotateScale)
{
    // position (10, 0, 0), pivot (1, 0, 0), heading 90 degrees, scale 2:
    // p' = T(pos)·T(pivot)·R·S·T(−pivot)·p.
    SG::Group node;
    node.setPivot(Vector3(1, 0, 0));
    node.setKeyframer(lw(scenetest::lwChannel(0, 10.0f) + scenetest::lwChannel(3, HALF_PI) +
                         scenetest::lwChannel(6, 2.0f) + scenetest::lwChannel(7, 2.0f) +
                         scenetest::lwChannel(8, 2.0f)));
    node.update(0.0f);
    // (2, 0, 0) → −pivot (1, 0, 0) → scaled (2, 0, 0) → turned (0, 0, −2) → +pivot, +pos.
    expectNear(node.worldMatrix.transformPoint(Vector3(2, 0, 0)), 11, 0, -2, "point");
    // The pivot does not shift a root's world position, which stays (10, 0, 0).
    expectNear(node.worldPosition, 10, 0, 0, "a root's world position is its position");
}

TEST(NodeChain, WorldSphereUnderScaling)
{
    // The child's unit sphere is scaled by the largest absolute axis scale of its parent: (2, 1,
    // 1) gives 2, (0.5, 0.25, 0.5) gives 0.5, and (−3, 1, 1) gives 3, not −3.
    const struct {
        Vector3 parentScale;
        float radius;
    } cases[] = {
        {Vector3(2, 1, 1), 2.0f},
        {Vector3(1, 1, 1), 1.0f},
        {Vector3(0.5f, 0.25f, 0.5f), 0.5f},
        // A mirroring scale must not shrink the sphere to nothing.
        {Vector3(-3, 1, 1), 3.0f},
        {Vector3(1, -1, -0.5f), 1.0f},
    };
    for (const auto& c : cases) {
        SG::Group root;
        SG::Group* child = new SG::Group;
        root.addChild(child);
        std::string channels = scenetest::lwChannel(6, c.parentScale.x) + scenetest::lwChannel(7, c.parentScale.y) +
                               scenetest::lwChannel(8, c.parentScale.z);
        root.setKeyframer(lw(channels));
        root.update(0.0f);
        EXPECT_NEAR(child->worldBoundingSphere.radius, c.radius, 1e-5f) << c.parentScale.x;
    }
}

TEST(NodeChain, WorldToLocalUndoesPositionRotationAndScale)
{
    SG::Group node;
    node.setKeyframer(lw(scenetest::lwChannel(0, 5.0f) + scenetest::lwChannel(3, HALF_PI) +
                         scenetest::lwChannel(6, 2.0f) + scenetest::lwChannel(7, 2.0f) +
                         scenetest::lwChannel(8, 2.0f)));
    node.update(0.0f);
    // Local (0, 0, 1) lands at world (5 + 2, 0, 0); back again it is (0, 0, 1).
    Vector3 world = node.worldMatrix.transformPoint(Vector3(0, 0, 1));
    expectNear(world, 7, 0, 0, "forward");
    expectNear(node.worldToLocal(world), 0, 0, 1, "back");
}

// A camera in its default place with a 90° field, near 1 and far 100. The frustum is built once
// per test, and the caller owns each node from nodeAt.
class CullTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        camera.setFov(90.0f);
        camera.setClipPlanes(1.0f, 100.0f);
        camera.updateBasis();
        frustum.fromCamera(camera);
    }
    // Places a fresh group through keyframer channels 0 to 2, so the position holds after update.
    SG::Group* nodeAt(float x, float y, float z)
    {
        SG::Group* node = new SG::Group;
        node->setKeyframer(lw(scenetest::lwChannel(0, x) + scenetest::lwChannel(1, y) + scenetest::lwChannel(2, z)));
        return node;
    }
    EulerCamera camera;
    Frustum frustum;
};

TEST_F(CullTest, CullBits)
{
    // In front at (0, 0, 10) gives 2, and behind gives 0 unless ForceVisible, which gives 3. With
    // radius 1, a centre at x 10.5, z 10 lies about 0.35 outside the 45° side plane and still
    // reaches in. At z 100.9 the sphere reaches back past far 100; at 101.1 it does not.
    const struct {
        Vector3 at;
        bool forced;
        int bits;
    } cases[] = {
        {Vector3(0, 0, 10), false, 2},
        {Vector3(0, 0, -10), false, 0},
        {Vector3(0, 0, -10), true, 3},
        {Vector3(50, 0, 10), false, 0},
        {Vector3(10.5f, 0, 10), false, 2}, // the sphere reaches into the volume
        {Vector3(0, 0, 100.9f), false, 2},
        {Vector3(0, 0, 101.1f), false, 0},
    };
    for (const auto& c : cases) {
        std::unique_ptr<SG::Group> node(nodeAt(c.at.x, c.at.y, c.at.z));
        node->setForceVisible(c.forced);
        node->update(0.0f);
        EXPECT_EQ(node->cullTest(frustum), c.bits) << c.at.x << " " << c.at.z << " forced " << c.forced;
    }
}

TEST_F(CullTest, CollectVisibleVisitsChildrenOfCulledNodesAndSkipsCameras)
{
    SG::Group root;
    root.setName("root");
    SG::Group* behind = nodeAt(0, 0, -20);
    behind->setName("behind");
    root.addChild(behind);
    SG::Group* inFront = nodeAt(0, 0, 30); // world (0, 0, 10) under the parent
    inFront->setName("in front");
    behind->addChild(inFront);
    SG::Camera* cameraNode = new SG::Camera;
    // The camera node is forced visible, yet it is never listed, while its child is.
    cameraNode->setForceVisible(true);
    cameraNode->setName("camera");
    root.addChild(cameraNode);
    SG::Group* underCamera = nodeAt(0, 0, 5);
    underCamera->setName("under camera");
    cameraNode->addChild(underCamera);
    root.update(0.0f);

    List visible;
    // The sphere of "behind" is culled, but its child "in front" is still visited and listed, in
    // pre-order after the root.
    root.collectVisible(frustum, visible);
    std::vector<std::string> names;
    for (ListNode* n = visible.first; n; n = n->next)
        names.push_back(static_cast<SG::Group*>(n->value)->getName());
    visible.freeNodes();
    // The root sits at the camera's origin, inside the near plane's reach of its sphere.
    EXPECT_EQ(names, (std::vector<std::string>{"root", "in front", "under camera"}));

    List all;
    root.collectAll(all);
    // collectAll ignores both culling and the camera skip, so all five nodes are collected.
    EXPECT_EQ(all.count, 5);
    all.freeNodes();
}

// find checks the node itself first, then its children depth first. So "b" under "x" is found
// before the sibling "b", names are case-sensitive, and a search from second returns second.
TEST(NodeChain, FindIsPreOrderFromTheNodeItself)
{
    SG::Group root;
    root.setName("a");
    SG::Group* first = new SG::Group;
    first->setName("x");
    SG::Group* deep = new SG::Group;
    deep->setName("b");
    first->addChild(deep);
    SG::Group* second = new SG::Group;
    second->setName("b");
    root.addChild(first);
    root.addChild(second);
    EXPECT_EQ(root.find("a"), &root);
    EXPECT_EQ(root.find("b"), deep);
    EXPECT_EQ(root.find("B"), nullptr);
    EXPECT_EQ(second->find("b"), second);
}

TEST(NodeChain, RemoveChildOnlyOfItsOwnChildren)
{
    SG::Group a, b;
    SG::Group* child = new SG::Group;
    a.addChild(child);
    // A node that is not the parent refuses, leaving both the parent link and the count alone.
    EXPECT_FALSE(b.removeChild(child));
    EXPECT_EQ(child->getParent(), &a);
    EXPECT_EQ(a.children.count, 1);
    EXPECT_TRUE(a.removeChild(child));
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_EQ(a.children.count, 0);
    // After removal the child is no longer held by a, so it is deleted here.
    delete child;
}

TEST(NodeChain, DeletingAChildUnlinksItFromItsParent)
{
    SG::Group root;
    SG::Group* child = new SG::Group;
    root.addChild(child);
    // The child's destructor takes it out of root's list, leaving the count at 0.
    delete child;
    EXPECT_EQ(root.children.count, 0);
}

struct Recorder : SG::Controller {
    Recorder(std::vector<std::string>& log, const std::string& label) : Controller(0), log(log), label(label) {}
    // Clones get a primed label, so the log tells a clone's entry from the original's.
    SG::Controller* clone() const override { return new Recorder(log, label + "'"); }
    // Logs the label and the attached node's world x, truncated to int, or −1 when there is no
    // node.
    void update(float) override
    {
        // Sees the node's world transform of this frame.
        log.push_back(label + "@" + std::to_string(int(node ? node->worldPosition.x : -1)));
    }
    void init(SG::Group*) override {}
    std::vector<std::string>& log;
    std::string label;
};

TEST(NodeChain, ControllersRunInOrderAfterTheSubtree)
{
    std::vector<std::string> log;
    SG::Group root;
    SG::Group* child = new SG::Group;
    root.addChild(child);
    root.setKeyframer(lw(scenetest::lwChannel(0, 4.0f)));
    for (const char* label : {"first", "second"}) {
        Recorder* controller = new Recorder(log, label);
        // Each controller is pointed at its node by setNode before it is added.
        controller->setNode(&root);
        root.addController(controller);
    }
    Recorder* childController = new Recorder(log, "child");
    childController->setNode(child);
    child->addController(childController);
    root.update(0.0f);
    // The child's controller runs first, then the root's in the order added, and all of them see x
    // 4 from this update's transform.
    EXPECT_EQ(log, (std::vector<std::string>{"child@4", "first@4", "second@4"}));

    // A copy gets clones of the keyframer and the controllers, not the children.
    SG::Group copy;
    root.copyTo(copy);
    EXPECT_EQ(copy.controllers.count, 2);
    EXPECT_EQ(copy.children.count, 0);
    ASSERT_NE(copy.getKeyframer(), nullptr);
    EXPECT_NE(copy.getKeyframer(), root.getKeyframer());
    log.clear();
    copy.update(0.0f);
    // Only the clones run on the copy, with their labels primed.
    EXPECT_EQ(log, (std::vector<std::string>{"first'@4", "second'@4"}));
}

TEST(NodeChain, BothKeyframerKindsDriveTheNode)
{
    // Heading 90 degrees and position (1, 2, 3) from each kind.
    SG::Group byChannels;
    byChannels.setKeyframer(lw(scenetest::lwChannel(0, 1) + scenetest::lwChannel(1, 2) + scenetest::lwChannel(2, 3) +
                               scenetest::lwChannel(3, HALF_PI)));
    SG::Group byTracks;
    auto tracks = std::make_unique<TrackKeyframer>();
    // One translate key at (1, 2, 3) and two rotate keys of 90 about Y at times 0 and 10, so at
    // time 5 the rotation is still 90.
    std::istringstream in("Translate {\nType \"Linear\"\nNumKeys 1\nKey 0 1 2 3\n}\n"
                          "Rotate {\nNumKeys 2\nKey 0 0 1 0 90\nKey 10 0 1 0 90\n}\n}\n");
    ASSERT_TRUE(tracks->load(in));
    byTracks.setKeyframer(tracks.release());
    for (SG::Group* node : {&byChannels, &byTracks}) {
        node->update(5.0f);
        expectNear(node->worldPosition, 1, 2, 3, "position");
        // worldMatrix adds the position, turning (0, 0, 1) to (1, 0, 0) and then moving it to (2,
        // 2, 3); rotationAt(5) turns it without moving it.
        expectNear(node->worldMatrix.transformPoint(Vector3(0, 0, 1)), 2, 2, 3, "+Z turns to +X");
        expectNear(node->rotationAt(5.0f).transformPoint(Vector3(0, 0, 1)), 1, 0, 0, "rotationAt");
    }
}

} // namespace
