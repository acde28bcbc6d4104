#pragma once

class Picture;

// The art textures of the show, drawn from formulas.
// plasma: tiling RGB colour waves (256 by 256).
void drawPlasma(Picture& picture);
// flare: a white glow with a ring, alpha fading outwards (64 by 64 RGBA).
void drawFlare(Picture& picture);
// tiles: bevelled tiles with transparent gaps, tiling (64 by 64 RGBA).
void drawTiles(Picture& picture);
