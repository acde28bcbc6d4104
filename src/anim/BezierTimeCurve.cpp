#include "anim/BezierTimeCurve.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

// X(u) within this of t ends the search; the halvings are bounded (a float u
// stops changing long before), and so are the Newton steps that stand in for
// them.
constexpr float TIME_TOLERANCE = 0.0001f;
constexpr int MAX_BISECTIONS = 64;
constexpr int MAX_NEWTON_STEPS = 8;

bool reached(float x, float t)
{
    return !(std::fabs(t - x) > TIME_TOLERANCE);
}

double bezierAt(const float* v, double u)
{
    const double w = 1.0 - u;
    return w * w * w * v[0] + 3.0 * w * w * u * v[1] + 3.0 * w * u * u * v[2] + u * u * u * v[3];
}

} // namespace

float BezierTimeCurve::at(float u) const
{
    const float w = 1.0f - u;
    return w * w * w * controls[0] + 3.0f * w * w * u * controls[1] + 3.0f * w * u * u * controls[2]
        + u * u * u * controls[3];
}

// The halving search only ever keeps a bracket with X below t at its start
// and above t at its end. Where X rises on a piece [p, q], stays more than
// the tolerance below t everywhere before p and more than it above t
// everywhere after q, the search keeps the piece's one crossing of t in its
// bracket and can stop only inside the piece; there, every u it may stop at
// lies in the one run of u around the crossing where X is within the
// tolerance of t, and so does the u that Newton steps find inside the piece.
// The bounds come from X at the ends and at the turns of X, where its slope
// changes sign.
void BezierTimeCurve::set(float x0, float x1, float x2, float x3)
{
    controls[0] = x0;
    controls[1] = x1;
    controls[2] = x2;
    controls[3] = x3;
    c = 3.0f * (x1 - x0);
    b = 3.0f * (x2 - x1) - c;
    a = x3 - x0 - c - b;
    pieceCount = 0;

    // The slope 3a u^2 + 2b u + c, in double, and where it changes sign.
    const double cd = 3.0 * (double(x1) - x0);
    const double bd = 3.0 * (double(x2) - x1) - cd;
    const double ad = double(x3) - x0 - cd - bd;
    const double qa = 3.0 * ad, qb = 2.0 * bd, qc = cd;
    double turns[2];
    int turnCount = 0;
    if (qa != 0.0) {
        const double discriminant = qb * qb - 4.0 * qa * qc;
        if (discriminant > 0.0) {
            const double q = -0.5 * (qb + std::copysign(std::sqrt(discriminant), qb));
            turns[turnCount++] = q / qa;
            turns[turnCount++] = qc / q;
        }
    } else if (qb != 0.0) {
        turns[turnCount++] = -qc / qb;
    }
    std::sort(turns, turns + turnCount);

    double bounds[4];
    int boundCount = 0;
    bounds[boundCount++] = 0.0;
    for (int i = 0; i < turnCount; ++i)
        if (turns[i] > 0.0 && turns[i] < 1.0)
            bounds[boundCount++] = turns[i];
    bounds[boundCount++] = 1.0;

    double values[4];
    for (int i = 0; i < boundCount; ++i)
        values[i] = bezierAt(controls, bounds[i]);
    // The tolerance, and the float rounding of X where the search evaluates it.
    const double margin = double(TIME_TOLERANCE)
        + 8.0 * FLT_EPSILON * (std::fabs(x0) + std::fabs(x1) + std::fabs(x2) + std::fabs(x3));
    for (int i = 0; i + 1 < boundCount; ++i) {
        const double middle = 0.5 * (bounds[i] + bounds[i + 1]);
        if (!((qa * middle + qb) * middle + qc > 0.0))
            continue;
        const double low = *std::max_element(values, values + i + 1) + margin;
        const double high = *std::min_element(values + i + 1, values + boundCount) - margin;
        if (low < high && pieceCount < 2)
            addPiece(bounds[i], bounds[i + 1], low, high);
    }
}

// The u in [u0, u1] where X reaches x, for X rising there from below x to
// above it: Newton steps in double, halving where one would leave the bracket.
double BezierTimeCurve::inverse(double x, double u0, double u1) const
{
    const double cd = 3.0 * (double(controls[1]) - controls[0]);
    const double bd = 3.0 * (double(controls[2]) - controls[1]) - cd;
    const double ad = double(controls[3]) - controls[0] - cd - bd;
    double u = 0.5 * (u0 + u1);
    for (int i = 0; i < 40; ++i) {
        const double f = ((ad * u + bd) * u + cd) * u + controls[0] - x;
        if (f == 0.0)
            break;
        if (f > 0.0)
            u1 = u;
        else
            u0 = u;
        const double d = (3.0 * ad * u + 2.0 * bd) * u + cd;
        const double next = d > 0.0 ? u - f / d : u0 - 1.0;
        u = next > u0 && next < u1 ? next : 0.5 * (u0 + u1);
        if (std::fabs(f) < 1e-12 * (1.0 + std::fabs(x)))
            break;
    }
    return u;
}

// The inverse's slope at a table point is 1 / X'(u); where X' nears 0 (at a
// turn of X) it is held to what keeps the cubic rising over its step.
void BezierTimeCurve::addPiece(double u0, double u1, double low, double high)
{
    Piece& piece = pieces[pieceCount++];
    piece.first = float(u0);
    piece.last = float(u1);
    piece.low = float(low);
    piece.high = float(high);
    const double x0 = bezierAt(controls, u0);
    const double step = (bezierAt(controls, u1) - x0) / TABLE_STEPS;
    piece.start = float(x0);
    piece.stepsPerTime = float(1.0 / step);

    double u[TABLE_STEPS + 1];
    double rate[TABLE_STEPS + 1]; // du per step
    u[0] = u0;
    u[TABLE_STEPS] = u1;
    for (int i = 1; i < TABLE_STEPS; ++i)
        u[i] = inverse(x0 + step * i, u[i - 1], u1);
    for (int i = 0; i <= TABLE_STEPS; ++i) {
        const double d = slope(float(u[i]));
        rate[i] = d > 0.0 ? step / d : INFINITY;
    }
    for (int i = 0; i < TABLE_STEPS; ++i) {
        const double du = u[i + 1] - u[i];
        const double m0 = std::min(rate[i], 3.0 * du);
        const double m1 = std::min(rate[i + 1], 3.0 * du);
        float* shape = piece.shape[i];
        shape[0] = float(u[i]);
        shape[1] = float(m0);
        shape[2] = float(3.0 * du - 2.0 * m0 - m1);
        shape[3] = float(m0 + m1 - 2.0 * du);
    }
}

// The table step that holds t and the inverse's cubic across it, then Newton
// steps inside the piece while X is not within the tolerance of t.
bool BezierTimeCurve::fromPiece(const Piece& piece, float t, float& u) const
{
    const float steps = (t - piece.start) * piece.stepsPerTime;
    const int i = std::min(std::max(int(steps), 0), TABLE_STEPS - 1);
    const float s = steps - float(i);
    const float* shape = piece.shape[i];
    u = (shape[0] + shape[1] * s) + (shape[2] + shape[3] * s) * (s * s);
    return newton(t, piece.first, piece.last, u);
}

float BezierTimeCurve::solve(float t) const
{
    for (int i = 0; i < pieceCount; ++i) {
        const Piece& piece = pieces[i];
        if (t > piece.low && t < piece.high) {
            float u;
            if (fromPiece(piece, t, u))
                return u;
            break;
        }
    }
    return halve(t);
}

float BezierTimeCurve::bisect(float t) const
{
    float u0 = 0.0f, u1 = 1.0f, u = 0.5f;
    for (int i = 0; i < MAX_BISECTIONS; ++i) {
        const float x = at(u);
        if (reached(x, t))
            break;
        if (x > t)
            u1 = u;
        else
            u0 = u;
        u = u0 + (u1 - u0) / 2.0f;
    }
    return u;
}

// True when X rises all through [u0, u1]: the slope, a quadratic, is above 0
// at both ends and so is the middle coefficient of its Bezier form over the
// interval, which bounds it from below there.
bool BezierTimeCurve::risesOver(float u0, float u1) const
{
    const float d0 = slope(u0);
    return d0 > 0.0f && slope(u1) > 0.0f && d0 + 0.5f * (u1 - u0) * (6.0f * a * u0 + 2.0f * b) > 0.0f;
}

// Newton steps from u inside [u0, u1], where X rises from below t to above
// it, halving where a step would leave the bracket; false when they do not
// reach the tolerance.
bool BezierTimeCurve::newton(float t, float u0, float u1, float& u) const
{
    for (int i = 0; i < MAX_NEWTON_STEPS; ++i) {
        if (!(u >= u0 && u <= u1))
            u = u0 + (u1 - u0) / 2.0f;
        const float x = quickAt(u);
        if (reached(x, t))
            return true;
        if (x > t)
            u1 = u;
        else
            u0 = u;
        u -= (x - t) / slope(u);
    }
    return false;
}

// For the times no piece takes (near the keys, or where X folds back close
// to t): the halving search's own steps as long as X may fold back inside
// the bracket; once X only rises there, the one root inside is the one the
// halving closes in on, which Newton steps reach in a few. When they do not,
// the halving search itself decides.
float BezierTimeCurve::halve(float t) const
{
    float u0 = 0.0f, u1 = 1.0f, u = 0.5f;
    float xLow = controls[0], xHigh = controls[3];
    for (int i = 0; i < MAX_BISECTIONS; ++i) {
        if (risesOver(u0, u1)) {
            // From where a straight line between the bracket's ends reaches t.
            float found = xHigh > xLow ? u0 + (u1 - u0) * (t - xLow) / (xHigh - xLow) : u0 + (u1 - u0) / 2.0f;
            return newton(t, u0, u1, found) ? found : bisect(t);
        }
        const float x = at(u);
        if (reached(x, t))
            return u;
        if (x > t) {
            u1 = u;
            xHigh = x;
        } else {
            u0 = u;
            xLow = x;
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
