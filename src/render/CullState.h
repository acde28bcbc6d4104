#pragma once

#include "render/RenderState.h"

#include <GL/gl.h>

#include <istream>

class Shader;

// Face culling and two-sided lighting of a "Cull {" block.
class CullState : public RenderState {
public:
    CullState() : RenderState(CULL) {}

    void apply() override;
    void restore() override;
    void write(std::ostream& out) override;

    static void setLocked(bool on) { lockKind(CULL, on); }
    static bool isLocked() { return kindLocked(CULL); }

    // Reads the block after its "Cull {" line into a new state appended to the shader.
    static bool parse(std::istream& in, Shader& shader);

    bool enabled = true;
    bool twoSided = false;
    GLenum face = GL_BACK;
    GLenum winding = GL_CCW;
};
