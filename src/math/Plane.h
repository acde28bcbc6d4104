#pragma once

#include "math/Vector3.h"

// A plane a·x + b·y + c·z + d = 0 with unit normal (a, b, c); the signed
// distance is positive on the side the normal points to.
struct Plane {
    float a = 0.0f;
    float b = 0.0f;
    float c = 0.0f;
    float d = 0.0f;

    // Normal by the right-hand rule over p0 → p1 → p2; collinear points give
    // a zero normal and d = 0.
    void fromPoints(const Vector3& p0, const Vector3& p1, const Vector3& p2);
    // The normal before it is made unit, (p1 − p0) × (p2 − p0): exactly zero
    // when the three points span no area in float arithmetic, and then the
    // plane has a zero normal and faces no side.
    static Vector3 sidesCross(const Vector3& p0, const Vector3& p1, const Vector3& p2);
    float distance(const Vector3& p) const { return a * p.x + b * p.y + c * p.z + d; }
};
