/*
 * Ties the ARB fragment-program kind to the shared ProgramState logic. The constructor names the
 * kind, the GL target and the extension flag. parse appends a new state to the shader, then hands
 * the block to parseInto together with the manager's fragment-program member.
 */
#include "render/FragmentProgramState.h"

#include "app/Extensions.h"
#include "render/Shader.h"
#include "render/ShaderMgr.h"

FragmentProgramState::FragmentProgramState()
    : ProgramState(FRAGMENT, GL_FRAGMENT_PROGRAM_ARB, GL_ARB_fragment_program_Flag)
{
}

bool FragmentProgramState::parse(std::istream& in, Shader& shader)
{
    FragmentProgramState* state = new FragmentProgramState;
    shader.addState(state);
    return parseInto(in, state, &ShaderMgr::fragmentProgram, "PARSE ERROR! Unknown Fragment Token");
}
