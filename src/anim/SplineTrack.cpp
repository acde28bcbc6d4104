/*
 * Catmull-Rom evaluation over the linear track's storage; each span also uses the keys before and
 * after it, clamped to the first and last key.
 */
#include "anim/SplineTrack.h"

#include <algorithm>

Vector3 SplineTrack::evaluate(float t)
{
    return valueAt(t, values, Vector3(), [this](int i, float u) {
        const Vector3& p0 = values[std::max(i - 1, 0)];
        const Vector3& p1 = values[i];
        const Vector3& p2 = values[i + 1];
        const Vector3& p3 = values[std::min(i + 2, count - 1)];

        float u2 = u * u;
        float u3 = u2 * u;
        // Half the Catmull-Rom weights: u = 0 gives w1 = 2 alone, so p1; u = 1 gives w2 = 2 alone,
        // so p2.
        float w0 = -u3 + 2.0f * u2 - u;
        float w1 = 3.0f * u3 - 5.0f * u2 + 2.0f;
        float w2 = -3.0f * u3 + 4.0f * u2 + u;
        float w3 = u3 - u2;
        return Vector3(0.5f * (w0 * p0.x + w1 * p1.x + w2 * p2.x + w3 * p3.x),
                       0.5f * (w0 * p0.y + w1 * p1.y + w2 * p2.y + w3 * p3.y),
                       0.5f * (w0 * p0.z + w1 * p1.z + w2 * p2.z + w3 * p3.z));
    });
}

LinearTrack* SplineTrack::clone() const
{
    return new SplineTrack(*this);
}

const char* SplineTrack::typeName() const
{
    return "Spline";
}
