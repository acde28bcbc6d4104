#pragma once

// One key of an Envelope: a value at a time and the shape of the span that
// ends here. Owned by its envelope, linked to its neighbours in time order.
struct EnvelopeKey {
    float value = 0.0f;
    float time = 0.0f;
    unsigned short shape = 0;
    float tension = 0.0f;
    float continuity = 0.0f;
    float bias = 0.0f;
    // Hermite/Bezier: 0 incoming, 1 outgoing tangent. 2-D Bezier: 0/1 incoming
    // time/value offsets, 2/3 outgoing time/value offsets.
    float param[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    EnvelopeKey* prev = nullptr;
    EnvelopeKey* next = nullptr;

    EnvelopeKey();
    EnvelopeKey(float value, float time, float tension, float continuity, float bias,
                float p0, float p1, float p2, float p3);

    // Stores the values with shape 0; the links are left alone.
    void set(float value, float time, float tension, float continuity, float bias,
             float p0, float p1, float p2, float p3);
};
