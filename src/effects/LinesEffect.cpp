/*
 * Animates a set of vertical bars across the 640 by 480 overlay, and reads and writes its "Lines
 * {" block. The loader fills the count, speeds, variances, colour and alpha envelope. init then
 * allocates and randomises the bar records, and update moves, bounces and pulses them using the
 * time since the previous call. render draws each bar as a full-height quad. keepState snapshots
 * the records so they can be put back.
 */
#include "effects/LinesEffect.h"

#include "anim/Envelope.h"
#include "core/LineScan.h"
#include "core/Random.h"
#include "core/WriteIndent.h"
#include "effects/EffectFields.h"
#include "effects/EffectType.h"
#include "render/DrawMode.h"
#include "render/OverlayProjection.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {
// A new draw in [0, 1].
float unit()
{
    // The scale maps the largest draw, 32767, to about 1.0.
    return float(random0To32767()) * 0.00003051851f;
}
}

LinesEffect::LinesEffect() : Effect(EFFECT_LINES) {}

LinesEffect::~LinesEffect()
{
    delete alphaTrack;
    freeLines();
}

void LinesEffect::setAlphaTrack(Envelope* envelope)
{
    if (envelope != alphaTrack)
        delete alphaTrack;
    alphaTrack = envelope;
}

void LinesEffect::freeLines()
{
    delete[] lines;
    lines = nullptr;
    allocated = 0;
}

bool LinesEffect::init()
{
    Effect::init();
    // Records from an earlier init are dropped, so a second call starts fresh.
    freeLines();
    // A count set by hand outside the loader's range draws nothing.
    if (numLines <= 0 || numLines > MAX_LINES)
        return true;
    lines = new Line[numLines];
    allocated = numLines;
    // Each line: a random place and width, a speed either way, a pulse phase.
    for (int i = 0; i < allocated; ++i) {
        Line& line = lines[i];
        // 32767 times this scale is about 640, so x spans the overlay. The width scale adds up to
        // about 9.5 on top of 1.5, giving widths from 1.5 to 11.
        line.x = float(random0To32767()) * 0.019531846f;
        line.width = float(random0To32767()) * 0.00028992584f + 1.5f;
        // For example, speed 100 and variance 20 give 90 to 110, and then the coin flip picks the
        // direction.
        line.velocity = (unit() - 0.5f) * variance + speed;
        if (random0To32767() & 1)
            line.velocity = -line.velocity;
        line.phaseSpeed = (unit() - 0.5f) * alphaVariance + alphaSpeed;
        line.phase = line.phaseSpeed;
        line.pulse = (std::sin(line.phase) + 1.0f) * 0.5f;
    }
    return true;
}

bool LinesEffect::release()
{
    delete alphaTrack;
    alphaTrack = nullptr;
    freeLines();
    return Effect::release();
}

KeptState LinesEffect::keepState()
{
    // On restore, the closure copies back at most as many records as are allocated at that time. A
    // later init with a different count therefore cannot overrun lines.
    return keptTogether({Effect::keepState(),
                         [this, kept = std::vector<Line>(lines, lines + allocated), time = lastTime, alpha = color[3]] {
                             std::copy_n(kept.begin(), std::min(kept.size(), size_t(allocated)), lines);
                             lastTime = time;
                             color[3] = alpha;
                         }});
}

void LinesEffect::update(float time)
{
    // On the first update the step is taken as 1 ms, not the whole time since zero.
    if (lastTime == 0.0f)
        lastTime = time - 0.001f;
    const float dt = time - lastTime;
    lastTime = time;
    // Pulse each line, move it, and bounce it off the overlay's sides.
    for (int i = 0; i < allocated; ++i) {
        Line& line = lines[i];
        // Each frame the phase advances by phaseSpeed plus a fresh random term, so the pulses
        // drift out of step.
        line.phase += dt * (unit() + line.phaseSpeed);
        line.pulse = (std::sin(line.phase) + 1.0f) * 0.5f;
        line.x += dt * line.velocity;
        // The left edge is clamped to 0..640 and the velocity is reversed, so the bar heads back
        // on the next step.
        if (line.x < 0.0f) {
            line.x = 0.0f;
            line.velocity = -line.velocity;
        } else if (line.x > 640.0f) {
            line.x = 640.0f;
            line.velocity = -line.velocity;
        }
    }
    color[3] = alphaTrack ? alphaTrack->evaluate(time) : 1.0f;
}

void LinesEffect::render()
{
    // Pushing GL_ENABLE_BIT lets glPopAttrib bring back lighting, depth test and culling after the
    // draw.
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    beginOverlayProjection(0, 640, 0, 480, 0, 1);
    setBlendMode(static_cast<DrawMode>(drawMode));
    glBegin(GL_QUADS);
    for (int i = 0; i < allocated; ++i) {
        const Line& line = lines[i];
        // Each bar spans the full height from y 0 to 480. Its alpha is the effect alpha times its
        // pulse, which lies in 0..1.
        glColor4f(color[0], color[1], color[2], color[3] * line.pulse);
        glVertex3f(line.x + line.width, 480, 0);
        glVertex3f(line.x, 480, 0);
        glVertex3f(line.x, 0, 0);
        glVertex3f(line.x + line.width, 0, 0);
    }
    glEnd();
    endDrawMode();
    endOverlayProjection();
    glPopAttrib();
}

bool LinesEffect::write(std::ostream& out, int indent) const
{
    writeIndent(out, indent);
    out << "Lines {\n";
    if (!Effect::write(out, indent))
        return false;
    writeIndent(out, indent + 1);
    out << "NumLines\t" << numLines << "\n";
    writeIndent(out, indent + 1);
    out << "AlphaSpeed\t" << alphaSpeed << "\n";
    writeIndent(out, indent + 1);
    out << "AlphaVariance\t" << alphaVariance << "\n";
    writeIndent(out, indent + 1);
    out << "Speed\t" << speed << "\n";
    writeIndent(out, indent + 1);
    out << "Variance\t" << variance << "\n";
    writeIndent(out, indent + 1);
    out << "Color\t" << color[0] << " " << color[1] << " " << color[2] << " " << color[3] << "\n";
    if (!writeTrack(out, indent, "Alpha", alphaTrack))
        return false;
    writeIndent(out, indent);
    out << "}\n";
    return true;
}

namespace {
bool readFloat(const std::string& line, float& field)
{
    float value;
    // Leaves the field unchanged when no number follows the keyword.
    if (scanLine(line, "%*s %f", &value) != 1)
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
    // Order matters here: AlphaSpeed and AlphaVariance are tested before Speed and Variance,
    // because their keys contain the shorter ones.
    if (contains(line, "NumLines ")) {
        int value;
        if (scanLine(line, "%*s %d", &value) == 1) {
            // An out-of-range count throws; a NumLines line without a number is ignored.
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
        int n = scanLine(line, "%*s %f %f %f %f", &r[0], &r[1], &r[2], &r[3]);
        for (int i = 0; i < n; ++i)
            lines->color[i] = r[i];
    } else if (contains(line, "Alpha {")) {
        if (Envelope* envelope = readTrack(in))
            lines->setAlphaTrack(envelope);
    } else {
        // Unlike the image and invert loaders, this loader throws on an unknown line instead of
        // returning false.
        throw std::runtime_error("LinesEffectLoader unknown token: " + line);
    }
    return true;
}
