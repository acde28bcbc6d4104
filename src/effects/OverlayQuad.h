#pragma once

class Effect;

// One untextured quad in the 640 by 480 overlay, drawn with the effect's draw
// mode in the given colour; the OpenGL state and matrices are kept.
void drawOverlayQuad(Effect& effect, const float* rgba, float x, float y, float width, float height);
