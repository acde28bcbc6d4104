#include "render/FragmentProgramState.h"

#include "app/Extensions.h"
#include "render/Shader.h"
#include "render/ShaderMgr.h"
#include "render/StateReader.h"

namespace {
bool active(bool enabled, unsigned program)
{
    return enabled && program != 0 && GL_ARB_fragment_program_Flag && !FragmentProgramState::isLocked();
}
}

void FragmentProgramState::apply()
{
    if (!active(enabled, program))
        return;
    glEnable(GL_FRAGMENT_PROGRAM_ARB);
    glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, program);
}

void FragmentProgramState::restore()
{
    if (!active(enabled, program))
        return;
    glDisable(GL_FRAGMENT_PROGRAM_ARB);
}

void FragmentProgramState::write(std::ostream&)
{
}

bool FragmentProgramState::parse(std::istream& in, Shader& shader)
{
    FragmentProgramState* state = new FragmentProgramState;
    shader.addState(state);
    std::string line;
    while (StateReader::nextLine(in, line)) {
        if (StateReader::contains(line, "Enable ")) {
            state->enabled = StateReader::yesNo(line);
        } else if (StateReader::contains(line, "Name ")) {
            state->program = ShaderMgr::instance ? ShaderMgr::instance->fragmentProgram(StateReader::quoted(line)) : 0;
        } else {
            StateReader::endOrThrow(line, "PARSE ERROR! Unknown Fragment Token");
            break;
        }
    }
    return true;
}
