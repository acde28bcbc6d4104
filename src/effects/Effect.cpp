/*
 * The base every effect kind builds on. It owns the visibility envelope and writes the keys all
 * kinds share. Each frame it sets the visible flag from that envelope, and it can hand back a
 * closure that puts that flag back.
 */
#include "effects/Effect.h"

#include "anim/Envelope.h"
#include "core/WriteIndent.h"
#include "effects/EffectFields.h"
#include "render/DrawMode.h"

#include <GL/gl.h>


Effect::Effect(int typeId) : typeId(typeId) {}

Effect::~Effect()
{
    delete visibleTrack;
}

bool Effect::write(std::ostream& out, int indent) const
{
    writeIndent(out, indent + 1);
    out << "Name\t\"" << name << "\"\n";
    writeIndent(out, indent + 1);
    out << "Start\t" << start << "\n";
    writeIndent(out, indent + 1);
    out << "End\t" << end << "\n";
    writeIndent(out, indent + 1);
    out << "Layer\t" << layer << "\n";
    writeIndent(out, indent + 1);
    out << "DrawMode\t" << drawModeName(drawMode) << "\n";
    return writeTrack(out, indent, "Visible", visibleTrack);
}

bool Effect::init()
{
    return true;
}

KeptState Effect::keepState()
{
    // The lambda captures visible by value now, so calling it later restores this frame's flag
    // even after updateVisibility has changed it.
    return [this, kept = visible] { visible = kept; };
}

bool Effect::release()
{
    delete visibleTrack;
    visibleTrack = nullptr;
    return true;
}

void Effect::setVisibleTrack(Envelope* envelope)
{
    if (envelope != visibleTrack)
        delete visibleTrack;
    visibleTrack = envelope;
}

void Effect::updateVisibility(float time)
{
    // An envelope value of exactly 0 hides the effect; only values above 0 show it.
    visible = !visibleTrack || visibleTrack->evaluate(time) > 0.0f;
}

void Effect::endDrawMode()
{
    glDisable(GL_BLEND);
}
