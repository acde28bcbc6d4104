/*
 * Flash draws one colour over the whole 640 by 480 overlay, with its alpha set on each update from
 * an optional Alpha envelope. The effect owns that envelope; it is deleted on release, on
 * destruction and when replaced. It is written and read as a "Flash {" block.
 */
#include "effects/FlashEffect.h"

#include "anim/Envelope.h"
#include "core/LineScan.h"
#include "core/WriteIndent.h"
#include "effects/EffectFields.h"
#include "effects/EffectType.h"
#include "effects/OverlayQuad.h"

#include <stdexcept>

FlashEffect::FlashEffect() : Effect(EFFECT_FLASH) {}

FlashEffect::~FlashEffect()
{
    delete alphaTrack;
}

void FlashEffect::setAlphaTrack(Envelope* envelope)
{
    // Passing the current envelope again keeps it instead of deleting it.
    if (envelope != alphaTrack)
        delete alphaTrack;
    alphaTrack = envelope;
}

bool FlashEffect::release()
{
    delete alphaTrack;
    alphaTrack = nullptr;
    return Effect::release();
}

void FlashEffect::update(float time)
{
    // Without a track alpha becomes 0 on every update, so an effect with no Alpha track draws
    // nothing.
    color[3] = alphaTrack ? alphaTrack->evaluate(time) : 0.0f;
}

void FlashEffect::render()
{
    // Skips the overlay draw while the flash is fully transparent.
    if (color[3] == 0.0f)
        return;
    drawOverlayQuad(*this, color, 0, 0, 640, 480);
}

bool FlashEffect::write(std::ostream& out, int indent) const
{
    writeIndent(out, indent);
    out << "Flash {\n";
    if (!Effect::write(out, indent))
        return false;
    writeIndent(out, indent + 1);
    out << "Color\t" << color[0] << " " << color[1] << " " << color[2] << " " << color[3] << "\n";
    if (!writeTrack(out, indent, "Alpha", alphaTrack))
        return false;
    writeIndent(out, indent);
    out << "}\n";
    return true;
}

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
        // Values missing from the line leave the fields unchanged: "Color 1 0 0" sets red, green
        // and blue and keeps alpha.
        int n = scanLine(line, "%*s %f %f %f %f", &r[0], &r[1], &r[2], &r[3]);
        for (int i = 0; i < n; ++i)
            flash->color[i] = r[i];
        return true;
    }
    if (contains(line, "Alpha {")) {
        // A track that fails to read leaves the previous envelope in place.
        if (Envelope* envelope = readTrack(in))
            flash->setAlphaTrack(envelope);
        return true;
    }
    throw std::runtime_error("FlashEffect unknown token " + line);
}
