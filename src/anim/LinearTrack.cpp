/*
 * Position keys kept in values beside the base times; evaluate blends the two keys around t
 * component by component.
 */
#include "anim/LinearTrack.h"

bool LinearTrack::allocate(int n)
{
    return allocateKeys(values, n, Vector3());
}

bool LinearTrack::addKey(float time, const Vector3& value)
{
    return storeKey(values, time, value);
}

Vector3 LinearTrack::evaluate(float t)
{
    // e.g. keys (0, (0,0,0)) and (2, (4,0,0)) at t = 1: u = 0.5 gives (2,0,0).
    return valueAt(t, values, Vector3(), [this](int i, float u) {
        const Vector3& a = values[i];
        const Vector3& b = values[i + 1];
        return Vector3(a.x + u * (b.x - a.x), a.y + u * (b.y - a.y), a.z + u * (b.z - a.z));
    });
}

LinearTrack* LinearTrack::clone() const
{
    // Copies the keys too, so the copy evaluates like the original.
    return new LinearTrack(*this);
}

const char* LinearTrack::typeName() const
{
    return "Linear";
}

bool LinearTrack::write(std::ostream& out) const
{
    writeCount(out);
    for (int i = 0; i < count; ++i)
        out << "\t\t\tKey " << times[i] << ' ' << values[i].x << ' ' << values[i].y << ' '
            << values[i].z << '\n';
    return true;
}
