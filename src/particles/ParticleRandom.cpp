/*
 * Scales a random0To32767 draw by 2 / 32767 and shifts it by -1: 0 gives -1 and 32767 gives 1.
 */
#include "particles/ParticleRandom.h"

#include "core/Random.h"

float randomSigned()
{
    return float(random0To32767()) * (1.0f / 32767.0f) * 2.0f - 1.0f;
}

Vector3 randomVector()
{
    // Separate statements fix the draw order as x, then y, then z.
    const float x = randomSigned();
    const float y = randomSigned();
    const float z = randomSigned();
    return {x, y, z};
}
