/*
 * Builds vertex program states: the constructor ties each one to the VERTEX kind, the ARB vertex
 * program target and its extension flag, and parse creates one per "Vertex {" block.
 */
#include "render/VertexProgramState.h"

#include "app/Extensions.h"
#include "render/Shader.h"
#include "render/ShaderMgr.h"

VertexProgramState::VertexProgramState()
    : ProgramState(VERTEX, GL_VERTEX_PROGRAM_ARB, GL_ARB_vertex_program_Flag)
{
}

bool VertexProgramState::parse(std::istream& in, Shader& shader)
{
    // The state is appended to the shader before its block is read, and parseInto then fills it
    // using ShaderMgr's vertexProgram member.
    VertexProgramState* state = new VertexProgramState;
    shader.addState(state);
    return parseInto(in, state, &ShaderMgr::vertexProgram, "PARSE ERROR! Unknown Vertex Token");
}
