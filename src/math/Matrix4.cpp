/*
 * Row-major 4×4 matrix arithmetic. The setters and builders overwrite all sixteen elements and
 * return *this for chaining, while multiply and inverse return fresh results. The Euler and
 * heading-pitch-bank pairs convert between rotation matrices and angles. Composite rotations are
 * multiplied from the single-axis makers, so they inherit the makers' negative-angle form;
 * fromEulerZYX negates its angles to get back the usual form. The free functions forward to the
 * members.
 */
#include "math/Matrix4.h"

#include <cmath>

namespace {

// asin of a value that rounding may have pushed a hair past ±1.
float clampedAsin(float value)
{
    if (value > 1.0f)
        value = 1.0f;
    else if (value < -1.0f)
        value = -1.0f;
    return std::asin(value);
}

// This is the float value of π/2; angles at or past it are treated as gimbal lock by the two Euler
// readers.
const float HALF_PI_LIMIT = 1.5707964f;

} // namespace

Matrix4& Matrix4::setZero()
{
    for (float& element : m)
        element = 0.0f;
    return *this;
}

Matrix4& Matrix4::set(float m0, float m1, float m2, float m3,
                      float m4, float m5, float m6, float m7,
                      float m8, float m9, float m10, float m11,
                      float m12, float m13, float m14, float m15)
{
    const float values[16] = {m0, m1, m2, m3, m4, m5, m6, m7,
                              m8, m9, m10, m11, m12, m13, m14, m15};
    for (int i = 0; i < 16; ++i)
        m[i] = values[i];
    return *this;
}

Matrix4& Matrix4::setIdentity()
{
    setZero();
    m[0] = m[5] = m[10] = m[15] = 1.0f;
    return *this;
}

Matrix4& Matrix4::makeTranslation(float x, float y, float z, float w)
{
    // The identity is loaded first so the diagonal holds 1; the last column then takes the
    // translation, and w replaces m[15].
    setIdentity();
    m[3] = x;
    m[7] = y;
    m[11] = z;
    m[15] = w;
    return *this;
}

Matrix4& Matrix4::makeScale(float sx, float sy, float sz, float w)
{
    setZero();
    m[0] = sx;
    m[5] = sy;
    m[10] = sz;
    m[15] = w;
    return *this;
}

Matrix4& Matrix4::makeRotationX(float a)
{
    float c = std::cos(a), s = std::sin(a);
    setIdentity();
    m[5] = c;
    // Row 1, column 2 holds +s, so transformPoint of (0, 1, 0) gives (0, c, −s). For a = π/2 that
    // is (0, 0, −1), a turn of −90° about X.
    m[6] = s;
    m[9] = -s;
    m[10] = c;
    return *this;
}

Matrix4& Matrix4::makeRotationY(float a)
{
    float c = std::cos(a), s = std::sin(a);
    setIdentity();
    m[0] = c;
    m[2] = -s;
    m[8] = s;
    m[10] = c;
    return *this;
}

Matrix4& Matrix4::makeRotationZ(float a)
{
    float c = std::cos(a), s = std::sin(a);
    setIdentity();
    m[0] = c;
    m[1] = s;
    m[4] = -s;
    m[5] = c;
    return *this;
}

Matrix4& Matrix4::fromBasisColumns(const Vector3& u, const Vector3& v, const Vector3& w)
{
    // u, v and w run down the columns, so transformPoint maps (1, 0, 0) to u.
    return set(u.x, v.x, w.x, 0.0f,
               u.y, v.y, w.y, 0.0f,
               u.z, v.z, w.z, 0.0f,
               0.0f, 0.0f, 0.0f, 1.0f);
}

Matrix4& Matrix4::fromBasisRows(const Vector3& u, const Vector3& v, const Vector3& w)
{
    // The transpose of the column form; for an orthonormal basis it maps u to (1, 0, 0).
    return set(u.x, u.y, u.z, 0.0f,
               v.x, v.y, v.z, 0.0f,
               w.x, w.y, w.z, 0.0f,
               0.0f, 0.0f, 0.0f, 1.0f);
}

Vector3 Matrix4::transformPoint(const Vector3& p) const
{
    return Vector3(m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3],
                   m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7],
                   m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]);
}

Matrix4 Matrix4::multiply(const Matrix4& other) const
{
    Matrix4 result;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += m[4 * r + k] * other.m[4 * k + c];
            result.m[4 * r + c] = sum;
        }
    }
    return result;
}

Matrix4 Matrix4::inverse() const
{
    // Each working row is the matrix row followed by the matching identity row. Reducing the left
    // half to the identity turns the right half into the inverse.
    float rows[4][8];
    // p records which stored row serves as pivot row k, so rows are swapped by index instead of
    // being copied.
    int p[4] = {0, 1, 2, 3};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            rows[r][c] = m[4 * r + c];
            rows[r][4 + c] = (r == c) ? 1.0f : 0.0f;
        }
    }

    for (int j = 0; j < 4; ++j) {
        // A column whose largest remaining entry is no more than 1e-6 in magnitude is treated as
        // singular.
        float best = 1e-6f;
        int chosen = -1;
        for (int k = j; k < 4; ++k) {
            float value = std::fabs(rows[p[k]][j]);
            if (value > best) {
                best = value;
                chosen = k;
            }
        }
        if (chosen < 0)
            return Matrix4();

        int swapped = p[j];
        p[j] = p[chosen];
        p[chosen] = swapped;

        float* pivotRow = rows[p[j]];
        float pivot = pivotRow[j];
        for (int c = 0; c < 8; ++c)
            pivotRow[c] /= pivot;
        // Writes the exact 1 here, and the exact 0s below, that rounding might miss.
        pivotRow[j] = 1.0f;

        // Rows above and below the pivot are both cleared in column j, so no back-substitution
        // pass is needed.
        for (int r = 0; r < 4; ++r) {
            if (r == p[j])
                continue;
            float factor = rows[r][j];
            for (int c = 0; c < 8; ++c)
                rows[r][c] -= factor * pivotRow[c];
            rows[r][j] = 0.0f;
        }
    }

    Matrix4 result;
    for (int k = 0; k < 4; ++k)
        for (int c = 0; c < 4; ++c)
            result.m[4 * k + c] = rows[p[k]][4 + c];
    return result;
}

Matrix4 Matrix4::transposed() const
{
    Matrix4 result;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            result.m[4 * c + r] = m[4 * r + c];
    return result;
}

Matrix4& Matrix4::fromEulerZYX(float a, float b, float c)
{
    Matrix4 rz, ry, rx;
    rz.makeRotationZ(-a);
    ry.makeRotationY(-b);
    rx.makeRotationX(-c);
    *this = rz.multiply(ry).multiply(rx);
    return *this;
}

void Matrix4::toEulerZYX(float& a, float& b, float& c) const
{
    // In Rz(a)·Ry(b)·Rx(c), m[8] equals −sin b, and each atan2 pair below shares the factor cos b,
    // which cancels out.
    b = clampedAsin(-m[8]);
    if (b > -HALF_PI_LIMIT && b < HALF_PI_LIMIT) {
        a = std::atan2(m[4], m[0]);
        c = std::atan2(m[9], m[10]);
    } else {
        c = 0.0f;
        a = std::atan2(-m[1], m[2]);
        if (b <= -HALF_PI_LIMIT)
            a = -a;
    }
}

Matrix4& Matrix4::fromAxisAngle(const Vector3& axis, float angle)
{
    // k is 1 − cos angle; angle 0 gives co = 1, k = 0 and s = 0, which is the identity.
    float co = std::cos(angle), s = std::sin(angle), k = 1.0f - co;
    float x = axis.x, y = axis.y, z = axis.z;
    return set(co + k * x * x, k * x * y - s * z, k * x * z + s * y, 0.0f,
               k * x * y + s * z, co + k * y * y, k * y * z - s * x, 0.0f,
               k * x * z - s * y, k * y * z + s * x, co + k * z * z, 0.0f,
               0.0f, 0.0f, 0.0f, 1.0f);
}

Matrix4& Matrix4::fromEulerXYZ(float a, float b, float c)
{
    Matrix4 rx, ry, rz;
    rx.makeRotationX(a);
    ry.makeRotationY(b);
    rz.makeRotationZ(c);
    *this = rx.multiply(ry).multiply(rz);
    return *this;
}

Matrix4& Matrix4::fromHeadingPitchBank(float h, float p, float b)
{
    Matrix4 ry, rx, rz;
    ry.makeRotationY(h);
    rx.makeRotationX(p);
    rz.makeRotationZ(b);
    *this = ry.multiply(rx).multiply(rz);
    return *this;
}

void Matrix4::toHeadingPitchBank(float& h, float& p, float& b) const
{
    // For the Y·X·Z product, −m[6] is the sine of the X angle, and the atan2 pairs share its
    // cosine.
    p = clampedAsin(-m[6]);
    if (p > -HALF_PI_LIMIT && p < HALF_PI_LIMIT) {
        h = std::atan2(m[2], m[10]);
        b = std::atan2(m[4], m[5]);
    } else {
        // Gimbal lock is handled as in toEulerZYX, with bank fixed at 0.
        b = 0.0f;
        h = std::atan2(-m[1], m[0]);
        if (p <= -HALF_PI_LIMIT)
            h = -h;
    }
}

void setZero(Matrix4& matrix)
{
    matrix.setZero();
}

// Both argument orders compute M·p; neither treats the point as a row vector.
Vector3 transformPoint(const Matrix4& matrix, const Vector3& point)
{
    return matrix.transformPoint(point);
}

Vector3 transformPoint(const Vector3& point, const Matrix4& matrix)
{
    return matrix.transformPoint(point);
}

float floorValue(float value)
{
    return std::floor(value);
}
