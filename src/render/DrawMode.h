#pragma once

// How effects and text blend what they draw; setBlendMode enables blending
// and sets the mode's blend function. The caller disables blending after.
enum DrawMode {
    NORMAL = 0,
    ADDITIVE = 1,
    SUBTRACTIVE = 2,
    MULTIPLY = 3,
    INVERT = 4,
};

// A value outside the enumeration only enables blending.
void setBlendMode(DrawMode mode);
