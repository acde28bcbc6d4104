#pragma once

#include "anim/LinearTrack.h"

// Position keys on a cubic Hermite curve with one unit tangent per key. The
// tangents are made by prepare, or by the first evaluate after keys changed.
class HermiteTrack : public LinearTrack {
public:
    bool allocate(int n) override;
    bool addKey(float time, const Vector3& value) override;
    Vector3 evaluate(float t) override;
    LinearTrack* clone() const override;
    const char* typeName() const override;
    void prepare() override;
    void release() override;

    std::vector<Vector3> tangents;

private:
    bool prepared = false;
};
