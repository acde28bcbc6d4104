#include "effects/DissolveBrush.h"

#include "anim/Envelope.h"
#include "app/Extensions.h"
#include "effects/EffectFields.h"
#include "effects/EffectOverlay.h"
#include "effects/EffectType.h"
#include "render/Image.h"

#include <GL/gl.h>

#include <stdexcept>

DissolveBrush::DissolveBrush() : BrushEffect(EFFECT_DISSOLVE_BRUSH, "DissolveBrush") {}

bool DissolveBrush::init()
{
    Effect::init();
    time = start;
    return true;
}

void DissolveBrush::update(float t)
{
    time = t;
    // Without an envelope the part of the span that has passed, counted from
    // the effect's start so that it runs 0 to 1 wherever the span lies in the
    // show (the show time itself would pass every pixel from the start on).
    dissolve = dissolveTrack ? dissolveTrack->evaluate(t) : spanFraction(t - start);
}

void DissolveBrush::render()
{
    Image* stamp = brush.as<Image>();
    Image* picture = image.as<Image>();
    if (!stamp || !picture || !GL_ARB_multitexture_Flag)
        return;
    beginEffectOverlay({0, 640, 0, 480, -1, 1}, OVERLAY_KEEP_CULL);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_LEQUAL, dissolve);
    // The image first: a texture made on its first bind is made on unit 0,
    // which would take the brush's place there.
    picture->bind(GL_TEXTURE1_ARB);
    stamp->bind(GL_TEXTURE0_ARB);
    glColor4f(1, 1, 1, 1);
    static const int corners[4][4] = {{1, 1, 640, 480}, {0, 1, 0, 480}, {0, 0, 0, 0}, {1, 0, 640, 0}};
    glBegin(GL_QUADS);
    for (const auto& c : corners) {
        glMultiTexCoord2fARB(GL_TEXTURE0_ARB, float(c[0]), float(c[1]));
        glMultiTexCoord2fARB(GL_TEXTURE1_ARB, float(c[0]), float(c[1]));
        glVertex2i(c[2], c[3]);
    }
    glEnd();
    picture->unbind(GL_TEXTURE1_ARB);
    stamp->unbind(GL_TEXTURE0_ARB);
    endEffectOverlay(OVERLAY_KEEP_CULL);
}

bool DissolveBrush::write(std::ostream& out, int indent) const
{
    if (!writeBlockHead(out, indent, "DissolveBrush", *this))
        return false;
    writeImageAlias(out, indent, "Brush", brush);
    writeImageAlias(out, indent, "Image", image);
    return writeTrack(out, indent, "Dissolve", dissolveTrack) && writeBlockEnd(out, indent);
}

Effect* DissolveBrushLoader::create()
{
    return new DissolveBrush;
}

bool DissolveBrushLoader::onToken(const std::string& line, std::istream& in, Effect* effect)
{
    if (EffectLoader::onToken(line, in, effect))
        return true;
    DissolveBrush* dissolve = static_cast<DissolveBrush*>(effect);
    if (onPictureKey(line, *dissolve) || onDissolveKey(line, in, *dissolve))
        return true;
    throw std::runtime_error("DissolveBrushLoader unknown token" + line);
}
