/*
 * Creates FlashEffect objects and fills them from a "Flash {" block: base loader keys first, then
 * Color and an Alpha track; any other line throws.
 */
#include "effects/FlashEffectLoader.h"

#include "effects/EffectFields.h"
#include "effects/FlashEffect.h"

#include <cstdio>
#include <stdexcept>

Effect* FlashEffectLoader::create()
{
    return new FlashEffect;
}

bool FlashEffectLoader::onToken(const std::string& line, std::istream& in, Effect* effect)
{
    if (EffectLoader::onToken(line, in, effect))
        return true;
    FlashEffect* flash = static_cast<FlashEffect*>(effect);
    if (contains(line, "Color ")) {
        float r[4];
        // sscanf returns EOF when nothing follows the keyword, so the loop runs zero times and no
        // field changes.
        int n = std::sscanf(line.c_str(), "%*s %f %f %f %f", &r[0], &r[1], &r[2], &r[3]);
        for (int i = 0; i < n; ++i)
            flash->color[i] = r[i];
        return true;
    }
    if (contains(line, "Alpha {")) {
        if (Envelope* envelope = readTrack(in))
            flash->setAlphaTrack(envelope);
        return true;
    }
    throw std::runtime_error("FlashEffect unknown token " + line);
}
