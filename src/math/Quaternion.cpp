/*
 * Quaternion arithmetic with the vector part in x, y, z and the scalar in w. It covers products,
 * normalising, two interpolations, and conversion to and from axis-angle and Matrix4. toMatrix
 * divides by the squared length, so it also accepts a quaternion that is not of unit length.
 */
#include "math/Quaternion.h"

#include <cmath>

Quaternion& Quaternion::set(float x_, float y_, float z_, float w_)
{
    x = x_;
    y = y_;
    z = z_;
    w = w_;
    return *this;
}

Quaternion Quaternion::multiply(const Quaternion& o) const
{
    // Hamilton product this·o: the scalar part is w·w' − v·v', and the vector part is w·v' + w'·v
    // + v × v'.
    return Quaternion(w * o.x + x * o.w + y * o.z - z * o.y,
                      w * o.y + y * o.w + z * o.x - x * o.z,
                      w * o.z + z * o.w + x * o.y - y * o.x,
                      w * o.w - (x * o.x + y * o.y + z * o.z));
}

Quaternion& Quaternion::normalize()
{
    float squared = x * x + y * y + z * z + w * w;
    if (squared != 0.0f) {
        float len = std::sqrt(squared);
        x /= len;
        y /= len;
        z /= len;
        w /= len;
    }
    return *this;
}

Quaternion Quaternion::lerp(const Quaternion& a, const Quaternion& b, float t)
{
    return Quaternion(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y),
                      a.z + t * (b.z - a.z), a.w + t * (b.w - a.w));
}

Quaternion Quaternion::slerp(const Quaternion& a, const Quaternion& b, float t)
{
    float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    Quaternion target = b;
    // q and −q are the same rotation, so flipping b makes the interpolation take the shorter arc.
    if (d < 0.0f) {
        target.set(-b.x, -b.y, -b.z, -b.w);
        d = -d;
    }
    // Near d = 1, sin θ approaches 0 and the weights would divide by almost nothing, so the
    // non-renormalised lerp is used instead.
    if (d >= 0.95f)
        return lerp(a, target, t);

    float theta = std::acos(d);
    float sinTheta = std::sin(theta);
    float wa = std::sin((1.0f - t) * theta) / sinTheta;
    float wb = std::sin(t * theta) / sinTheta;
    return Quaternion(wa * a.x + wb * target.x, wa * a.y + wb * target.y,
                      wa * a.z + wb * target.z, wa * a.w + wb * target.w);
}

Quaternion& Quaternion::fromAxisAngle(float angle, const Vector3& axis)
{
    Vector3 n = axis;
    float len = n.length();
    if (len == 0.0f)
        return set(0.0f, 0.0f, 0.0f, 1.0f);
    n.x /= len;
    n.y /= len;
    n.z /= len;
    float s = std::sin(angle * 0.5f);
    return set(s * n.x, s * n.y, s * n.z, std::cos(angle * 0.5f));
}

void Quaternion::toAxisAngle(float& angle, Vector3& axis) const
{
    // w a hair past ±1 (a quaternion not quite of unit length) must not
    // give NaN.
    float clamped = w > 1.0f ? 1.0f : (w < -1.0f ? -1.0f : w);
    angle = 2.0f * std::acos(clamped);
    // The angle is 0 only when w is at least 1; the axis then has no meaning, and +Z is chosen.
    if (angle != 0.0f) {
        axis = Vector3(x, y, z);
        axis.normalize();
    } else {
        angle = 0.0f;
        axis = Vector3(0.0f, 0.0f, 1.0f);
    }
}

Matrix4 Quaternion::toMatrix() const
{
    float n = x * x + y * y + z * z + w * w;
    // A zero quaternion gives s = 0 and so the identity matrix.
    float s = n > 0.0f ? 2.0f / n : 0.0f;
    Matrix4 r;
    r.set(1.0f - s * (y * y + z * z), s * (x * y + w * z), s * (x * z - w * y), 0.0f,
          s * (x * y - w * z), 1.0f - s * (x * x + z * z), s * (y * z + w * x), 0.0f,
          s * (x * z + w * y), s * (y * z - w * x), 1.0f - s * (x * x + y * y), 0.0f,
          0.0f, 0.0f, 0.0f, 1.0f);
    return r;
}

Quaternion& Quaternion::fromMatrix(const Matrix4& matrix)
{
    const float* m = matrix.m;
    float trace = m[0] + m[5] + m[10] + m[15];
    // For a unit quaternion the four-element trace is 4w², so trace ≥ 1 means |w| ≥ 0.5 and s = 4w
    // stays well away from 0. The identity gives trace 4, s = 4 and w = 1.
    if (trace >= 1.0f) {
        float s = 2.0f * std::sqrt(trace);
        return set((m[9] - m[6]) / s, (m[2] - m[8]) / s, (m[4] - m[1]) / s, s * 0.25f);
    }

    // Branch on the largest diagonal element. A trace of 0 is a half turn
    // (diag(1, -1, -1, 1) is 180 degrees about X), not the identity.
    int i = m[5] >= m[0] ? 1 : 0;
    if (m[10] > m[5 * i])
        i = 2;
    int j = (i + 1) % 3;
    int k = (j + 1) % 3;
    // The radicand is 4·q_i², and picking the largest diagonal keeps it the largest of the three.
    float radicand = m[5 * i] - m[5 * j] - m[5 * k] + m[15];
    if (!(radicand > 0.0f))
        return set(0.0f, 0.0f, 0.0f, 1.0f); // no rotation in it (the zero matrix)
    float r = std::sqrt(radicand);
    float f = 1.0f / (2.0f * r);
    float q[3];
    q[i] = r * 0.5f;
    // Example: diag(1, −1, −1, 1) gives i = 0, radicand 4, r = 2 and f = 0.25, which yields (1, 0,
    // 0, 0).
    q[j] = f * (m[4 * j + i] + m[4 * i + j]);
    q[k] = f * (m[4 * k + i] + m[4 * i + k]);
    return set(q[0], q[1], q[2], f * (m[4 * k + j] - m[4 * j + k]));
}
