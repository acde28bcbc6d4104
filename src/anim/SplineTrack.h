#pragma once

#include "anim/LinearTrack.h"

// Position keys on a Catmull-Rom curve through them, held at the ends. The
// end spans repeat their end key as the missing outer neighbour.
class SplineTrack : public LinearTrack {
public:
    Vector3 evaluate(float t) override;
    LinearTrack* clone() const override;
    const char* typeName() const override;
};
