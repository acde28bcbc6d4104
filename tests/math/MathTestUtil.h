/*
 * Shared helpers for the math tests: constants, rotation matrices written out element by element
 * to check the builders against, and gtest assertions. The assertions compare matrices, vectors
 * and quaternions element by element within an absolute tolerance, and print both values on
 * failure.
 */
#pragma once

#include "math/Matrix4.h"
#include "math/Quaternion.h"
#include "math/Vector3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

constexpr float PI = 3.14159265358979f;
// The default absolute tolerance for each element in the helpers below.
constexpr float TOLERANCE = 1e-5f;

// The usual right-handed rotations for column vectors, written out by hand
// from their elements, to check the builders against.
inline Matrix4 standardRx(float a)
{
    // Elements are indexed row·4 + column, so m[6] is row 1, column 2; for example,
    // standardRx(π/2) sends (0, 1, 0) to (0, 0, 1).
    Matrix4 r;
    r.setIdentity();
    r.m[5] = std::cos(a);
    r.m[6] = -std::sin(a);
    r.m[9] = std::sin(a);
    r.m[10] = std::cos(a);
    return r;
}

inline Matrix4 standardRy(float a)
{
    Matrix4 r;
    r.setIdentity();
    r.m[0] = std::cos(a);
    r.m[2] = std::sin(a);
    r.m[8] = -std::sin(a);
    r.m[10] = std::cos(a);
    return r;
}

inline Matrix4 standardRz(float a)
{
    Matrix4 r;
    r.setIdentity();
    r.m[0] = std::cos(a);
    r.m[1] = -std::sin(a);
    r.m[4] = std::sin(a);
    r.m[5] = std::cos(a);
    return r;
}

inline ::testing::AssertionResult matricesNear(const Matrix4& got, const Matrix4& want,
                                               float tolerance = TOLERANCE)
{
    for (int i = 0; i < 16; ++i) {
        // The check is written as a negated ≤ so that a NaN element fails instead of passing.
        if (!(std::fabs(got.m[i] - want.m[i]) <= tolerance))
            return ::testing::AssertionFailure()
                   << "element " << i << ": " << got.m[i] << " != " << want.m[i];
    }
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult vectorsNear(const Vector3& got, const Vector3& want,
                                              float tolerance = TOLERANCE)
{
    // A NaN in any component makes its comparison false, so the vector fails.
    if (std::fabs(got.x - want.x) <= tolerance && std::fabs(got.y - want.y) <= tolerance &&
        std::fabs(got.z - want.z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << got.x << ", " << got.y << ", " << got.z
                                         << ") != (" << want.x << ", " << want.y << ", "
                                         << want.z << ")";
}

// Equal as rotations: q and -q are the same rotation.
inline ::testing::AssertionResult sameRotation(const Quaternion& got, const Quaternion& want,
                                               float tolerance = TOLERANCE)
{
    // Tries want first and then −want, succeeding on the first one that matches every component.
    for (float sign : {1.0f, -1.0f}) {
        if (std::fabs(got.x - sign * want.x) <= tolerance &&
            std::fabs(got.y - sign * want.y) <= tolerance &&
            std::fabs(got.z - sign * want.z) <= tolerance &&
            std::fabs(got.w - sign * want.w) <= tolerance)
            return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "(" << got.x << ", " << got.y << ", " << got.z
                                         << ", " << got.w << ") is not ±(" << want.x << ", "
                                         << want.y << ", " << want.z << ", " << want.w << ")";
}
