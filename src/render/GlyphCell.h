#pragma once

// The glyph pictures: a 16 by 16 grid of 32-texel cells in a 512 layout,
// character 33 ('!') in the first cell, row by row.

// The texture window of a character's cell: s0, t0, s1, t1. Characters
// below 33 give cells before the first (a negative column).
void glyphCell(char c, float window[4]);

// The four corners of a glyph quad centred on (x, y), half-width hw and
// half-height hh, with their texture coordinates, inside the caller's
// GL_QUADS batch.
void glyphQuadVertices(char c, float x, float y, float hw, float hh);
