/*
 * Keeps the key times of a visibility track in the base track's slots. Visibility at a time
 * depends on how many keys have passed, and the scan assumes the times are in ascending order.
 */
#include "anim/VisibilityTrack.h"

bool VisibilityTrack::allocate(int n)
{
    return allocateTimes(n);
}

bool VisibilityTrack::addKey(float time)
{
    int slot = nextSlot();
    if (slot < 0)
        return false;
    times[slot] = time;
    ++count;
    return true;
}

bool VisibilityTrack::isVisible(float t) const
{
    if (count == 0 || t < times[0])
        return false;
    int last = 0;
    while (last + 1 < count && times[last + 1] <= t)
        ++last;
    // An even index means visible: with keys 1, 3, 5, t = 4 stops at index 1, so the track is
    // hidden.
    return last % 2 == 0;
}

bool VisibilityTrack::write(std::ostream& out) const
{
    writeCount(out);
    for (int i = 0; i < count; ++i)
        out << "\t\t\tKey " << times[i] << '\n';
    return true;
}
