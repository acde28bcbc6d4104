/*
 * Rotation keys as quaternions beside the base times; evaluate slerps between the keys around t,
 * prepare chains the keys together, and write turns each into an axis and an angle in degrees.
 */
#include "anim/RotationTrack.h"

namespace {
constexpr float RAD_TO_DEG = 57.29578f;
}

bool RotationTrack::allocate(int n)
{
    return allocateKeys(values, n, Quaternion());
}

bool RotationTrack::addKey(float time, const Quaternion& rotation)
{
    if (!storeKey(values, time, rotation))
        return false;
    // count - 1 is the slot storeKey just filled.
    values[count - 1].normalize();
    return true;
}

Quaternion RotationTrack::evaluate(float t) const
{
    return valueAt(t, values, Quaternion(),
                   [this](int i, float u) { return Quaternion::slerp(values[i], values[i + 1], u); });
}

void RotationTrack::prepare()
{
    for (int i = 1; i < count; ++i)
        values[i] = values[i - 1].multiply(values[i]);
}

bool RotationTrack::write(std::ostream& out) const
{
    writeCount(out);
    for (int i = 0; i < count; ++i) {
        float angle = 0.0f;
        Vector3 axis;
        values[i].toAxisAngle(angle, axis);
        out << "\t\t\tKey " << times[i] << ' ' << axis.x << ' ' << axis.y << ' ' << axis.z << ' '
            << angle * RAD_TO_DEG << '\n';
    }
    return true;
}
