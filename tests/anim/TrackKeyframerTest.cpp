/*
 * Tests the track keyframer, whose block holds Translate, Rotate, Scale and Visible sub-blocks
 * made of an optional Type line, NumKeys and Key lines. Translate comes in Linear, Spline and
 * Hermite kinds, with Spline used when no type is in force. Rotate keys are an axis and degrees,
 * or three Euler angles under HPR. Each evaluate fills position, rotation, scale, visible,
 * localMatrix and inverseMatrix. The tests check those values, the block errors that make load
 * return false, write followed by load, and clones that share no tracks.
 */
#include "anim/HermiteTrack.h"
#include "anim/SplineTrack.h"
#include "anim/TrackKeyframer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>

namespace {

const float PI = 3.14159265f;

void expectVector(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Same rotation: q and −q are equal rotations.
void expectSameRotation(const Quaternion& a, const Quaternion& b, float tolerance = 1e-4f)
{
    // Unit quaternions of one rotation have a dot product of +1 or -1.
    float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    EXPECT_NEAR(std::fabs(dot), 1.0f, tolerance);
}

std::unique_ptr<TrackKeyframer> loaded(const std::string& body)
{
    auto keyframer = std::make_unique<TrackKeyframer>();
    std::istringstream in(body);
    // Failures print the block text, since many cases are built in loops.
    EXPECT_TRUE(keyframer->load(in)) << body;
    return keyframer;
}

bool loads(const std::string& body)
{
    TrackKeyframer keyframer;
    std::istringstream in(body);
    return keyframer.load(in);
}

// A null type leaves out the Type line. count goes into NumKeys apart from the Key lines given, so
// tests can announce more or fewer keys than they write.
std::string translate(const char* type, const std::string& keys, int count)
{
    std::string text = "Translate {\n";
    if (type)
        text += std::string("Type \"") + type + "\"\n";
    return text + "NumKeys " + std::to_string(count) + "\n" + keys + "}\n";
}

// ---- position tracks ------------------------------------------------------

struct PositionCase {
    const char* type;
    float t;
    Vector3 expected;
};

// Keys (0 s, 0), (1 s, 1), (2 s, 2), (3 s, (3, 6, 0)) on x and y.
const char* positionKeys = "Key 0 0 0 0\nKey 1 1 0 0\nKey 2 2 0 0\nKey 3 3 6 0\n";

const PositionCase positionCases[] = {
    {"Linear", -1.0f, {0, 0, 0}},
    {"Linear", 0.0f, {0, 0, 0}},
    {"Linear", 0.5f, {0.5f, 0, 0}},
    {"Linear", 1.0f, {1, 0, 0}},
    {"Linear", 2.5f, {2.5f, 3, 0}},
    {"Linear", 3.0f, {3, 6, 0}},
    {"Linear", 9.0f, {3, 6, 0}},
    // Catmull-Rom through the keys; the end spans repeat their end key.
    {"Spline", -1.0f, {0, 0, 0}},
    {"Spline", 0.5f, {0.4375f, 0, 0}},
    {"Spline", 1.0f, {1, 0, 0}},
    {"Spline", 1.5f, {1.5f, -0.375f, 0}},
    {"Spline", 2.0f, {2, 0, 0}},
    {"Spline", 2.5f, {2.5625f, 3, 0}},
    {"Spline", 3.0f, {3, 6, 0}},
    {"Spline", 4.0f, {3, 6, 0}},
    // Unit tangents; the end keys take the other end as their outer
    // neighbour: T0 = (-1, -3)/sqrt(10), T1 = (1, 0), T2 = (1, 3)/sqrt(10).
    {"Hermite", 0.0f, {0, 0, 0}},
    {"Hermite", 0.5f, {0.375f - 0.125f * 0.316228f, -0.125f * 0.948683f, 0}},
    {"Hermite", 1.0f, {1, 0, 0}},
    {"Hermite", 1.5f, {1.625f - 0.125f * 0.316228f, -0.125f * 0.948683f, 0}},
    {"Hermite", 3.0f, {3, 6, 0}},
    {"Hermite", 5.0f, {3, 6, 0}},
};

TEST(TrackKeyframerPosition, EachKindAtAndBetweenKeys)
{
    for (const PositionCase& c : positionCases) {
        auto keyframer = loaded(translate(c.type, positionKeys, 4));
        ASSERT_NE(keyframer->translateTrack, nullptr);
        EXPECT_STREQ(keyframer->translateTrack->typeName(), c.type);
        keyframer->evaluate(c.t);
        SCOPED_TRACE(::testing::Message() << c.type << " at " << c.t);
        expectVector(keyframer->position, c.expected);
        // getPosition(100) returns the position of the last evaluate, not the value at time 100.
        expectVector(keyframer->getPosition(100.0f), c.expected);
    }
}

TEST(TrackKeyframerPosition, HermiteTangentsAreMadeBeforeTheFirstEvaluation)
{
    // Nothing calls prepare after a load: the tangents must exist anyway.
    auto keyframer = loaded(translate("Hermite", "Key 0 0 0 0\nKey 1 1 0 0\nKey 2 2 0 0\n", 3));
    // Hermite worked value at t 0.5, with points 0 and 1 and tangents -1 and 1: 0.5·0 + 0.125·(−1)
    // + 0.5·1 − 0.125·1 = 0.25.
    keyframer->evaluate(0.5f);
    // Tangents (-1, 0, 0), (1, 0, 0), (-1, 0, 0).
    expectVector(keyframer->position, Vector3(0.25f, 0, 0));
    keyframer->evaluate(1.5f);
    expectVector(keyframer->position, Vector3(1.75f, 0, 0));

    // Keys added after an evaluation make new tangents.
    HermiteTrack track;
    // Room for 3 keys is reserved, but the keys arrive one at a time, so each addKey must leave
    // tangents that match the keys present.
    track.allocate(3);
    track.addKey(0, Vector3(0, 0, 0));
    track.addKey(1, Vector3(1, 0, 0));
    expectVector(track.evaluate(0.5f), Vector3(0.5f, 0, 0)); // zero tangents with two keys
    track.addKey(2, Vector3(2, 0, 0));
    expectVector(track.evaluate(0.5f), Vector3(0.25f, 0, 0));
    ASSERT_EQ(track.tangents.size(), 3u);
    // After release the track still evaluates from its keys and tangents.
    track.release();
    expectVector(track.evaluate(1.5f), Vector3(1.75f, 0, 0));
}

TEST(TrackKeyframerPosition, ShortTracksStayInsideTheirKeys)
{
    const char* types[] = {"Linear", "Spline", "Hermite"};
    for (const char* type : types) {
        SCOPED_TRACE(type);
        // A single key gives that key before, at and after its time, for every kind.
        auto one = loaded(translate(type, "Key 1 4 5 6\n", 1));
        for (float t : {0.0f, 1.0f, 2.0f}) {
            one->evaluate(t);
            expectVector(one->position, Vector3(4, 5, 6));
        }
        auto two = loaded(translate(type, "Key 0 0 0 0\nKey 1 10 0 0\n", 2));
        two->evaluate(0.5f);
        EXPECT_NEAR(two->position.x, 5.0f, 1e-4f);
        // Three keys exercise each kind's end handling; only finiteness is checked.
        auto three = loaded(translate(type, "Key 0 0 0 0\nKey 1 10 0 0\nKey 2 0 10 0\n", 3));
        for (float t = 0.0f; t <= 2.0f; t += 0.125f) {
            three->evaluate(t);
            EXPECT_TRUE(std::isfinite(three->position.x + three->position.y)) << t;
        }
        // Fewer "Key " lines than announced: only the keys read count.
        auto sparse = loaded(translate(type, "Key 0 1 1 1\nKey 2 3 3 3\n", 5));
        // count follows the Key lines actually read, not NumKeys. With two keys every kind gives
        // the midpoint x 2 at t 1 and holds the last key after it.
        EXPECT_EQ(sparse->translateTrack->count, 2);
        sparse->evaluate(1.0f);
        EXPECT_NEAR(sparse->position.x, 2.0f, 1e-4f);
        sparse->evaluate(5.0f);
        expectVector(sparse->position, Vector3(3, 3, 3));
    }
}

TEST(TrackKeyframer, OneKeyTracksGiveTheirKeyAtEveryTime)
{
    // Rotation key: time 1, axis (0, 1, 0), 90 degrees. Scale key: time 1, uniform 3.
    auto keyframer = loaded(translate("Hermite", "Key 1 4 5 6\n", 1) +
        "Rotate {\nNumKeys 1\nKey 1 0 1 0 90\n}\nScale {\nNumKeys 1\nKey 1 3\n}\n}\n");
    Quaternion quarter;
    quarter.fromAxisAngle(PI / 2, Vector3(0, 1, 0));
    // Infinite and NaN times must still hold the single key rather than produce NaN.
    for (float t : {-1e30f, 0.0f, 1.0f, 2.0f, 1e30f, NAN, INFINITY, -INFINITY}) {
        SCOPED_TRACE(t);
        keyframer->evaluate(t);
        expectVector(keyframer->position, Vector3(4, 5, 6));
        expectSameRotation(keyframer->rotation, quarter);
        expectVector(keyframer->scale, Vector3(3, 3, 3));
    }
    for (const char* type : {"Linear", "Spline"}) {
        auto one = loaded(translate(type, "Key 1 4 5 6\n", 1));
        one->evaluate(NAN);
        expectVector(one->position, Vector3(4, 5, 6));
    }
}

TEST(TrackKeyframerPosition, TypeInForceAtNumKeysDecides)
{
    // Here Type comes after NumKeys and has no effect: the kind is fixed when NumKeys is read, and
    // Spline is used when no Type came before it.
    auto late = loaded("Translate {\nNumKeys 2\nType \"Linear\"\nKey 0 0 0 0\nKey 1 1 0 0\n}\n");
    EXPECT_STREQ(late->translateTrack->typeName(), "Spline");
    EXPECT_NE(dynamic_cast<SplineTrack*>(late->translateTrack), nullptr);
    auto none = loaded(translate(nullptr, "Key 0 0 0 0\n", 1));
    EXPECT_STREQ(none->translateTrack->typeName(), "Spline");
}

// ---- rotation, scale, visibility -------------------------------------------

TEST(TrackKeyframerRotation, SlerpKeysAreAxisAndDegrees)
{
    // The trailing word after the count is accepted. The second key's axis (0, 2, 0) is not unit
    // length, yet halfway gives 45 degrees about +y.
    auto keyframer = loaded("Rotate {\nNumKeys 2 Keys\nKey 0 0 1 0 0\nKey 1 0 2 0 90\n}\n");
    keyframer->evaluate(0.5f);
    float angle = 0;
    Vector3 axis;
    keyframer->rotation.toAxisAngle(angle, axis);
    EXPECT_NEAR(angle, PI / 4, 1e-4f);
    expectVector(axis, Vector3(0, 1, 0));

    // The keys' rotation: 90 degrees about Y turns forward into right.
    keyframer->evaluate(1.0f);
    expectVector(keyframer->getRotationMatrix(1.0f).transformPoint(Vector3(0, 0, 1)), Vector3(1, 0, 0));
    // getAxisZ reports (-1, 0, 0), the opposite of where getRotationMatrix sends forward, matching
    // localMatrix below.
    expectVector(keyframer->getAxisZ(1.0f), Vector3(-1, 0, 0));
    expectVector(keyframer->getRotationMatrix(0.0f).transformPoint(Vector3(0, 0, 1)), Vector3(0, 0, 1));
    // localMatrix uses the transposed form of the quaternion.
    expectVector(keyframer->localMatrix.transformPoint(Vector3(0, 0, 1)), Vector3(-1, 0, 0));
}

// A key with a zero axis is the identity, and every span that holds one
// gives a valid rotation at every time: never NaN, the node never lost.
TEST(TrackKeyframerRotation, ZeroAxisKeysInterpolateToValidRotations)
{
    struct Case {
        const char* name;
        const char* keys;
        float halfwayAngle; // degrees, at t = 0.5
        Vector3 halfwayAxis;
    } cases[] = {
        { "zero axis, then 90 about Y", "Key 0 0 0 0 0\nKey 1 0 1 0 90\n", 45, { 0, 1, 0 } },
        { "zero axis with an angle, then 90 about Y", "Key 0 0 0 0 120\nKey 1 0 1 0 90\n", 45, { 0, 1, 0 } },
        { "90 about Y, then zero axis", "Key 0 0 1 0 90\nKey 1 0 0 0 0\n", 45, { 0, 1, 0 } },
        { "half turn about X, then zero axis", "Key 0 1 0 0 180\nKey 1 0 0 0 0\n", 270, { 1, 0, 0 } },
        { "full turn, then zero axis", "Key 0 0 1 0 360\nKey 1 0 0 0 0\n", 0, { 0, 0, 1 } },
        { "both zero", "Key 0 0 0 0 0\nKey 1 0 0 0 45\n", 0, { 0, 0, 1 } },
    };
    // The zero-axis cases with angle 0 and with angle 120 expect the same halfway rotation, so a
    // zero axis gives the identity whatever its angle.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto keyframer = loaded(std::string("Rotate {\nNumKeys 2\n") + c.keys + "}\n");
        for (int step = -2; step <= 22; ++step) {
            // Steps of 0.05 from -0.1 to 1.1 cover both keys and the times outside them.
            const float t = float(step) / 20.0f;
            keyframer->evaluate(t);
            const Quaternion& q = keyframer->rotation;
            ASSERT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w)) << t;
            // Only approximately unit length is required, so the halfway check below normalises
            // first.
            EXPECT_NEAR(std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w), 1.0f, 0.02f) << t;
            const Vector3 forward = keyframer->getRotationMatrix(t).transformPoint(Vector3(0, 0, 1));
            EXPECT_NEAR(forward.length(), 1.0f, 1e-4f) << t;
            EXPECT_NEAR(keyframer->localMatrix.transformPoint(Vector3(0, 0, 1)).length(), 1.0f, 1e-4f) << t;
        }
        keyframer->evaluate(0.5f);
        Quaternion halfway;
        halfway.fromAxisAngle(c.halfwayAngle * PI / 180, c.halfwayAxis);
        Quaternion got = keyframer->rotation;
        expectSameRotation(got.normalize(), halfway);
    }
}

TEST(TrackKeyframerRotation, HprKeysGoThroughTheEulerMatrix)
{
    auto keyframer = loaded("Rotate {\nType \"HPR\"\nNumKeys 1\nKey 0 30 45 60\n}\n");
    Matrix4 matrix;
    // HPR keys are a time and then three angles in degrees, converted to radians and passed to
    // fromEulerXYZ in order.
    matrix.fromEulerXYZ(30 * PI / 180, 45 * PI / 180, 60 * PI / 180);
    Quaternion expected;
    expected.fromMatrix(matrix);
    keyframer->evaluate(0.0f);
    expectSameRotation(keyframer->rotation, expected);
}

TEST(TrackKeyframerRotation, KeysAreStoredNormalisedAndPrepareMakesThemCumulative)
{
    RotationTrack track;
    track.allocate(2);
    track.addKey(0, Quaternion(0, 0, 0, 2));
    Quaternion quarter;
    quarter.fromAxisAngle(PI / 2, Vector3(0, 1, 0));
    track.addKey(1, quarter);
    // addKey normalises: (0, 0, 0, 2) is stored with w 1.
    EXPECT_FLOAT_EQ(track.values[0].w, 1.0f);
    // Writing values directly skips that step. prepare then composes each key with those before
    // it, so a quarter turn after a quarter turn about y gives a half turn at t 1.
    track.values[0] = quarter;
    track.prepare();
    Quaternion half;
    half.fromAxisAngle(PI, Vector3(0, 1, 0));
    expectSameRotation(track.evaluate(1.0f), half);
}

TEST(TrackKeyframerScale, UniformAndZeroScaleLeavesTheMatrixUnscaled)
{
    auto keyframer = loaded("Scale {\nNumKeys 3\nKey 0 1\nKey 1 3\nKey 2 0\n}\n");
    // Scale keys carry one uniform factor: t 0.5 lies halfway from 1 to 3, giving 2 on every axis.
    keyframer->evaluate(0.5f);
    expectVector(keyframer->scale, Vector3(2, 2, 2));
    EXPECT_NEAR(keyframer->localMatrix.m[0], 2.0f, 1e-5f);
    // A scale of zero is reported as such, yet the matrix diagonal stays 1, so the matrix is built
    // without that scale.
    keyframer->evaluate(2.0f);
    expectVector(keyframer->scale, Vector3(0, 0, 0));
    EXPECT_EQ(keyframer->localMatrix.m[0], 1.0f);
    EXPECT_EQ(keyframer->localMatrix.m[10], 1.0f);
}

TEST(TrackKeyframerVisibility, EachKeyToggles)
{
    // Visible keys are times only. The Scale block is there because a block with nothing but
    // Visible fails to load.
    auto keyframer = loaded("Visible {\nNumKeys 3\nKey 1\nKey 2\nKey 3\n}\nScale {\nNumKeys 1\nKey 0 1\n}\n");
    const struct {
        float t;
        bool visible;
    } cases[] = {{0.5f, false}, {1.0f, true}, {1.5f, true}, {2.0f, false}, {2.5f, false}, {3.0f, true}, {99.0f, true}};
    for (const auto& c : cases) {
        keyframer->evaluate(c.t);
        EXPECT_EQ(keyframer->visible, c.visible) << c.t;
    }
}

TEST(TrackKeyframer, MatricesOfTheLastEvaluation)
{
    TrackKeyframer fresh;
    // Before any evaluate both matrices are still all zero.
    EXPECT_EQ(fresh.localMatrix.m[0], 0.0f);
    EXPECT_EQ(fresh.inverseMatrix.m[15], 0.0f);
    // Evaluating with no tracks gives the identity transform.
    fresh.evaluate(1.0f);
    expectVector(fresh.position, Vector3(0, 0, 0));
    expectVector(fresh.scale, Vector3(1, 1, 1));
    EXPECT_TRUE(fresh.visible);
    EXPECT_EQ(fresh.localMatrix.m[0], 1.0f);

    auto keyframer = loaded(translate("Linear", "Key 0 1 2 3\n", 1)
                            + "Rotate {\nNumKeys 1\nKey 0 1 1 0 40\n}\nScale {\nNumKeys 1\nKey 0 2\n}\n");
    keyframer->evaluate(0.0f);
    // T·R·S: the origin goes to the position, and the inverse undoes it all.
    expectVector(keyframer->localMatrix.transformPoint(Vector3(0, 0, 0)), Vector3(1, 2, 3));
    Matrix4 product = keyframer->inverseMatrix.multiply(keyframer->localMatrix);
    // i % 5 == 0 picks the diagonal entries 0, 5, 10 and 15 of the 4×4 product.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(product.m[i], i % 5 == 0 ? 1.0f : 0.0f, 1e-5f) << i;
    // A point is scaled, then rotated (transposed form), then moved.
    Vector3 p(0.5f, -1.0f, 2.0f);
    // p scaled by 2 is (1, -2, 4); that point is rotated here, and then the position (1, 2, 3) is
    // added.
    Vector3 rotated = keyframer->rotation.toMatrix().transformPoint(Vector3(1, -2, 4));
    expectVector(keyframer->localMatrix.transformPoint(p), Vector3(rotated.x + 1, rotated.y + 2, rotated.z + 3));
}

// ---- block errors and limits -----------------------------------------------

TEST(TrackKeyframerBlock, FailingBlocks)
{
    // Each body makes load return false rather than throw, and loads passes that result straight
    // back.
    const struct {
        const char* why;
        std::string body;
    } cases[] = {
        {"visibility alone", "Visible {\nNumKeys 1\nKey 0\n}\n}\n"},
        {"nothing", "}\n"},
        {"type names are exact", "Translate {\nType \"linear\"\nNumKeys 1\nKey 0 0 0 0\n}\n}\n"},
        {"unknown rotation type", "Rotate {\nType \"Euler\"\nNumKeys 1\nKey 0 0 1 0 0\n}\n}\n"},
        {"key before count, translate", "Translate {\nKey 0 0 0 0\nNumKeys 1\n}\n}\n"},
        {"key before count, rotate", "Rotate {\nKey 0 0 1 0 0\nNumKeys 1\n}\n}\n"},
        {"key before count, scale", "Scale {\nKey 0 1\nNumKeys 1\n}\n}\n"},
        {"key before count, visible", "Scale {\nNumKeys 1\nKey 0 1\n}\nVisible {\nKey 0\nNumKeys 1\n}\n}\n"},
        {"zero count", "Translate {\nNumKeys 0\n}\n}\n"},
        {"negative count", "Scale {\nNumKeys -4\n}\n}\n"},
        {"huge count, translate", "Translate {\nNumKeys 2000000000\nKey 0 0 0 0\n}\n}\n"},
        {"huge count, rotate", "Rotate {\nNumKeys 1048577\n}\n}\n"},
        {"huge count, scale", "Scale {\nNumKeys 99999999\n}\n}\n"},
        {"huge count, visible", "Scale {\nNumKeys 1\nKey 0 1\n}\nVisible {\nNumKeys 2147483647\n}\n}\n"},
        {"type in scale", "Scale {\nType \"Linear\"\nNumKeys 1\nKey 0 1\n}\n}\n"},
        {"unknown line in a sub-block", "Scale {\nNumKeys 1\nValue 1\n}\n}\n"},
        {"unknown sub-block", "Translate {\nNumKeys 1\nKey 0 0 0 0\n}\nMove {\n}\n}\n"},
        // "%f" reads nan and inf; key times and values must be finite.
        {"nan scale time", "Scale {\nNumKeys 1\nKey nan 2\n}\n}\n"},
        {"infinite scale value", "Scale {\nNumKeys 2\nKey 0 1\nKey 1 inf\n}\n}\n"},
        {"nan translate value", "Translate {\nNumKeys 2\nKey 0 0 0 0\nKey 1 0 nan 0\n}\n}\n"},
        {"infinite translate time", "Translate {\nType \"Hermite\"\nNumKeys 1\nKey -inf 0 0 0\n}\n}\n"},
        {"nan slerp angle", "Rotate {\nNumKeys 1\nKey 0 0 1 0 nan\n}\n}\n"},
        {"infinite heading", "Rotate {\nType \"HPR\"\nNumKeys 1\nKey 0 inf 0 0\n}\n}\n"},
        {"nan visible time", "Scale {\nNumKeys 1\nKey 0 1\n}\nVisible {\nNumKeys 1\nKey nan\n}\n}\n"},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(loads(c.body)) << c.why;

    // The count limit is inclusive: 1048576 keys load, while 1048577 in the rotate case fails.
    EXPECT_TRUE(loads("Scale {\nNumKeys 1048576\nKey 0 1\n}\n}\n"));
}

TEST(TrackKeyframerBlock, EndOfStreamEndsTheBlocks)
{
    // There are no closing braces: the end of the stream ends both the sub-block and the block,
    // and load still succeeds with both keys.
    auto keyframer = loaded("Translate {\nType \"Linear\"\nNumKeys 2\nKey 0 0 0 0\nKey 1 2 0 0");
    keyframer->evaluate(0.5f);
    expectVector(keyframer->position, Vector3(1, 0, 0));
    EXPECT_NE(loaded("Scale {\nNumKeys 1\nKey 0 1\n}\n")->scaleTrack, nullptr);
}

TEST(TrackKeyframerBlock, KeysBeyondTheCountAreDropped)
{
    // NumKeys caps each track: later Key lines are ignored, and values is sized by the count.
    auto keyframer = loaded(translate("Linear", "Key 0 0 0 0\nKey 1 1 0 0\nKey 2 5 0 0\nKey 3 9 0 0\n", 2)
                            + "Rotate {\nNumKeys 1\nKey 0 0 1 0 0\nKey 1 0 1 0 90\n}\n"
                            + "Scale {\nNumKeys 1\nKey 0 2\nKey 1 3\nKey 2 4\n}\n"
                            + "Visible {\nNumKeys 1\nKey 0\nKey 1\n}\n");
    EXPECT_EQ(keyframer->translateTrack->count, 2);
    EXPECT_EQ(keyframer->translateTrack->values.size(), 2u);
    EXPECT_EQ(keyframer->rotateTrack->count, 1);
    EXPECT_EQ(keyframer->scaleTrack->count, 1);
    EXPECT_EQ(keyframer->visibleTrack->count, 1);
    // At t 3 the translate track holds its second kept key, (1, 0, 0), not the dropped ones.
    keyframer->evaluate(3.0f);
    expectVector(keyframer->position, Vector3(1, 0, 0));
    expectVector(keyframer->scale, Vector3(2, 2, 2));
    EXPECT_TRUE(keyframer->visible);
}

// ---- writer, clone ---------------------------------------------------------

std::string written(const TrackKeyframer& keyframer)
{
    std::ostringstream out;
    // write emits the enclosing "Keyframer {" header and its closing brace at one tab, with the
    // tracks one level deeper.
    EXPECT_TRUE(keyframer.write(out));
    return out.str();
}

std::unique_ptr<TrackKeyframer> readBack(const std::string& text)
{
    std::istringstream in(text);
    // The header line is consumed first, and load is given the stream just past it.
    EXPECT_TRUE(ScriptReader::contains(ScriptReader::readLine(in), "Keyframer {"));
    auto copy = std::make_unique<TrackKeyframer>();
    EXPECT_TRUE(copy->load(in)) << text;
    return copy;
}

TEST(TrackKeyframerBlock, WriterFormat)
{
    auto keyframer = loaded(translate("Linear", "Key 0 1 2 3\nKey 0.5 4 5 6\n", 2)
                            + "Rotate {\nNumKeys 1\nKey 0 0 1 0 90\n}\nVisible {\nNumKeys 1\nKey 1.25\n}\n");
    // Only tracks that exist are written. The Type line appears for the translate kind but not for
    // the axis-angle rotation.
    EXPECT_EQ(written(*keyframer), "\tKeyframer {\n"
                                   "\t\tTranslate {\n"
                                   "\t\t\tType \"Linear\"\n"
                                   "\t\t\tNumKeys 2\n"
                                   "\t\t\tKey 0 1 2 3\n"
                                   "\t\t\tKey 0.5 4 5 6\n"
                                   "\t\t}\n"
                                   "\t\tRotate {\n"
                                   "\t\t\tNumKeys 1\n"
                                   "\t\t\tKey 0 0 1 0 90\n"
                                   "\t\t}\n"
                                   "\t\tVisible {\n"
                                   "\t\t\tNumKeys 1\n"
                                   "\t\t\tKey 1.25\n"
                                   "\t\t}\n"
                                   "\t}\n");
}

TEST(TrackKeyframerBlock, WrittenBlockReadsBackTheSameAnimation)
{
    const char* types[] = {"Linear", "Spline", "Hermite"};
    for (const char* type : types) {
        SCOPED_TRACE(type);
        // The keys of every track, including an HPR rotation and two visibility toggles, must
        // survive writing so that both keyframers agree at every quarter second from -0.5 to 5.
        auto source = loaded(translate(type, "Key 0 0 0 0\nKey 1.5 1.23457 -2 0.5\nKey 2 3 3 3\nKey 4 -1 0 7\n", 4)
                             + "Rotate {\nType \"HPR\"\nNumKeys 3\nKey 0 10 20 30\nKey 2 -45 0 90\nKey 3 0 0 0\n}\n"
                             + "Scale {\nNumKeys 2\nKey 0 1\nKey 4 0.333333\n}\n"
                             + "Visible {\nNumKeys 2\nKey 0.5\nKey 3.5\n}\n");
        auto copy = readBack(written(*source));
        EXPECT_STREQ(copy->translateTrack->typeName(), type);
        for (float t = -0.5f; t < 5.0f; t += 0.25f) {
            source->evaluate(t);
            copy->evaluate(t);
            expectVector(copy->position, source->position, 1e-4f);
            expectSameRotation(copy->rotation, source->rotation, 1e-5f);
            expectVector(copy->scale, source->scale, 1e-5f);
            EXPECT_EQ(copy->visible, source->visible) << t;
        }
    }
}

TEST(TrackKeyframerBlock, EmptyTrackReadsBack)
{
    // "NumKeys 3" without keys makes a track without keys; its written form
    // must still be readable.
    auto source = loaded("Scale {\nNumKeys 3\n}\n");
    ASSERT_EQ(source->scaleTrack->count, 0);
    auto copy = readBack(written(*source));
    ASSERT_NE(copy->scaleTrack, nullptr);
    EXPECT_EQ(copy->scaleTrack->count, 0);
    copy->evaluate(1.0f);
    // An empty scale track leaves the scale at 1.
    expectVector(copy->scale, Vector3(1, 1, 1));
}

TEST(TrackKeyframer, CloneCopiesTracksAndState)
{
    auto source = loaded(translate("Hermite", "Key 0 0 0 0\nKey 1 1 0 0\nKey 2 2 0 0\n", 3)
                         + "Scale {\nNumKeys 1\nKey 0 3\n}\n");
    source->evaluate(0.5f);
    // The clone must carry the Hermite tangents, keep rotateTrack null and own its tracks, so
    // editing its scale key leaves the source at 3.
    std::unique_ptr<Keyframer> copy(source->clone());
    auto* track = dynamic_cast<TrackKeyframer*>(copy.get());
    ASSERT_NE(track, nullptr);
    expectVector(track->position, source->position);
    ASSERT_NE(dynamic_cast<HermiteTrack*>(track->translateTrack), nullptr);
    EXPECT_NE(track->translateTrack, source->translateTrack);
    EXPECT_EQ(static_cast<HermiteTrack*>(track->translateTrack)->tangents.size(), 3u);
    EXPECT_EQ(track->rotateTrack, nullptr);
    track->scaleTrack->values[0] = 5;
    track->evaluate(0.5f);
    source->evaluate(0.5f);
    // Position 0.25 at t 0.5 is the Hermite value traced above for these same keys.
    expectVector(track->position, Vector3(0.25f, 0, 0));
    expectVector(track->scale, Vector3(5, 5, 5));
    expectVector(source->scale, Vector3(3, 3, 3));
}

}
