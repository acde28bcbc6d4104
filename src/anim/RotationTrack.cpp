#include "anim/RotationTrack.h"

namespace {
constexpr float RAD_TO_DEG = 57.29578f;
}

bool RotationTrack::allocate(int n)
{
    if (!allocateTimes(n))
        return false;
    values.assign(n, Quaternion());
    return true;
}

bool RotationTrack::addKey(float time, const Quaternion& rotation)
{
    int slot = nextSlot();
    if (slot < 0)
        return false;
    times[slot] = time;
    values[slot] = rotation;
    values[slot].normalize();
    ++count;
    return true;
}

Quaternion RotationTrack::evaluate(float t) const
{
    if (count == 0)
        return Quaternion();
    if (atOrBeforeFirst(t))
        return values[0];
    if (atOrAfterLast(t))
        return values[count - 1];
    int i = findSpan(t);
    return Quaternion::slerp(values[i], values[i + 1], spanFraction(i, t));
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
