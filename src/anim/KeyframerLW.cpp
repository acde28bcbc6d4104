/*
 * Animates a node from nine envelope channels read from a script stream. load makes the channels,
 * reads each "Channel n" sub-block into envelope n, then fillDefaultKeys gives every empty channel
 * one constant key, so evaluate finds keys. evaluate samples all nine at t into position, scale
 * and rotation, and pushTransform replays those stored outputs with OpenGL. The channels pointer
 * is null until makeChannels runs. Load errors throw std::runtime_error instead of returning
 * false.
 */
#include "anim/KeyframerLW.h"
#include "core/LineScan.h"

#include <GL/gl.h>

#include <stdexcept>
#include <string>

namespace {
constexpr float RAD_TO_DEG = 57.29578f;

// The order of the nine channels; an index here is the n of a "Channel n" line.
enum Channel { POS_X, POS_Y, POS_Z, HEADING, PITCH, BANK, SCALE_X, SCALE_Y, SCALE_Z };

// Value of a channel's default key: 0 for position and angles, 1 for scale.
float defaultValue(int channel)
{
    return channel >= SCALE_X ? 1.0f : 0.0f;
}

[[noreturn]] void fail(const char* message)
{
    throw std::runtime_error(message);
}
}

KeyframerLW::KeyframerLW() = default;

KeyframerLW::~KeyframerLW()
{
    deleteChannels();
}

void KeyframerLW::deleteChannels()
{
    // Destroying the block destroys the nine envelopes; the null pointer and zero count then make
    // getChannel and channelAt report no channels.
    channelBlock.reset();
    channels = nullptr;
    channelCount = 0;
}

void KeyframerLW::makeChannels()
{
    deleteChannels();
    channelBlock.emplace();
    // channels points at channelPointers, whose entries point into the block, so channels stays
    // valid only while the block does.
    for (int i = 0; i < CHANNELS; ++i)
        channelPointers[i] = &channelBlock->envelopes[i];
    channels = channelPointers;
    channelCount = CHANNELS;
}

Envelope* KeyframerLW::getChannel(int i) const
{
    if (!channels || i < 0 || i >= channelCount)
        return nullptr;
    return channels[i];
}

float KeyframerLW::channelAt(int i, float t, float fallback) const
{
    const Envelope* channel = getChannel(i);
    if (!channel || channel->keyCount == 0)
        return fallback;
    return channel->evaluate(t);
}

void KeyframerLW::fillDefaultKeys()
{
    if (!channels)
        makeChannels();
    for (int i = 0; i < channelCount; ++i) {
        Envelope* channel = channels[i];
        if (channel->keyCount > 0)
            continue;
        EnvelopeKey key;
        key.set(defaultValue(i), 0, 0, 0, 0, 0, 0, 0, 0);
        channel->addKey(key);
        channel->setBehaviors(Envelope::BEHAVIOR_CONSTANT, Envelope::BEHAVIOR_CONSTANT);
    }
}

void KeyframerLW::copyTo(Keyframer& other) const
{
    // The base state is copied for any target; channels and angles only when the target is another
    // KeyframerLW, and a source without channels leaves the target without any.
    copyStateTo(other);
    KeyframerLW* target = dynamic_cast<KeyframerLW*>(&other);
    if (!target || target == this)
        return;
    target->deleteChannels();
    if (channels) {
        target->makeChannels();
        for (int i = 0; i < channelCount; ++i)
            channels[i]->copyKeysTo(*target->channels[i]);
    }
    target->heading = heading;
    target->pitch = pitch;
    target->bank = bank;
}

Keyframer* KeyframerLW::clone() const
{
    KeyframerLW* copy = new KeyframerLW();
    copyTo(*copy);
    return copy;
}

void KeyframerLW::evaluate(float t)
{
    // Without channels the outputs are the identity; heading, pitch, bank and visible keep their
    // values.
    if (!channels) {
        position = Vector3(0.0f, 0.0f, 0.0f);
        rotation = Quaternion();
        scale = Vector3(1.0f, 1.0f, 1.0f);
        return;
    }
    float values[CHANNELS];
    for (int i = 0; i < CHANNELS; ++i)
        values[i] = channels[i]->evaluate(t);
    position = Vector3(values[POS_X], values[POS_Y], values[POS_Z]);
    scale = Vector3(values[SCALE_X], values[SCALE_Y], values[SCALE_Z]);
    // The angles are stored negated; pushTransform rotates by them about the negated axes, which
    // turns by the channel angles about the positive axes.
    heading = -values[HEADING];
    pitch = -values[PITCH];
    bank = -values[BANK];
    Matrix4 matrix;
    matrix.fromHeadingPitchBank(heading, pitch, bank);
    rotation.fromMatrix(matrix);
}

bool KeyframerLW::write(std::ostream&) const
{
    return true;
}

void KeyframerLW::pushTransform() const
{
    glPushMatrix();
    glTranslatef(position.x, position.y, position.z);
    // e.g. a heading channel of 0.5 rad stores -0.5, and glRotatef(-28.6 degrees about -Y) turns
    // +28.6 degrees about +Y. In GL order vertices are scaled, then banked, pitched and headed,
    // then translated.
    glRotatef(heading * RAD_TO_DEG, 0.0f, -1.0f, 0.0f);
    glRotatef(pitch * RAD_TO_DEG, -1.0f, 0.0f, 0.0f);
    glRotatef(bank * RAD_TO_DEG, 0.0f, 0.0f, -1.0f);
    glScalef(scale.x, scale.y, scale.z);
}

bool KeyframerLW::load(std::istream& in)
{
    // Any channels held before are discarded, so a load starts from nine empty envelopes.
    makeChannels();
    while (true) {
        std::string line = readLine(in);
        if (contains(line, "Channel ")) {
            int i = -1;
            scanLine(line, "%*s %d", &i);
            // Only the nine channels exist.
            if (i < 0 || i >= CHANNELS)
                fail("Unable to load keyframer channel envelope");
            channels[i]->setChannel(i);
            if (!channels[i]->load(in))
                fail("Unable to load keyframer channel envelope");
        } else if (contains(line, "}")) {
            break;
        } else if (contains(line, "NumChannels ")) {
            int count = -1;
            scanLine(line, "%*s %d", &count);
            // The count is only range-checked; which channels get keys depends on the Channel
            // lines alone.
            if (count < 0 || count > CHANNELS)
                fail("wrong number of channels in keyframer");
        } else {
            fail("Unable to load keyframer channels (token error)");
        }
    }
    fillDefaultKeys();
    return true;
}

Vector3 KeyframerLW::getPosition(float t) const
{
    return Vector3(channelAt(POS_X, t, 0.0f), channelAt(POS_Y, t, 0.0f), channelAt(POS_Z, t, 0.0f));
}

Vector3 KeyframerLW::getScale(float t) const
{
    return Vector3(channelAt(SCALE_X, t, 1.0f), channelAt(SCALE_Y, t, 1.0f), channelAt(SCALE_Z, t, 1.0f));
}

Matrix4 KeyframerLW::getRotationMatrix(float t) const
{
    Matrix4 matrix;
    // Negated as in evaluate, so this matrix matches the one evaluate builds for the same t,
    // without touching the fields.
    matrix.fromHeadingPitchBank(-channelAt(HEADING, t, 0.0f), -channelAt(PITCH, t, 0.0f),
                                -channelAt(BANK, t, 0.0f));
    return matrix;
}

Quaternion KeyframerLW::getRotation(float t) const
{
    Quaternion q;
    q.fromMatrix(getRotationMatrix(t));
    return q;
}
