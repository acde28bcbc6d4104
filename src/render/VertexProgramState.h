#pragma once

#include "render/ProgramState.h"

// The ARB vertex program of a "Vertex {" block.
class VertexProgramState : public ProgramState {
public:
    VertexProgramState();

    static void setLocked(bool on) { lockKind(VERTEX, on); }
    static bool isLocked() { return kindLocked(VERTEX); }

    // Reads the block after its "Vertex {" line into a new state appended to
    // the shader.
    static bool parse(std::istream& in, Shader& shader);
};
