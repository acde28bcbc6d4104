#pragma once

#include "render/RenderState.h"

#include <GL/gl.h>

#include <istream>

class Shader;

// The alpha test of an "Alpha {" block.
class AlphaState : public RenderState {
public:
    AlphaState() : RenderState(ALPHA) {}

    void apply() override;
    void restore() override;
    void write(std::ostream& out) override;

    static void setLocked(bool on) { lockKind(ALPHA, on); }
    static bool isLocked() { return kindLocked(ALPHA); }

    // Reads the block after its "Alpha {" line into a new state that is
    // appended to the shader before the first line is read.
    static bool parse(std::istream& in, Shader& shader);

    bool enabled = false;
    GLenum function = GL_ALWAYS;
    float reference = 0.0f;
};
