/*
 * Tests the envelope-channel keyframer: loading a block of "Channel i" lines each followed by an
 * envelope, the defaults for channels left out, the messages it throws on bad input, and the state
 * evaluate leaves in position, scale, heading, pitch, bank and rotation. The cases show channels
 * 0, 1 and 2 driving position x, y and z, and channels 3, 4 and 5 driving heading, pitch and bank.
 * Query methods that take a time are compared with evaluate. clone, copyTo and the channel writer
 * are checked to give independent channels that evaluate identically.
 */
#include "anim/KeyframerLW.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

const float HALF_PI = 1.57079633f;

void expectVector(const Vector3& actual, const Vector3& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// A "Channel " line and a one-key constant envelope.
std::string constantChannel(int channel, float value)
{
    std::ostringstream out;
    out << "\tChannel " << channel << "\n"
        << "\t\t{ Envelope\n\t\t\t1\n\t\t\tKey " << value << " 0 0 0 0 0 0 0 0 0\n"
        << "\t\t\tBehaviors 1 1\n\t\t}\n";
    return out.str();
}

// A failed load is recorded through EXPECT_TRUE, but the keyframer is still returned so the test
// can go on.
std::unique_ptr<KeyframerLW> loaded(const std::string& body)
{
    auto keyframer = std::make_unique<KeyframerLW>();
    std::istringstream in(body);
    EXPECT_TRUE(keyframer->load(in));
    return keyframer;
}

// Returns the runtime_error message, or an empty string when load returns without throwing,
// whatever load returned.
std::string loadError(const std::string& body)
{
    KeyframerLW keyframer;
    std::istringstream in(body);
    try {
        keyframer.load(in);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

// The rotation a node builds from the stored angles.
Matrix4 nodeRotation(const KeyframerLW& keyframer)
{
    Matrix4 matrix;
    matrix.fromHeadingPitchBank(keyframer.heading, keyframer.pitch, keyframer.bank);
    return matrix;
}

TEST(KeyframerLW, HeadingTurnsForwardIntoRight)
{
    auto keyframer = loaded(constantChannel(3, HALF_PI) + "}\n");
    keyframer->evaluate(5.0f);
    // The sign flips: a channel value of +π/2 is stored as heading −π/2, yet forward (0, 0, 1)
    // still turns into +x.
    EXPECT_NEAR(keyframer->heading, -HALF_PI, 1e-5f); // six digits in the script
    expectVector(nodeRotation(*keyframer).transformPoint(Vector3(0, 0, 1)), Vector3(1, 0, 0));
    expectVector(keyframer->getRotationMatrix(5.0f).transformPoint(Vector3(0, 0, 1)), Vector3(1, 0, 0));
    // The quaternion is the same rotation (its toMatrix is the transposed form).
    Quaternion q = keyframer->rotation;
    // Negating x, y and z conjugates q, and the conjugate's matrix is the transpose of q's, so the
    // two transpositions cancel.
    Matrix4 fromQuaternion = Quaternion(-q.x, -q.y, -q.z, q.w).toMatrix();
    expectVector(fromQuaternion.transformPoint(Vector3(0, 0, 1)), Vector3(1, 0, 0));
    // getAxisZ is pinned to (-1, 0, 0) here, the opposite of where the rotation sends forward.
    expectVector(keyframer->getAxisZ(0.0f), Vector3(-1, 0, 0));
}

TEST(KeyframerLW, BankThenPitchThenHeading)
{
    // Ry(H)·Rx(P)·Rz(B): bank is applied first, heading last.
    struct Case {
        float h, p, b;
        Vector3 in, out;
    } cases[] = {
        {0, HALF_PI, 0, {0, 1, 0}, {0, 0, 1}},
        {0, 0, HALF_PI, {1, 0, 0}, {0, 1, 0}},
        {HALF_PI, HALF_PI, 0, {0, 1, 0}, {1, 0, 0}},
        {HALF_PI, 0, HALF_PI, {1, 0, 0}, {0, 1, 0}},
        {0, HALF_PI, HALF_PI, {1, 0, 0}, {0, 0, 1}},
    };
    // Traced case: with heading and pitch both π/2, pitch first turns +y into +z, then heading
    // turns +z into +x.
    for (const Case& c : cases) {
        auto keyframer = loaded(constantChannel(3, c.h) + constantChannel(4, c.p)
                                + constantChannel(5, c.b) + "}\n");
        keyframer->evaluate(0.0f);
        SCOPED_TRACE(::testing::Message() << "h " << c.h << " p " << c.p << " b " << c.b);
        expectVector(nodeRotation(*keyframer).transformPoint(c.in), c.out);
        expectVector(keyframer->getRotationMatrix(0.0f).transformPoint(c.in), c.out);
        Quaternion fromMatrix = keyframer->getRotation(0.0f);
        // An absolute dot product of 1 between unit quaternions means they are one rotation,
        // whatever the sign.
        EXPECT_NEAR(std::fabs(fromMatrix.x * keyframer->rotation.x + fromMatrix.y * keyframer->rotation.y
                              + fromMatrix.z * keyframer->rotation.z + fromMatrix.w * keyframer->rotation.w),
                    1.0f, 1e-5f);
    }
}

TEST(KeyframerLW, ChannelsNotInTheBlockGetDefaultKeys)
{
    // Key fields begin with the value and then the time, so channel 1 goes from 0 at time 0 to 10
    // at time 2.
    auto keyframer = loaded("Channel 1\n{ Envelope\n2\nKey 0 0 3 0 0 0 0 0 0 0\nKey 10 2 3 0 0 0 0 0 0 0\n"
                            "Behaviors 1 1\n}\n}\n");
    for (int i = 0; i < 9; ++i) {
        ASSERT_NE(keyframer->getChannel(i), nullptr);
        // Default channels report channel number 0 rather than their own index; only the loaded
        // one reports 1.
        EXPECT_EQ(keyframer->getChannel(i)->channel, i == 1 ? 1 : 0);
        EXPECT_EQ(keyframer->getChannel(i)->keyCount, i == 1 ? 2 : 1);
    }
    for (float t : {-1.0f, 0.5f, 1.0f, 3.0f}) {
        keyframer->evaluate(t);
        // Expected y is held at the end keys and is 5t between them: t 0.5 gives 2.5, and t 3
        // gives 10.
        float y = t < 0 ? 0 : (t > 2 ? 10 : 5 * t);
        expectVector(keyframer->position, Vector3(0, y, 0));
        expectVector(keyframer->scale, Vector3(1, 1, 1));
        EXPECT_NEAR(keyframer->rotation.w, 1.0f, 1e-6f);
        EXPECT_EQ(keyframer->heading, 0.0f);
        expectVector(keyframer->getPosition(t), Vector3(0, y, 0));
        expectVector(keyframer->getScale(t), Vector3(1, 1, 1));
    }
    // Queries at a time do not depend on the last evaluation.
    keyframer->evaluate(0.0f);
    // 1.5 gives 7.5 even though the last evaluate was at 0.
    expectVector(keyframer->getPosition(1.5f), Vector3(0, 7.5f, 0));
}

TEST(KeyframerLW, NeverLoadedIsTheIdentity)
{
    KeyframerLW keyframer;
    // Before any load there are no channels, yet evaluate and the queries still give the identity
    // transform, and visible stays true.
    EXPECT_EQ(keyframer.getChannel(0), nullptr);
    keyframer.evaluate(3.0f);
    expectVector(keyframer.position, Vector3(0, 0, 0));
    expectVector(keyframer.scale, Vector3(1, 1, 1));
    EXPECT_EQ(keyframer.rotation.w, 1.0f);
    EXPECT_EQ(keyframer.heading, 0.0f);
    EXPECT_EQ(keyframer.pitch, 0.0f);
    EXPECT_EQ(keyframer.bank, 0.0f);
    expectVector(keyframer.getPosition(1.0f), Vector3(0, 0, 0));
    expectVector(keyframer.getScale(1.0f), Vector3(1, 1, 1));
    expectVector(keyframer.getAxisX(1.0f), Vector3(1, 0, 0));
    EXPECT_TRUE(keyframer.visible);
}

TEST(KeyframerLW, BlockErrors)
{
    // An empty expected message means load returned without throwing. Nine or zero channels are
    // accepted, ten and -1 are not, and a channel number outside 0 to 8, or one that is not a
    // number, fails envelope loading.
    struct Case {
        std::string body;
        const char* message;
    } cases[] = {
        {"NumChannels 9\n}\n", ""},
        {"NumChannels 0\n}\n", ""},
        {"NumChannels 10\n}\n", "wrong number of channels in keyframer"},
        {"NumChannels -1\n}\n", "wrong number of channels in keyframer"},
        {constantChannel(9, 1), "Unable to load keyframer channel envelope"},
        {constantChannel(-1, 1), "Unable to load keyframer channel envelope"},
        {"Channel x\n}\n", "Unable to load keyframer channel envelope"},
        {"Position 1 2 3\n}\n", "Unable to load keyframer channels (token error)"},
        {constantChannel(2, 1), "Unable to load keyframer channels (token error)"}, // no "}"
        {"Channel 2\n{ Envelope\n1\nKey 0 0 9\n}\n}\n", "Found unknown spantype in Envelope"},
        {"Channel 2\nKey 0 0 0\n}\n", "unable to find expected envelope start token"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(loadError(c.body), c.message) << c.body;
}

TEST(KeyframerLW, LoadReplacesEarlierChannels)
{
    // The second load discards channel 0's value of 5: x falls back to 0 and only z carries 7.
    auto keyframer = loaded(constantChannel(0, 5) + "}\n");
    std::istringstream again(constantChannel(2, 7) + "}\n");
    ASSERT_TRUE(keyframer->load(again));
    keyframer->evaluate(0.0f);
    expectVector(keyframer->position, Vector3(0, 0, 7));
}

TEST(KeyframerLW, CloneHasIndependentChannels)
{
    auto source = loaded(constantChannel(0, 5) + constantChannel(3, 0.5f) + "}\n");
    source->evaluate(0.0f);
    std::unique_ptr<Keyframer> copy(source->clone());
    auto* lw = dynamic_cast<KeyframerLW*>(copy.get());
    ASSERT_NE(lw, nullptr);
    EXPECT_EQ(lw->channelCount, 9);
    EXPECT_EQ(lw->heading, source->heading);
    expectVector(lw->position, Vector3(5, 0, 0));
    // Editing a key of the clone changes only the clone, so clone copies the envelopes rather than
    // sharing them.
    lw->getChannel(0)->first->value = 9;
    lw->evaluate(0.0f);
    source->evaluate(0.0f);
    expectVector(lw->position, Vector3(9, 0, 0));
    expectVector(source->position, Vector3(5, 0, 0));
}

TEST(KeyframerLW, CopiesCarryEveryChannelsCurve)
{
    // Channels of one, two and three keys of every shape and behaviour, copied
    // into a new keyframer and over one that had channels of its own.
    auto source = loaded("Channel 1\n{ Envelope\n3\nKey 0 0 0 0.5 0 0 0 0 0 0\n"
                         "Key 2.5 1 5 0 0.25 -0.5 0.1 0.3 0.2 0.4\nKey -1 3 1 0 0 0 0.3 0.7 0 0\nBehaviors 3 4\n}\n"
                         "Channel 5\n{ Envelope\n2\nKey 1 0 3 0 0 0 0 0 0 0\nKey 3 2 4 0 0 0 0 0 0 0\n"
                         "Behaviors 2 5\n}\n" + constantChannel(7, 4.0f) + "}\n");
    // over starts with channels of its own, so copyTo must replace them. The loop then checks that
    // both copies hold distinct envelopes with the same keys, channel numbers and behaviours.
    auto over = loaded(constantChannel(1, 9.0f) + constantChannel(2, 8.0f) + "}\n");
    source->copyTo(*over);
    std::unique_ptr<Keyframer> copy(source->clone());
    const Keyframer* copies[] = {copy.get(), over.get()};
    for (const Keyframer* made : copies) {
        const auto* lw = dynamic_cast<const KeyframerLW*>(made);
        ASSERT_NE(lw, nullptr);
        for (int i = 0; i < KeyframerLW::CHANNELS; ++i) {
            const Envelope* mine = source->getChannel(i);
            const Envelope* theirs = lw->getChannel(i);
            ASSERT_NE(theirs, nullptr);
            EXPECT_NE(theirs, mine) << i;
            EXPECT_EQ(theirs->keyCount, mine->keyCount) << i;
            EXPECT_EQ(theirs->channel, mine->channel) << i;
            EXPECT_EQ(theirs->preBehavior, mine->preBehavior) << i;
            EXPECT_EQ(theirs->postBehavior, mine->postBehavior) << i;
            // Steps of 0.125 from -4 to 7 reach past both ends of every channel, so the pre and
            // post behaviours are compared too.
            for (float t = -4.0f; t <= 7.0f; t += 0.125f)
                EXPECT_EQ(theirs->evaluate(t), mine->evaluate(t)) << "channel " << i << " at " << t;
        }
    }
}

TEST(KeyframerLW, CanonicalBlockReadsBack)
{
    // The node writer's form: "Channel " i and the channel's envelope for all nine.
    auto source = loaded("Channel 0\n{ Envelope\n3\nKey 0 0 0 0.5 0 0 0 0 0 0\n"
                         "Key 2.5 1 0 0 0.25 -0.5 0 0 0 0\nKey -1 3 1 0 0 0 0.3 0.7 0 0\nBehaviors 3 4\n}\n"
                         + constantChannel(4, 0.25f) + "Channel 7\n{ Envelope\n2\nKey 1 0 3 0 0 0 0 0 0 0\n"
                         "Key 3 2 4 0 0 0 0 0 0 0\nBehaviors 1 2\n}\n}\n");
    std::ostringstream out;
    // n is the writer's indentation level: the header and the Channel lines go at n + 1 tabs, and
    // each envelope at n + 2.
    const int n = 1;
    out << std::string(n + 1, '\t') << "KeyframerLW {\n";
    for (int i = 0; i < 9; ++i) {
        out << std::string(n + 1, '\t') << "Channel " << i << "\n";
        source->getChannel(i)->write(out, n + 2);
    }
    out << std::string(n + 1, '\t') << "}\n";

    std::istringstream in(out.str());
    // load is handed the stream just past the header line.
    EXPECT_TRUE(ScriptReader::contains(ScriptReader::readLine(in), "KeyframerLW {"));
    KeyframerLW copy;
    ASSERT_TRUE(copy.load(in));
    for (float t = -2.0f; t < 8.0f; t += 0.3f) {
        source->evaluate(t);
        copy.evaluate(t);
        expectVector(copy.position, source->position, 1e-4f);
        expectVector(copy.scale, source->scale, 1e-4f);
        EXPECT_NEAR(copy.pitch, source->pitch, 1e-5f);
    }
    // The channel number comes from each Channel line, so defaults written as "Channel i" read
    // back as i, unlike the source's defaults.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(copy.getChannel(i)->channel, i);
}

}
