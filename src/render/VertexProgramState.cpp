#include "render/VertexProgramState.h"

#include "app/Extensions.h"
#include "render/Shader.h"
#include "render/ShaderMgr.h"
#include "render/StateReader.h"

namespace {
bool active(bool enabled, unsigned program)
{
    return enabled && program != 0 && GL_ARB_vertex_program_Flag && !VertexProgramState::isLocked();
}
}

void VertexProgramState::apply()
{
    if (!active(enabled, program))
        return;
    glEnable(GL_VERTEX_PROGRAM_ARB);
    glBindProgramARB(GL_VERTEX_PROGRAM_ARB, program);
}

void VertexProgramState::restore()
{
    if (!active(enabled, program))
        return;
    glDisable(GL_VERTEX_PROGRAM_ARB);
}

void VertexProgramState::write(std::ostream&)
{
}

bool VertexProgramState::parse(std::istream& in, Shader& shader)
{
    VertexProgramState* state = new VertexProgramState;
    shader.addState(state);
    std::string line;
    while (StateReader::nextLine(in, line)) {
        if (StateReader::contains(line, "Enable ")) {
            state->enabled = StateReader::yesNo(line);
        } else if (StateReader::contains(line, "Name ")) {
            state->program = ShaderMgr::instance ? ShaderMgr::instance->vertexProgram(StateReader::quoted(line)) : 0;
        } else {
            StateReader::endOrThrow(line, "PARSE ERROR! Unknown Vertex Token");
            break;
        }
    }
    return true;
}
