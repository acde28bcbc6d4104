/*
 * Maps DrawMode values to blend functions and to the words scripts use for them. Both tables are
 * indexed by the enumeration's value, so their order must follow it.
 */
#include "render/DrawMode.h"

#include <GL/gl.h>

namespace {
struct BlendPair {
    GLenum src;
    GLenum dst;
};

const BlendPair blendPairs[] = {
    {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}, // NORMAL
    {GL_SRC_ALPHA, GL_ONE}, // ADDITIVE
    {GL_ONE_MINUS_DST_COLOR, GL_ZERO}, // SUBTRACTIVE
    {GL_DST_COLOR, GL_ZERO}, // MULTIPLY
    {GL_ONE_MINUS_DST_COLOR, GL_ONE_MINUS_SRC_COLOR}, // INVERT
};
}

void setBlendMode(DrawMode mode)
{
    glEnable(GL_BLEND);
    // The bounds check keeps an integer cast to DrawMode outside 0..4 from reading past the table.
    // Blending stays enabled in that case.
    int index = static_cast<int>(mode);
    if (index >= 0 && index < int(sizeof(blendPairs) / sizeof(blendPairs[0])))
        glBlendFunc(blendPairs[index].src, blendPairs[index].dst);
}

const char* const drawModeNames[5] = {"NORMAL", "ADDITIVE", "SUBTRACTIVE", "MULTIPLY", "INVERT"};

const char* drawModeName(int mode)
{
    return mode >= 0 && mode < 5 ? drawModeNames[mode] : drawModeNames[0];
}

DrawMode drawModeInLine(const std::string& line)
{
    // The first word found wins: a line holding both ADDITIVE and MULTIPLY gives ADDITIVE.
    for (int i = 0; i < 5; ++i)
        if (line.find(drawModeNames[i]) != std::string::npos)
            return static_cast<DrawMode>(i);
    return NORMAL;
}
