#pragma once

#include <cstddef>
#include <vector>

// The time curve of a 2-D Bezier envelope span: the cubic Bezier X(u) over
// u in [0, 1] with control times x0 (the earlier key), x1, x2 (the handles)
// and x3 (the later key), and the u at which it reaches a time t. That u is
// the one the halving search finds (u0 = 0, u1 = 1, u = 0.5; while
// |t - X(u)| > 0.0001 the half where X passes t is kept), to its tolerance.
//
// What does not depend on t is prepared once per curve: the pieces of [0, 1]
// where X rises, and for each the times for which the halving search can
// only end inside it, with a table of X's inverse over the piece whose start
// mostly is the answer at once, and otherwise needs a Newton step or two.
class BezierTimeCurve {
public:
    void set(float x0, float x1, float x2, float x3);
    // True when the curve was prepared for these control times.
    bool holds(float x0, float x1, float x2, float x3) const
    {
        return x0 == controls[0] && x1 == controls[1] && x2 == controls[2] && x3 == controls[3];
    }

    float solve(float t) const;

private:
    static constexpr int TABLE_STEPS = 16;

    // A piece [first, last] of u on which X rises, usable for the times
    // strictly between low and high. Its table splits X's range over the
    // piece into equal steps from start; over step i, u is the cubic
    // ((shape[i][3] s + shape[i][2]) s + shape[i][1]) s + shape[i][0] of the
    // share s of the step below t, which meets X's inverse and its slope at
    // both ends of the step.
    struct Piece {
        float first = 0.0f, last = 0.0f;
        float low = 0.0f, high = 0.0f;
        float start = 0.0f;
        float stepsPerTime = 0.0f;
        float shape[TABLE_STEPS][4] = {};
    };

    // The halving search itself, step by step.
    float bisect(float t) const;
    float at(float u) const;
    float quickAt(float u) const { return (controls[0] + c * u) + (b + a * u) * (u * u); }
    float slope(float u) const { return (c + 2.0f * b * u) + 3.0f * a * (u * u); }
    bool risesOver(float u0, float u1) const;
    bool newton(float t, float u0, float u1, float& u) const;
    bool fromPiece(const Piece& piece, float t, float& u) const;
    double inverse(double x, double u0, double u1) const;
    float halve(float t) const;
    void addPiece(double u0, double u1, double low, double high);

    float controls[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // X(u) = ((a u + b) u + c) u + x0, the same curve in the power basis.
    float a = 0.0f, b = 0.0f, c = 0.0f;
    int pieceCount = 0;
    Piece pieces[2];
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
