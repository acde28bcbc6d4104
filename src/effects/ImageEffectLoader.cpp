/*
 * Turns the lines of an image block into an ImageEffect's fields. onToken gives each line to the
 * base loader first, then tries the texture rectangle, placement rectangle, image name, envelope
 * tracks and colour. Anything else returns false, so a derived loader such as the post-processing
 * one can try its own keys.
 */
#include "effects/ImageEffectLoader.h"

#include "core/Logger.h"
#include "effects/EffectFields.h"
#include "effects/ImageEffect.h"
#include "render/ImageMgr.h"

#include <cstdio>

namespace {
// Values missing from the line leave the fields unchanged.
void readFour(const std::string& line, float* a, float* b, float* c, float* d)
{
    float r[4];
    // %*s skips the keyword and n counts the numbers read. "Rect 10 20" sets only the first two
    // fields; an n of 0 or EOF sets none.
    int n = std::sscanf(line.c_str(), "%*s %f %f %f %f", &r[0], &r[1], &r[2], &r[3]);
    float* fields[4] = {a, b, c, d};
    for (int i = 0; i < n; ++i)
        *fields[i] = r[i];
}
}

Effect* ImageEffectLoader::create()
{
    return new ImageEffect;
}

bool ImageEffectLoader::onToken(const std::string& line, std::istream& in, Effect* effect)
{
    if (EffectLoader::onToken(line, in, effect))
        return true;
    ImageEffect* image = static_cast<ImageEffect*>(effect);
    // This test must come before the "Rect " test, which would also match a TexRect line.
    if (contains(line, "TexRect ")) {
        readFour(line, &image->texRect[0], &image->texRect[1], &image->texRect[2], &image->texRect[3]);
        return true;
    }
    if (contains(line, "Rect ")) {
        readFour(line, &image->positionX, &image->positionY, &image->width, &image->height);
        return true;
    }
    if (contains(line, "Image ")) {
        std::string key = quoted(line);
        // A name that cannot be found is only logged, and the held image stays.
        Ref found = ImageMgr::instance ? ImageMgr::instance->findImage(key) : Ref();
        if (found)
            image->setImage(found);
        else if (Logger::instance)
            Logger::instance->printf("ERROR! ImageEffect \"%s\" unable to find image \"%s\"",
                image->getName().c_str(), key.c_str());
        return true;
    }
    // The nested block goes to readTrack. If that fails, the old envelope stays and a message is
    // logged.
    for (int i = 0; i < ImageEffect::TRACK_COUNT; ++i) {
        if (!contains(line, std::string(ImageEffect::trackKeys[i]) + " {"))
            continue;
        Envelope* envelope = readTrack(in);
        if (envelope)
            image->setTrack(i, envelope);
        else if (Logger::instance)
            Logger::instance->printf("ERROR! ImageEffect \"%s\" unable to load %s track", image->getName().c_str(),
                ImageEffect::trackNames[i]);
        return true;
    }
    if (contains(line, "Color ")) {
        float* c = image->color;
        readFour(line, &c[0], &c[1], &c[2], &c[3]);
        image->setColor(c[0], c[1], c[2], c[3]);
        return true;
    }
    return false;
}
