#include "core/Random.h"

namespace {
unsigned int state = 1;
}

void seedRandom(unsigned int seed)
{
    state = seed;
}

unsigned int randomState()
{
    return state;
}

// Linear congruential generator returning bits 16..30 of the state.
int random0To32767()
{
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7fffu);
}

float random0To1()
{
    return float(random0To32767()) / float(RANDOM_MAX);
}
