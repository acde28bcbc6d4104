#pragma once

#include "render/RenderState.h"

#include <istream>

class Shader;

// The ARB fragment program of a "Fragment {" block. Program 0 (a name that no
// program carries, or one that failed to compile) draws without a program.
class FragmentProgramState : public RenderState {
public:
    FragmentProgramState() : RenderState(FRAGMENT) {}

    void apply() override;
    void restore() override;
    // The block is not written.
    void write(std::ostream& out) override;

    static void setLocked(bool on) { lockKind(FRAGMENT, on); }
    static bool isLocked() { return kindLocked(FRAGMENT); }

    // Reads the block after its "Fragment {" line into a new state appended to
    // the shader; the named program is compiled on this first request.
    static bool parse(std::istream& in, Shader& shader);

    bool enabled = false;
    unsigned program = 0;
};
