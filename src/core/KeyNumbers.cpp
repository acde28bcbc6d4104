/*
 * Reads the numbers after a line's first word through scanLine, which skips that word with %*s,
 * and stores only the fields the caller asked for.
 */
#include "core/KeyNumbers.h"

#include "core/LineScan.h"

#include <climits>
#include <cmath>

int readKeyFloats(const std::string& line, float* values, int count)
{
    float read[4];
    int n = scanLine(line, "%*s %f %f %f %f", &read[0], &read[1], &read[2], &read[3]);
    int set = 0;
    for (int i = 0; i < n && i < count; ++i) {
        // A skipped nan or inf still advances i, so field i always takes the i-th number.
        if (std::isfinite(read[i])) {
            values[i] = read[i];
            ++set;
        }
    }
    return set;
}

int readKeyInts(const std::string& line, int* values, int count)
{
    long long read[3];
    int n = scanLine(line, "%*s %lld %lld %lld", &read[0], &read[1], &read[2]);
    int stored = 0;
    for (; stored < n && stored < count; ++stored)
        values[stored] = read[stored] < INT_MIN ? INT_MIN : read[stored] > INT_MAX ? INT_MAX : int(read[stored]);
    return stored;
}

bool readKeyInt(const std::string& line, int& value)
{
    return readKeyInts(line, &value, 1) == 1;
}
