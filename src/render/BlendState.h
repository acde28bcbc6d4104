#pragma once

#include "render/RenderState.h"

#include <GL/gl.h>

#include <istream>

class Shader;

// Blending of a "Blend {" block: factors (separate for alpha when the block
// names them), equation, constant colour, and optionally lighting off.
class BlendState : public RenderState {
public:
    BlendState() : RenderState(BLEND) {}

    void apply() override;
    void restore() override;
    void write(std::ostream& out) override;

    static void setLocked(bool on) { lockKind(BLEND, on); }
    static bool isLocked() { return kindLocked(BLEND); }

    // Reads the block after its "Blend {" line into a new state appended to
    // the shader, which it flags as blended.
    static bool parse(std::istream& in, Shader& shader);

    void setEnabled(bool on) { enabled = on; }
    void setLighting(bool on) { lighting = on; }
    void setSrc(GLenum factor) { srcRGB = factor; }
    void setDst(GLenum factor) { dstRGB = factor; }
    void setSrcAlpha(GLenum factor)
    {
        srcAlpha = factor;
        separate = true;
    }
    void setDstAlpha(GLenum factor)
    {
        dstAlpha = factor;
        separate = true;
    }
    void setEquation(GLenum e) { equation = e; }
    void setColor(float r, float g, float b, float a)
    {
        color[0] = r;
        color[1] = g;
        color[2] = b;
        color[3] = a;
    }

    // False: lighting is off while the state is applied (only when enabled).
    bool lighting = true;
    bool enabled = false;
    bool separate = false;
    GLenum srcRGB = GL_ONE;
    GLenum dstRGB = GL_ONE;
    GLenum srcAlpha = GL_ONE;
    GLenum dstAlpha = GL_ONE;
    // 0: the equation is never set.
    GLenum equation = 0;
    float color[4] = {0.0f, 0.0f, 0.0f, 0.0f};

private:
    // The lighting attributes that apply pushed and restore has still to pop.
    bool pushed = false;
};
