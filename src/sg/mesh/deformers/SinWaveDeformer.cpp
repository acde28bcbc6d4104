/*
 * Ripples a mesh with a radial sine wave. set stores the keys, keeping Wave as its reciprocal;
 * configure also records the time. deformVertex computes a damped sine of each vertex's distance
 * from the origin and shifts every coordinate whose axis bit is set by that value times Flex.
 */
#include "sg/mesh/deformers/SinWaveDeformer.h"

#include <algorithm>
#include <cmath>

namespace {

// Row indices of the key table and of the value array configure receives.
enum { AXIS, AMP1, AMP2, WAVE, PHASE, DECAY, FLEX, COUNT };

const DeformerKey table[COUNT] = {
    {"Axis ", nullptr, KEY_INT, {1}, nullptr},
    {"Amp1 ", "Amp1 {", KEY_FLOAT, {1}, "unable to load amplitude 1 envelope"},
    {"Amp2 ", "Amp2 {", KEY_FLOAT, {1}, "unable to load amplitude 2 envelope"},
    {"Wave ", "Wave {", KEY_FLOAT, {0}, "unable to load wave envelope"},
    {"Phase ", "Phase {", KEY_FLOAT, {0}, "unable to load phase envelope"},
    {"Decay ", "Decay {", KEY_FLOAT, {0}, "unable to load decay1 envelope"},
    {"Flex ", "Flex {", KEY_FLOAT, {0}, "unable to load flex envelope"},
};

const float TWO_PI = 6.2831855f;
const float ONE_OVER_PI = 0.31830987f;

} // namespace

DeformerKeys SinWaveDeformer::keys()
{
    return {table, COUNT};
}

void SinWaveDeformer::set(int bits, float a1, float a2, float wave, float ph, float dec, float fl)
{
    axis = bits;
    amp1 = a1;
    amp2 = a2;
    // Since w is 1/Wave, the term length / wave below grows as length times the Wave key.
    w = 1.0f / wave;
    phase = ph;
    decay = dec;
    flex = fl;
}

void SinWaveDeformer::configure(const DeformerValue* values, float t)
{
    set(values[AXIS].integer, values[AMP1].number[0], values[AMP2].number[0], values[WAVE].number[0],
        values[PHASE].number[0], values[DECAY].number[0], values[FLEX].number[0]);
    // The time is added to the sine's argument in radians.
    setTime(t);
}

Vector3 SinWaveDeformer::deformVertex(const Vertex& vertex, bool) const
{
    Vector3 v = positionOf(vertex);
    float length = v.length();
    float amplitude = amp1;
    if (amp1 != amp2) {
        // The angle from the first axis bit set; amp1 throughout without one.
        int a = firstAxisBit(axis);
        // When the amplitudes differ, a vertex at the origin gets amplitude 0.
        if (length == 0.0f) {
            amplitude = 0.0f;
        } else if (a >= 0) {
            // The cosine is clamped so that rounding beyond ±1 cannot reach acos.
            float cosine = std::min(std::max(component(v, a) / length, -1.0f), 1.0f);
            // h is the angle over π, folded into 0 to 0.5: along the axis either way it is 0
            // (amp1), perpendicular 0.5 (amp2); at 60° h is 1/3, giving amp1/3 + 2·amp2/3.
            float h = std::acos(cosine) * ONE_OVER_PI;
            if (h > 0.5f)
                h = 1.0f - h;
            amplitude = (1.0f - 2.0f * h) * amp1 + 2.0f * h * amp2;
        }
    }
    // A zero w is replaced by a tiny value before it divides the length.
    float wave = w == 0.0f ? 0.000001f : w;
    // exp(−decay·length) damps the wave with distance: decay 1 at length 2 scales it by about
    // 0.14.
    float f = amplitude * std::sin(TWO_PI * (length / wave + phase) + time) * std::exp(-decay * length);
    float shift = f * flex;
    // The same shift goes to each coordinate whose bit is set.
    if (axis & 1)
        v.x += shift;
    if (axis & 2)
        v.y += shift;
    if (axis & 4)
        v.z += shift;
    return v;
}
