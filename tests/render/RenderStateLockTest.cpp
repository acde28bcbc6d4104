// The twelve process-wide locks: a locked kind's apply and restore do
// nothing, and resetStateLocks clears all of them.
#include "RenderStateFixture.h"

#include "anim/Envelope.h"
#include "anim/EnvelopeKey.h"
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

#include <functional>
#include <memory>

namespace {
const char* VERTEX_TEXT = "!!ARBvp1.0\nMOV result.position, vertex.position;\nEND\n";
const char* FRAGMENT_TEXT = "!!ARBfp1.0\nMOV result.color, fragment.color;\nEND\n";

// Returns 1 or 0 as a float so it fits the probe type shared by every case.
float enabled(GLenum cap)
{
    return glIsEnabled(cap) ? 1.0f : 0.0f;
}

// One lockable kind: its lock setter and getter, a factory for a state of that kind, and a reading
// of the GL state its apply changes.
struct LockCase {
    const char* name;
    void (*setLocked)(bool);
    bool (*isLocked)();
    // A state whose apply changes what `probe` reads.
    std::function<RenderState*()> make;
    std::function<float()> probe;
};

// Builds twelve cases, one per kind, each making a fresh state that the caller owns. Cull and
// ZBuffer differ from the engine defaults by being off, and Polygon differs by LINE. The Texture
// case reads the s scale, which a single envelope key of 3 changes. The two program cases add a
// program and compile it by asking for it by name.
std::vector<LockCase> lockCases()
{
    return {
        {"Alpha", AlphaState::setLocked, AlphaState::isLocked,
            [] { auto* s = new AlphaState; s->enabled = true; return s; },
            [] { return enabled(GL_ALPHA_TEST); }},
        {"Blend", BlendState::setLocked, BlendState::isLocked,
            [] { auto* s = new BlendState; s->enabled = true; return s; },
            [] { return enabled(GL_BLEND); }},
        {"Cull", CullState::setLocked, CullState::isLocked,
            [] { auto* s = new CullState; s->enabled = false; return s; },
            [] { return enabled(GL_CULL_FACE); }},
        {"Fog", FogState::setLocked, FogState::isLocked,
            [] { auto* s = new FogState; s->enabled = true; return s; },
            [] { return enabled(GL_FOG); }},
        {"Texture", TextureState::setLocked, TextureState::isLocked,
            [] {
                auto* s = new TextureState;
                auto* e = new Envelope;
                auto* key = new EnvelopeKey;
                key->value = 3.0f;
                e->addKey(key);
                s->setScaleS(e);
                return s;
            },
            [] {
                GLfloat m[16];
                glGetFloatv(GL_TEXTURE_MATRIX, m);
                return m[0];
            }},
        {"Stencil", StencilState::setLocked, StencilState::isLocked,
            [] { auto* s = new StencilState; s->enabled = true; return s; },
            [] { return enabled(GL_STENCIL_TEST); }},
        {"ZBuffer", ZBufferState::setLocked, ZBufferState::isLocked,
            [] { return new ZBufferState; },
            [] { return enabled(GL_DEPTH_TEST); }},
        {"Vertex", VertexProgramState::setLocked, VertexProgramState::isLocked,
            [] {
                ShaderMgr::instance->addVertexProgram("lockVertex", VERTEX_TEXT);
                auto* s = new VertexProgramState;
                s->enabled = true;
                s->program = ShaderMgr::instance->vertexProgram("lockVertex");
                return s;
            },
            [] { return enabled(GL_VERTEX_PROGRAM_ARB); }},
        {"Fragment", FragmentProgramState::setLocked, FragmentProgramState::isLocked,
            [] {
                ShaderMgr::instance->addFragmentProgram("lockFragment", FRAGMENT_TEXT);
                auto* s = new FragmentProgramState;
                s->enabled = true;
                s->program = ShaderMgr::instance->fragmentProgram("lockFragment");
                return s;
            },
            [] { return enabled(GL_FRAGMENT_PROGRAM_ARB); }},
        {"Material", MaterialState::setLocked, MaterialState::isLocked,
            [] { auto* s = new MaterialState; s->enabled = true; return s; },
            [] { return enabled(GL_COLOR_MATERIAL); }},
        {"Polygon", PolygonState::setLocked, PolygonState::isLocked,
            [] { auto* s = new PolygonState; s->enabled = true; s->mode = GL_LINE; return s; },
            [] {
                GLint modes[2];
                glGetIntegerv(GL_POLYGON_MODE, modes);
                return float(modes[0]);
            }},
        {"LogicOp", LogicOpState::setLocked, LogicOpState::isLocked,
            [] { auto* s = new LogicOpState; s->enabled = true; return s; },
            [] { return enabled(GL_COLOR_LOGIC_OP); }},
    };
}
}

TEST_F(RenderStateGLTest, ALockedKindDoesNothingOnApplyAndRestore)
{
    // The program cases need both extensions, so the test stops here without them.
    ASSERT_TRUE(GL_ARB_vertex_program_Flag && GL_ARB_fragment_program_Flag);
    for (const LockCase& c : lockCases()) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<RenderState> state(c.make());
        float before = c.probe();

        // Unlocked, apply changes the probe and restore brings the default back.
        state->apply();
        float applied = c.probe();
        EXPECT_NE(applied, before);
        state->restore();
        EXPECT_EQ(c.probe(), before);

        // Locked before apply: the pass's own state holds through both.
        c.setLocked(true);
        EXPECT_TRUE(c.isLocked());
        state->apply();
        EXPECT_EQ(c.probe(), before);
        state->restore();
        EXPECT_EQ(c.probe(), before);
        c.setLocked(false);

        // Locked between apply and restore: the state stays as apply set it.
        state->apply();
        c.setLocked(true);
        state->restore();
        EXPECT_EQ(c.probe(), applied);
        c.setLocked(false);
        state->restore();
        EXPECT_EQ(c.probe(), before);
    }
    expectEngineDefaults();
}

TEST_F(RenderStateGLTest, ResetStateLocksClearsAllTwelve)
{
    std::vector<LockCase> cases = lockCases();
    // The case list must cover every kind, RenderState::KIND_COUNT of them.
    ASSERT_EQ(cases.size(), size_t(RenderState::KIND_COUNT));
    for (const LockCase& c : cases)
        c.setLocked(true);
    for (const LockCase& c : cases)
        EXPECT_TRUE(c.isLocked()) << c.name;
    // A single reset must clear every lock that was set.
    ShaderMgr::resetStateLocks();
    for (const LockCase& c : cases)
        EXPECT_FALSE(c.isLocked()) << c.name;
}

// Lighting "no" in a Blend block pushes the lighting attributes; however a
// lock changes between apply and restore, the stack stays balanced.
TEST_F(RenderStateGLTest, BlendLightingPushStaysBalancedAcrossLockChanges)
{
    Shader* shader = makeShader({{"Blend", "Enable yes\nLighting no\n}\n"}});
    GLint depth = 0;

    shader->apply();
    glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, attribDepth + 1);
    // The blend lock is set between apply and restore. restore still pops the lighting push, but
    // blending stays on as applied.
    BlendState::setLocked(true);
    shader->restore();
    glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, attribDepth);
    EXPECT_TRUE(glIsEnabled(GL_BLEND)); // the lock kept the blend state as applied
    BlendState::setLocked(false);
    glDisable(GL_BLEND);

    // Locked at apply and unlocked at restore: no push happened, so restore must not pop. An empty
    // error list confirms there was no stack underflow.
    BlendState::setLocked(true);
    shader->apply();
    BlendState::setLocked(false);
    shader->restore();
    glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, attribDepth);
    EXPECT_TRUE(takeGLErrors().empty()); // no stack underflow

    // Nested under a shader that switches lighting off itself.
    shader->setLighting(false);
    glEnable(GL_LIGHTING);
    // The shader's own lighting-off push and the Blend block's push stack up to two levels.
    // restore must pop both and turn lighting back on.
    shader->apply();
    glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, attribDepth + 2);
    shader->restore();
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    glDisable(GL_LIGHTING);
    expectEngineDefaults();
}
