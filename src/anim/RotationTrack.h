#pragma once

#include "anim/KeyTrack.h"
#include "math/Quaternion.h"

// Rotation keys, stored normalised, slerped and held at the ends.
class RotationTrack : public KeyTrack {
public:
    bool allocate(int n);
    bool addKey(float time, const Quaternion& rotation);
    Quaternion evaluate(float t) const;
    // Makes the keys cumulative: each key rotates on from the one before.
    void prepare() override;
    // Keys as axis, angle in degrees.
    bool write(std::ostream& out) const override;

    std::vector<Quaternion> values;
};
