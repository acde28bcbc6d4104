#pragma once

#include "render/RenderState.h"

#include <GL/gl.h>

#include <istream>

class Shader;

// The depth test and depth writes of a "ZBuffer {" block. A block without
// an Enable line switches the depth test off.
class ZBufferState : public RenderState {
public:
    ZBufferState() : RenderState(ZBUFFER) {}

    void apply() override;
    void restore() override;
    void write(std::ostream& out) override;

    static void setLocked(bool on) { lockKind(ZBUFFER, on); }
    static bool isLocked() { return kindLocked(ZBUFFER); }

    // Reads the block after its "ZBuffer {" line into a new state appended to the shader.
    static bool parse(std::istream& in, Shader& shader);

    bool enabled = false;
    // Depth writes (the "Write " line).
    bool writeDepth = true;
    GLenum function = GL_LEQUAL;
};
