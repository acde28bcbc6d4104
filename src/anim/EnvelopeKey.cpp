/*
 * Builds envelope keys; the value constructor fills the key through set, so it too starts with
 * shape 0.
 */
#include "anim/EnvelopeKey.h"

EnvelopeKey::EnvelopeKey() = default;

EnvelopeKey::EnvelopeKey(float value_, float time_, float tension_, float continuity_, float bias_,
                         float p0, float p1, float p2, float p3)
{
    set(value_, time_, tension_, continuity_, bias_, p0, p1, p2, p3);
}

void EnvelopeKey::set(float value_, float time_, float tension_, float continuity_, float bias_,
                      float p0, float p1, float p2, float p3)
{
    value = value_;
    time = time_;
    // set resets shape even when it refills an existing key, which is why copyValues in
    // Envelope.cpp assigns the shape after calling it.
    shape = 0;
    tension = tension_;
    continuity = continuity_;
    bias = bias_;
    param[0] = p0;
    param[1] = p1;
    param[2] = p2;
    param[3] = p3;
}
