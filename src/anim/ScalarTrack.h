#pragma once

#include "anim/KeyTrack.h"

// Float keys, interpolated linearly and held at the ends.
class ScalarTrack : public KeyTrack {
public:
    bool allocate(int n);
    bool addKey(float time, float value);
    float evaluate(float t) const;
    bool write(std::ostream& out) const override;

    std::vector<float> values;
};
