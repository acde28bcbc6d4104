#pragma once

#include "render/RenderState.h"

#include <istream>

class Shader;

// The ARB vertex program of a "Vertex {" block. Program 0 (a name that no
// program carries, or one that failed to compile) draws without a program.
class VertexProgramState : public RenderState {
public:
    VertexProgramState() : RenderState(VERTEX) {}

    void apply() override;
    void restore() override;
    // The block is not written.
    void write(std::ostream& out) override;

    static void setLocked(bool on) { lockKind(VERTEX, on); }
    static bool isLocked() { return kindLocked(VERTEX); }

    // Reads the block after its "Vertex {" line into a new state appended to
    // the shader; the named program is compiled on this first request.
    static bool parse(std::istream& in, Shader& shader);

    bool enabled = false;
    unsigned program = 0;
};
