#pragma once

#include "render/ProgramState.h"

// The ARB fragment program of a "Fragment {" block.
class FragmentProgramState : public ProgramState {
public:
    FragmentProgramState();

    static void setLocked(bool on) { lockKind(FRAGMENT, on); }
    static bool isLocked() { return kindLocked(FRAGMENT); }

    // Reads the block after its "Fragment {" line into a new state appended to
    // the shader.
    static bool parse(std::istream& in, Shader& shader);
};
