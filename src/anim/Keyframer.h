#pragma once

#include "core/ScriptReader.h"
#include "math/Matrix4.h"
#include "math/Quaternion.h"
#include "math/Vector3.h"

#include <istream>
#include <ostream>

// Animates one node's transform: for a show time it yields a position, a
// rotation, a scale and a visibility flag, the outputs of the last evaluate.
class Keyframer : public ScriptReader {
public:
    Keyframer();
    ~Keyframer() override;
    // Keyframers own their channels or tracks: copies go through clone.
    Keyframer(const Keyframer&) = delete;
    Keyframer& operator=(const Keyframer&) = delete;

    // Copies this keyframer's state into another of the same class.
    virtual void copyTo(Keyframer& other) const = 0;
    // A new keyframer of the same class with the same animation; the caller owns it.
    virtual Keyframer* clone() const = 0;
    // Derived data after loading, and its counterpart; nothing by default.
    virtual void prepare();
    virtual void release();
    virtual void evaluate(float t) = 0;
    virtual bool write(std::ostream& out) const = 0;
    virtual void pushTransform() const = 0;
    virtual void popTransform() const;
    // Reads the block body after its opening line.
    virtual bool load(std::istream& in) = 0;
    virtual Vector3 getPosition(float t) const = 0;
    virtual Quaternion getRotation(float t) const = 0;
    virtual Vector3 getScale(float t) const = 0;
    virtual Matrix4 getRotationMatrix(float t) const = 0;
    // Rows 0, 1 and 2 of the rotation matrix at t.
    virtual Vector3 getAxisX(float t) const;
    virtual Vector3 getAxisY(float t) const;
    virtual Vector3 getAxisZ(float t) const;

    Vector3 position;
    Quaternion rotation;
    Vector3 scale{1.0f, 1.0f, 1.0f};
    bool visible = true;

protected:
    // The base state: position, rotation, scale and visibility.
    void copyStateTo(Keyframer& other) const;
};
