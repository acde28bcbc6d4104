#include "anim/LinearTrack.h"

bool LinearTrack::allocate(int n)
{
    if (!allocateTimes(n))
        return false;
    values.assign(n, Vector3());
    return true;
}

bool LinearTrack::addKey(float time, const Vector3& value)
{
    int slot = nextSlot();
    if (slot < 0)
        return false;
    times[slot] = time;
    values[slot] = value;
    ++count;
    return true;
}

Vector3 LinearTrack::evaluate(float t)
{
    if (count == 0)
        return Vector3();
    if (atOrBeforeFirst(t))
        return values[0];
    if (atOrAfterLast(t))
        return values[count - 1];
    int i = findSpan(t);
    float u = spanFraction(i, t);
    const Vector3& a = values[i];
    const Vector3& b = values[i + 1];
    return Vector3(a.x + u * (b.x - a.x), a.y + u * (b.y - a.y), a.z + u * (b.z - a.z));
}

LinearTrack* LinearTrack::clone() const
{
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
