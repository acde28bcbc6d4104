/*
 * Finds a character's cell in the glyph texture and emits the quad's corners with the matching
 * texture coordinates.
 */
#include "render/GlyphCell.h"

#include <GL/gl.h>

void glyphCell(char c, float window[4])
{
    const float cell = 32.0f / 512.0f;
    // Through signed char, bytes above 127 become negative. Example: 'A' (65) gives e = 32, column
    // 0 and row 2, so s runs from 0 to 0.0625 and t from 0.125 to 0.1875.
    int e = int(static_cast<signed char>(c)) - 33;
    int column = e % 16;
    int row = e / 16;
    window[0] = float(column) * cell;
    window[1] = float(row) * cell;
    window[2] = window[0] + cell;
    if (window[2] > 1.0f)
        window[2] = 1.0f;
    window[3] = window[1] + cell;
}

void glyphQuadVertices(char c, float x, float y, float hw, float hh)
{
    float w[4];
    glyphCell(c, w);
    glTexCoord2f(w[0], w[1]);
    glVertex2f(x - hw, y + hh);
    glTexCoord2f(w[0], w[3]);
    glVertex2f(x - hw, y - hh);
    glTexCoord2f(w[2], w[3]);
    glVertex2f(x + hw, y - hh);
    glTexCoord2f(w[2], w[1]);
    glVertex2f(x + hw, y + hh);
}
