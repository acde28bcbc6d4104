/*
 * Time bookkeeping shared by the key tracks: capacity and count over the times array, the span
 * search and fraction that interpolation uses, and the count line of the written form.
 */
#include "anim/KeyTrack.h"

KeyTrack::~KeyTrack() = default;

void KeyTrack::prepare()
{
}

void KeyTrack::release()
{
}

bool KeyTrack::allocateTimes(int n)
{
    if (n < 0 || n > MAX_KEYS)
        return false;
    times.assign(n, 0.0f);
    capacity = n;
    count = 0;
    return true;
}

int KeyTrack::nextSlot() const
{
    return count < capacity ? count : -1;
}

int KeyTrack::findSpan(float t, bool closed) const
{
    int i = 0;
    // e.g. times {0, 1, 2} at t = 1.5: span 0 fails, since 1.5 < 1 is false, and i stops at count
    // - 2 = 1.
    while (i < count - 2 && !(closed ? t <= times[i + 1] : t < times[i + 1]))
        ++i;
    return i;
}

float KeyTrack::spanFraction(int i, float t) const
{
    float span = times[i + 1] - times[i];
    if (span == 0.0f)
        return 1.0f;
    return (t - times[i]) / span;
}

void KeyTrack::writeCount(std::ostream& out) const
{
    // A track without keys still needs a count its reader accepts.
    out << "\t\t\tNumKeys " << (count > 0 ? count : 1) << '\n';
}
