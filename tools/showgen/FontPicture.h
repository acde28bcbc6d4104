#pragma once

#include <string>

class Picture;
class TextRenderer;

// The overlay font's glyph picture: 512 by 512 RGBA, 16 by 16 cells of 32
// by 32 texels, the glyph of character c in cell c - 33 (row-major from the
// top left, so '!' is cell 0), characters 33 to 126. White, alpha =
// coverage; each cell keeps its left column and top row clear, so that the
// blank (drawn from the left edge of cell 0) stays empty.
constexpr int FONT_PICTURE_SIDE = 512;
constexpr int FONT_CELL = 32;

bool drawFontPicture(TextRenderer& text, Picture& picture);
