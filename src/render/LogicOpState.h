#pragma once

#include "render/RenderState.h"

#include <GL/gl.h>

#include <istream>

class Shader;

// The logic operation on colours of a "LogicOp {" block.
class LogicOpState : public RenderState {
public:
    LogicOpState() : RenderState(LOGICOP) {}

    void apply() override;
    void restore() override;
    void write(std::ostream& out) override;

    static void setLocked(bool on) { lockKind(LOGICOP, on); }
    static bool isLocked() { return kindLocked(LOGICOP); }

    // Reads the block after its "LogicOp {" line into a new state appended to the shader.
    static bool parse(std::istream& in, Shader& shader);

    bool enabled = false;
    GLenum op = GL_COPY;
};
