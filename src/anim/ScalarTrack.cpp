/*
 * Float keys beside the base times, blended linearly between the two keys around t.
 */
#include "anim/ScalarTrack.h"

bool ScalarTrack::allocate(int n)
{
    return allocateKeys(values, n, 0.0f);
}

bool ScalarTrack::addKey(float time, float value)
{
    return storeKey(values, time, value);
}

float ScalarTrack::evaluate(float t) const
{
    // Closed: at t = times[1] on three keys, span 0 at u = 1 yields values[1].
    return valueAt(
        t, values, 0.0f, [this](int i, float u) { return values[i] + u * (values[i + 1] - values[i]); }, true);
}

bool ScalarTrack::write(std::ostream& out) const
{
    writeCount(out);
    for (int i = 0; i < count; ++i)
        out << "\t\t\tKey " << times[i] << ' ' << values[i] << '\n';
    return true;
}
