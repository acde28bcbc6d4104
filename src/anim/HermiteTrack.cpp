/*
 * A LinearTrack that blends Vector3 keys by cubic Hermite basis functions, with one unit tangent
 * per key. Tangents are made lazily: allocate, addKey and release clear the prepared flag, and the
 * callback evaluate hands valueAt recomputes them all on its next call. That callback gets a key
 * index i and a fraction u and blends keys i and i + 1 with their tangents.
 */
#include "anim/HermiteTrack.h"

namespace {
// normalize(0.5·(next − previous)); a zero difference stays zero.
Vector3 tangentBetween(const Vector3& previous, const Vector3& next)
{
    Vector3 d(0.5f * (next.x - previous.x), 0.5f * (next.y - previous.y), 0.5f * (next.z - previous.z));
    d.normalize();
    return d;
}
}

bool HermiteTrack::allocate(int n)
{
    prepared = false;
    tangents.clear();
    return LinearTrack::allocate(n);
}

bool HermiteTrack::addKey(float time, const Vector3& value)
{
    if (!LinearTrack::addKey(time, value))
        return false;
    prepared = false;
    return true;
}

void HermiteTrack::prepare()
{
    // Sized to count so that tangents[i + 1] exists for every key index the callback reads.
    tangents.assign(count, Vector3());
    // The end keys take the other end as their outer neighbour; a single
    // key has no neighbour and keeps a zero tangent.
    if (count >= 2) {
        for (int i = 1; i + 1 < count; ++i)
            tangents[i] = tangentBetween(values[i - 1], values[i + 1]);
        // With keys A, B, C, key 0's tangent points along B − C and key 2's along A − B.
        tangents[0] = tangentBetween(values[count - 1], values[1]);
        tangents[count - 1] = tangentBetween(values[count - 2], values[0]);
    }
    prepared = true;
}

void HermiteTrack::release()
{
    tangents.clear();
    prepared = false;
}

Vector3 HermiteTrack::evaluate(float t)
{
    return valueAt(t, values, Vector3(), [this](int i, float u) {
        // Preparing on first use after a change keeps a run of addKey calls from recomputing
        // tangents each time.
        if (!prepared)
            prepare();
        float u2 = u * u;
        float u3 = u2 * u;
        float h00 = 2.0f * u3 - 3.0f * u2 + 1.0f;
        float h10 = u3 - 2.0f * u2 + u;
        float h01 = 3.0f * u2 - 2.0f * u3;
        float h11 = u3 - u2;
        const Vector3& p0 = values[i];
        const Vector3& p1 = values[i + 1];
        const Vector3& t0 = tangents[i];
        const Vector3& t1 = tangents[i + 1];
        return Vector3(h00 * p0.x + h10 * t0.x + h01 * p1.x + h11 * t1.x,
                       h00 * p0.y + h10 * t0.y + h01 * p1.y + h11 * t1.y,
                       h00 * p0.z + h10 * t0.z + h01 * p1.z + h11 * t1.z);
    });
}

LinearTrack* HermiteTrack::clone() const
{
    return new HermiteTrack(*this);
}

const char* HermiteTrack::typeName() const
{
    return "Hermite";
}
