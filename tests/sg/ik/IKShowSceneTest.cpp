// The sample show's motion scene, updated at 60 frames a second through its
// segment as its Scene effect updates it: the arm follows its goal from one
// frame to the next without flicking between two poses, reaches the places
// it can reach and stretches towards the one it cannot.
#include "sg/ShowSceneFixture.h"

#include "sg/Group.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

class IKShowSceneTest : public ShowSceneTest {
protected:
    void SetUp() override
    {
        ShowSceneTest::SetUp();
        loadShowScene("data/shader/motion.shader", "data/scene/motion.scene");
    }
};

float distance(const Vector3& a, const Vector3& b)
{
    return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z);
}

// Which side of the line from the shoulder to the hand the elbow is on:
// 1 left, -1 right, 0 on it (the arm straight).
int elbowSide(const Vector3& shoulder, const Vector3& elbow, const Vector3& hand)
{
    float dx = hand.x - shoulder.x, dy = hand.y - shoulder.y;
    float length = std::hypot(dx, dy);
    if (length < 1e-4f)
        return 0;
    float offset = ((elbow.x - shoulder.x) * dy - (elbow.y - shoulder.y) * dx) / length;
    return offset > 0.05f ? 1 : offset < -0.05f ? -1 : 0;
}

TEST_F(IKShowSceneTest, TheArmFollowsItsGoalFrameByFrame)
{
    SG::Group* root = scene->getRoot();
    const char* names[] = {"shoulder", "elbow", "wrist", "hand"};
    SG::Group* joints[4];
    for (int i = 0; i < 4; ++i) {
        joints[i] = root->find(names[i]);
        ASSERT_NE(joints[i], nullptr) << names[i];
    }
    SG::Group* goal = root->find("goal");
    ASSERT_NE(goal, nullptr);

    std::vector<int> sides;
    std::string flips;
    float largestMove = 0.0f, largestAt = 0.0f;
    Vector3 before[4];
    for (int frame = 0; frame <= 8 * 60; ++frame) {
        float time = 168.0f + float(frame) / 60.0f;
        scene->update(time);
        sides.push_back(elbowSide(joints[0]->worldPosition, joints[1]->worldPosition, joints[3]->worldPosition));
        size_t n = sides.size();
        if (n >= 3 && sides[n - 1] == sides[n - 3] && sides[n - 1] != sides[n - 2])
            flips += " " + std::to_string(time);
        for (int i = 0; frame > 0 && i < 4; ++i) {
            float moved = distance(joints[i]->worldPosition, before[i]);
            if (moved > largestMove) {
                largestMove = moved;
                largestAt = time;
            }
        }
        for (int i = 0; i < 4; ++i)
            before[i] = joints[i]->worldPosition;
        // Every place held on a bar is within reach but the fourth.
        // Mid-bar the goal is held: reached on every bar but the fourth,
        // where it is out of reach and the arm stretches straight for it.
        float intoBar = std::fmod(time - 168.0f, 2.0f);
        if (intoBar < 0.6f || intoBar > 1.4f)
            continue;
        if (time < 174.0f)
            EXPECT_LT(distance(joints[3]->worldPosition, goal->worldPosition), 0.05f) << time;
        else
            EXPECT_EQ(sides.back(), 0) << "not stretched at " << time;
    }
    EXPECT_TRUE(flips.empty()) << "the elbow flips back at" << flips;
    // The goal moves up to 0.4 units a frame between bars.
    EXPECT_LT(largestMove, 1.2f) << "at " << largestAt;
}

} // namespace
