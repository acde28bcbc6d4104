#pragma once

#include "anim/KeyTrack.h"
#include "math/Vector3.h"

// Position keys, interpolated linearly and held at the ends. The base of
// the spline and Hermite position tracks, which share its layout.
class LinearTrack : public KeyTrack {
public:
    virtual bool allocate(int n);
    virtual bool addKey(float time, const Vector3& value);
    virtual Vector3 evaluate(float t);
    // A copy of the same kind; the caller owns it.
    virtual LinearTrack* clone() const;
    // The name of the kind in the "Type " line: "Linear", "Spline", "Hermite".
    virtual const char* typeName() const;
    bool write(std::ostream& out) const override;

    std::vector<Vector3> values;
};
