/*
 * A row-major 3×3 matrix: set fills m in reading order, transposed swaps row and column indices,
 * and transformVector takes the dot product of each row with the vector.
 */
#include "math/Matrix3.h"

Matrix3& Matrix3::setIdentity()
{
    return set(1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f);
}

Matrix3& Matrix3::set(float m0, float m1, float m2,
                      float m3, float m4, float m5,
                      float m6, float m7, float m8)
{
    const float values[9] = {m0, m1, m2, m3, m4, m5, m6, m7, m8};
    for (int i = 0; i < 9; ++i)
        m[i] = values[i];
    return *this;
}

Matrix3 Matrix3::transposed() const
{
    Matrix3 result;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            result.m[3 * c + r] = m[3 * r + c];
    return result;
}

Vector3 Matrix3::transformVector(const Vector3& v) const
{
    return Vector3(m[0] * v.x + m[1] * v.y + m[2] * v.z,
                   m[3] * v.x + m[4] * v.y + m[5] * v.z,
                   m[6] * v.x + m[7] * v.y + m[8] * v.z);
}
