#pragma once

#include "math/Camera.h"

// A camera whose basis comes from heading, pitch and bank (radians).
class EulerCamera : public Camera {
public:
    // Basis from fromHeadingPitchBank(heading, pitch, bank); all angles 0
    // look along +Z with up +Y.
    void updateBasis() override;

    void setAngles(float h, float p, float b)
    {
        heading = h;
        pitch = p;
        bank = b;
    }

    float heading = 0.0f;
    float pitch = 0.0f;
    float bank = 0.0f;
};
