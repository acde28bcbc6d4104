#pragma once

#include "app/Extensions.h"
#include "render/Shader.h"
#include "render/ShaderMgr.h"
#include "support/GLTestContext.h"

#include <sstream>
#include <string>

// GL tests of render states: the extensions loaded once, the engine's
// default state set before each test, the attribute stack depth noted.
class RenderStateGLTest : public GLTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The default state the application sets at start-up, as far as render states touch it.
    static void setEngineDefaults();
    // Expects every default that a restore writes back, and the attribute stack as at SetUp.
    void expectEngineDefaults();

    // A shader read from "Shader {" sub-blocks: pairs of a block keyword
    // ("Blend") and its body (lines after the keyword line, "}" included).
    Shader* makeShader(std::initializer_list<std::pair<const char*, const char*>> blocks);

    // The colour at (x, y), alpha left out (the back buffer may have none).
    void expectColour(int x, int y, int r, int g, int b, int tolerance = 2);

    GLint attribDepth = 0;
};

// The reader of a block keyword ("Alpha" ... "LogicOp").
using StateParse = bool (*)(std::istream&, Shader&);
StateParse stateParser(const std::string& keyword);
