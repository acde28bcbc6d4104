#pragma once

#include <cstddef>
#include <vector>

// The time curve of a 2-D Bezier envelope span: the cubic Bezier X(u) over
// u in [0, 1] with control times x0 (the earlier key), x1, x2 (the handles)
// and x3 (the later key), and the u at which the halving search reaches a
// time t: u0 = 0, u1 = 1, u = 0.5; while |t - X(u)| > 0.0001, u1 = u when
// X(u) > t, else u0 = u, and u = u0 + (u1 - u0) / 2.
//
// The search's first steps always ask X at the same u, the midpoints of the
// upper levels of its halving tree; X is prepared there once per curve, so
// that those steps are comparisons. The steps below them evaluate X as the
// search does, so the u found is the search's own, bit for bit.
class BezierTimeCurve {
public:
    void set(float x0, float x1, float x2, float x3);
    // True when the curve was prepared for these control times, bit for bit
    // (a handle that is no number holds its curve too).
    bool holds(float x0, float x1, float x2, float x3) const;

    float solve(float t) const;

    // Where the tolerance is never reached (the curve folds back, or times so
    // far from 0 that X's rounding exceeds it), the search ends after this
    // many steps with the u it has then.
    static constexpr int MAX_STEPS = 64;

private:
    static constexpr int PREPARED_LEVELS = 8;
    static constexpr unsigned LEAVES = 1u << PREPARED_LEVELS;

    float at(float u) const;

    float controls[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // X at the midpoints of the prepared levels in heap order: the root
    // (u = 0.5) at 1, the halves of node n at 2n (below) and 2n + 1 (above).
    float midpointTimes[LEAVES] = {};
};

// The time curves of the last few 2-D Bezier spans an envelope evaluated,
// each prepared once: a sweep over the keys prepares every span once, and
// times that move on from frame to frame find the curve of their span at once.
class BezierTimeCurves {
public:
    // The curve with these control times, prepared when none of the kept ones holds it.
    const BezierTimeCurve& prepared(float x0, float x1, float x2, float x3);

private:
    static constexpr std::size_t MOST_KEPT = 8;
    std::vector<BezierTimeCurve> curves;
    std::size_t current = 0;
};
