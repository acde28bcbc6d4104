#include "anim/ScalarTrack.h"

bool ScalarTrack::allocate(int n)
{
    if (!allocateTimes(n))
        return false;
    values.assign(n, 0.0f);
    return true;
}

bool ScalarTrack::addKey(float time, float value)
{
    int slot = nextSlot();
    if (slot < 0)
        return false;
    times[slot] = time;
    values[slot] = value;
    ++count;
    return true;
}

float ScalarTrack::evaluate(float t) const
{
    if (count == 0)
        return 0.0f;
    if (atOrBeforeFirst(t))
        return values[0];
    if (atOrAfterLast(t))
        return values[count - 1];
    int i = findSpan(t, true);
    float u = spanFraction(i, t);
    return values[i] + u * (values[i + 1] - values[i]);
}

bool ScalarTrack::write(std::ostream& out) const
{
    writeCount(out);
    for (int i = 0; i < count; ++i)
        out << "\t\t\tKey " << times[i] << ' ' << values[i] << '\n';
    return true;
}
