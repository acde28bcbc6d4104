// ARB programs: compiled on first request, a failed compile shown once and
// never reported as a usable program.
#include "RenderStateFixture.h"

#include "names/CollidingNames.h"
#include "names/NamedFiles.h"
#include "render/FragmentProgramState.h"
#include "render/ShaderLoader.h"
#include "render/VertexProgramState.h"
#include "support/BucketProbes.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {
// A fragment program that writes program.local[0] straight to the colour. The first test sets that
// parameter to (0.2, 0.4, 0.6, 1), which reads back as 51, 102 and 153 out of 255.
const char* LOCAL_COLOUR = "!!ARBfp1.0\nMOV result.color, program.local[0];\nEND\n";
// The same shape as LOCAL_COLOUR but with an opcode that the compile tests expect to be rejected.
const char* BROKEN = "!!ARBfp1.0\nFROB result.color, program.local[0];\nEND\n";
// A vertex program that passes position and vertex colour through unchanged, so a quad drawn with
// colour (0, 1, 0) reads back as pure green.
const char* PASS_VERTEX =
    "!!ARBvp1.0\nMOV result.position, vertex.position;\nMOV result.color, vertex.color;\nEND\n";

// Counts occurrences of `what` in `text`, overlapping ones included, because the search restarts
// one character after each hit. For example, count("aaa", "aa") is 2, and an empty `what` matches
// at every position, giving text.size() + 1.
int count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}
}

class ProgramTest : public RenderStateGLTest {
protected:
    // Runs the base SetUp first and then skips the whole suite when either ARB extension flag is
    // zero. gtest still runs TearDown after a skip in SetUp, so the base cleanup happens either
    // way.
    void SetUp() override
    {
        RenderStateGLTest::SetUp();
        if (!GL_ARB_fragment_program_Flag || !GL_ARB_vertex_program_Flag)
            GTEST_SKIP() << "the driver has no ARB programs";
    }
};

TEST_F(ProgramTest, FragmentProgramOutputsItsLocalParameter)
{
    // Adding a program only stores its text; the id stays 0 until something asks for the program
    // by name.
    ASSERT_TRUE(ShaderMgr::instance->addFragmentProgram("local", LOCAL_COLOUR));
    EXPECT_EQ(ShaderMgr::instance->fragmentPrograms.front().id, 0u); // not compiled until asked for

    // Parsing the Fragment block asks for "local" by name, and that request compiles it. The
    // state's program must then be the id now stored in the list entry.
    Shader* shader = makeShader({{"Fragment", "Enable yes\nName \"local\"\n}\n"}});
    auto* state = static_cast<FragmentProgramState*>(shader->states.first->value);
    ASSERT_NE(state->program, 0u);
    EXPECT_EQ(state->program, ShaderMgr::instance->fragmentPrograms.front().id);

    shader->apply();
    // The local parameter is set after apply, while the compiled program is bound. The white
    // vertex colour shows that the output comes from the parameter and not from glColor.
    glProgramLocalParameter4fARB(GL_FRAGMENT_PROGRAM_ARB, 0, 0.2f, 0.4f, 0.6f, 1.0f);
    glColor4f(1, 1, 1, 1);
    drawFullQuad();
    shader->restore();
    expectColour(128, 128, 51, 102, 153);
    expectEngineDefaults();
}

TEST_F(ProgramTest, VertexProgramCompilesOnFirstRequestAndDraws)
{
    // The vertex program goes through the same path: it is stored uncompiled, then compiled when
    // the Vertex block names it.
    ASSERT_TRUE(ShaderMgr::instance->addVertexProgram("pass", PASS_VERTEX));
    Shader* shader = makeShader({{"Vertex", "Enable yes\nName \"pass\"\n}\n"}});
    auto* state = static_cast<VertexProgramState*>(shader->states.first->value);
    ASSERT_NE(state->program, 0u);
    shader->apply();
    EXPECT_TRUE(glIsEnabled(GL_VERTEX_PROGRAM_ARB));
    glColor4f(0, 1, 0, 1);
    drawFullQuad();
    shader->restore();
    // A green vertex colour must come through unchanged when the program is enabled.
    expectColour(128, 128, 0, 255, 0);
    expectEngineDefaults();
}

TEST_F(ProgramTest, BrokenProgramShowsOneBoxCompilesOnceAndDrawsWithoutIt)
{
    ASSERT_TRUE(ShaderMgr::instance->addFragmentProgram("broken", BROKEN));
    // stderr is captured around every request for the broken program, so the message boxes of all
    // of them can be counted together.
    testing::internal::CaptureStderr();
    // The first request compiles, fails and returns 0. The list entry still holds a nonzero id,
    // and the later requests return 0 without compiling again.
    unsigned first = ShaderMgr::instance->fragmentProgram("broken");
    unsigned id = ShaderMgr::instance->fragmentPrograms.front().id;
    unsigned second = ShaderMgr::instance->fragmentProgram("broken");
    // A second add of the name keeps the first text and compiles nothing new.
    EXPECT_FALSE(ShaderMgr::instance->addFragmentProgram("broken", LOCAL_COLOUR));
    // makeShader makes a third request for the same name. It still adds no second box, as the
    // check on `boxes` below shows.
    Shader* shader = makeShader({{"Fragment", "Enable yes\nName \"broken\"\n}\n"}});
    std::string boxes = testing::internal::GetCapturedStderr();

    EXPECT_EQ(first, 0u);
    EXPECT_EQ(second, 0u);
    EXPECT_NE(id, 0u);
    // The stored id, the list size and the stored source must all be unchanged after the repeated
    // requests and the rejected second add.
    EXPECT_EQ(ShaderMgr::instance->fragmentPrograms.front().id, id);
    EXPECT_EQ(ShaderMgr::instance->fragmentPrograms.size(), 1u);
    EXPECT_EQ(ShaderMgr::instance->fragmentPrograms.front().source, BROKEN);
    EXPECT_EQ(count(boxes, "MESSAGEBOX [FRAGMENT PROGRAM]"), 1) << boxes;

    auto* state = static_cast<FragmentProgramState*>(shader->states.first->value);
    EXPECT_EQ(state->program, 0u);
    // Draining pending GL errors here means the later empty check covers only apply, the draw and
    // restore.
    takeGLErrors();
    shader->apply();
    // A state whose program is 0 leaves fragment programs disabled, so the white quad is drawn
    // with the fixed pipeline.
    EXPECT_FALSE(glIsEnabled(GL_FRAGMENT_PROGRAM_ARB));
    glColor4f(1, 1, 1, 1);
    drawFullQuad();
    shader->restore();
    EXPECT_TRUE(takeGLErrors().empty());
    expectColour(128, 128, 255, 255, 255);
    expectEngineDefaults();
}

TEST_F(ProgramTest, BrokenVertexProgramBoxHasItsCaption)
{
    // The vertex path must report its failure under its own caption, and only once across two
    // requests.
    ASSERT_TRUE(ShaderMgr::instance->addVertexProgram("brokenVertex", "!!ARBvp1.0\nFROB result.position;\nEND\n"));
    testing::internal::CaptureStderr();
    EXPECT_EQ(ShaderMgr::instance->vertexProgram("brokenVertex"), 0u);
    EXPECT_EQ(ShaderMgr::instance->vertexProgram("brokenVertex"), 0u);
    std::string boxes = testing::internal::GetCapturedStderr();
    EXPECT_EQ(count(boxes, "MESSAGEBOX [VERTEX PROGRAM]"), 1) << boxes;
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_PROGRAM_ARB));
}

TEST_F(ProgramTest, AddingAnExistingNameCompilesTheFirstText)
{
    ASSERT_TRUE(ShaderMgr::instance->addVertexProgram("once", PASS_VERTEX));
    // Right after the add, the vertex entry is stored but not compiled.
    EXPECT_EQ(ShaderMgr::instance->vertexPrograms.front().id, 0u);
    // The repeated add returns false, yet afterwards the entry has a nonzero id compiled from
    // PASS_VERTEX, not from the text passed in the second call.
    EXPECT_FALSE(ShaderMgr::instance->addVertexProgram("once", "!!ARBvp1.0\nEND\n"));
    EXPECT_NE(ShaderMgr::instance->vertexPrograms.front().id, 0u);
    EXPECT_EQ(ShaderMgr::instance->vertexPrograms.front().source, PASS_VERTEX);
    // An empty name is rejected, and the list keeps its single entry.
    EXPECT_FALSE(ShaderMgr::instance->addVertexProgram("", PASS_VERTEX));
    EXPECT_EQ(ShaderMgr::instance->vertexPrograms.size(), 1u);
}

TEST_F(ProgramTest, ProgramsNamedWithOneLibraryHashCostWhatOrdinaryNamesCost)
{
    colliding::Layout layout;
    layout.pairs = 11;
    // The local `count` hides the helper of the same name within this test. With 11 pairs it is 1
    // << 11 = 2048 names per round.
    const std::size_t count = std::size_t(1) << layout.pairs;
    std::size_t probes[2] = {};
    // probes[true] holds the crafted round and probes[false] the ordinary round. Each round parses
    // a script declaring all of its names and checks that every name can be found.
    for (bool crafted : { true, false }) {
        const std::vector<std::string> names
            = crafted ? colliding::collidingNames(layout, count) : colliding::ordinaryNames(layout, count);
        std::istringstream script(named::vertexProgramScript(names));
        ShaderLoader loader;
        ASSERT_TRUE(loader.parse(script));
        ASSERT_EQ(ShaderMgr::instance->vertexPrograms.size(), count);
        for (const std::string& name : names) {
            const ProgramSource* program = ShaderMgr::instance->vertexPrograms.find(name);
            ASSERT_TRUE(program && program->name == name) << name;
        }
        probes[crafted] = probesToFindEach(ShaderMgr::instance->vertexPrograms.names());
        // Clearing between rounds makes the size check in the second round count only that round's
        // names.
        ShaderMgr::instance->clear();
    }
    // The crafted names may cost at most twice the probes of the ordinary ones, and at most 2 *
    // 2048 = 4096 probes in total.
    EXPECT_LE(probes[true], 2 * probes[false]);
    EXPECT_LE(probes[true], 2 * count);
}

TEST_F(ProgramTest, UnknownNamesAndAMissingExtensionGiveProgramZero)
{
    // Asking for a name that was never added gives 0, and a Vertex block naming one leaves vertex
    // programs disabled.
    EXPECT_EQ(ShaderMgr::instance->fragmentProgram("never added"), 0u);
    Shader* shader = makeShader({{"Vertex", "Enable yes\nName \"never added\"\n}\n"}});
    shader->apply();
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_PROGRAM_ARB));
    shader->restore();

    ASSERT_TRUE(ShaderMgr::instance->addFragmentProgram("local", LOCAL_COLOUR));
    // Zeroing the extension flag makes requests return 0 and adds fail. Both checks use EXPECT, so
    // the flag is always put back before the later checks.
    unsigned char saved = GL_ARB_fragment_program_Flag;
    GL_ARB_fragment_program_Flag = 0;
    EXPECT_EQ(ShaderMgr::instance->fragmentProgram("local"), 0u);
    EXPECT_FALSE(ShaderMgr::instance->addFragmentProgram("other", LOCAL_COLOUR));
    GL_ARB_fragment_program_Flag = saved;
    // "other" was never stored, and "local" was never compiled, because its only request came
    // while the flag was zero.
    EXPECT_EQ(ShaderMgr::instance->fragmentPrograms.size(), 1u);
    EXPECT_EQ(ShaderMgr::instance->fragmentPrograms.front().id, 0u);
}
