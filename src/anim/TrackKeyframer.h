#pragma once

#include "anim/Keyframer.h"
#include "anim/LinearTrack.h"
#include "anim/RotationTrack.h"
#include "anim/ScalarTrack.h"
#include "anim/VisibilityTrack.h"

// A keyframer driven by up to four key tracks: translation (linear, spline
// or Hermite), rotation, uniform scale and visibility; read from and written
// to the "Keyframer {" block.
class TrackKeyframer : public Keyframer {
public:
    TrackKeyframer();
    ~TrackKeyframer() override;

    void copyTo(Keyframer& other) const override;
    Keyframer* clone() const override;
    void prepare() override;
    void release() override;
    void evaluate(float t) override;
    bool write(std::ostream& out) const override;
    void pushTransform() const override;
    bool load(std::istream& in) override;
    // The fields of the last evaluation; t is not used.
    Vector3 getPosition(float t) const override;
    Quaternion getRotation(float t) const override;
    Vector3 getScale(float t) const override;
    // The rotation track at t, in the sense the keys and pushTransform give
    // it (the identity without a track).
    Matrix4 getRotationMatrix(float t) const override;

    Matrix4 localMatrix;
    Matrix4 inverseMatrix;
    LinearTrack* translateTrack = nullptr;
    RotationTrack* rotateTrack = nullptr;
    ScalarTrack* scaleTrack = nullptr;
    VisibilityTrack* visibleTrack = nullptr;

private:
    void deleteTracks();
    bool loadTranslate(std::istream& in);
    bool loadRotate(std::istream& in);
    bool loadScale(std::istream& in);
    bool loadVisible(std::istream& in);
};
