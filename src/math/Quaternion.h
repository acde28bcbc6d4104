#pragma once

#include "math/Matrix4.h"
#include "math/Vector3.h"

// A rotation quaternion (x, y, z, w), w last; not kept normalised.
struct Quaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    Quaternion() = default;
    Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    Quaternion& set(float x_, float y_, float z_, float w_);
    // Hamilton product this·other.
    Quaternion multiply(const Quaternion& other) const;
    // Divides by the length; the zero quaternion stays as it is.
    Quaternion& normalize();

    // Per component, not normalised.
    static Quaternion lerp(const Quaternion& a, const Quaternion& b, float t);
    // Along the shorter arc; close quaternions blend linearly.
    static Quaternion slerp(const Quaternion& a, const Quaternion& b, float t);

    // A zero axis gives the identity; other axes are normalised.
    Quaternion& fromAxisAngle(float angle, const Vector3& axis);
    // Angle 0 comes with the axis (0, 0, 1).
    void toAxisAngle(float& angle, Vector3& axis) const;

    // The transposed form: the rotation by the conjugate.
    Matrix4 toMatrix() const;
    // The standard form: fromMatrix(Rx(a)) rotates by +a about X.
    Quaternion& fromMatrix(const Matrix4& matrix);
};
