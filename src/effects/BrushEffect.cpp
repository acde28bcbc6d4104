/*
 * Helpers that the brush transitions share. release gives back the brush and the revealed picture
 * through releaseHeldImage and deletes the dissolve envelope. The static helpers emit the quads
 * that paint into destination alpha, and the loader part reads the shared picture and dissolve
 * keys.
 */
#include "effects/BrushEffect.h"

#include "anim/Envelope.h"
#include "core/Logger.h"
#include "effects/EffectFields.h"

#include <GL/gl.h>

BrushEffect::BrushEffect(int typeId, const char* kindName) : Effect(typeId), kindName(kindName)
{
    name = kindName;
}

BrushEffect::~BrushEffect()
{
    BrushEffect::release();
    // After release the handles are reset as well, so nothing stays held once the effect is gone.
    brush.reset();
    image.reset();
}

bool BrushEffect::release()
{
    Effect::release();
    releaseHeldImage(brush);
    releaseHeldImage(image);
    setDissolveTrack(nullptr);
    return true;
}

void BrushEffect::setBrush(const Ref& handle)
{
    if (handle)
        brush = handle;
}

void BrushEffect::setImage(const Ref& handle)
{
    if (handle)
        image = handle;
}

void BrushEffect::setDissolveTrack(Envelope* envelope)
{
    replaceTrack(dissolveTrack, envelope);
}

float BrushEffect::spanFraction(float elapsed) const
{
    // Example: start 2, end 6, elapsed 1 gives 0.25; an end at or before the start returns 1.
    const float span = end - start;
    return span > 0.0f ? elapsed / span : 1.0f;
}

void BrushEffect::clearDestinationAlpha()
{
    // The colour mask stays alpha-only on return, so the caller's next passes must set the mask
    // they need.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    glColor4f(0, 0, 0, 0);
    glBegin(GL_QUADS);
    glVertex2i(640, 480);
    glVertex2i(0, 480);
    glVertex2i(0, 0);
    glVertex2i(640, 0);
    glEnd();
}

// Emits only texture coordinates and vertices, so it must be called between glBegin(GL_QUADS) and
// glEnd; several stamps can share one begin.
void BrushEffect::stamp(float x, float y, float g)
{
    glTexCoord2f(1, 1);
    glVertex2f(x + g, y + g);
    glTexCoord2f(0, 1);
    glVertex2f(x - g, y + g);
    glTexCoord2f(0, 0);
    glVertex2f(x - g, y - g);
    glTexCoord2f(1, 0);
    glVertex2f(x + g, y - g);
}

void BrushEffect::overlayQuad(float sMax, float tMax)
{
    glBegin(GL_QUADS);
    glTexCoord2f(sMax, tMax);
    glVertex2i(640, 480);
    glTexCoord2f(0, tMax);
    glVertex2i(0, 480);
    glTexCoord2f(0, 0);
    glVertex2i(0, 0);
    glTexCoord2f(sMax, 0);
    glVertex2i(640, 0);
    glEnd();
}

bool BrushEffectLoader::onPictureKey(const std::string& line, BrushEffect& effect)
{
    // "Brush " is tested before "Image "; a name that finds no picture leaves the held one, since
    // the setters ignore a null handle.
    if (contains(line, "Brush "))
        effect.setBrush(findQuotedImage(line));
    else if (contains(line, "Image "))
        effect.setImage(findQuotedImage(line));
    else
        return false;
    return true;
}

bool BrushEffectLoader::onDissolveKey(const std::string& line, std::istream& in, BrushEffect& effect)
{
    if (!contains(line, "Dissolve {"))
        return false;
    // The line counts as handled even when the envelope fails to load, so the load goes on and
    // only the error is logged.
    if (Envelope* envelope = readTrack(in))
        effect.setDissolveTrack(envelope);
    else if (Logger::instance)
        Logger::instance->printf("ERROR! %s \"%s\" unable to load dissolve track", effect.getKindName(),
            effect.getName().c_str());
    return true;
}
