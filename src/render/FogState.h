#pragma once

#include "render/RenderState.h"

#include <GL/gl.h>

#include <istream>

class Shader;

// The fog of a "Fog {" block.
class FogState : public RenderState {
public:
    FogState() : RenderState(FOG) {}

    void apply() override;
    void restore() override;
    void write(std::ostream& out) override;

    static void setLocked(bool on) { lockKind(FOG, on); }
    static bool isLocked() { return kindLocked(FOG); }

    // Reads the block after its "Fog {" line into a new state appended to the shader.
    static bool parse(std::istream& in, Shader& shader);

    bool enabled = false;
    float start = 0.0f;
    float end = 1.0f;
    float density = 0.5f;
    float color[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    GLenum mode = GL_EXP;
    GLenum hint = GL_NICEST;
};
