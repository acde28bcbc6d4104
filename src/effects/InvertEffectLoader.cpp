/*
 * Reads the lines of an "Invert {" block into an InvertEffect. Keys shared by all effects are left
 * to the base loader, and unknown lines are refused by returning false.
 */
#include "effects/InvertEffectLoader.h"

#include "effects/EffectFields.h"
#include "effects/InvertEffect.h"

#include <cstdio>

Effect* InvertEffectLoader::create()
{
    return new InvertEffect;
}

bool InvertEffectLoader::onToken(const std::string& line, std::istream& in, Effect* effect)
{
    if (EffectLoader::onToken(line, in, effect))
        return true;
    InvertEffect* invert = static_cast<InvertEffect*>(effect);
    if (contains(line, "Rect ")) {
        float r[4];
        // n can be below four, so a short Rect line updates only the leading fields.
        int n = std::sscanf(line.c_str(), "%*s %f %f %f %f", &r[0], &r[1], &r[2], &r[3]);
        float* fields[4] = {&invert->rectX, &invert->rectY, &invert->rectWidth, &invert->rectHeight};
        for (int i = 0; i < n; ++i)
            *fields[i] = r[i];
        return true;
    }
    if (contains(line, "Alpha {")) {
        if (Envelope* envelope = readTrack(in))
            invert->setAlphaTrack(envelope);
        return true;
    }
    return false;
}
