#include "anim/BezierTimeCurve.h"

#include <cmath>
#include <cstring>

namespace {

// X(u) within this of t ends the search.
constexpr float TIME_TOLERANCE = 0.0001f;

bool reached(float x, float t)
{
    return !(std::fabs(t - x) > TIME_TOLERANCE);
}

// The midpoint of node j (counted from 0) of a level of the halving tree:
// (2j + 1) / 2^(level + 1), exact in float.
float midpoint(unsigned j, int level)
{
    return float(2 * j + 1) / float(2u << level);
}

} // namespace

float BezierTimeCurve::at(float u) const
{
    const float w = 1.0f - u;
    return w * w * w * controls[0] + 3.0f * w * w * u * controls[1] + 3.0f * w * u * u * controls[2]
        + u * u * u * controls[3];
}

void BezierTimeCurve::set(float x0, float x1, float x2, float x3)
{
    controls[0] = x0;
    controls[1] = x1;
    controls[2] = x2;
    controls[3] = x3;
    for (int level = 0; level < PREPARED_LEVELS; ++level) {
        const unsigned first = 1u << level;
        for (unsigned j = 0; j < first; ++j)
            midpointTimes[first + j] = at(midpoint(j, level));
    }
}

bool BezierTimeCurve::holds(float x0, float x1, float x2, float x3) const
{
    const float asked[4] = {x0, x1, x2, x3};
    return std::memcmp(asked, controls, sizeof controls) == 0;
}

float BezierTimeCurve::solve(float t) const
{
    unsigned node = 1;
    for (int level = 0; level < PREPARED_LEVELS; ++level) {
        const float x = midpointTimes[node];
        if (reached(x, t))
            return midpoint(node - (1u << level), level);
        node = 2 * node + (x > t ? 0 : 1);
    }

    // The bracket the search holds after the prepared levels, all of whose
    // bounds are exact in float.
    const float width = 1.0f / float(LEAVES);
    float u0 = float(node - LEAVES) * width;
    float u1 = u0 + width;
    float u = u0 + (u1 - u0) / 2.0f;
    for (int step = PREPARED_LEVELS; step < MAX_STEPS; ++step) {
        const float x = at(u);
        if (reached(x, t))
            break;
        // Once u rounds onto the bound it would replace, every later step
        // repeats this one: the u is final.
        if (x > t) {
            if (u1 == u)
                break;
            u1 = u;
        } else {
            if (u0 == u)
                break;
            u0 = u;
        }
        u = u0 + (u1 - u0) / 2.0f;
    }
    return u;
}

const BezierTimeCurve& BezierTimeCurves::prepared(float x0, float x1, float x2, float x3)
{
    if (current < curves.size() && curves[current].holds(x0, x1, x2, x3))
        return curves[current];
    for (size_t i = 0; i < curves.size(); ++i) {
        if (curves[i].holds(x0, x1, x2, x3)) {
            current = i;
            return curves[i];
        }
    }
    if (curves.size() < MOST_KEPT) {
        curves.emplace_back();
        current = curves.size() - 1;
    } else {
        // The one after the last used: a sweep over more spans than are kept
        // replaces them in turn.
        current = (current + 1) % MOST_KEPT;
    }
    curves[current].set(x0, x1, x2, x3);
    return curves[current];
}
