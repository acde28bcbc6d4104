/*
 * Draws a text line in the 640 by 480 overlay as one textured quad per non-blank character, and
 * reads and writes its block. Nine envelopes, indexed alike in trackKeys and trackField, overwrite
 * their fields in update, and render then reads those fields, the font image and the colour. The
 * loader fills the public fields and passes envelopes to setTrack, which owns them until release.
 */
#include "effects/TextEffect.h"

#include "anim/Envelope.h"
#include "app/Extensions.h"
#include "core/WriteIndent.h"
#include "effects/EffectFields.h"
#include "effects/EffectOverlay.h"
#include "effects/EffectType.h"
#include "render/DrawMode.h"
#include "render/GlyphCell.h"
#include "render/Image.h"

#include <GL/gl.h>

#include <cstdio>
#include <stdexcept>

const char* const TextEffect::trackKeys[TRACK_COUNT] = {
    "Alpha", "PositionX", "PositionY", "FontRotation", "Rotation", "FontScaleX", "FontScaleY", "ScaleX", "ScaleY",
};

TextEffect::TextEffect() : Effect(EFFECT_TEXT) {}

TextEffect::~TextEffect()
{
    // Runs this class's release, so every envelope is deleted before the font handle is dropped.
    TextEffect::release();
    font.reset();
}

float* TextEffect::trackField(int index)
{
    // Built in the same order as trackKeys, so index 3 is fontRotation both for the loader key
    // "FontRotation" and in update. The index is not checked and must be below TRACK_COUNT.
    float* fields[TRACK_COUNT] = {&alpha, &positionX, &positionY, &fontRotation, &rotation, &fontScaleX, &fontScaleY,
        &scaleX, &scaleY};
    return fields[index];
}

void TextEffect::setTrack(int index, Envelope* envelope)
{
    replaceTrack(tracks[index], envelope);
}

void TextEffect::setFont(const Ref& handle)
{
    if (handle)
        font = handle;
}

void TextEffect::setColor(float r, float g, float b, float a)
{
    color[0] = r;
    color[1] = g;
    color[2] = b;
    color[3] = a;
}

bool TextEffect::init()
{
    Effect::init();
    return !font.isNull();
}

bool TextEffect::release()
{
    Effect::release();
    // Setting each slot to null deletes the envelope it held.
    for (int i = 0; i < TRACK_COUNT; ++i)
        setTrack(i, nullptr);
    return true;
}

void TextEffect::update(float time)
{
    // Fields without an envelope keep their loaded or set values. alpha starts at 0, so the text
    // stays invisible until an Alpha envelope raises it.
    for (int i = 0; i < TRACK_COUNT; ++i)
        if (tracks[i])
            *trackField(i) = tracks[i]->evaluate(time);
}

void TextEffect::glyphCell(char c, float* window)
{
    ::glyphCell(c, window);
}

void TextEffect::render()
{
    beginEffectOverlay({0, 640, 0, 480, -1, 1}, OVERLAY_KEEP_CULL | OVERLAY_KEEP_DEPTH_MASK);
    // The whole line: position, rotation and scale.
    placeInOverlay(positionX, positionY, 0, 0, rotation, scaleX, scaleY);
    setBlendMode(static_cast<DrawMode>(drawMode));
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    // The envelope's alpha scales the colour's own alpha: colour alpha 0.8 at alpha 0.5 draws at
    // 0.4.
    glColor4f(color[0], color[1], color[2], color[3] * alpha);
    Image* picture = font.as<Image>();
    if (picture)
        picture->bind(GL_TEXTURE0_ARB);

    // One glyph per character, centred on the line's origin; blanks only advance.
    const float hw = fontSizeX * fontScaleX * 0.5f;
    const float hh = fontSizeY * fontScaleY * 0.5f;
    float x = float(message.size()) * fontSizeX * -0.5f;
    const float y = fontSizeY * -0.5f;
    for (char c : message) {
        if (c != ' ') {
            glPushMatrix();
            glTranslatef(x, y, 0);
            // Each glyph turns about its own translated origin, apart from the line's rotation set
            // in placeInOverlay.
            glRotatef(fontRotation, 0, 0, 1);
            glBegin(GL_QUADS);
            glyphQuadVertices(c, 0.0f, 0.0f, hw, hh);
            glEnd();
            glPopMatrix();
        }
        x += fontSizeX;
    }

    if (picture)
        picture->unbind(GL_TEXTURE0_ARB);
    endDrawMode();
    // The overlay was asked to keep the depth mask, so depth writing is turned back on here before
    // it ends.
    glDepthMask(GL_TRUE);
    endEffectOverlay(OVERLAY_KEEP_DEPTH_MASK);
}

bool TextEffect::write(std::ostream& out, int indent) const
{
    if (!writeBlockHead(out, indent, "Text", *this))
        return false;
    writeIndent(out, indent + 1);
    out << "Message\t\"" << message << "\"\n";
    writeImageAlias(out, indent, "Font", font);
    const float size[2] = {fontSizeX, fontSizeY};
    writeFloats(out, indent, "FontSize", size, 2);
    writeFloats(out, indent, "Color", color, 4);
    return writeTracks(out, indent, trackKeys, tracks, TRACK_COUNT) && writeBlockEnd(out, indent);
}

Effect* TextEffectLoader::create()
{
    return new TextEffect;
}

bool TextEffectLoader::onToken(const std::string& line, std::istream& in, Effect* effect)
{
    if (EffectLoader::onToken(line, in, effect))
        return true;
    TextEffect* text = static_cast<TextEffect*>(effect);
    // The common keys were tried first. "Message " is tested before the others, so a message line
    // holding another key's text is still read as the message.
    if (contains(line, "Message ")) {
        text->message = quoted(line);
        return true;
    }
    if (contains(line, "Font ")) {
        text->setFont(findQuotedImage(line));
        return true;
    }
    if (contains(line, "FontSize ")) {
        float* fields[2] = {&text->fontSizeX, &text->fontSizeY};
        scanFloats(line, fields, 2);
        return true;
    }
    if (contains(line, "Color ")) {
        scanFloats(line, text->color, 4);
        return true;
    }
    // Each track key is the name followed by " {", and its envelope lines come from the stream. A
    // failed read returns false and leaves the held envelope in place.
    for (int i = 0; i < TextEffect::TRACK_COUNT; ++i) {
        if (!contains(line, std::string(TextEffect::trackKeys[i]) + " {"))
            continue;
        Envelope* envelope = readTrack(in);
        if (!envelope)
            return false;
        text->setTrack(i, envelope);
        return true;
    }
    throw std::runtime_error(line);
}
