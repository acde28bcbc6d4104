// IK controllers read from scene scripts: a two-joint arm solving towards
// its goal, its limits, the link pass, the block errors, the round trip and
// a copied controller.
#include "sg/SceneTestSupport.h"

#include "math/Matrix4.h"
#include "sg/Group.h"
#include "sg/ik/IKController.h"
#include "sg/ik/IKGoal.h"
#include "sg/ik/IKJoint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>
#include <stdexcept>
#include <string>

namespace {

using scenetest::lwChannel;
using scenetest::lwKeyframer;

// Wraps the body in a DefaultLighting block, so each scene parses into one root group. The
// unique_ptr owns that root, so assigning a new parse to it deletes the previous tree.
std::unique_ptr<SG::Group> parse(const std::string& body)
{
    return std::unique_ptr<SG::Group>(scenetest::parse("DefaultLighting {\n" + body + "}\n"));
}

std::string joint(const std::string& object, const std::string& keys)
{
    // Each key must end in a newline because the closing brace follows it directly. joint("tip",
    // "") yields a block that names only its Object and allows no axis to move.
    return "IKJoint {\nObject \"" + object + "\"\n" + keys + "}\n";
}

// An arm along +x: j0 at the origin, j1 two units out, the tip two more,
// each joint turning about Z within [lo, hi]; a target node at (tx, ty).
std::string armScene(float tx, float ty, float lo, float hi)
{
    // Limits are set on Z alone. std::to_string prints six decimals, so -3.1f is written as
    // "-3.100000".
    std::string limits = "AllowRotZ yes\nMinRot 0 0 " + std::to_string(lo) + "\nMaxRot 0 0 " +
                         std::to_string(hi) + "\n";
    // The target is keyed on channels 0 and 1, which the tests compare with world x and y. j1 and
    // the tip are each keyed 2 along channel 0, giving two links of 2. The two "}\n" after the tip
    // close j1 and j0, and the last two close the controller and then the arm, so the controller
    // sits on the arm, whose subtree holds every joint.
    return "Group {\nName \"target\"\n" + lwKeyframer(lwChannel(0, tx) + lwChannel(1, ty)) + "}\n"
           "Group {\nName \"arm\"\n"
           "Group {\nName \"j0\"\n"
           "Group {\nName \"j1\"\n" + lwKeyframer(lwChannel(0, 2.0f)) +
           "Group {\nName \"tip\"\n" + lwKeyframer(lwChannel(0, 2.0f)) + "}\n"
           "}\n}\n"
           "IKController {\nName \"reach\"\nControlObject \"arm\"\nNumIterations 64\n"
           "ProcessOrder END_TO_ROOT\nNumJoints 3\nNumGoals 1\n" +
           joint("j0", limits) + joint("j1", limits) + joint("tip", "") +
           "IKGoal {\nName \"g\"\nTarget \"target\"\nEffector \"tip\"\nWeight 0.5\n}\n"
           "}\n}\n";
}

// Casts the first controller without checking its kind, so it suits only nodes whose first
// controller is an IKController. A null node or an empty controller list gives nullptr.
SG::IKController* controllerOf(SG::Group* node)
{
    return node && node->controllers.first ? static_cast<SG::IKController*>(node->controllers.first->value)
                                           : nullptr;
}

// Keeps only the Z part of the ZYX Euler decomposition, which is a joint's whole angle while it
// turns about Z alone.
float zAngle(const SG::Group* node)
{
    float z, y, x;
    node->rotation.toEulerZYX(z, y, x);
    return z;
}

// The node and its subtree, copied the way a node copies itself.
SG::Group* copyTree(const SG::Group& node)
{
    // copyTo copies the node's own state, including the controllers that the copy test relies on.
    // The recursion then copies the children in list order, so the copy has the same names and
    // shape, and the caller gets the new root.
    SG::Group* copy = new SG::Group(node.getNodeType());
    node.copyTo(*copy);
    for (ListNode* entry = node.children.first; entry; entry = entry->next)
        copy->addChild(copyTree(*static_cast<SG::Group*>(entry->value)));
    return copy;
}

TEST(IKController, ChainReachesAReachableGoal)
{
    // Every target lies between 0 and 4 units from j0, the reach of two links of 2. For example,
    // (1, 2.5) is about 2.69 away and (0.5, 0.5) about 0.71.
    const struct {
        float x, y;
    } targets[] = {{1.0f, 2.5f}, {-2.0f, 1.0f}, {3.0f, -1.5f}, {0.5f, 0.5f}};
    for (const auto& target : targets) {
        auto tree = parse(armScene(target.x, target.y, -3.1f, 3.1f));
        ASSERT_TRUE(tree);
        // The update at time 0 both places the keyed nodes and runs the controller, so the tip is
        // read after the solve. 0.02 is how far it may stay from the target.
        tree->update(0.0f);
        const SG::Group* tip = tree->find("tip");
        EXPECT_NEAR(tip->worldPosition.x, target.x, 0.02f) << target.x << ' ' << target.y;
        EXPECT_NEAR(tip->worldPosition.y, target.y, 0.02f) << target.x << ' ' << target.y;
        EXPECT_NEAR(tip->worldPosition.z, 0.0f, 1e-4f);
    }
}

TEST(IKController, UnreachableGoalStopsTheJointsAtTheirLimits)
{
    // Straight up and far out: the best the limits allow is both at 0.5.
    auto tree = parse(armScene(0.0f, 10.0f, 0.0f, 0.5f));
    ASSERT_TRUE(tree);
    tree->update(0.0f);
    // Angles are local: j1's 0.5 adds to j0's, so the second link points at 1.0 radian. The
    // cos(1.0) and sin(1.0) terms below use that, putting the tip near (2.84, 2.64).
    EXPECT_NEAR(zAngle(tree->find("j0")), 0.5f, 1e-4f);
    EXPECT_NEAR(zAngle(tree->find("j1")), 0.5f, 1e-4f);
    const SG::Group* tip = tree->find("tip");
    EXPECT_NEAR(tip->worldPosition.x, 2.0f * std::cos(0.5f) + 2.0f * std::cos(1.0f), 1e-3f);
    EXPECT_NEAR(tip->worldPosition.y, 2.0f * std::sin(0.5f) + 2.0f * std::sin(1.0f), 1e-3f);

    // Behind the arm with only positive angles allowed: it stays where it is.
    tree = parse(armScene(0.0f, -10.0f, 0.0f, 0.5f));
    // The target at (0, -10) would need negative turns. Clamped at a minimum of 0, those turns
    // cannot lower the error, so j0 stays at 0 and the tip stays at x = 4, the two links end to
    // end.
    tree->update(0.0f);
    EXPECT_NEAR(zAngle(tree->find("j0")), 0.0f, 1e-6f);
    EXPECT_NEAR(tree->find("tip")->worldPosition.x, 4.0f, 1e-5f);
}

TEST(IKController, WeightlessGoalsAndUnfoundNodesMoveNothing)
{
    scenetest::LogCapture log;
    std::string scene = armScene(1.0f, 2.0f, -3.1f, 3.1f);
    // "Weight 0.5" is ten characters and "Object \"j1\"" is eleven, so each replace swaps exactly
    // that token. Both changes go into one scene, so the checks below cover them together.
    scene.replace(scene.find("Weight 0.5"), 10, "Weight 0");
    scene.replace(scene.find("Object \"j1\""), 11, "Object \"nowhere\"");
    auto tree = parse(scene);
    ASSERT_TRUE(tree);
    tree->update(0.0f);
    EXPECT_NEAR(tree->find("tip")->worldPosition.x, 4.0f, 1e-5f);
    EXPECT_NEAR(zAngle(tree->find("j0")), 0.0f, 1e-6f);
    SG::IKController* ik = controllerOf(tree->find("arm"));
    ASSERT_TRUE(ik);
    // The unfound joint keeps its place at index 1 with a null object node rather than being
    // dropped.
    EXPECT_EQ(ik->getJoints()[1]->getObjectNode(), nullptr);

    // Names a joint node "b", a target "c" and an effector "d" that the scene lacks. The parse
    // still returns a tree and only logs, as the four message checks require.
    auto lost = parse("Group {\nName \"a\"\nIKController {\nNumJoints 1\nNumGoals 1\n" + joint("b", "") +
                      "IKGoal {\nTarget \"c\"\nEffector \"d\"\n}\n}\n}\n");
    ASSERT_TRUE(lost);
    std::string text = log.text();
    EXPECT_NE(text.find("unable to find IKJoint node \"nowhere\""), std::string::npos) << text;
    EXPECT_NE(text.find("unable to find IKJoint node \"b\""), std::string::npos) << text;
    EXPECT_NE(text.find("unable to find IKGoal target\"c\""), std::string::npos) << text;
    EXPECT_NE(text.find("unable to find IKGoal effector\"d\""), std::string::npos) << text;
}

// One goal of a step: its target and effector nodes' world positions.
struct StepGoal {
    // World positions for one goal's target node and effector node.
    Vector3 target, effector;
    float weight;
};

// A joint node (at the origin unless a parent moves it) and goals on nodes
// of their own, for single steps.
struct StepRig {
    // root is declared before node, and node's initializer runs before this body, so addChild gets
    // a live pointer. The IKJoint is bound to node directly rather than found by name. Each goal
    // adds a target node and an effector node under root.
    explicit StepRig(const std::vector<StepGoal>& goalList)
    {
        root.addChild(node);
        ik.setObjectNode(node);
        for (const StepGoal& g : goalList) {
            auto* target = new SG::Group;
            target->setWorldPosition(g.target);
            auto* effector = new SG::Group;
            effector->setWorldPosition(g.effector);
            root.addChild(target);
            root.addChild(effector);
            auto* goal = new SG::IKGoal;
            goal->setTargetNode(target);
            goal->setEffectorNode(effector);
            goal->setWeight(g.weight);
            owned.emplace_back(goal);
            goals.push_back(goal);
        }
    }
    SG::Group root;
    SG::Group* node = new SG::Group;
    SG::IKJoint ik;
    // owned keeps each IKGoal alive as long as the rig. goals holds the same pointers in the raw
    // form the step calls take.
    std::vector<std::unique_ptr<SG::IKGoal>> owned;
    std::vector<SG::IKGoal*> goals;
};

// A squared distance with no root, in the unit of the error the step calls report: an offset of 3
// gives 9.
float squared(const Vector3& a, const Vector3& b)
{
    return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z);
}

// A translation step along x: the weighted mean of the goals' offsets along
// the axis, damped below 1, clamped to the limits, kept when the unweighted
// error falls.
TEST(IKController, TranslationStepsTable)
{
    const Vector3 origin;
    // Worked rows: half damping moves 1.5 of the 3, leaving 1.5² = 2.25. The weighted row averages
    // offsets 4 and 0 with weights 1 and 3 to (4·1 + 0·3)/4 = 1, then scores both effectors
    // unweighted: 3² + 1² = 10. The last row steps only the x part 2 of (2, 5, −3), so 38 falls to
    // 25 + 9 = 34.
    const struct {
        const char* what;
        std::vector<StepGoal> goals;
        float minimum, maximum, damping, errorIn;
        bool kept;
        float x, errorOut;
    } cases[] = {
        {"a whole step", {{Vector3(3, 0, 0), origin, 1}}, -10, 10, 1, 9, true, 3, 0},
        {"damped by half", {{Vector3(3, 0, 0), origin, 1}}, -10, 10, 0.5f, 9, true, 1.5f, 2.25f},
        {"a damping of 1 or more is none", {{Vector3(3, 0, 0), origin, 1}}, -10, 10, 2, 9, true, 3, 0},
        {"stopped at the maximum", {{Vector3(3, 0, 0), origin, 1}}, -10, 2, 1, 9, true, 2, 1},
        {"stopped at the minimum", {{Vector3(-5, 0, 0), origin, 1}}, -1, 10, 1, 25, true, -1, 16},
        {"the weighted mean, accepted unweighted", {{Vector3(4, 0, 0), origin, 1}, {origin, origin, 3}}, -10, 10, 1,
            16, true, 1, 10},
        {"weights that sum to 0", {{Vector3(4, 0, 0), origin, 1}, {origin, origin, -1}}, -10, 10, 1, 16, false, 0,
            16},
        {"an error it does not lower", {{Vector3(3, 0, 0), origin, 1}}, -10, 10, 1, 0, false, 0, 0},
        {"only the axis's part counts", {{Vector3(2, 5, -3), origin, 1}}, -10, 10, 1, 38, true, 2, 34},
    };
    for (const auto& c : cases) {
        StepRig rig(c.goals);
        rig.ik.setTranslationLimits(Vector3(c.minimum, -10, -10), Vector3(c.maximum, 10, 10));
        rig.ik.setTranslationDamping(Vector3(c.damping, 1, 1));
        // y and z are nonzero so that the exact checks show the x step leaves the other parts
        // untouched.
        rig.node->setPosition(Vector3(0, 0.25f, -0.5f));
        float error = c.errorIn;
        // Axis 0 is x. A kept step replaces error with the new value, while a rejected one leaves
        // both error and the position as they were.
        EXPECT_EQ(rig.ik.stepTranslation(0, rig.goals, error), c.kept) << c.what;
        EXPECT_NEAR(rig.node->position.x, c.x, 1e-5f) << c.what;
        EXPECT_EQ(rig.node->position.y, 0.25f) << c.what;
        EXPECT_EQ(rig.node->position.z, -0.5f) << c.what;
        EXPECT_NEAR(error, c.errorOut, 1e-4f) << c.what;
    }

    // Along the parent's axis: its world rotation's first row, here the
    // world's -y for a parent turned a quarter about z.
    StepRig rig({{Vector3(0, -3, 0), origin, 1}});
    SG::Group* parent = new SG::Group;
    // The node moves under parent, so its position becomes local to the turned frame. A local +3
    // along x carries it 3 along world −y onto the target, and the error falls from 9 to 0.
    rig.root.removeChild(rig.node);
    parent->addChild(rig.node);
    rig.root.addChild(parent);
    parent->setWorldRotation(Matrix4().fromAxisAngle(Vector3(0, 0, 1), 1.5707964f));
    rig.ik.setTranslationLimits(Vector3(-10, -10, -10), Vector3(10, 10, 10));
    float error = 9;
    EXPECT_TRUE(rig.ik.stepTranslation(0, rig.goals, error));
    EXPECT_NEAR(rig.node->position.x, 3, 1e-5f);
    EXPECT_NEAR(error, 0, 1e-4f);
}

// A rotation step about z (and a pinned y): the angle of the weighted
// sums, damped below 1, clamped in the joint's Euler angle, kept when the
// error of the turned effectors falls.
TEST(IKController, RotationStepsTable)
{
    const Vector3 origin;
    const float quarter = 1.5707964f;
    // The effector (2, 0, 0), turned by θ about z, lands at (2cosθ, 2sinθ), whose squared distance
    // from (0, 2, 0) is 8 − 8 sinθ. That gives 8 before the step, 0 at a quarter turn and 8 − 8
    // sin(0.5) at the 0.5 limit. The minimum row mirrors this with the target at (0, −2, 0).
    const struct {
        const char* what;
        Vector3 target, effector;
        float minimum, maximum, damping, errorIn;
        bool kept;
        float angle, errorOut;
    } cases[] = {
        {"a free quarter turn", Vector3(0, 2, 0), Vector3(2, 0, 0), -3, 3, 1, 8, true, quarter, 0},
        {"damped by half", Vector3(0, 2, 0), Vector3(2, 0, 0), -3, 3, 0.5f, 8, true, quarter / 2,
            8 - 8 * std::sin(quarter / 2)},
        {"stopped at the maximum", Vector3(0, 2, 0), Vector3(2, 0, 0), -3, 0.5f, 1, 8, true, 0.5f,
            8 - 8 * std::sin(0.5f)},
        {"stopped at the minimum", Vector3(0, -2, 0), Vector3(2, 0, 0), -0.5f, 3, 1, 8, true, -0.5f,
            8 - 8 * std::sin(0.5f)},
        {"an effector on the axis", Vector3(0, 2, 0), Vector3(0, 0, 2), -3, 3, 1, 8, false, 0, 8},
        {"an error it does not lower", Vector3(0, 2, 0), Vector3(2, 0, 0), -3, 3, 1, 0, false, 0, 0},
    };
    for (const auto& c : cases) {
        StepRig rig({{c.target, c.effector, 0.5f}});
        rig.ik.setRotationLimits(Vector3(-3, -3, c.minimum), Vector3(3, 3, c.maximum));
        rig.ik.setRotationDamping(Vector3(1, 1, c.damping));
        float error = c.errorIn;
        // Axis 2 is z. The effector at (0, 0, 2) lies on that axis, so no turn can move it, no
        // step is taken and the error stays 8.
        EXPECT_EQ(rig.ik.stepRotation(2, rig.goals, error), c.kept) << c.what;
        EXPECT_NEAR(zAngle(rig.node), c.angle, 1e-5f) << c.what;
        EXPECT_NEAR(error, c.errorOut, 1e-4f) << c.what;
    }

    // AllowRotY without limits pins the angle at 0: from 0.5 the only step is
    // back to 0, kept when it brings the effector onto the target.
    const Vector3 effector(2, 0, 0);
    Vector3 turnedBack = Matrix4().fromAxisAngle(Vector3(0, 1, 0), -0.5f).transformPoint(effector);
    StepRig rig({{turnedBack, effector, 1}});
    // Arguments run z, y, x as in toEulerZYX, so only y starts at 0.5. turnedBack is where the
    // effector lands once that 0.5 is undone, and the rig sets no rotation limits.
    rig.node->setRotation(Matrix4().fromEulerZYX(0, 0.5f, 0));
    float error = squared(turnedBack, effector);
    EXPECT_TRUE(rig.ik.stepRotation(1, rig.goals, error));
    float z, y, x;
    rig.node->rotation.toEulerZYX(z, y, x);
    EXPECT_NEAR(y, 0, 1e-6f);
    EXPECT_NEAR(error, 0, 1e-5f);
}

// A planar chain written plainly: a carriage sliding along x, then three
// joints turning about z, each a segment long, the tip at the last one's
// end; the update's sweeps, steps, limits and damping as the solver has them.
struct PlainChain {
    // These are the rest pose the scene keys. The carriage is limited to [−2, 2] and damped by
    // half, as the carriage joint's MinTrn, MaxTrn and DampTrn give it.
    float carriage = 0.0f, carriageMin = -2.0f, carriageMax = 2.0f, carriageDamp = 0.5f;
    float angle[3] = {1.2f, -1.0f, -0.5f};
    // These limits match the scene's MinRot and MaxRot. length[k] is the keyed x offset of j1, j2
    // and the tip, and baseY is j0's keyed y.
    const float minimum[3] = {0.2f, -2.4f, -1.4f}, maximum[3] = {2.8f, 0.0f, 1.4f};
    const float length[3] = {2.0f, 2.0f, 1.5f};
    const float baseY = 0.3f;

    // The joints' places (the carriage's shoulder first) and the tip.
    void places(float x[4], float y[4]) const
    {
        // Point 0 is the shoulder on the carriage. Angles accumulate, so link k points at the sum
        // of angles 0..k, and point 3 is the tip.
        x[0] = carriage;
        y[0] = baseY;
        float turned = 0.0f;
        for (int k = 0; k < 3; ++k) {
            turned += angle[k];
            x[k + 1] = x[k] + length[k] * std::cos(turned);
            y[k + 1] = y[k] + length[k] * std::sin(turned);
        }
    }
    // One running error, starting from the tip's squared distance, carries across every visit and
    // sweep. A step is kept only if it lowers that error. Root to end visits the carriage, j0, j1
    // and j2 in that order; the other order starts at j2.
    void solve(float tx, float ty, int sweeps, bool rootToEnd)
    {
        float x[4], y[4];
        places(x, y);
        float error = (tx - x[3]) * (tx - x[3]) + (ty - y[3]) * (ty - y[3]);
        for (int sweep = 0; sweep < sweeps; ++sweep)
            for (int visit = 0; visit < 4; ++visit) {
                int k = rootToEnd ? visit : 3 - visit;
                // Places are recomputed at each visit because an earlier visit in the same sweep
                // may have moved a joint.
                places(x, y);
                if (k == 0) {
                    // The carriage closes only the x gap, scaled by the damping: a tip at x 1 and
                    // a target at x 3 give d = 1. At or past a bound, the slide is cut to that
                    // bound and d becomes the move actually made.
                    float d = (tx - x[3]) * carriageDamp;
                    float c = carriage + d, moved = c;
                    if (c >= carriageMax || c <= carriageMin) {
                        moved = c >= carriageMax ? carriageMax : carriageMin;
                        d = moved - carriage;
                    }
                    // Sliding moves the whole chain, so the x gap shrinks by d while the y gap is
                    // unchanged.
                    float next = (tx - x[3] - d) * (tx - x[3] - d) + (ty - y[3]) * (ty - y[3]);
                    if (next < error) {
                        error = next;
                        carriage = moved;
                    }
                    continue;
                }
                int j = k - 1;
                float ex = x[3] - x[j], ey = y[3] - y[j], px = tx - x[j], py = ty - y[j];
                // s and c are the cross and dot products of the joint-to-tip and joint-to-target
                // vectors, so atan2(s, c) is the signed turn that aims the tip at the target. When
                // both are near zero, the tip or the target sits on the joint and the joint is
                // skipped.
                float s = ex * py - ey * px, c = ex * px + ey * py;
                if (s * s + c * c <= 1e-8f)
                    continue;
                float theta = std::atan2(s, c);
                float g = angle[j];
                // The comparisons are strict: g + theta must fall inside (minimum, maximum),
                // otherwise the joint goes to the bound and theta becomes the turn actually made.
                // For example, g 1.2, theta 2 and maximum 2.8 give theta 1.6.
                if (g + theta > minimum[j]) {
                    if (g + theta < maximum[j]) {
                        g += theta;
                    } else {
                        theta = maximum[j] - g;
                        g = maximum[j];
                    }
                } else {
                    theta = minimum[j] - g;
                    g = minimum[j];
                }
                // Every later link turns with the joint, so rotating the whole joint-to-tip vector
                // by theta gives the new tip.
                float hx = x[j] + std::cos(theta) * ex - std::sin(theta) * ey;
                float hy = y[j] + std::sin(theta) * ex + std::cos(theta) * ey;
                float next = (tx - hx) * (tx - hx) + (ty - hy) * (ty - hy);
                if (next < error) {
                    error = next;
                    angle[j] = g;
                }
            }
    }
};

// Whole updates over a goal path that runs from within reach to out of it,
// in both orders: every update starts from the keyframed pose and ends where
// the plain sweeps end.
TEST(IKController, UpdatesFollowThePlainSweepsAlongAGoalPath)
{
    using scenetest::rampEnvelope;
    auto limits = [](float lo, float hi) {
        return "AllowRotZ yes\nMinRot 0 0 " + std::to_string(lo) + "\nMaxRot 0 0 " + std::to_string(hi) + "\n";
    };
    for (bool rootToEnd : {true, false}) {
        PlainChain rest;
        // Rest angles are keyed on channel 5 and link offsets on channel 0, so the parsed pose is
        // PlainChain's starting one. The carriage has no keys and may only translate along x.
        auto tree = parse(
            "Group {\nName \"target\"\nKeyframerLW {\nChannel 0\n" + rampEnvelope(0, 3.5f, 1, -4) +
            "Channel 1\n" + rampEnvelope(0, 1, 1, 7) + "}\n}\n"
            "Group {\nName \"arm\"\nGroup {\nName \"carriage\"\n"
            "Group {\nName \"j0\"\n" + lwKeyframer(lwChannel(1, rest.baseY) + lwChannel(5, rest.angle[0])) +
            "Group {\nName \"j1\"\n" + lwKeyframer(lwChannel(0, 2) + lwChannel(5, rest.angle[1])) +
            "Group {\nName \"j2\"\n" + lwKeyframer(lwChannel(0, 2) + lwChannel(5, rest.angle[2])) +
            "Group {\nName \"tip\"\n" + lwKeyframer(lwChannel(0, 1.5f)) + "}\n}\n}\n}\n}\n"
            "IKController {\nNumIterations 128\nProcessOrder " + (rootToEnd ? "ROOT_TO_END" : "END_TO_ROOT") +
            "\nNumJoints 5\nNumGoals 1\n" +
            joint("carriage", "AllowTrnX yes\nMinTrn -2 0 0\nMaxTrn 2 0 0\nDampTrn 0.5 1 1\n") +
            joint("j0", limits(0.2f, 2.8f)) + joint("j1", limits(-2.4f, 0)) + joint("j2", limits(-1.4f, 1.4f)) +
            joint("tip", "") + "IKGoal {\nTarget \"target\"\nEffector \"tip\"\n}\n}\n}\n");
        ASSERT_TRUE(tree);
        const char* names[3] = {"j0", "j1", "j2"};
        for (int frame = 0; frame <= 60; ++frame) {
            float t = float(frame) / 60.0f;
            tree->update(t);
            const Vector3& target = tree->find("target")->worldPosition;
            // A fresh PlainChain per frame starts at the rest pose, so these checks hold only if
            // each update also starts from the keyed pose rather than from the last frame's solve.
            PlainChain plain;
            plain.solve(target.x, target.y, 128, rootToEnd);
            EXPECT_NEAR(tree->find("carriage")->position.x, plain.carriage, 2e-3f) << rootToEnd << ' ' << t;
            for (int j = 0; j < 3; ++j)
                EXPECT_NEAR(zAngle(tree->find(names[j])), plain.angle[j], 2e-3f) << names[j] << ' ' << t;
            float x[4], y[4];
            plain.places(x, y);
            EXPECT_NEAR(tree->find("tip")->worldPosition.x, x[3], 5e-3f) << t;
            EXPECT_NEAR(tree->find("tip")->worldPosition.y, y[3], 5e-3f) << t;
        }
    }
}

TEST(IKController, BlockReaderSizesAndErrors)
{
    // Joints and goals before their counts find no room and are deleted.
    auto tree = parse("Group {\nName \"a\"\nIKController {\n" + joint("a", "") +
                      "IKGoal {\n}\nNumJoints 2\nNumGoals 1\n" + joint("a", "") + joint("a", "") +
                      joint("a", "") + "IKGoal {\n}\nIKGoal {\n}\nNumJoints 1\n}\n}\n");
    ASSERT_TRUE(tree);
    SG::IKController* ik = controllerOf(tree->find("a"));
    ASSERT_TRUE(ik);
    EXPECT_EQ(ik->getJoints().size(), 2u);
    EXPECT_EQ(ik->getGoals().size(), 1u);
    EXPECT_EQ(ik->getJointCapacity(), 2);
    // With no NumIterations or ProcessOrder given, the controller reports 128 and ROOT_TO_END.
    EXPECT_EQ(ik->getNumIterations(), 128);
    EXPECT_EQ(ik->getProcessOrder(), SG::IKController::ROOT_TO_END);

    const struct {
        std::string block;
        const char* message;
    } errors[] = {
        {"IKController {\nBogus 1\n}\n", "unknown IKController token:Bogus 1"},
        {"IKController {\nNumJoints 1\nIKJoint {\nBogus\n}\n}\n", "unable to load IKJoint"},
        {"IKController {\nNumGoals 1\nIKGoal {\nBogus\n}\n}\n", "unable to load IKGoal"},
    };
    for (const auto& error : errors) {
        // Each block must make parse throw a std::runtime_error with exactly this text. Reaching
        // ADD_FAILURE means nothing was thrown.
        try {
            parse("Group {\n" + error.block + "}\n");
            ADD_FAILURE() << error.block;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), error.message);
        }
    }
}

TEST(IKController, WriteThenReadKeepsEveryValue)
{
    // Each axis and field gets a different value, so a swapped one would show. Name follows the
    // limits inside the joint block.
    std::string keys = "AllowTrnX yes\nAllowTrnZ yes\nMinTrn -1 -2 -3\nMaxTrn 1 2 3\nDampTrn 0.5 1 0.25\n"
                       "AllowRotY yes\nMinRot -0.5 -1.25 0\nMaxRot 0.75 1.5 2\nDampRot 1 0.5 0.125\n"
                       "Name \"elbow\"\n";
    auto tree = parse("Group {\nName \"arm\"\nGroup {\nName \"j\"\n}\nGroup {\nName \"t\"\n}\n"
                      "IKController {\nName \"reach\"\nNumIterations 7\nProcessOrder END_TO_ROOT\n"
                      "NumJoints 1\nNumGoals 1\n" + joint("j", keys) +
                      "IKGoal {\nName \"g\"\nTarget \"t\"\nEffector \"j\"\nWeight 0.25\n}\n}\n}\n");
    ASSERT_TRUE(tree);
    // The MinRot check pins the written form, a tab after the key and the values as "-0.5 -1.25
    // 0". Writing the reparsed arm must then give identical text.
    std::string first = scenetest::written(*tree->find("arm"));
    EXPECT_NE(first.find("MinRot\t-0.5 -1.25 0\n"), std::string::npos) << first;
    auto again = parse(first);
    ASSERT_TRUE(again);
    EXPECT_EQ(scenetest::written(*again->find("arm")), first);

    SG::IKController* ik = controllerOf(again->find("arm"));
    ASSERT_TRUE(ik);
    EXPECT_EQ(ik->getName(), "reach");
    EXPECT_EQ(ik->getNumIterations(), 7);
    EXPECT_EQ(ik->getProcessOrder(), SG::IKController::END_TO_ROOT);
    ASSERT_EQ(ik->getJoints().size(), 1u);
    const SG::IKJoint& j = *ik->getJoints()[0];
    EXPECT_EQ(j.getName(), "elbow");
    EXPECT_EQ(j.getObjectNode(), again->find("j"));
    EXPECT_TRUE(j.allowTrn[0] && !j.allowTrn[1] && j.allowTrn[2]);
    EXPECT_TRUE(!j.allowRot[0] && j.allowRot[1] && !j.allowRot[2]);
    const float expected[6][3] = {{-1, -2, -3}, {1, 2, 3}, {0.5f, 1, 0.25f},
                                  {-0.5f, -1.25f, 0}, {0.75f, 1.5f, 2}, {1, 0.5f, 0.125f}};
    // Rows of got line up with expected: translation minimum, maximum and damping, then the same
    // three for rotation.
    const float* got[6] = {j.minTrn, j.maxTrn, j.dampTrn, j.minRot, j.maxRot, j.dampRot};
    for (int f = 0; f < 6; ++f)
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(got[f][i], expected[f][i]) << f << ' ' << i;
    ASSERT_EQ(ik->getGoals().size(), 1u);
    EXPECT_EQ(ik->getGoals()[0]->getName(), "g");
    EXPECT_FLOAT_EQ(ik->getGoals()[0]->getWeight(), 0.25f);
    EXPECT_EQ(ik->getGoals()[0]->targetNode, again->find("t"));
}

TEST(IKController, CopyMovesTheCopiedChain)
{
    auto tree = parse(armScene(1.0f, 2.5f, -3.1f, 3.1f));
    ASSERT_TRUE(tree);
    SG::Group* arm = tree->find("arm");
    // The copy's nodes are new, but the target lies outside the copied subtree.
    SG::Group* copy = copyTree(*arm);
    tree->addChild(copy);
    SG::IKController* ik = controllerOf(copy);
    ASSERT_TRUE(ik);
    EXPECT_EQ(ik->getNode(), copy);
    ASSERT_EQ(ik->getJoints().size(), 3u);

    // After the update, the copied joint and effector refer to the copy's nodes, while the goal's
    // target is still the original "target".
    tree->update(0.0f);
    SG::Group* copiedTip = copy->find("tip");
    // The tips are distinct nodes, so the position checks below measure the copy, and the last
    // check measures the source.
    ASSERT_NE(copiedTip, arm->find("tip"));
    EXPECT_EQ(ik->getJoints()[0]->getObjectNode(), copy->find("j0"));
    EXPECT_EQ(ik->getGoals()[0]->effectorNode, copiedTip);
    EXPECT_EQ(ik->getGoals()[0]->targetNode, tree->find("target"));
    EXPECT_NEAR(copiedTip->worldPosition.x, 1.0f, 0.02f);
    EXPECT_NEAR(copiedTip->worldPosition.y, 2.5f, 0.02f);
    // The source still solves its own chain.
    EXPECT_NEAR(arm->find("tip")->worldPosition.y, 2.5f, 0.02f);
}

} // namespace
