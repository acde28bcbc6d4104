#pragma once

#include "render/DrawMode.h"
#include "render/Ref.h"
#include "sg/Group.h"

#include <string>

class Envelope;

namespace SG {

class NodeReader;

// A multi-line message over the scene in the 640 by 480 overlay space, from
// a glyph picture of 16 by 16 cells. The node's own position, keyframer bank
// and scale place the block of text; the world transform is ignored.
// Envelopes animate the fade, the glyph scale, rotation (degrees) and the
// pen's advance.
class Text : public Group {
public:
    Text();
    // Deletes the envelopes; the font handle is dropped, not given back.
    ~Text() override;

    void copyTo(NamedObject& other) const override;
    bool write(std::ostream& out, int indent) const override;
    void updateSelf(float time) override;
    void draw() override;

    // Also counts the lines ended by a line feed and the longest of them.
    void setMessage(const std::string& text);
    const std::string& getMessage() const { return message; }
    // Holds the handle; the previous one is given back.
    void setFont(const Ref& handle);
    const Ref& getFont() const { return font; }
    void setDrawMode(DrawMode mode) { drawMode = mode; }
    void setFontSize(float width, float height);
    void setFontColor(float red, float green, float blue, float alpha);
    // Each takes ownership, deleting the envelope it replaces.
    void setAlphaEnvelope(Envelope* envelope);
    void setFontScaleXEnvelope(Envelope* envelope);
    void setFontScaleYEnvelope(Envelope* envelope);
    void setFontRotationEnvelope(Envelope* envelope);
    void setFontKerningX(Envelope* envelope);
    void setFontKerningY(Envelope* envelope);

    // The turn of the whole block in degrees: the keyframer's stored bank
    // (radians); 0 without a keyframer that stores one.
    float blockRotation() const;
    // One glyph quad centred on the origin, in the caller's GL_QUADS batch.
    void drawGlyph(char c) const;

    // Reads a "Text {" block; null when a line belongs to no key.
    static Group* read(NodeReader& loader, std::istream& in);

    DrawMode drawMode = NORMAL;
    std::string message;
    Envelope* alphaEnvelope = nullptr;
    Envelope* fontScaleXEnvelope = nullptr;
    Envelope* fontScaleYEnvelope = nullptr;
    Envelope* fontRotationEnvelope = nullptr;
    Envelope* fontKerningXEnvelope = nullptr;
    Envelope* fontKerningYEnvelope = nullptr;
    float fade = 1.0f;
    float fontColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float fontRotation = 0.0f;
    float fontScaleX = 1.0f;
    float fontScaleY = 1.0f;
    float fontWidth = 32.0f;
    float fontHeight = 32.0f;
    float fontKerningX = 1.0f;
    float fontKerningY = 1.0f;
    float longestLine = 0.0f;
    float lineCount = 1.0f;

private:
    Ref font;
};

} // namespace SG
