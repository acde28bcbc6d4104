#pragma once

#include "render/RenderState.h"

#include <GL/gl.h>

#include <istream>

class Shader;

// The polygon mode of a "Polygon {" block.
class PolygonState : public RenderState {
public:
    PolygonState() : RenderState(POLYGON) {}

    void apply() override;
    void restore() override;
    void write(std::ostream& out) override;

    static void setLocked(bool on) { lockKind(POLYGON, on); }
    static bool isLocked() { return kindLocked(POLYGON); }

    // Reads the block after its "Polygon {" line into a new state appended to the shader.
    static bool parse(std::istream& in, Shader& shader);

    bool enabled = false;
    GLenum mode = GL_FILL;
    GLenum face = GL_FRONT_AND_BACK;
};
