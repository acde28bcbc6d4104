#pragma once

#include <string>

class Picture;

// Draws text into pictures with FreeType from a font file.
class TextRenderer {
public:
    // Opens the font; ok() tells whether that worked.
    explicit TextRenderer(const std::string& fontPath);
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    bool ok() const { return face != nullptr; }

    // Pixel sizes of the em square; a wider than tall size stretches the glyphs.
    bool setSize(int pixelWidth, int pixelHeight);

    // Font metrics at the current size, in pixels.
    int ascender() const;
    int descender() const; // negative: below the baseline
    int advance(char c) const;
    int textWidth(const std::string& text) const;

    // Draws one glyph with its origin (pen position, baseline) at x, y, its
    // coverage mixing the colour over the picture; only pixels inside the
    // clip rectangle [clipX0, clipX1) x [clipY0, clipY1) change. Returns the advance.
    int drawGlyph(Picture& picture, int x, int y, char c, const float colour[3], int clipX0, int clipY0,
        int clipX1, int clipY1) const;
    void drawText(Picture& picture, int x, int y, const std::string& text, const float colour[3]) const;

private:
    void* library = nullptr; // FT_Library
    void* face = nullptr;    // FT_Face
};
