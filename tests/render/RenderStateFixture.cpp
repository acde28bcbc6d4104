/*
 * Supplies the shared fixture for the render-state tests. A global gtest environment makes the
 * test context current and loads the GL extensions once, before any test runs. A keyword table
 * maps each "Shader {" sub-block name to its static parse function, and makeShader uses it to
 * build a shader that is registered with the manager. SetUp clears the state locks and the black
 * override, writes the engine defaults and records the attribute stack depth. Each test then
 * applies and restores, and expectEngineDefaults compares the GL state with those defaults and
 * that depth.
 */
#include "RenderStateFixture.h"

#include "render/AlphaState.h"
#include "render/BlendState.h"
#include "render/CullState.h"
#include "render/FogState.h"
#include "render/FragmentProgramState.h"
#include "render/LogicOpState.h"
#include "render/MaterialState.h"
#include "render/PolygonState.h"
#include "render/StencilState.h"
#include "render/TextureState.h"
#include "render/VertexProgramState.h"
#include "render/ZBufferState.h"

#include <cstring>

namespace {
// One table row: a block keyword and the parse function that reads the lines after it.
struct BlockReader {
    const char* keyword;
    StateParse parse;
};

// Holds twelve rows, one per state kind. stateParser takes the first row whose keyword matches
// exactly.
const BlockReader blockReaders[] = {
    {"Alpha", AlphaState::parse},
    {"Blend", BlendState::parse},
    {"Cull", CullState::parse},
    {"Fog", FogState::parse},
    {"Texture", TextureState::parse},
    {"Stencil", StencilState::parse},
    {"ZBuffer", ZBufferState::parse},
    {"Vertex", VertexProgramState::parse},
    {"Fragment", FragmentProgramState::parse},
    {"Material", MaterialState::parse},
    {"Polygon", PolygonState::parse},
    {"LogicOp", LogicOpState::parse},
};

// The extensions are loaded once, before any test of the binary runs.
class ExtensionsEnvironment : public ::testing::Environment {
public:
    // Does nothing when the shared context failed to come up. Otherwise it makes the context
    // current before initExtensions, since the extension entry points are loaded for the current
    // context.
    void SetUp() override
    {
        GLTestContext& context = GLTestContext::get();
        if (!context.ok)
            return;
        context.makeCurrent();
        initExtensions();
    }
};

// Registration happens during static initialisation, so the environment exists before the tests
// start. gtest takes ownership of the environment object.
const ::testing::Environment* const extensionsEnvironment =
    ::testing::AddGlobalTestEnvironment(new ExtensionsEnvironment);
}

// The match is exact and case-sensitive. An unknown keyword gives nullptr, which makeShader
// reports as a failure.
StateParse stateParser(const std::string& keyword)
{
    for (const BlockReader& reader : blockReaders) {
        if (keyword == reader.keyword)
            return reader.parse;
    }
    return nullptr;
}

void RenderStateGLTest::SetUp()
{
    // Locks and the black override are process-wide. Resetting them here keeps one test's settings
    // from reaching the next.
    GLTest::SetUp();
    ShaderMgr::resetStateLocks();
    MaterialState::setBlack(false);
    setEngineDefaults();
    // The depth is read after the defaults are written. expectEngineDefaults later requires the
    // stack to be back at this depth, which catches an unmatched push or pop.
    glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &attribDepth);
    // Drains errors left over from setup, so each test sees only the errors it causes.
    takeGLErrors();
}

void RenderStateGLTest::TearDown()
{
    // The manager is cleared before the error check and the reset. Clearing it releases what the
    // shaders held, such as image references.
    ShaderMgr::instance->clear();
    ShaderMgr::resetStateLocks();
    MaterialState::setBlack(false);
    // Errors are checked before setEngineDefaults, so a failure points at the test rather than at
    // the reset.
    EXPECT_TRUE(takeGLErrors().empty());
    setEngineDefaults();
    GLTest::TearDown();
}

void RenderStateGLTest::setEngineDefaults()
{
    glStencilMask(255);
    glClearStencil(0);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glFrontFace(GL_CCW);
    glCullFace(GL_BACK);
    glEnable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    // Turns off all eight fixed lights, GL_LIGHT0 through GL_LIGHT0 + 7.
    for (int i = 0; i < 8; ++i)
        glDisable(GL_LIGHT0 + i);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_FOG);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_COLOR_LOGIC_OP);
    glDisable(GL_TEXTURE_2D);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 0);
    glColor4f(1, 1, 1, 1);
}

void RenderStateGLTest::expectEngineDefaults()
{
    struct Flag {
        GLenum cap;
        bool on;
    };
    const Flag flags[] = {
        {GL_BLEND, false}, {GL_ALPHA_TEST, false}, {GL_FOG, false}, {GL_STENCIL_TEST, false},
        {GL_COLOR_LOGIC_OP, false}, {GL_DEPTH_TEST, true}, {GL_CULL_FACE, true}, {GL_COLOR_MATERIAL, true},
        {GL_LIGHTING, false}, {GL_TEXTURE_2D, false}, {GL_VERTEX_PROGRAM_ARB, false},
        {GL_FRAGMENT_PROGRAM_ARB, false},
    };
    // Each capability is compared as a bool, and its enum is printed in hex when a check fails.
    for (const Flag& flag : flags)
        EXPECT_EQ(glIsEnabled(flag.cap) == GL_TRUE, flag.on) << "capability 0x" << std::hex << flag.cap;

    struct Value {
        GLenum name;
        GLint expected;
    };
    const Value values[] = {
        {GL_DEPTH_FUNC, GL_LEQUAL}, {GL_DEPTH_WRITEMASK, GL_TRUE}, {GL_FRONT_FACE, GL_CCW},
        {GL_CULL_FACE_MODE, GL_BACK}, {GL_LIGHT_MODEL_TWO_SIDE, 0}, {GL_ATTRIB_STACK_DEPTH, attribDepth},
    };
    for (const Value& value : values) {
        // The -1 start makes a query that writes nothing show up as a mismatch.
        GLint got = -1;
        glGetIntegerv(value.name, &got);
        EXPECT_EQ(got, value.expected) << "value 0x" << std::hex << value.name;
    }
    GLint polygonMode[2] = {};
    // GL_POLYGON_MODE returns two values, front and back, and both must be GL_FILL.
    glGetIntegerv(GL_POLYGON_MODE, polygonMode);
    EXPECT_EQ(polygonMode[0], GL_FILL);
    EXPECT_EQ(polygonMode[1], GL_FILL);

    GLfloat texture[16] = {};
    glGetFloatv(GL_TEXTURE_MATRIX, texture);
    // Requires an identity texture matrix. In a 4x4 array the diagonal sits at indices 0, 5, 10
    // and 15, which are exactly those with i % 5 == 0.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(texture[i], (i % 5 == 0) ? 1.0f : 0.0f) << "texture matrix element " << i;
    GLint matrixMode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
    EXPECT_EQ(matrixMode, GL_MODELVIEW);
    EXPECT_TRUE(takeGLErrors().empty());
}

void RenderStateGLTest::expectColour(int x, int y, int r, int g, int b, int tolerance)
{
    // Each channel may differ by up to `tolerance`, which is 2 by default.
    RGBA got = readPixel(x, y);
    EXPECT_NEAR(got.r, r, tolerance) << "red at " << x << "," << y;
    EXPECT_NEAR(got.g, g, tolerance) << "green at " << x << "," << y;
    EXPECT_NEAR(got.b, b, tolerance) << "blue at " << x << "," << y;
}

Shader* RenderStateGLTest::makeShader(std::initializer_list<std::pair<const char*, const char*>> blocks)
{
    // The shader is named "test" and registered with the manager before its blocks are parsed.
    // TearDown's clear is what releases it.
    Shader* shader = new Shader;
    shader->setName("test");
    ShaderMgr::instance->addShader(shader);
    for (const auto& block : blocks) {
        StateParse parse = stateParser(block.first);
        EXPECT_NE(parse, nullptr) << block.first;
        // An unknown keyword has already been reported, so the block is skipped. The parser's own
        // bool result is not checked.
        if (!parse)
            continue;
        std::istringstream in(block.second);
        parse(in, *shader);
    }
    return shader;
}
