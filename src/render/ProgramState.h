#pragma once

#include "render/RenderState.h"

#include <istream>
#include <string>

class Shader;
class ShaderMgr;

// An ARB program bound by a "Vertex {" or "Fragment {" block. Program 0 (a
// name that no program carries, or one that failed to compile) draws
// without a program.
class ProgramState : public RenderState {
public:
    void apply() override;
    void restore() override;
    // The block is not written.
    void write(std::ostream& out) override;

    bool enabled = false;
    unsigned program = 0;

protected:
    // glTarget: GL_VERTEX_PROGRAM_ARB or GL_FRAGMENT_PROGRAM_ARB; flag: the
    // extension flag the program needs.
    ProgramState(int kind, unsigned glTarget, const unsigned char& flag);

    typedef unsigned (ShaderMgr::*ProgramLookup)(const std::string& name);
    // Reads the block after its head line into the state, already appended
    // to its shader; the named program is compiled on this first request.
    static bool parseInto(std::istream& in, ProgramState* state, ProgramLookup lookup, const char* unknownToken);

private:
    bool active() const;

    unsigned glTarget;
    const unsigned char& flag;
};
