/*
 * Reads up to three floats after the line's first word, and no more than count of them. A
 * non-finite value leaves its slot unchanged and is not counted, so "K 1 inf 3" with count 3 sets
 * slots 0 and 2 and returns 2.
 */
#include "particles/ParticleKeys.h"

#include <cmath>
#include <cstdio>

int readNumbers(const std::string& line, float* values, int count)
{
    float read[3];
    int n = std::sscanf(line.c_str(), "%*s %f %f %f", &read[0], &read[1], &read[2]);
    int set = 0;
    for (int i = 0; i < n && i < count; ++i) {
        if (std::isfinite(read[i])) {
            values[i] = read[i];
            ++set;
        }
    }
    return set;
}
