#pragma once

// A point or direction of three floats, copied by value.
struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    Vector3() = default;
    Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    Vector3 subtract(const Vector3& other) const;
    Vector3 cross(const Vector3& other) const;
    float length() const;
    float distance(const Vector3& point) const;
    // Scales to unit length in place; the zero vector stays as it is.
    Vector3& normalize();
};
