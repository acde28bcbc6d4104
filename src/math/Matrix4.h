#pragma once

#include "math/Vector3.h"

// A 4×4 matrix of floats stored row by row (m[4·r + c]) and applied to
// column vectors; the translation lies in m[3], m[7], m[11]. A·B applies B
// first. Users transpose it before handing it to OpenGL.
//
// Two sign forms: fromEulerZYX and fromAxisAngle build the usual right-handed
// rotations; makeRotationX/Y/Z, fromEulerXYZ and fromHeadingPitchBank build
// the transposed (negative-angle) ones.
struct Matrix4 {
    float m[16];

    Matrix4() { setZero(); }

    Matrix4& setZero();
    Matrix4& set(float m0, float m1, float m2, float m3,
                 float m4, float m5, float m6, float m7,
                 float m8, float m9, float m10, float m11,
                 float m12, float m13, float m14, float m15);
    Matrix4& setIdentity();

    Matrix4& makeTranslation(float x, float y, float z, float w);
    Matrix4& makeScale(float sx, float sy, float sz, float w);
    // Rx(−a), Ry(−a), Rz(−a).
    Matrix4& makeRotationX(float a);
    Matrix4& makeRotationY(float a);
    Matrix4& makeRotationZ(float a);
    Matrix4& fromBasisColumns(const Vector3& u, const Vector3& v, const Vector3& w);
    Matrix4& fromBasisRows(const Vector3& u, const Vector3& v, const Vector3& w);

    // M·(x, y, z, 1), without division by the fourth component.
    Vector3 transformPoint(const Vector3& point) const;
    // this · other; safe to store into either operand.
    Matrix4 multiply(const Matrix4& other) const;
    // Gauss-Jordan with partial pivoting; a singular matrix gives all zeros.
    Matrix4 inverse() const;
    Matrix4 transposed() const;

    // Rz(a)·Ry(b)·Rx(c) and back.
    Matrix4& fromEulerZYX(float a, float b, float c);
    void toEulerZYX(float& a, float& b, float& c) const;
    // Rotation about a unit axis (not normalised here).
    Matrix4& fromAxisAngle(const Vector3& axis, float angle);
    // Rx(−a)·Ry(−b)·Rz(−c).
    Matrix4& fromEulerXYZ(float a, float b, float c);
    // Ry(−h)·Rx(−p)·Rz(−b); reading it back gives the negated angles.
    Matrix4& fromHeadingPitchBank(float h, float p, float b);
    void toHeadingPitchBank(float& h, float& p, float& b) const;
};

void setZero(Matrix4& matrix);
Vector3 transformPoint(const Matrix4& matrix, const Vector3& point);
Vector3 transformPoint(const Vector3& point, const Matrix4& matrix);

// The floor of a value.
float floorValue(float value);
