/*
 * Wraps one FreeType library and one face, stored as void pointers so the header needs no FreeType
 * include. The constructor sets the library and then the face, stopping at the first failure, and
 * the destructor frees only what was set. setSize must succeed before the metrics and drawing are
 * meaningful. Every method returns 0 or does nothing when the face did not open. Characters are
 * looked up by byte, and drawText moves the pen by each glyph's advance, clipped to the picture.
 */
#include "TextRenderer.h"

#include "Picture.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>

namespace {

FT_Face ftFace(void* face)
{
    return static_cast<FT_Face>(face);
}

} // namespace

TextRenderer::TextRenderer(const std::string& fontPath)
{
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) {
        std::fprintf(stderr, "showgen: FreeType does not start\n");
        return;
    }
    // The library is stored before the face opens, so the destructor frees it even when the font
    // fails to open.
    library = lib;
    FT_Face f = nullptr;
    if (FT_New_Face(lib, fontPath.c_str(), 0, &f) != 0) {
        std::fprintf(stderr, "showgen: cannot open the font %s\n", fontPath.c_str());
        return;
    }
    face = f;
}

TextRenderer::~TextRenderer()
{
    // The face is freed before the library that owns it.
    if (face)
        FT_Done_Face(ftFace(face));
    if (library)
        FT_Done_FreeType(static_cast<FT_Library>(library));
}

bool TextRenderer::setSize(int pixelWidth, int pixelHeight)
{
    return face && FT_Set_Pixel_Sizes(ftFace(face), static_cast<FT_UInt>(pixelWidth),
                       static_cast<FT_UInt>(pixelHeight)) == 0;
}

int TextRenderer::ascender() const
{
    // FreeType size metrics are 26.6 fixed point. Shifting right by 6 drops the fraction, so 832
    // becomes 13 pixels.
    return face ? static_cast<int>(ftFace(face)->size->metrics.ascender >> 6) : 0;
}

int TextRenderer::descender() const
{
    return face ? static_cast<int>(ftFace(face)->size->metrics.descender >> 6) : 0;
}

int TextRenderer::advance(char c) const
{
    // Chars are passed as unsigned bytes, so bytes above 127 map to codes 128 to 255 rather than
    // to negative values. A glyph that fails to load counts as zero width.
    if (!face || FT_Load_Char(ftFace(face), static_cast<unsigned char>(c), FT_LOAD_DEFAULT) != 0)
        return 0;
    return static_cast<int>(ftFace(face)->glyph->advance.x >> 6);
}

int TextRenderer::textWidth(const std::string& text) const
{
    // Advances are summed with no kerning, the same way drawText moves its pen.
    int width = 0;
    for (char c : text)
        width += advance(c);
    return width;
}

int TextRenderer::drawGlyph(Picture& picture, int x, int y, char c, const float colour[3], int clipX0, int clipY0,
    int clipX1, int clipY1) const
{
    if (!face || FT_Load_Char(ftFace(face), static_cast<unsigned char>(c), FT_LOAD_RENDER) != 0)
        return 0;
    FT_GlyphSlot glyph = ftFace(face)->glyph;
    const FT_Bitmap& bitmap = glyph->bitmap;
    // bitmap_left offsets to the right of the pen, and bitmap_top rises above the baseline. Bitmap
    // rows therefore start at y minus bitmap_top and run downward.
    int left = x + glyph->bitmap_left;
    int top = y - glyph->bitmap_top;
    for (unsigned row = 0; row < bitmap.rows; ++row) {
        int py = top + static_cast<int>(row);
        if (py < clipY0 || py >= clipY1)
            continue;
        // Each row starts at row times pitch, since the pitch can differ from the bitmap width.
        const unsigned char* src = bitmap.buffer + static_cast<long>(row) * bitmap.pitch;
        for (unsigned col = 0; col < bitmap.width; ++col) {
            int px = left + static_cast<int>(col);
            // Coverage from 0 to 255 becomes a blend weight from 0 to 1, so 128 gives about 0.5.
            if (px >= clipX0 && px < clipX1)
                picture.blend(px, py, colour[0], colour[1], colour[2], src[col] / 255.0f);
        }
    }
    // The advance is returned even when every pixel of the glyph was clipped.
    return static_cast<int>(glyph->advance.x >> 6);
}

void TextRenderer::drawText(Picture& picture, int x, int y, const std::string& text, const float colour[3]) const
{
    for (char c : text)
        x += drawGlyph(picture, x, y, c, colour, 0, 0, picture.width(), picture.height());
}
