/*
 * Tests the text reader and writer of image state blocks and how that state drives OpenGL texture
 * setup. readState feeds text to ImageStateReader as the body of a State block that ends at its
 * closing brace or at the end of the stream; table cases then check one field each through member
 * pointers. The writer test reads its own output back after skipping the opening line. The GL
 * fixture loads extensions once per process and selects unit 0 before each test, so the
 * environment queries read that unit.
 */
#include "render/ImageState.h"

#include "render/Image2D.h"
#include "render/PixelFormat.h"

#include "app/Extensions.h"
#include "support/GLTestContext.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

namespace {

// The text must start after the block's opening line; fields it does not set keep ImageState's
// defaults.
ImageState readState(const std::string& text)
{
    std::istringstream in(text);
    ImageState state;
    ImageStateReader::parseImageState(in, state);
    return state;
}

TEST(ImageStateReader, StateWordsByTheirTables)
{
    // Exactly one member pointer is set per case; expected is held as an int and cast to GLenum
    // for enum fields.
    struct Case {
        const char* line;
        int ImageState::*intField;
        GLenum ImageState::*enumField;
        int expected;
    };
    // Three-coordinate wrap words read as their two-coordinate values, and an unknown wrap word
    // leaves the default CLAMP_S_CLAMP_T. Mipmap NONE gives GL_NEAREST, Mode NOTHING gives
    // GL_REPLACE, an unrecognised source word gives GL_TEXTURE, and Scale.Alpha THREE gives 1.
    const Case cases[] = {
        { "Wrap CLAMP_EDGE_S_CLAMP_EDGE_T", &ImageState::wrap, nullptr, ImageState::CLAMP_EDGE_S_CLAMP_EDGE_T },
        { "Wrap CLAMP_S_CLAMP_T_CLAMP_R", &ImageState::wrap, nullptr, ImageState::CLAMP_S_CLAMP_T },
        { "Wrap WRAP_S_WRAP_T_WRAP_R", &ImageState::wrap, nullptr, ImageState::WRAP_S_WRAP_T },
        { "Wrap WRAP_T", &ImageState::wrap, nullptr, ImageState::WRAP_T },
        { "Wrap CLAMP_BORDER_T", &ImageState::wrap, nullptr, ImageState::CLAMP_BORDER_T },
        { "Wrap SIDEWAYS", &ImageState::wrap, nullptr, ImageState::CLAMP_S_CLAMP_T }, // unchanged
        { "Filter NEAREST", nullptr, &ImageState::magFilter, GL_NEAREST },
        { "Mipmap NONE", nullptr, &ImageState::minFilter, GL_NEAREST },
        { "Mipmap LINEAR_NEAREST", nullptr, &ImageState::minFilter, GL_LINEAR_MIPMAP_NEAREST },
        { "Mipmap NEAREST_LINEAR", nullptr, &ImageState::minFilter, GL_NEAREST_MIPMAP_LINEAR },
        { "Mipmap LINEAR", nullptr, &ImageState::minFilter, GL_LINEAR },
        { "Apply {\nMode NOTHING\n}", nullptr, &ImageState::envMode, GL_REPLACE },
        { "Apply {\nMode ADD\n}", nullptr, &ImageState::envMode, GL_ADD },
        { "Apply {\nFunc.RGB DOT3_RGBA\n}", nullptr, &ImageState::combineRGB, GL_DOT3_RGBA_ARB },
        { "Apply {\nFunc.Alpha ADD_SIGNED\n}", nullptr, &ImageState::combineAlpha, GL_ADD_SIGNED_ARB },
        { "Apply {\nSrc1.Alpha TEXTURE2\n}", nullptr, &ImageState::source1Alpha, GL_TEXTURE2_ARB },
        { "Apply {\nSrc0.RGB WHATEVER\n}", nullptr, &ImageState::source0RGB, GL_TEXTURE },
        { "Apply {\nOp2.RGB ONE_MINUS_SRC_ALPHA\n}", nullptr, &ImageState::operand2RGB, GL_ONE_MINUS_SRC_ALPHA },
        { "Apply {\nScale.RGB FOUR\n}", &ImageState::scaleRGB, nullptr, 4 },
        { "Apply {\nScale.Alpha THREE\n}", &ImageState::scaleAlpha, nullptr, 1 },
        { "Envmap {\nMode FRONT_XYZ\n}", &ImageState::envmapMode, nullptr, ImageState::FRONT_XYZ },
        { "Envmap {\nMode FRONT_XY\n}", &ImageState::envmapMode, nullptr, ImageState::FRONT_XY },
        { "Envmap {\nMode FRONT\n}", &ImageState::envmapMode, nullptr, ImageState::FRONT },
        { "Envmap {\nMode REFLECTION_MAP\n}", &ImageState::envmapMode, nullptr, ImageState::REFLECTION_MAP },
        // A comment after the value leaves blanks at the line's end: the word still counts.
        { "Wrap WRAP_S_WRAP_T ; repeat both", &ImageState::wrap, nullptr, ImageState::WRAP_S_WRAP_T },
        { "Wrap\tWRAP_S_CLAMP_T\t", &ImageState::wrap, nullptr, ImageState::WRAP_S_CLAMP_T },
        { "Filter NEAREST ; sharp", nullptr, &ImageState::magFilter, GL_NEAREST },
        { "Apply {\nMode MODULATE ; tint\n}", nullptr, &ImageState::envMode, GL_MODULATE },
        { "Apply {\nScale.RGB TWO ; brighter\n}", &ImageState::scaleRGB, nullptr, 2 },
        { "Envmap {\nMode SPHERE ; chrome\n}", &ImageState::envmapMode, nullptr, ImageState::SPHERE },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The appended brace closes the State block; cases with an inner block close that one with
        // their own brace first.
        ImageState state = readState(std::string(c.line) + "\n}\n");
        if (c.intField)
            EXPECT_EQ(state.*c.intField, c.expected);
        else
            EXPECT_EQ(state.*c.enumField, GLenum(c.expected));
    }
}

TEST(ImageStateReader, NumbersAndUnknownLines)
{
    // Priority 9 comes after the State block's closing brace, so it must not be read; BlendColor
    // gives only three of its four values.
    ImageState state = readState("Priority 0.25\nBorderColor 1 0.5 0 1\nBlendColor 0 0 1\n"
                                 "Envmap {\nPlaneT 1 2 3 4\n}\n}\nPriority 9\n");
    EXPECT_FLOAT_EQ(state.priority, 0.25f) << "the block ends at its }";
    EXPECT_FLOAT_EQ(state.borderColor[1], 0.5f);
    EXPECT_FLOAT_EQ(state.blendColor[2], 1.0f);
    EXPECT_FLOAT_EQ(state.blendColor[3], 0.0f) << "a missing value stays as it was";
    EXPECT_FLOAT_EQ(state.planeT[3], 4.0f);
    // inf and nan are refused one value at a time, so the finite 0.5 later on the same line is
    // still taken.
    ImageState infinite = readState("Priority inf\nBorderColor nan 0.5 0 1\n}\n");
    EXPECT_FLOAT_EQ(infinite.priority, ImageState().priority) << "a value that is not finite is refused";
    EXPECT_FLOAT_EQ(infinite.borderColor[0], ImageState().borderColor[0]);
    EXPECT_FLOAT_EQ(infinite.borderColor[1], 0.5f);

    struct Bad {
        const char* text;
        const char* message;
    };
    // Each unknown token throws std::runtime_error whose message names the block it was found in.
    const Bad bad[] = {
        { "Colour 1\n}\n", "PARSE ERROR! Unknown State Token" },
        { "Apply {\nFunc 1\n}\n}\n", "PARSE ERROR! Unknown Apply Token" },
        { "Envmap {\nPlane 1\n}\n}\n", "PARSE ERROR! Unknown Envmap Token" },
    };
    for (const Bad& b : bad) {
        try {
            readState(b.text);
            // Reached only when the parse does not throw.
            ADD_FAILURE() << b.text;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), b.message);
        }
    }
    // The end of the stream ends the block.
    EXPECT_FLOAT_EQ(readState("Priority 0.5").priority, 0.5f);
}

TEST(ImageStateWriter, WritesTheBlockAndReadsBack)
{
    ImageState state;
    state.setPriority(0.5f);
    state.setWrap(ImageState::CLAMP_EDGE_S_CLAMP_EDGE_T_CLAMP_EDGE_R);
    state.setMagFilter(GL_NEAREST);
    state.setMinFilter(GL_LINEAR_MIPMAP_NEAREST);
    state.setEnvMode(GL_COMBINE_ARB);
    state.setCombineRGB(GL_DOT3_RGB_ARB);
    state.setSource2Alpha(GL_TEXTURE3_ARB);
    state.setOperand1Alpha(GL_ONE_MINUS_SRC_ALPHA);
    state.setScaleRGB(2);
    state.setEnvmapMode(ImageState::FRONT_YZ);
    state.setPlaneQ(1, 2, 3, 4);
    std::ostringstream out;
    state.write(out);
    const std::string text = out.str();
    // rfind with position 0 matches only at the start, so this checks the output opens with the
    // block line at one tab, followed by Priority and BorderColor at two.
    EXPECT_EQ(text.rfind("\tState {\n\t\tPriority\t0.5\n\t\tBorderColor\t0 0 0 0\n", 0), 0u) << text;
    EXPECT_NE(text.find("\t\tWrap\tCLAMP_EDGE_S_CLAMP_EDGE_T_CLAMP_EDGE_R\n"), std::string::npos);
    EXPECT_NE(text.find("\t\tMipmap\tLINEAR_NEAREST\n"), std::string::npos);
    EXPECT_NE(text.find("\t\t\tSrc2.Alpha\tTEXTURE3\n"), std::string::npos);
    EXPECT_NE(text.find("\t\tEnvmap {\n\t\t\tMode\tFRONT_YZ\n"), std::string::npos);
    // The last 7 characters are the inner block's brace at two tabs and the State block's brace at
    // one.
    EXPECT_EQ(text.substr(text.size() - 7), "\t\t}\n\t}\n");

    std::istringstream in(text);
    // parseImageState expects the block body, so the "State {" line is consumed first.
    ScriptReader::readLine(in); // "State {"
    ImageState back;
    ImageStateReader::parseImageState(in, back);
    // The written word had three coordinates, but the reader maps it to the two-coordinate value,
    // so the round trip is not exact for wrap.
    EXPECT_EQ(back.wrap, ImageState::CLAMP_EDGE_S_CLAMP_EDGE_T) << "three-coordinate words read as two";
    EXPECT_EQ(back.magFilter, GLenum(GL_NEAREST));
    EXPECT_EQ(back.minFilter, GLenum(GL_LINEAR_MIPMAP_NEAREST));
    EXPECT_EQ(back.envMode, GLenum(GL_COMBINE_ARB));
    EXPECT_EQ(back.combineRGB, GLenum(GL_DOT3_RGB_ARB));
    EXPECT_EQ(back.source2Alpha, GLenum(GL_TEXTURE3_ARB));
    EXPECT_EQ(back.operand1Alpha, GLenum(GL_ONE_MINUS_SRC_ALPHA));
    EXPECT_EQ(back.scaleRGB, 2);
    EXPECT_EQ(back.envmapMode, ImageState::FRONT_YZ);
    EXPECT_FLOAT_EQ(back.planeQ[3], 4.0f);

    // Default state: no combiner lines and no Envmap block.
    std::ostringstream plain;
    // A default state still writes its Apply block with Mode MODULATE at three tabs, but leaves
    // out combiner lines and the Envmap block.
    ImageState().write(plain);
    EXPECT_EQ(plain.str().find("Func.RGB"), std::string::npos);
    EXPECT_EQ(plain.str().find("Envmap"), std::string::npos);
    EXPECT_NE(plain.str().find("\t\t\tMode\tMODULATE\n"), std::string::npos);
}

class ImageStateGLTest : public GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        // The static flag keeps extension loading to one call for every test of this fixture in
        // the process.
        static bool loaded = false;
        if (!loaded) {
            initExtensions();
            loaded = true;
        }
        // Selects unit 0 so the environment and generation queries below read the unit the tests
        // bind.
        glActiveTextureARB(GL_TEXTURE0_ARB);
    }
};

TEST_F(ImageStateGLTest, EnvironmentAndGenerationOnBindAndUnbind)
{
    Image2D image;
    // A 1 by 1 white picture, so bind has a texture to upload.
    image.allocate(1, 1, PF_RGB);
    image.setPixel(0xffffff, 0, 0);
    ImageState state;
    state.setEnvMode(GL_BLEND);
    state.setBlendColor(0, 1, 0, 1);
    state.setEnvmapMode(ImageState::SPHERE);
    image.setState(state);
    // Binding applies the state: GL_BLEND with a green environment colour, and sphere mapping
    // turns on S and T generation.
    ASSERT_TRUE(image.bind(GL_TEXTURE0_ARB));
    GLint mode = 0;
    GLfloat colour[4] = {};
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
    glGetTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, colour);
    EXPECT_EQ(mode, GL_BLEND);
    EXPECT_FLOAT_EQ(colour[1], 1.0f);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_GEN_S));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_GEN_T));
    // Unbinding turns generation back off.
    image.unbind(GL_TEXTURE0_ARB);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_T));

    // IGNORE leaves whatever an earlier bind switched on.
    glEnable(GL_TEXTURE_GEN_S);
    // With IGNORE, bind and unbind leave the S generation enabled by hand above untouched.
    state.setEnvmapMode(ImageState::IGNORE);
    image.setState(state);
    image.bind(GL_TEXTURE0_ARB);
    image.unbind(GL_TEXTURE0_ARB);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_GEN_S));
    // NONE switches generation off at bind time.
    state.setEnvmapMode(ImageState::NONE);
    image.setState(state);
    image.bind(GL_TEXTURE0_ARB);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
    image.unbind(GL_TEXTURE0_ARB);
}

TEST_F(ImageStateGLTest, CombinerWithoutItsExtensionsSwitchesTheUnitOff)
{
    // The extension flags are globals shared with other tests, so their values are saved here and
    // restored at the end.
    unsigned char combine = GL_ARB_texture_env_combine_Flag, dot3 = GL_ARB_texture_env_dot3_Flag;
    ImageState state;
    state.setEnvMode(GL_COMBINE_ARB);
    state.setCombineRGB(GL_DOT3_RGB_ARB);
    state.setScaleRGB(2);
    // DOT3 needs both extensions; with only combine present, apply switches GL_TEXTURE_2D off
    // rather than set a combiner it cannot run.
    GL_ARB_texture_env_combine_Flag = 1;
    GL_ARB_texture_env_dot3_Flag = 0;
    glEnable(GL_TEXTURE_2D);
    state.apply(GL_TEXTURE_2D, GL_TEXTURE0_ARB);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));

    // With both flags set, the unit stays enabled and the combiner function and RGB scale reach
    // the environment.
    GL_ARB_texture_env_dot3_Flag = 1;
    glEnable(GL_TEXTURE_2D);
    state.apply(GL_TEXTURE_2D, GL_TEXTURE0_ARB);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    GLint value = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, &value);
    EXPECT_EQ(value, GL_DOT3_RGB_ARB);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_RGB_SCALE_ARB, &value);
    EXPECT_EQ(value, 2);

    // Without the combine extension the combiner mode itself is unavailable, so the unit goes off
    // again.
    GL_ARB_texture_env_combine_Flag = 0;
    state.apply(GL_TEXTURE_2D, GL_TEXTURE0_ARB);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    GL_ARB_texture_env_combine_Flag = combine;
    GL_ARB_texture_env_dot3_Flag = dot3;
    // Returns the environment to MODULATE so later tests on unit 0 do not start in combiner mode.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

TEST_F(ImageStateGLTest, FrontXyzGeneratesEyeCoordinatesAndFrontRestoresTheTextureMatrix)
{
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // A translation on the modelview matrix checks that the eye planes still come out as plain
    // eye-space axes.
    glTranslatef(1, 2, 3);
    ImageState state;
    state.setEnvmapMode(ImageState::FRONT_XYZ);
    state.apply(GL_TEXTURE_2D, GL_TEXTURE0_ARB);
    GLfloat plane[4] = {};
    glGetTexGenfv(GL_S, GL_EYE_PLANE, plane);
    // Eye planes are stored through the inverse modelview: together they give eye-space x.
    EXPECT_FLOAT_EQ(plane[0], 1.0f);
    EXPECT_FLOAT_EQ(plane[3], 0.0f);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_GEN_R));
    // restore turns the R generation back off.
    state.restore(GL_TEXTURE_2D, GL_TEXTURE0_ARB);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_R));

    state.setEnvmapMode(ImageState::FRONT);
    // The texture matrix is reset to identity so the check after restore can compare against
    // identity.
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    state.apply(GL_TEXTURE_2D, GL_TEXTURE0_ARB);
    GLfloat m[16];
    glGetFloatv(GL_TEXTURE_MATRIX, m);
    // Index 12 of the column-major matrix is the x translation.
    EXPECT_FLOAT_EQ(m[12], 0.5f) << "the bias is on the texture matrix";
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_GEN_Q));
    state.restore(GL_TEXTURE_2D, GL_TEXTURE0_ARB);
    glGetFloatv(GL_TEXTURE_MATRIX, m);
    // Indices 0, 5, 10 and 15 are the diagonal, so the matrix must be identity again.
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(m[i], (i % 5 == 0) ? 1.0f : 0.0f);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_Q));
    GLint mode = 0;
    // Both apply and restore switch to the texture matrix, and restore must leave the modelview
    // matrix current.
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
}

} // namespace
