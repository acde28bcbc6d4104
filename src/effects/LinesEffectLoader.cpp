/*
 * Reads the lines of a "Lines {" block into a LinesEffect after the base loader has seen each
 * line. It throws on an unknown key, or on a line count outside 1..LinesEffect::MAX_LINES.
 */
#include "effects/LinesEffectLoader.h"

#include "effects/EffectFields.h"
#include "effects/LinesEffect.h"

#include <cstdio>
#include <stdexcept>

namespace {
bool readFloat(const std::string& line, float& field)
{
    float value;
    // A missing number returns false and leaves the field as it was.
    if (std::sscanf(line.c_str(), "%*s %f", &value) != 1)
        return false;
    field = value;
    return true;
}
}

Effect* LinesEffectLoader::create()
{
    return new LinesEffect;
}

bool LinesEffectLoader::onToken(const std::string& line, std::istream& in, Effect* effect)
{
    if (EffectLoader::onToken(line, in, effect))
        return true;
    LinesEffect* lines = static_cast<LinesEffect*>(effect);
    // AlphaSpeed and AlphaVariance are tested before Speed and Variance, because their keys
    // contain the shorter ones.
    if (contains(line, "NumLines ")) {
        int value;
        if (std::sscanf(line.c_str(), "%*s %d", &value) == 1) {
            if (value <= 0 || value > LinesEffect::MAX_LINES)
                throw std::runtime_error("LinesEffectLoader bad line count: " + line);
            lines->numLines = value;
        }
    } else if (contains(line, "AlphaSpeed ")) {
        readFloat(line, lines->alphaSpeed);
    } else if (contains(line, "AlphaVariance ")) {
        readFloat(line, lines->alphaVariance);
    } else if (contains(line, "Speed ")) {
        readFloat(line, lines->speed);
    } else if (contains(line, "Variance ")) {
        readFloat(line, lines->variance);
    } else if (contains(line, "Color ")) {
        float r[4];
        // Only the channels given are stored, in order, so "Color 1 0" keeps the old blue and
        // alpha.
        int n = std::sscanf(line.c_str(), "%*s %f %f %f %f", &r[0], &r[1], &r[2], &r[3]);
        for (int i = 0; i < n; ++i)
            lines->color[i] = r[i];
    } else if (contains(line, "Alpha {")) {
        // A failed envelope read keeps the previous envelope and logs no error.
        if (Envelope* envelope = readTrack(in))
            lines->setAlphaTrack(envelope);
    } else {
        throw std::runtime_error("LinesEffectLoader unknown token: " + line);
    }
    return true;
}
