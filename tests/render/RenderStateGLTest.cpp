// Each render-state kind drawn on a real context and read back; after
// restore the engine defaults are back and the attribute stack is balanced.
#include "RenderStateFixture.h"

#include "anim/Envelope.h"
#include "render/BlendState.h"
#include "render/DrawMode.h"
#include "render/Image2D.h"
#include "render/ImageMgr.h"
#include "render/MaterialState.h"
#include "render/PixelFormat.h"
#include "render/TextureState.h"

namespace {
// Draws a quad spanning x0..x1 over the full height -1..1 at depth z. Its corners run
// counter-clockwise from the bottom left, so it is front-facing under the default GL_CCW. It has a
// +z normal and texture coordinates running 0..1. The tests read x 64 for the left half and x 192
// for the right.
void quad(float x0, float x1, float z)
{
    glBegin(GL_QUADS);
    glNormal3f(0, 0, 1);
    glTexCoord2f(0, 0);
    glVertex3f(x0, -1, z);
    glTexCoord2f(1, 0);
    glVertex3f(x1, -1, z);
    glTexCoord2f(1, 1);
    glVertex3f(x1, 1, z);
    glTexCoord2f(0, 1);
    glVertex3f(x0, 1, z);
    glEnd();
}

void fullQuad(float z = 0.0f)
{
    quad(-1, 1, z);
}
}

TEST_F(RenderStateGLTest, AdditiveBlendSumsSourceAndDestination)
{
    // Additive blending over the clear colour (0.25, 0, 0.5) with the quad colour (0.5, 0.5, 0)
    // sums to (0.75, 0.5, 0.5). That reads back as 191, 128 and 128.
    Shader* shader = makeShader({{"Blend", "Enable yes\nSrc ONE\nDst ONE\n}\n"}});
    glClearColor(0.25f, 0.0f, 0.5f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    shader->apply();
    glColor4f(0.5f, 0.5f, 0.0f, 1.0f);
    fullQuad();
    shader->restore();
    expectColour(128, 128, 191, 128, 128);
    expectEngineDefaults();
}

TEST_F(RenderStateGLTest, AlphaTestDiscardsFragmentsBelowTheReference)
{
    Shader* shader = makeShader({{"Alpha", "Enable yes\nFunction GREATER\nReference 0.5\n}\n"}});
    shader->apply();
    glColor4f(1, 0, 0, 0.25f);
    // This quad's alpha of 0.25 fails GREATER 0.5 and is discarded. The right quad's 0.75 passes.
    quad(-1, 0, 0);
    glColor4f(0, 1, 0, 0.75f);
    quad(0, 1, 0);
    shader->restore();
    expectColour(64, 128, 0, 0, 0);
    expectColour(192, 128, 0, 255, 0);
    expectEngineDefaults();
}

TEST_F(RenderStateGLTest, LinearFogMixesTheFogColourByDepth)
{
    Shader* shader = makeShader({{"Fog", "Enable yes\nFunction LINEAR\nStart 0\nEnd 2\nColor 1 0 0 1\n}\n"}});
    shader->apply();
    glColor4f(0, 0, 1, 1);
    // Eye distance 1 of a 0..2 linear fog: half fog colour, half quad colour.
    fullQuad(-1.0f);
    shader->restore();
    // Half of the red fog plus half of the blue quad gives about 128, 0, 128. The tolerance of 3
    // allows for rounding in the fog blend.
    expectColour(128, 128, 128, 0, 128, 3);
    expectEngineDefaults();
}

TEST_F(RenderStateGLTest, XorLogicOpCombinesWithTheFramebuffer)
{
    Shader* shader = makeShader({{"LogicOp", "Enable yes\nOp XOR\n}\n"}});
    glClearColor(1, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    shader->apply();
    glColor4f(1, 1, 0, 1);
    fullQuad();
    shader->restore();
    // XOR of magenta (1, 0, 1) already in the framebuffer with yellow (1, 1, 0) gives cyan (0, 1,
    // 1).
    expectColour(128, 128, 0, 255, 255);
    expectEngineDefaults();
}

TEST_F(RenderStateGLTest, StencilGatesTheQuadToTheMarkedHalf)
{
    // Mark the left half with 1 by hand.
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 1, 255);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    // Colour writes are masked off, so this pass changes only the stencil, setting it to 1 where
    // the quad passes.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    quad(-1, 0, 0);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_STENCIL_TEST);
    // Clearing depth leaves only the stencil marks from the marking pass before the gated draw.
    glClear(GL_DEPTH_BUFFER_BIT);

    Shader* shader = makeShader({{"Stencil",
        "Enable yes\nFunction EQUAL\nReference 1\nMask 255\nFail KEEP\nZFail KEEP\nZPass KEEP\n}\n"}});
    shader->apply();
    glColor4f(1, 1, 1, 1);
    fullQuad();
    shader->restore();
    // EQUAL 1 lets the full white quad through on the marked left half only, so the right half
    // stays black.
    expectColour(64, 128, 255, 255, 255);
    expectColour(192, 128, 0, 0, 0);
    expectEngineDefaults();
}

TEST_F(RenderStateGLTest, DepthFunctionGreaterPassesWhereTheDefaultFails)
{
    glClearDepth(0.0);
    glClear(GL_DEPTH_BUFFER_BIT);
    // The clear depth goes straight back to the engine default of 1.0, so only the clear above
    // used 0.
    glClearDepth(1.0);
    glColor4f(1, 0, 0, 1);
    quad(-1, 0, 0); // the default LEQUAL: 0.5 <= 0 fails

    Shader* shader = makeShader({{"ZBuffer", "Enable yes\nFunction GREATER\n}\n"}});
    shader->apply();
    glColor4f(0, 1, 0, 1);
    quad(0, 1, 0);
    shader->restore();
    expectColour(64, 128, 0, 0, 0);
    // The green quad's depth of 0.5 is greater than the cleared 0, so GREATER lets it through
    // where the red quad failed.
    expectColour(192, 128, 0, 255, 0);
    expectEngineDefaults();
}

TEST_F(RenderStateGLTest, ZBufferBlockWithoutEnableSwitchesTheTestAndWritesOff)
{
    // Even without "Enable yes", apply turns the depth test off and depth writes off, as the
    // checks show.
    Shader* shader = makeShader({{"ZBuffer", "Write no\n}\n"}});
    shader->apply();
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    GLint mask = 1;
    glGetIntegerv(GL_DEPTH_WRITEMASK, &mask);
    EXPECT_EQ(mask, GL_FALSE);
    shader->restore();
    expectEngineDefaults();
}

TEST_F(RenderStateGLTest, CullingTheFrontFaceRemovesACounterClockwiseQuad)
{
    Shader* shader = makeShader({{"Cull", "Enable yes\nFunction FRONT\n}\n"}});
    shader->apply();
    glColor4f(1, 1, 1, 1);
    quad(-1, 0, 0);
    shader->restore();
    // After restore the default back-face culling is in force again, so this front-facing quad is
    // drawn.
    quad(0, 1, 0); // the default culls back faces only
    expectColour(64, 128, 0, 0, 0);
    expectColour(192, 128, 255, 255, 255);
    expectEngineDefaults();
}

TEST_F(RenderStateGLTest, CullBlockDisabledWithClockwiseWindingRestoresCullingAndWinding)
{
    // The block disables culling and turns on two-sided lighting. restore must bring back culling,
    // CCW winding and one-sided lighting, all of which expectEngineDefaults checks.
    Shader* shader = makeShader({{"Cull", "Enable no\nWinding CW\nTwoSided yes\n}\n"}});
    shader->apply();
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    GLint twoSided = 0;
    glGetIntegerv(GL_LIGHT_MODEL_TWO_SIDE, &twoSided);
    EXPECT_EQ(twoSided, 1);
    shader->restore();
    expectEngineDefaults();
}

TEST_F(RenderStateGLTest, PolygonModeLineDrawsOnlyEdges)
{
    Shader* shader = makeShader({{"Polygon", "Enable yes\nMode LINE\nFace FRONT_AND_BACK\n}\n"}});
    shader->apply();
    glColor4f(1, 1, 1, 1);
    // The quad's edges sit at a quarter and three quarters of the width. The centre pixel lies
    // inside it, so with LINE mode it stays unlit.
    quad(-0.5f, 0.5f, 0);
    shader->restore();
    expectColour(128, 128, 0, 0, 0);
    expectEngineDefaults();
}

class TextureStateGLTest : public RenderStateGLTest {
protected:
    // Builds a 2x1 image with nearest filtering, so the texel boundary sits sharply at s = 0.5. It
    // is registered as "texels", and the image clock is set to time 0.
    void SetUp() override
    {
        RenderStateGLTest::SetUp();
        ASSERT_NE(ImageMgr::instance, nullptr);
        // Two texels: red on the left, green on the right.
        auto* image = new Image2D;
        uint8_t* pixels = new uint8_t[8]{255, 0, 0, 255, 0, 255, 0, 255};
        image->setData(2, 1, PF_RGBA, pixels);
        image->setName("texels");
        ImageState state;
        state.setMagFilter(GL_NEAREST);
        state.setMinFilter(GL_NEAREST);
        image->setState(state);
        ASSERT_TRUE(ImageMgr::instance->addImage(image));
        texels = image;
        ImageMgr::instance->currentTime = 0.0f;
    }
    void TearDown() override
    {
        ImageMgr::instance->currentTime = 0.0f;
        RenderStateGLTest::TearDown();
        // The image is removed only after the base TearDown has cleared the shaders. By then the
        // texture states no longer hold it.
        delete ImageMgr::instance->removeImage("texels");
    }

    Image2D* texels = nullptr;
};

TEST_F(TextureStateGLTest, ScaleEnvelopeMovesTheTexelAtTheShowTime)
{
    // ScaleS goes from 1 at t = 0 to 2 at t = 1: s becomes 2s + 0.5 at t = 1.
    Shader* shader = makeShader({{"Texture",
        "Image \"texels\"\nTexUnit UNIT0\nScaleS {\n{ Envelope\n2\nKey 1 0 3 0 0 0 0 0 0 0\n"
        "Key 2 1 3 0 0 0 0 0 0 0\nBehaviors 1 1\n}\n}\n}\n"}});
    const int x = 25; // s = 0.1: the red texel, or 0.7 (green) once scaled by 2

    // At time 0 the scale is 1, so x 25 samples the red texel.
    ImageMgr::instance->currentTime = 0.0f;
    shader->apply();
    fullQuad();
    shader->restore();
    expectColour(x, 128, 255, 0, 0);
    expectEngineDefaults();

    ImageMgr::instance->currentTime = 1.0f;
    shader->apply();
    GLfloat matrix[16];
    glGetFloatv(GL_TEXTURE_MATRIX, matrix);
    // The texture matrix is column-major: element 0 is the s scale and element 12 the s
    // translation. Elements 5 and 13 show that t is left untouched.
    EXPECT_FLOAT_EQ(matrix[0], 2.0f);
    EXPECT_FLOAT_EQ(matrix[12], 0.5f);
    EXPECT_FLOAT_EQ(matrix[5], 1.0f);
    EXPECT_FLOAT_EQ(matrix[13], 0.0f);
    fullQuad();
    shader->restore();
    expectColour(x, 128, 0, 255, 0);
    expectEngineDefaults();
}

TEST_F(TextureStateGLTest, RotateBEnvelopeTurnsAboutTheShiftedAxis)
{
    Shader* shader = makeShader({{"Texture",
        "RotateB {\n{ Envelope\n1\nKey 1.5707963 0 3 0 0 0 0 0 0 0\nBehaviors 1 1\n}\n}\n}\n"}});
    shader->apply();
    GLfloat m[16];
    glGetFloatv(GL_TEXTURE_MATRIX, m);
    // Column-major: (0.5, 0.5) goes to (0.5, -1.5).
    float s = m[0] * 0.5f + m[4] * 0.5f + m[12];
    float t = m[1] * 0.5f + m[5] * 0.5f + m[13];
    EXPECT_NEAR(s, 0.5f, 1e-5f);
    EXPECT_NEAR(t, -1.5f, 1e-5f);
    shader->restore();
    expectEngineDefaults();
}

TEST_F(TextureStateGLTest, DeletingTheShaderGivesTheImageBack)
{
    int registered = texels->refCount;
    makeShader({{"Texture", "Image \"texels\"\n}\n"}});
    // The state's handle and the lookup's surplus reference.
    EXPECT_EQ(texels->refCount, registered + 2);
    ShaderMgr::instance->clear();
    // Clearing the shaders drops the state's handle but not the lookup's surplus reference, so the
    // count ends one above its starting value.
    EXPECT_EQ(texels->refCount, registered + 1);
}

TEST_F(TextureStateGLTest, UnknownImageStopsTheBlock)
{
    // A stack Shader that is never registered is enough here, because the parse throws before any
    // state is kept.
    Shader shader;
    std::istringstream in("Image \"nowhere\"\n}\n");
    try {
        TextureState::parse(in, shader);
        // Reaching this line means parse returned normally instead of throwing.
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        // The message must name the missing image exactly.
        EXPECT_STREQ(e.what(), "unable to find image: nowhere");
    }
}

class MaterialStateGLTest : public RenderStateGLTest {
protected:
    void SetUp() override
    {
        // Sets up one white directional light along +z with no ambient light anywhere. A quad with
        // a +z normal is then lit with exactly its material's diffuse colour.
        RenderStateGLTest::SetUp();
        const GLfloat white[4] = {1, 1, 1, 1};
        const GLfloat none[4] = {0, 0, 0, 1};
        const GLfloat direction[4] = {0, 0, 1, 0};
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, none);
        glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
        glLightfv(GL_LIGHT0, GL_AMBIENT, none);
        glLightfv(GL_LIGHT0, GL_SPECULAR, none);
        glLightfv(GL_LIGHT0, GL_POSITION, direction);
        glEnable(GL_LIGHT0);
    }
    void TearDown() override
    {
        // Puts the global ambient back to 0.2 before the base TearDown, undoing the zero ambient
        // that SetUp set.
        const GLfloat ambient[4] = {0.2f, 0.2f, 0.2f, 1};
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
        RenderStateGLTest::TearDown();
    }
    static void expectMaterial(GLenum name, float r, float g, float b, float a)
    {
        GLfloat v[4];
        // Reads only the front material, with a tolerance of 1e-6 per component.
        glGetMaterialfv(GL_FRONT, name, v);
        EXPECT_NEAR(v[0], r, 1e-6f) << std::hex << name;
        EXPECT_NEAR(v[1], g, 1e-6f) << std::hex << name;
        EXPECT_NEAR(v[2], b, 1e-6f) << std::hex << name;
        EXPECT_NEAR(v[3], a, 1e-6f) << std::hex << name;
    }
};

TEST_F(MaterialStateGLTest, LitQuadTakesTheMaterialsDiffuseColour)
{
    Shader* shader = makeShader({{"Material", "Enable yes\nAmbient 0 0 0 1\nDiffuse 1 0.5 0 1\n}\n"}});
    glEnable(GL_LIGHTING);
    shader->apply();
    glColor4f(0, 0, 1, 1); // ignored: colour tracking is off
    fullQuad();
    glColor4f(0.5f, 0.25f, 1, 1);
    shader->restore();
    glDisable(GL_LIGHTING);
    // The material diffuse (1, 0.5, 0) under the white light reads back as 255, 128, 0.
    expectColour(128, 128, 255, 128, 0);
    // Restore writes the fixed defaults, the emission alpha 1 included; the
    // colour tracking it switches back on takes ambient and diffuse from the current colour.
    expectMaterial(GL_EMISSION, 0, 0, 0, 1);
    expectMaterial(GL_SPECULAR, 0, 0, 0, 1);
    expectMaterial(GL_AMBIENT, 0.5f, 0.25f, 1, 1);
    expectMaterial(GL_DIFFUSE, 0.5f, 0.25f, 1, 1);
    GLfloat shininess = -1;
    glGetMaterialfv(GL_FRONT, GL_SHININESS, &shininess);
    EXPECT_EQ(shininess, 0.0f);
    expectEngineDefaults();
}

TEST_F(MaterialStateGLTest, BlackOverrideKeepsOnlyTheSpecular)
{
    Shader* shader = makeShader({{"Material",
        "Enable yes\nAmbient 0.5 0.5 0.5 1\nDiffuse 1 0 0 1\nSpecular 0 1 0 1\nEmission 0 0 1 1\nShininess 8\n}\n"}});
    // The black override is set before apply, so apply writes black in place of the block's
    // ambient, diffuse and emission.
    MaterialState::setBlack(true);
    shader->apply();
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    // Ambient, diffuse and emission come out black with alpha 0. The specular and a shininess of 8
    // are kept.
    expectMaterial(GL_AMBIENT, 0, 0, 0, 0);
    expectMaterial(GL_DIFFUSE, 0, 0, 0, 0);
    expectMaterial(GL_EMISSION, 0, 0, 0, 0);
    expectMaterial(GL_SPECULAR, 0, 1, 0, 1);
    GLfloat shininess = 0;
    glGetMaterialfv(GL_FRONT, GL_SHININESS, &shininess);
    EXPECT_EQ(shininess, 8.0f);
    shader->restore();
    // The override is not a lock.
    ShaderMgr::resetStateLocks();
    // resetStateLocks leaves the override set. TearDown clears it separately through
    // setBlack(false).
    EXPECT_TRUE(MaterialState::isBlack());
    expectEngineDefaults();
}

TEST_F(MaterialStateGLTest, NotEnabledTracksTheDiffuseAsCurrentColour)
{
    Shader* shader = makeShader({{"Material", "Diffuse 0 1 0 1\n}\n"}});
    // Without "Enable yes" the block's diffuse becomes the current colour, so the quad is drawn
    // green.
    shader->apply();
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_EQ(colour[1], 1.0f);
    EXPECT_EQ(colour[0], 0.0f);
    fullQuad();
    shader->restore();
    expectColour(128, 128, 0, 255, 0);
    // restore sets the current colour back to white.
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_EQ(colour[0], 1.0f);
    EXPECT_EQ(colour[2], 1.0f);

    MaterialState::setBlack(true);
    shader->apply();
    glGetFloatv(GL_CURRENT_COLOR, colour);
    // With the black override the current colour becomes all zero, alpha included.
    EXPECT_EQ(colour[1], 0.0f);
    EXPECT_EQ(colour[3], 0.0f);
    shader->restore();
    expectEngineDefaults();
}

TEST_F(MaterialStateGLTest, TransparencyEnvelopeSetsTheAlphaButNotTheEmissions)
{
    Shader* shader = makeShader({{"Material",
        "Enable yes\nEmission 0 0 0 0.75\nTransparency {\n{ Envelope\n1\nKey 0.25 0 3 0 0 0 0 0 0 0\n"
        "Behaviors 1 1\n}\n}\n}\n"}});
    // The envelope value 0.25 becomes the alpha of diffuse, ambient and specular, while emission
    // keeps the block's own alpha of 0.75. The diffuse colour, which the block does not set, reads
    // 0.8.
    shader->apply();
    expectMaterial(GL_DIFFUSE, 0.8f, 0.8f, 0.8f, 0.25f);
    expectMaterial(GL_AMBIENT, 0, 0, 0, 0.25f);
    expectMaterial(GL_SPECULAR, 0, 0, 0, 0.25f);
    expectMaterial(GL_EMISSION, 0, 0, 0, 0.75f);
    shader->restore();
    auto* state = static_cast<MaterialState*>(shader->states.first->value);
    // The state's stored arrays still hold those alphas after restore.
    EXPECT_EQ(state->diffuse[3], 0.25f);
    EXPECT_EQ(state->emission[3], 0.75f);
    expectEngineDefaults();
}

TEST_F(RenderStateGLTest, ShaderWithLightingOffPushesAndPopsLighting)
{
    Shader* shader = makeShader({});
    // A shader with lighting off pushes the attribute stack once on apply and pops it on restore,
    // which turns lighting back on.
    shader->setLighting(false);
    glEnable(GL_LIGHTING);
    shader->apply();
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    GLint depth = 0;
    glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, attribDepth + 1);
    shader->restore();
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    // Lighting was turned on by this test only, so it is turned off again to meet the engine
    // defaults.
    glDisable(GL_LIGHTING);
    expectEngineDefaults();
}

TEST_F(RenderStateGLTest, EveryKindAppliedAndRestoredTogether)
{
    Shader* shader = makeShader({
        {"Alpha", "Enable yes\nFunction GEQUAL\nReference 0.5\n}\n"},
        {"Blend", "Enable yes\nLighting no\nSrc SRC_ALPHA\nDst ONE_MINUS_SRC_ALPHA\nBlendEquation ADD\n}\n"},
        {"Cull", "Enable yes\nFunction FRONT\nWinding CW\n}\n"},
        {"Fog", "Enable yes\nFunction EXPSQR\n}\n"},
        {"Texture", "TexUnit UNIT0\nScaleT {\n{ Envelope\n1\nKey 3 0 3 0 0 0 0 0 0 0\nBehaviors 1 1\n}\n}\n}\n"},
        {"Stencil", "Enable yes\nFunction ALWAYS\nZPass INCR\n}\n"},
        {"ZBuffer", "Enable yes\nWrite no\nFunction LESS\n}\n"},
        {"Vertex", "Enable yes\nName \"none\"\n}\n"},
        {"Fragment", "Enable yes\nName \"none\"\n}\n"},
        {"Material", "Enable yes\nDiffuse 1 0 0 1\n}\n"},
        {"Polygon", "Enable yes\nMode POINT\n}\n"},
        {"LogicOp", "Enable yes\nOp INVERT\n}\n"},
    });
    // All twelve kinds were parsed into states, and the Blend block marked the shader as blended.
    EXPECT_EQ(shader->states.count, 12);
    EXPECT_TRUE(shader->blended);
    shader->apply();
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_COLOR_LOGIC_OP));
    EXPECT_TRUE(glIsEnabled(GL_STENCIL_TEST));
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    // Drawing with every state active lets expectEngineDefaults' error check cover the whole
    // apply, draw and restore sequence.
    fullQuad();
    shader->restore();
    expectEngineDefaults();
}

// `mode` is an int rather than a DrawMode so that a value outside the named modes can be listed.
struct BlendModeCase {
    int mode;
    GLint src;
    GLint dst;
};

TEST_F(RenderStateGLTest, SetBlendModeEnablesBlendingWithTheModesFunction)
{
    const BlendModeCase cases[] = {
        {NORMAL, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
        {ADDITIVE, GL_SRC_ALPHA, GL_ONE},
        {SUBTRACTIVE, GL_ONE_MINUS_DST_COLOR, GL_ZERO},
        {MULTIPLY, GL_DST_COLOR, GL_ZERO},
        {INVERT, GL_ONE_MINUS_DST_COLOR, GL_ONE_MINUS_SRC_COLOR},
        {5, GL_ONE_MINUS_DST_COLOR, GL_ONE_MINUS_SRC_COLOR}, // outside: the previous function stays
    };
    // Blending is disabled before each call, so the enabled check shows that setBlendMode turns it
    // on itself.
    for (const BlendModeCase& c : cases) {
        glDisable(GL_BLEND);
        setBlendMode(static_cast<DrawMode>(c.mode));
        GLint src = 0, dst = 0;
        glGetIntegerv(GL_BLEND_SRC, &src);
        glGetIntegerv(GL_BLEND_DST, &dst);
        EXPECT_TRUE(glIsEnabled(GL_BLEND)) << c.mode;
        EXPECT_EQ(src, c.src) << c.mode;
        EXPECT_EQ(dst, c.dst) << c.mode;
    }
    glDisable(GL_BLEND);
    // Puts blending back off and the blend function back to ONE, ZERO after the loop.
    glBlendFunc(GL_ONE, GL_ZERO);
}
