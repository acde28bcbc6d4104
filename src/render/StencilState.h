#pragma once

#include "render/RenderState.h"

#include <GL/gl.h>

#include <istream>

class Shader;

// The stencil test of a "Stencil {" block. The operations are GL_ZERO
// until the block names them.
class StencilState : public RenderState {
public:
    StencilState() : RenderState(STENCIL) {}

    void apply() override;
    void restore() override;
    void write(std::ostream& out) override;

    static void setLocked(bool on) { lockKind(STENCIL, on); }
    static bool isLocked() { return kindLocked(STENCIL); }

    // Reads the block after its "Stencil {" line into a new state appended to the shader.
    static bool parse(std::istream& in, Shader& shader);

    bool enabled = false;
    GLenum function = GL_ALWAYS;
    int reference = 0;
    // The comparison mask.
    unsigned mask = 0;
    // Read and written; the engine keeps its default write mask of 255.
    unsigned writeMask = 255;
    GLenum fail = GL_ZERO;
    GLenum zFail = GL_ZERO;
    GLenum zPass = GL_ZERO;
};
