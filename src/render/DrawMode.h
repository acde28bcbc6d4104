#pragma once

#include <string>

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

// The scripts' words for the modes, in the order of the enumeration.
extern const char* const drawModeNames[5];
// The word of a mode; "NORMAL" for a value outside the enumeration.
const char* drawModeName(int mode);
// The first mode whose word the line contains, tested in the enumeration's
// order; NORMAL when none.
DrawMode drawModeInLine(const std::string& line);
