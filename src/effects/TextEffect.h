#pragma once

#include "effects/Effect.h"
#include "effects/EffectLoader.h"
#include "render/Ref.h"

#include <string>

class Envelope;

// A message drawn glyph by glyph from a font picture of 16 by 16 cells in
// the 640 by 480 overlay, with envelopes for the whole line (position,
// rotation, scale, alpha) and for each glyph (rotation, scale).
class TextEffect : public Effect {
public:
    TextEffect();
    ~TextEffect() override;

    bool write(std::ostream& out, int indent) const override;
    // True only when a font image is held.
    bool init() override;
    bool release() override;
    void update(float time) override;
    void render() override;

    // A non-null handle replaces the held font image; null changes nothing.
    void setFont(const Ref& handle);
    const Ref& getFont() const { return font; }
    void setColor(float r, float g, float b, float a);

    // The envelopes in the order the loader tests and the writer writes them.
    static constexpr int TRACK_COUNT = 9;
    static const char* const trackKeys[TRACK_COUNT];
    const Envelope* getTrack(int index) const { return tracks[index]; }
    // Takes ownership; a previous envelope is deleted.
    void setTrack(int index, Envelope* envelope);

    // The texture window of a character's cell: s0, t0, s1, t1.
    static void glyphCell(char c, float* window);

    std::string message;
    float alpha = 0.0f;
    float color[4] = {1, 1, 1, 1};
    float positionX = 0.0f;
    float positionY = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float rotation = 0.0f;
    float fontRotation = 0.0f;
    float fontScaleX = 1.0f;
    float fontScaleY = 1.0f;
    float fontSizeX = 32.0f;
    float fontSizeY = 32.0f;

private:
    float* trackField(int index);

    Ref font;
    Envelope* tracks[TRACK_COUNT] = {};
};

// Reads "Text {" blocks; an unknown line throws with the line as its text.
class TextEffectLoader : public EffectLoader {
public:
    TextEffectLoader() : EffectLoader("Text") {}

    Effect* create() override;
    bool onToken(const std::string& line, std::istream& in, Effect* effect) override;
};
