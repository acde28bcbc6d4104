/*
 * Draws a plain rectangle over the 640 by 480 overlay in the INVERT draw mode, and reads and
 * writes its "Invert {" block. update turns the optional Alpha envelope into alpha. render passes
 * that value as all four colour components to drawOverlayQuad. The loader fills the rectangle and
 * the envelope.
 */
#include "effects/InvertEffect.h"

#include "anim/Envelope.h"
#include "core/LineScan.h"
#include "core/WriteIndent.h"
#include "effects/EffectFields.h"
#include "effects/EffectType.h"
#include "effects/OverlayQuad.h"
#include "render/DrawMode.h"


InvertEffect::InvertEffect() : Effect(EFFECT_INVERT)
{
    drawMode = INVERT;
}

InvertEffect::~InvertEffect()
{
    delete alphaTrack;
}

void InvertEffect::setAlphaTrack(Envelope* envelope)
{
    // Passing back the envelope that is already held keeps it instead of deleting it.
    if (envelope != alphaTrack)
        delete alphaTrack;
    alphaTrack = envelope;
}

bool InvertEffect::release()
{
    delete alphaTrack;
    alphaTrack = nullptr;
    return Effect::release();
}

void InvertEffect::update(float time)
{
    // With no envelope the effect is fully on. alpha stays 0 until the first update.
    alpha = alphaTrack ? alphaTrack->evaluate(time) : 1.0f;
}

void InvertEffect::render()
{
    const float rgba[4] = {alpha, alpha, alpha, alpha};
    drawOverlayQuad(*this, rgba, rectX, rectY, rectWidth, rectHeight);
}

bool InvertEffect::write(std::ostream& out, int indent) const
{
    writeIndent(out, indent);
    out << "Invert {\n";
    if (!Effect::write(out, indent))
        return false;
    writeIndent(out, indent + 1);
    // These are the same four numbers, in the same order, that the loader's Rect line reads back.
    out << "Rect\t" << rectX << " " << rectY << " " << rectWidth << " " << rectHeight << "\n";
    if (!writeTrack(out, indent, "Alpha", alphaTrack))
        return false;
    writeIndent(out, indent);
    out << "}\n";
    return true;
}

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
        // Only the numbers present are stored, in order; the missing ones keep their values.
        int n = scanLine(line, "%*s %f %f %f %f", &r[0], &r[1], &r[2], &r[3]);
        float* fields[4] = {&invert->rectX, &invert->rectY, &invert->rectWidth, &invert->rectHeight};
        for (int i = 0; i < n; ++i)
            *fields[i] = r[i];
        return true;
    }
    // A failed read keeps the previous envelope, and the line still counts as handled.
    if (contains(line, "Alpha {")) {
        if (Envelope* envelope = readTrack(in))
            invert->setAlphaTrack(envelope);
        return true;
    }
    return false;
}
