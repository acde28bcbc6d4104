#pragma once

#include "anim/Envelope.h"
#include "anim/Keyframer.h"

#include <optional>

// A keyframer driven by nine envelope channels: position x, y, z; heading,
// pitch, bank in radians; scale x, y, z. Heading, pitch and bank H, P, B
// give the rotation Ry(H)·Rx(P)·Rz(B).
class KeyframerLW : public Keyframer {
public:
    static constexpr int CHANNELS = 9;

    KeyframerLW();
    ~KeyframerLW() override;

    void copyTo(Keyframer& other) const override;
    Keyframer* clone() const override;
    void evaluate(float t) override;
    // The node writer writes the "KeyframerLW {" block; this writes nothing.
    bool write(std::ostream& out) const override;
    void pushTransform() const override;
    bool load(std::istream& in) override;
    Vector3 getPosition(float t) const override;
    Quaternion getRotation(float t) const override;
    Vector3 getScale(float t) const override;
    Matrix4 getRotationMatrix(float t) const override;

    // Channel i, or null while there are no channels.
    Envelope* getChannel(int i) const;
    // Makes the nine channels when missing; an empty channel gets one
    // constant key (0, or 1 for scale).
    void fillDefaultKeys();

    int channelCount = 0;
    Envelope** channels = nullptr;
    // The last evaluated heading, pitch and bank, negated.
    float heading = 0.0f;
    float pitch = 0.0f;
    float bank = 0.0f;

private:
    // The nine envelopes, made as one block inside the keyframer: a node's
    // keyframer and its channels take one allocation.
    struct ChannelBlock {
        Envelope envelopes[CHANNELS];
    };

    void deleteChannels();
    void makeChannels();
    // Channel i at t; fallback when the channel is missing or has no keys.
    float channelAt(int i, float t, float fallback) const;

    std::optional<ChannelBlock> channelBlock;
    Envelope* channelPointers[CHANNELS] = {};
};
