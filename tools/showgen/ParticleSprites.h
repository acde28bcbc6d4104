#pragma once

class Picture;

// The sprites of the particle segment (64 by 64 RGBA).
// fire: a soft blob, white-yellow in its core, orange to red outwards,
// alpha fading to the rim.
void drawFireSprite(Picture& picture);
// spark: a small hard white core with a faint blue halo.
void drawSparkSprite(Picture& picture);
// smoke: a white puff, its alpha falling softly from the middle to the rim
// (the particles' colour greys it).
void drawSmokeSprite(Picture& picture);
