#pragma once

#include <string>

class Picture;
class TextRenderer;

// The pictures of the timeline-effects segment.
// brush: a soft round stamp, white, alpha falling off to the rim (64 by 64 RGBA).
void drawBrush(Picture& picture);
// dissolve: white with an alpha of smooth waves, every value 0..1 present
// (256 by 256 RGBA), the order in which a dissolve reveals its image.
void drawDissolve(Picture& picture);
// textfade (256 by 256 RGBA): the text blurred in the upper half, sharp in
// the lower half, white on transparent.
bool drawTextFade(const TextRenderer& text, const std::string& words, Picture& picture);
