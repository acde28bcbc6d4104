#pragma once

class Picture;

// The six lens-flare pictures (64 by 64 RGBA, white, the shape in alpha), in
// the order of the images "sg_lensflare_1" to "sg_lensflare_6".
// 1: a bright core with a soft glow.
void drawFlareGlow(Picture& picture);
// 2: a thin ring.
void drawFlareRing(Picture& picture);
// 3: a star of six streaks through a small core.
void drawFlareStar(Picture& picture);
// 4: a hexagon, the shape of the lens's aperture, with a brighter rim.
void drawFlareHexagon(Picture& picture);
// 5: an even disc with a soft edge.
void drawFlareDisc(Picture& picture);
// 6: a wide faint halo, brightest near its outer edge.
void drawFlareHalo(Picture& picture);
