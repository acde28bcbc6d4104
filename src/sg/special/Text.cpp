/*
 * Draws a multi-line message from a glyph picture over the scene, in a fixed 640 by 480 overlay
 * projection. setMessage measures the message's lines. updateSelf evaluates whichever envelopes
 * exist into the fade, rotation, scale and kerning fields, and draw lays the glyphs out from those
 * fields, centred on the node's position. write and read round-trip a "Text {" block of message,
 * envelopes, size, colour, draw mode and font keys.
 */
#include "sg/special/Text.h"

#include "anim/Envelope.h"
#include "anim/EnvelopeBlock.h"
#include "anim/KeyframerLW.h"
#include "app/Extensions.h"
#include "core/KeyNumbers.h"
#include "core/WriteIndent.h"
#include "render/GlyphCell.h"
#include "render/Image.h"
#include "render/ImageMgr.h"
#include "render/OverlayProjection.h"
#include "sg/NodeFields.h"
#include "sg/NodeReader.h"

#include <GL/gl.h>

#include <memory>
#include <stdexcept>

namespace SG {

namespace {

constexpr float RAD_TO_DEG = 57.29578f;

} // namespace

Text::Text() : Group(NODE_TEXT)
{
    // The box spans the whole 640 by 480 overlay area.
    setBoundingBox(Vector3(0.0f, 0.0f, -1024.0f), Vector3(640.0f, 480.0f, 1024.0f));
    setForceVisible(true);
}

Text::~Text()
{
    delete alphaEnvelope;
    delete fontScaleXEnvelope;
    delete fontScaleYEnvelope;
    delete fontRotationEnvelope;
    delete fontKerningXEnvelope;
    delete fontKerningYEnvelope;
}

void Text::copyTo(NamedObject& other) const
{
    Group::copyTo(other);
    Text* text = dynamic_cast<Text*>(&other);
    if (!text)
        return;
    text->drawMode = drawMode;
    // setFont takes the copy's own handle and gives back any font it held.
    text->setFont(font);
    text->message = message;
    // Each copy gets its own cloned envelopes, and the setters delete any it held.
    text->setAlphaEnvelope(cloneEnvelope(alphaEnvelope));
    text->setFontScaleXEnvelope(cloneEnvelope(fontScaleXEnvelope));
    text->setFontScaleYEnvelope(cloneEnvelope(fontScaleYEnvelope));
    text->setFontRotationEnvelope(cloneEnvelope(fontRotationEnvelope));
    text->setFontKerningX(cloneEnvelope(fontKerningXEnvelope));
    text->setFontKerningY(cloneEnvelope(fontKerningYEnvelope));
    text->fade = fade;
    for (int i = 0; i < 4; ++i)
        text->fontColor[i] = fontColor[i];
    text->fontRotation = fontRotation;
    text->fontScaleX = fontScaleX;
    text->fontScaleY = fontScaleY;
    text->fontWidth = fontWidth;
    text->fontHeight = fontHeight;
    text->fontKerningX = fontKerningX;
    text->fontKerningY = fontKerningY;
    // The message is assigned directly, not through setMessage, so its measurements are copied
    // with it.
    text->longestLine = longestLine;
    text->lineCount = lineCount;
}

void Text::setMessage(const std::string& text)
{
    message = text;
    longestLine = 0.0f;
    // Example: "AB\nCDE" gives lineCount 1 and longestLine 2, since "CDE" has no line feed after
    // it. The constructor's lineCount of 1 is replaced by the count here.
    lineCount = 0.0f;
    // Only lines ended by a line feed count.
    float length = 0.0f;
    for (char c : message) {
        if (c == '\n') {
            lineCount += 1.0f;
            if (length > longestLine)
                longestLine = length;
            length = 0.0f;
        } else {
            length += 1.0f;
        }
    }
}

void Text::setFont(const Ref& handle)
{
    // Passing the held handle again would otherwise give back the image still in use.
    if (handle == font)
        return;
    Ref previous = font;
    font = handle;
    // The old handle is given back only after the new one is in place.
    if (previous && ImageMgr::instance)
        ImageMgr::instance->releaseImage(previous);
}

void Text::setFontSize(float width, float height)
{
    fontWidth = width;
    fontHeight = height;
}

void Text::setFontColor(float red, float green, float blue, float alpha)
{
    fontColor[0] = red;
    fontColor[1] = green;
    fontColor[2] = blue;
    fontColor[3] = alpha;
}

void Text::setAlphaEnvelope(Envelope* envelope)
{
    replaceEnvelope(alphaEnvelope, envelope);
}

void Text::setFontScaleXEnvelope(Envelope* envelope)
{
    replaceEnvelope(fontScaleXEnvelope, envelope);
}

void Text::setFontScaleYEnvelope(Envelope* envelope)
{
    replaceEnvelope(fontScaleYEnvelope, envelope);
}

void Text::setFontRotationEnvelope(Envelope* envelope)
{
    replaceEnvelope(fontRotationEnvelope, envelope);
}

void Text::setFontKerningX(Envelope* envelope)
{
    replaceEnvelope(fontKerningXEnvelope, envelope);
}

void Text::setFontKerningY(Envelope* envelope)
{
    replaceEnvelope(fontKerningYEnvelope, envelope);
}

void Text::updateSelf(float time)
{
    // The fade overwrites the colour's alpha on every update, so an alpha read from FontColor only
    // lasts until then.
    fade = alphaEnvelope ? alphaEnvelope->evaluate(time) : 1.0f;
    fontColor[3] = fade;
    // A field without an envelope keeps its last value.
    if (fontRotationEnvelope)
        fontRotation = fontRotationEnvelope->evaluate(time);
    if (fontScaleXEnvelope)
        fontScaleX = fontScaleXEnvelope->evaluate(time);
    if (fontScaleYEnvelope)
        fontScaleY = fontScaleYEnvelope->evaluate(time);
    if (fontKerningXEnvelope)
        fontKerningX = fontKerningXEnvelope->evaluate(time);
    if (fontKerningYEnvelope)
        fontKerningY = fontKerningYEnvelope->evaluate(time);
}

float Text::blockRotation() const
{
    const KeyframerLW* lw = dynamic_cast<const KeyframerLW*>(keyframer);
    return lw ? lw->bank * RAD_TO_DEG : 0.0f;
}

void Text::drawGlyph(char c) const
{
    // The arguments are half extents. Example: fontWidth 32 and fontScaleX 1.5 give 24, which is a
    // quad 48 wide.
    glyphQuadVertices(c, 0.0f, 0.0f, fontWidth * fontScaleX * 0.5f, fontHeight * fontScaleY * 0.5f);
}

void Text::draw()
{
    Image* picture = font.as<Image>();
    if (message.empty() || !picture)
        return;
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_LIGHTING);
    // The node's position is in these overlay units, because the world transform is not applied.
    beginOverlayProjection(0, 640, 0, 480, -1, 1);
    glTranslatef(position.x, position.y, 0.0f);
    glRotatef(blockRotation(), 0.0f, 0.0f, 1.0f);
    glScalef(scale.x, scale.y, 1.0f);
    setBlendMode(drawMode);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    // Depth writes are off so the overlay hides nothing drawn after it.
    glDepthMask(GL_FALSE);
    // The update set the alpha to the fade: the text shows at fade × fade.
    glColor4f(fontColor[0], fontColor[1], fontColor[2], fontColor[3] * fade);
    picture->bind(GL_TEXTURE0_ARB);

    // Example: a longest line of 10 with width 32 starts the pen at -160. Three counted lines with
    // kerning 1 and height 32 start at y = 48, and each line feed lowers y by 32.
    const float lineStart = -0.5f * fontWidth * longestLine;
    float x = lineStart;
    float y = 0.5f * lineCount * fontKerningY * fontHeight;
    for (char c : message) {
        // Codes below '!' have no cell: they only move the pen.
        if (static_cast<signed char>(c) >= 33) {
            glPushMatrix();
            glTranslatef(x, y, 0.0f);
            glRotatef(fontRotation, 0.0f, 0.0f, 1.0f);
            glBegin(GL_QUADS);
            drawGlyph(c);
            glEnd();
            glPopMatrix();
        }
        if (c == '\n') {
            y -= fontKerningY * fontHeight;
            x = lineStart;
        } else {
            x += fontKerningX * fontWidth;
        }
    }

    picture->unbind(GL_TEXTURE0_ARB);
    // GL_BLEND is among the enable bits pushed above as well.
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    endOverlayProjection();
    glPopAttrib();
}

bool Text::write(std::ostream& out, int indent) const
{
    writeIndent(out, indent);
    out << "Text {\n";
    writeIndent(out, indent + 1);
    // The message is written raw between the opening line and a line holding "]}".
    out << "Message\t{[\n" << message << "\n";
    writeIndent(out, indent + 1);
    out << "]}\n";
    const struct {
        const char* key;
        const Envelope* envelope;
    } tracks[] = {
        {"Alpha", alphaEnvelope},
        {"FontScaleX", fontScaleXEnvelope},
        {"FontScaleY", fontScaleYEnvelope},
        {"FontRotation", fontRotationEnvelope},
        {"FontKerningX", fontKerningXEnvelope},
        {"FontKerningY", fontKerningYEnvelope},
    };
    // Only the envelopes that are set get written, and a failed block ends the write.
    for (const auto& track : tracks)
        if (track.envelope && !writeEnvelopeBlock(out, track.key, *track.envelope, indent + 1, indent + 2))
            return false;
    writeIndent(out, indent + 1);
    out << "FontSize\t" << fontWidth << ' ' << fontHeight << '\n';
    writeIndent(out, indent + 1);
    out << "FontColor\t" << fontColor[0] << ' ' << fontColor[1] << ' ' << fontColor[2] << ' ' << fontColor[3]
        << '\n';
    writeIndent(out, indent + 1);
    out << "DrawMode\t" << drawModeName(drawMode) << '\n';
    writeImageKey(out, indent, "Font", font);
    return writeBodyAndClose(out, indent);
}

namespace {

// The lines up to the one holding "]}", joined by line feeds.
std::string readMessage(std::istream& in)
{
    std::string message;
    bool first = true;
    while (true) {
        std::string line = ScriptReader::readLine(in);
        // An empty line with a failed stream means the end of input, so the message holds what was
        // read.
        if (line.empty() && in.fail())
            break;
        if (ScriptReader::contains(line, "]}"))
            break;
        // Lines are joined with no final line feed. Example: lines "A" and "B" read back as
        // "A\nB", which setMessage counts as one line.
        if (!first)
            message += '\n';
        message += line;
        first = false;
    }
    return message;
}

// In the order the reader tests them, with the other keys between.
const EnvelopeKey<Text> scaleKeys[] = {
    {"Alpha {", &Text::setAlphaEnvelope, "unable to load alpha envelope"},
    {"FontScaleX {", &Text::setFontScaleXEnvelope, "unable to load font scale x envelope"},
    {"FontScaleY {", &Text::setFontScaleYEnvelope, "unable to load fotn scale y envelope"},
};
const EnvelopeKey<Text> kerningKeys[] = {
    {"FontKerningX {", &Text::setFontKerningX, "unable to load font kerning x envelope"},
    {"FontKerningY {", &Text::setFontKerningY, "unable to load font kerning yenvelope"},
};
const EnvelopeKey<Text> rotationKeys[] = {
    {"FontRotation {", &Text::setFontRotationEnvelope, "unable to load font rotation envelope"},
};

} // namespace

Group* Text::read(NodeReader& loader, std::istream& in)
{
    auto text = std::make_unique<Text>();
    // The lambda returns false for a line that no key claims, which turns known false and leads to
    // the drop below.
    bool known = loader.readKeyedBlock(text.get(), in, [&](const std::string& line) {
        // The generic "Font" test comes last because it also matches FontSize, FontColor and every
        // Font envelope key.
        if (ScriptReader::contains(line, "Message {[")) {
            text->setMessage(readMessage(in));
        } else if (readEnvelopeKey(*text, scaleKeys, line, in)) {
        } else if (ScriptReader::contains(line, "FontSize")) {
            float size[2] = {32.0f, 32.0f};
            readKeyFloats(line, size, 2);
            text->setFontSize(size[0], size[1]);
        } else if (readEnvelopeKey(*text, kerningKeys, line, in)) {
        } else if (ScriptReader::contains(line, "FontColor")) {
            // The alpha read here lasts only until updateSelf replaces it with the fade.
            readKeyFloats(line, text->fontColor, 4);
        } else if (readEnvelopeKey(*text, rotationKeys, line, in)) {
        } else if (ScriptReader::contains(line, "DrawMode")) {
            text->setDrawMode(drawModeInLine(line));
        } else if (ScriptReader::contains(line, "Font")) {
            // No name names no picture (an empty key would match any image without an alias).
            std::string name = ScriptReader::quoted(line);
            Ref found = ImageMgr::instance && !name.empty() ? ImageMgr::instance->findImage(name) : Ref();
            // When no image is found the text keeps no font, and draw then shows nothing.
            if (found)
                text->setFont(found);
        } else {
            return false;
        }
        return true;
    });
    if (!known) {
        // The released node goes to the loader's dropNode instead of being deleted here.
        loader.dropNode(text.release());
        return nullptr;
    }
    loader.progressTick();
    return text.release();
}

} // namespace SG
