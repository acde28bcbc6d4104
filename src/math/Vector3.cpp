/*
 * Value arithmetic on Vector3; length returns 0 for the zero vector and normalize leaves it
 * unchanged, so nothing is divided by zero.
 */
#include "math/Vector3.h"

#include <cmath>

Vector3 Vector3::subtract(const Vector3& other) const
{
    return Vector3(x - other.x, y - other.y, z - other.z);
}

Vector3 Vector3::cross(const Vector3& o) const
{
    // For example, (1,0,0)×(0,1,0) gives (0,0,1).
    return Vector3(y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x);
}

float Vector3::length() const
{
    float squared = x * x + y * y + z * z;
    if (squared == 0.0f)
        return 0.0f;
    return std::sqrt(squared);
}

float Vector3::distance(const Vector3& point) const
{
    return subtract(point).length();
}

Vector3& Vector3::normalize()
{
    float len = length();
    if (len != 0.0f) {
        x /= len;
        y /= len;
        z /= len;
    }
    return *this;
}
