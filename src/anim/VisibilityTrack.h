#pragma once

#include "anim/KeyTrack.h"

// Key times only: each key toggles the visibility, starting hidden.
class VisibilityTrack : public KeyTrack {
public:
    bool allocate(int n);
    bool addKey(float time);
    bool isVisible(float t) const;
    bool write(std::ostream& out) const override;
};
