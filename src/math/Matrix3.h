#pragma once

#include "math/Vector3.h"

// A 3×3 matrix of floats stored row by row and applied to column vectors.
struct Matrix3 {
    float m[9] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};

    Matrix3& setIdentity();
    Matrix3& set(float m0, float m1, float m2,
                 float m3, float m4, float m5,
                 float m6, float m7, float m8);
    Matrix3 transposed() const;
    Vector3 transformVector(const Vector3& v) const;
};
