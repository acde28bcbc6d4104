#pragma once

#include "core/Singleton.h"
#include "render/Ref.h"

// Text in the 640 by 480 overlay space from the glyph texture
// "7zo_viruzev-font": a 16 by 16 grid of 32 by 32 texel cells, character 33
// in the top-left cell. Draw between begin and end.
class Font : public Singleton<Font> {
public:
    static constexpr const char* TEXTURE_NAME = "7zo_viruzev-font";
    static constexpr float QUAD_WIDTH = 16.0f;
    static constexpr float QUAD_HEIGHT = 21.0f;
    static constexpr float ADVANCE = 15.0f;

    Font();
    ~Font() override;

    // Looks the glyph texture up once; without it every drawing call does nothing.
    bool load();
    bool release();

    void begin();
    void end();
    void drawChar(float x, float y, char c);
    void drawString(float x, float y, const char* text);
    void printf(float x, float y, const char* format, ...) __attribute__((format(printf, 4, 5)));

    bool isLoaded() const { return !glyphTexture.isNull(); }

    Ref glyphTexture;
};
