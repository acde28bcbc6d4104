/*
 * Renders characters 33 to 126 into the font picture, one per 32-texel cell. It first checks the
 * picture's size and channels and sets the glyph size; a failed check returns false before any
 * pixel is written. The picture is then cleared to white with zero alpha. Each glyph is drawn
 * white, centred by its advance and clipped to its cell.
 */
#include "FontPicture.h"

#include "Picture.h"
#include "TextRenderer.h"

namespace {

// Stretched wider than tall: the overlay draws a cell 16 units wide and 21 high.
constexpr int EM_WIDTH = 40;
constexpr int EM_HEIGHT = 27;
constexpr int FIRST_CHAR = 33;
constexpr int LAST_CHAR = 126;

} // namespace

bool drawFontPicture(TextRenderer& text, Picture& picture)
{
    if (picture.width() != FONT_PICTURE_SIDE || picture.height() != FONT_PICTURE_SIDE || picture.channels() != 4
        || !text.setSize(EM_WIDTH, EM_HEIGHT))
        return false;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.set(x, y, 1.0f, 1.0f, 1.0f, 0.0f);
    const float white[3] = {1.0f, 1.0f, 1.0f};
    // 16 cells per row; the 94 characters fill rows 0 to 4 and 14 cells of row 5.
    const int cellsPerRow = FONT_PICTURE_SIDE / FONT_CELL;
    // The line's height centred in the cell.
    int lineHeight = text.ascender() - text.descender();
    // For example, an ascender of 20 and a descender of −6 give a line height of 26 and a baseline
    // 3 + 20 = 23 texels below the cell's top.
    int baseline = (FONT_CELL - lineHeight) / 2 + text.ascender();
    for (int c = FIRST_CHAR; c <= LAST_CHAR; ++c) {
        int cell = c - FIRST_CHAR;
        int x0 = (cell % cellsPerRow) * FONT_CELL;
        int y0 = (cell / cellsPerRow) * FONT_CELL;
        // An advance wider than the cell puts the pen left of x0; the clip rectangle keeps the
        // glyph inside the cell.
        int penX = x0 + (FONT_CELL - text.advance(static_cast<char>(c))) / 2;
        // The clip starts one texel in from the cell's left and top.
        text.drawGlyph(picture, penX, y0 + baseline, static_cast<char>(c), white, x0 + 1, y0 + 1, x0 + FONT_CELL,
            y0 + FONT_CELL);
    }
    return true;
}
