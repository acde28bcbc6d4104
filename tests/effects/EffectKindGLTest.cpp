// The first effect kinds drawn through the effect manager at fixed show
// times and read back from the window.
#include "app/Extensions.h"
#include "core/Logger.h"
#include "effects/ChangeDrawBuffer.h"
#include "effects/ChangeViewport.h"
#include "effects/ClearBuffer.h"
#include "effects/EffectMgr.h"
#include "effects/FlashEffect.h"
#include "effects/ImageEffect.h"
#include "effects/InvertEffect.h"
#include "effects/PostProcessingEffect.h"
#include "render/CameraMgr.h"
#include "render/Image2D.h"
#include "render/ImageMgr.h"
#include "render/PBufferImage.h"
#include "render/PixelFormat.h"
#include "render/RenderTarget.h"
#include "render/ShaderMgr.h"
#include "EffectKindGLFixture.h"
#include "support/GLTestContext.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>

namespace {

// One buffer kind per case: the block holds the lines after the head, prepare sets that buffer's
// clear value before the frame, and check reads the buffer back after one frame.
struct ClearCase {
    const char* title;
    const char* block;
    std::function<void()> prepare; // the clear values
    std::function<void(EffectKindGLTest&)> check;
};

TEST_F(EffectKindGLTest, ClearBufferClearsEachBufferKind)
{
    // Read once, before the table, so the accumulation case's check can capture the count and skip
    // when the visual has no accumulation buffer.
    GLint accumBits = 0;
    glGetIntegerv(GL_ACCUM_RED_BITS, &accumBits);
    // Four cases, one for each word the ClearBuffer block accepts: COLOR, DEPTH, STENCIL and
    // ACCUM.
    const ClearCase cases[] = {
        {"colour", "Clear COLOR\n}\n", [] { glClearColor(0.2f, 0.4f, 0.6f, 1.0f); },
         [](EffectKindGLTest& t) { t.expectPixel(10, 10, {51, 102, 153, 255}); }},
        {"depth", "Clear DEPTH\n}\n", [] { glClearDepth(0.25); },
         [](EffectKindGLTest&) {
             // The depth is read back as a float and must be 0.25 to within 0.001.
             float depth = 0;
             glReadPixels(10, 10, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
             EXPECT_NEAR(depth, 0.25f, 0.001f);
         }},
        {"stencil", "Clear STENCIL\n}\n", [] { glClearStencil(5); },
         [](EffectKindGLTest&) {
             GLubyte stencil = 0;
             // The stencil is read as one unsigned byte, so the cleared value 5 comes back
             // exactly.
             glReadPixels(10, 10, 1, 1, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, &stencil);
             EXPECT_EQ(stencil, 5);
         }},
        {"accumulation", "Clear ACCUM\n}\n", [] { glClearAccum(0.5f, 0.5f, 0.5f, 0.5f); },
         [accumBits](EffectKindGLTest& t) {
             if (accumBits == 0)
                 return; // this visual has no accumulation buffer
             // GL_RETURN with factor 1 copies the accumulation buffer into the colour buffer, so
             // 0.5 reads back as 0.5 × 255 = 127.5, near 128 within the tolerance of 3.
             glAccum(GL_RETURN, 1.0f);
             t.expectPixel(10, 10, {128, 128, 128, 128}, 3);
         }},
    };
    // Each case resets the same state and removes its effect at the end, so no case depends on the
    // ones before it.
    for (const ClearCase& c : cases) {
        SCOPED_TRACE(c.title);
        // Other buffers hold values a clear would change.
        glClearColor(1, 0, 0, 1);
        glClearDepth(1.0);
        glClearStencil(0);
        // Colour red, depth 1 and stencil 0 are set before the effect runs, so a check can tell
        // the effect's clear from what was there; the accumulation buffer is not reset here.
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        // This comes after the reset because the reset sets the same clear values, which would
        // otherwise overwrite the case's value.
        c.prepare();
        // Start 0 and End 10 put the effect inside its show time at the one-second frame.
        add(ClearBufferLoader(), std::string("Start 0\nEnd 10\n") + c.block);
        frame(1.0f);
        c.check(*this);
        // For the depth, stencil and accumulation cases the red written by the reset must survive,
        // so the effect has cleared only its own buffer.
        if (std::string(c.title) != "colour")
            expectPixel(10, 10, {255, 0, 0, 255}); // the colour left alone
        // Removing the effect stops the next case's frame from running this clear as well.
        mgr->clear();
    }
}

TEST_F(EffectKindGLTest, FlashAtHalfAlphaOverABackground)
{
    // With the ramp, alpha is 0.5 at 5 s, so white over blue gives red and green 0.5 × 255 ≈ 128
    // and blue 0.5 × 255 + 0.5 × 255 = 255.
    add(FlashEffectLoader(), "Start 0\nEnd 10\nColor 1 1 1 1\nAlpha {\n" + ramp + "}\n}\n");
    // A Flash without an envelope draws nothing, whatever its colour's alpha.
    add(FlashEffectLoader(), "Start 0\nEnd 10\nLayer 1\nColor 1 0 0 1\n}\n");
    // A frame does not clear the window, so the background is painted again before each frame.
    clearTo(0, 0, 1);
    frame(5.0f);
    expectPixel(W / 2, H / 2, {128, 128, 255, 255}, 3);
    // At alpha 0 nothing is drawn.
    clearTo(0, 0, 1);
    // The ramp is 0 at 0 s, so the pixel must stay exactly the cleared blue, with no tolerance.
    frame(0.0f);
    expectPixel(W / 2, H / 2, {0, 0, 255, 255});
}

TEST_F(EffectKindGLTest, InvertRectangleAtFullAndHalfAlpha)
{
    // The left half of the overlay; the envelope is 1 at 10 s and 0.5 at 5 s.
    add(InvertEffectLoader(), "Start 0\nEnd 10\nRect 0 0 320 480\nAlpha {\n" + ramp + "}\n}\n");
    // 0.2, 0.4 and 0.6 read back as 51, 102 and 153.
    clearTo(0.2f, 0.4f, 0.6f);
    frame(10.0f);
    // At 10 s alpha is 1, so the left quarter is fully inverted: 255 − 51 = 204, 255 − 102 = 153,
    // 255 − 153 = 102.
    expectPixel(W / 4, H / 2, {204, 153, 102, 255}, 3);
    // The right half lies outside the 320-wide rectangle and keeps the cleared colour.
    expectPixel(3 * W / 4, H / 2, {51, 102, 153, 255}, 3);
    // Half way: src·(1 − dst) + dst·(1 − src) with src 0.5 is 0.5 grey.
    clearTo(0.2f, 0.4f, 0.6f);
    frame(5.0f);
    // For red, 0.5 × 0.8 + 0.2 × 0.5 = 0.5, and each channel works out the same way, so every
    // channel is 128.
    expectPixel(W / 4, H / 2, {128, 128, 128, 255}, 3);
    expectPixel(3 * W / 4, H / 2, {51, 102, 153, 255}, 3);
}

TEST_F(ImageEffectGLTest, RowZeroIsAtTheTop)
{
    // The rectangle is given as centre and size, so 320 240 640 480 covers the whole overlay.
    add(ImageEffectLoader(), "Start 0\nEnd 10\nImage \"four\"\nRect 320 240 640 480\n}\n");
    frame(1.0f);
    // Quadrant centres are 160 units in from each edge, at x 160 or 480 and y 120 or 360; row 0 of
    // the picture is expected at y 360.
    expectAt(160, 360, RED);
    expectAt(480, 360, GREEN);
    expectAt(160, 120, BLUE);
    expectAt(480, 120, WHITE);
}

TEST_F(ImageEffectGLTest, RotatedCounterClockwiseAndScaled)
{
    // A 200 by 200 square at the centre; quadrant centres 50 units out.
    add(ImageEffectLoader(), "Start 0\nEnd 10\nImage \"four\"\nRect 320 240 200 200\nRotation {\n" + constant(90) +
                                 "}\n}\n");
    // The square spans 220..420 in x and 140..340 in y, so the quadrant centres are at x 270 or
    // 370 and y 190 or 290.
    frame(1.0f);
    // 90° counter-clockwise: the top-left quadrant goes to the bottom left.
    expectAt(270, 290, GREEN);
    expectAt(370, 290, WHITE);
    expectAt(270, 190, RED);
    expectAt(370, 190, BLUE);
    // The rotated effect is removed so only the scaled one draws next.
    mgr->clear();

    // The colour buffer is cleared so the area beside the narrowed picture reads back black.
    glClear(GL_COLOR_BUFFER_BIT);
    add(ImageEffectLoader(), "Start 0\nEnd 10\nImage \"four\"\nRect 320 240 200 200\nScaleX {\n" + constant(0.5f) +
                                 "}\n}\n");
    frame(1.0f);
    // Half as wide: 220..420 becomes 270..370.
    expectAt(290, 290, RED);
    expectAt(350, 290, GREEN);
    // Both points lie 10 units outside 270..370, so they keep the cleared black.
    expectAt(260, 290, BLACK);
    expectAt(380, 290, BLACK);
}

TEST_F(ImageEffectGLTest, MultiplyTurnsTheColourIntoItsAlpha)
{
    ImageEffect* effect = static_cast<ImageEffect*>(
        add(ImageEffectLoader(), "Start 0\nEnd 10\nRect 320 240 640 480\nDrawMode MULTIPLY\nColor 1 0 0 0.5\n}\n"));
    clearTo(1, 1, 1);
    frame(1.0f);
    // Over white, each channel becomes the alpha 0.5 times 255, which is about 128, whatever the
    // red.
    expectAt(320, 240, {128, 128, 128, 255});
    // After the frame the colour's three channels hold its alpha, 0.5, in place of 1, 0, 0.
    EXPECT_EQ(effect->color[0], 0.5f);
    EXPECT_EQ(effect->color[1], 0.5f);
    EXPECT_EQ(effect->color[2], 0.5f);
}

class PostProcessingGLTest : public EffectKindGLTest {
protected:
    void SetUp() override
    {
        EffectKindGLTest::SetUp();
        // Drivers without ARB fragment programs skip every test of this fixture.
        if (!GL_ARB_fragment_program_Flag)
            GTEST_SKIP() << "the driver has no ARB fragment programs";
        // The program outputs local parameter 1 as the fragment colour, so the window shows the
        // parameter's value directly.
        ShaderMgr::instance->addFragmentProgram("local1", "!!ARBfp1.0\nMOV result.color, program.local[1];\nEND\n");
    }
    void TearDown() override
    {
        // Teardown order: the effects are cleared first, then the shader programs, then the base
        // fixture restores the manager instance and checks for GL errors.
        mgr->clear();
        ShaderMgr::instance->clear();
        EffectKindGLTest::TearDown();
    }
};

TEST_F(PostProcessingGLTest, ProgramOutputsAnAnimatedParameter)
{
    // Parameter 1 takes ValueA from the ramp and ValueD = 1, while B and C stay 0; the output is
    // therefore (ramp, 0, 0, 1).
    const std::string block = "Start 0\nEnd 10\nRect 320 240 640 480\nProgram \"local1\"\nParam {\nIndex 1\nValueA {\n" + ramp +
                              "}\nValueD {\n" + constant(1) + "}\n}\n}\n";
    Effect* effect = add(PostProcessingEffectLoader(), block);
    // A non-zero id shows the program name was resolved when the effect was initialised.
    ASSERT_NE(static_cast<PostProcessingEffect*>(effect)->getProgram(), 0u);
    frame(5.0f);
    // At 5 s the ramp is 0.5, so red is about 128.
    expectPixel(W / 2, H / 2, {128, 0, 0, 255}, 3);
    frame(10.0f);
    // At 10 s the ramp is 1, so red is exactly 255.
    expectPixel(W / 2, H / 2, {255, 0, 0, 255});
    EXPECT_TRUE(takeGLErrors().empty());

    // The written block names the program, so it reads back to the same one.
    std::ostringstream out;
    ASSERT_TRUE(effect->write(out, 0));
    // The writer puts a tab between the key and the quoted name.
    EXPECT_NE(out.str().find("\tProgram\t\"local1\"\n"), std::string::npos);
    std::istringstream in(out.str());
    // The head line "PostProcessing {" is consumed first, because parseBlock expects the lines
    // after the head.
    ScriptReader::readLine(in);
    PostProcessingEffectLoader loader;
    std::unique_ptr<Effect> copy(loader.create());
    ASSERT_TRUE(loader.parseBlock(in, copy.get()));
    // The copy finds the same GL program by name as the original.
    EXPECT_EQ(static_cast<PostProcessingEffect*>(copy.get())->getProgram(),
              static_cast<PostProcessingEffect*>(effect)->getProgram());
    copy->release();
}

// Counts each place the text occurs; the search resumes one character after each match, so
// overlapping matches are counted too.
int countLines(const std::string& text, const std::string& what)
{
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

TEST_F(PostProcessingGLTest, MissingProgramOrIndexRaisesNoErrorAndIsLoggedOnce)
{
    TempDir dir;
    std::string log = dir.file("application.log");
    // The log goes to a file in the temporary directory so that the messages can be counted
    // afterwards.
    ASSERT_TRUE(Logger::instance->open(log));
    // No such program: the rectangle is drawn plain, in its colour.
    add(PostProcessingEffectLoader(), "Name \"lost\"\nStart 0\nEnd 10\nRect 160 240 320 480\nProgram \"nothing\"\nColor 0 1 0 1\n"
                                      "Param {\nIndex 0\nValues 1 1 1 1\n}\n}\n");
    // A parameter without index is skipped; the one with an index still counts.
    add(PostProcessingEffectLoader(), "Name \"noindex\"\nStart 0\nEnd 10\nLayer 1\nRect 480 240 320 480\n"
                                      "Program \"local1\"\nParam {\nValues 1 1 1 1\n}\n"
                                      "Param {\nIndex 1\nValues 0 0 1 1\n}\n}\n");
    // So is one past the program's local parameters (the driver would refuse it every frame).
    add(PostProcessingEffectLoader(), "Name \"bigindex\"\nStart 0\nEnd 10\nLayer 2\nRect 480 120 320 240\n"
                                      "Program \"local1\"\nParam {\nIndex 100000\nValues 1 1 1 1\n}\n"
                                      "Param {\nIndex 1\nValues 0 0 1 1\n}\n}\n");
    // Three frames are run, so a message repeated on every frame would be counted three times
    // rather than the expected once.
    for (int i = 0; i < 3; ++i) {
        frame(1.0f + i);
        EXPECT_TRUE(takeGLErrors().empty()) << "frame " << i;
    }
    // The left quarter belongs to "lost", whose program is missing, so it is drawn plain in its
    // green colour.
    expectPixel(W / 4, H / 2, {0, 255, 0, 255});
    // The right side is drawn by local1 with parameter 1 set to (0, 0, 1, 1), giving pure blue.
    expectPixel(3 * W / 4, H / 2, {0, 0, 255, 255});
    // The logger is closed before the file is read.
    Logger::instance->close();
    std::string text = readWholeFile(log);
    EXPECT_EQ(countLines(text, "\"lost\" has no program \"nothing\""), 1) << text;
    EXPECT_EQ(countLines(text, "\"noindex\" parameter without index"), 1) << text;
    EXPECT_EQ(countLines(text, "\"bigindex\" parameter index 100000 out of range"), 1) << text;
}

TEST_F(EffectKindGLTest, ChangeDrawBufferRoundTripThroughATarget)
{
    // makeTarget returns null when no pbuffer can be made, and the test is then skipped.
    PBufferImage* target = makeTarget("rt", 64, 64);
    if (!target)
        GTEST_SKIP() << "no render targets here";
    // Layer order: into the target (cleared green), back to the screen, then
    // the target's picture on the left half of the screen.
    add(ChangeDrawBufferLoader(), "Start 0\nEnd 10\nRenderTarget \"rt\"\nColor 0 1 0 1\nClear COLOR_BUFFER\n}\n");
    add(ChangeDrawBufferLoader(), "Start 0\nEnd 10\nLayer 1\nRenderTarget \"Screen\"\n}\n");
    ImageEffect* picture = static_cast<ImageEffect*>(add(ImageEffectLoader(), "Start 0\nEnd 10\nLayer 2\nRect 160 240 320 480\n}\n"));
    // The picture samples the target itself, so it shows whatever layer 0 drew into the target.
    picture->setImage(Ref(target));
    // The screen starts red, so the right half, outside the picture, stays red.
    clearTo(1, 0, 0);
    frame(1.0f);
    // Layer 1 switched back to "Screen", so no target is current after the frame.
    EXPECT_EQ(ChangeDrawBuffer::currentTarget, nullptr);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    // Switching back to the screen restores the window-sized viewport and camera, not the target's
    // 64 by 64.
    EXPECT_EQ(viewport[2], W);
    EXPECT_EQ(viewport[3], H);
    EXPECT_EQ(CameraMgr::instance->width, W);
    EXPECT_EQ(CameraMgr::instance->height, H);
    // The left quarter shows the target, which layer 0 cleared to green.
    expectPixel(W / 4, H / 2, {0, 255, 0, 255});
    expectPixel(3 * W / 4, H / 2, {255, 0, 0, 255});
    mgr->clear();
}

TEST_F(EffectKindGLTest, ChangeDrawBufferCameraAspectInATarget)
{
    PBufferImage* target = makeTarget("square", 512, 512);
    if (!target)
        GTEST_SKIP() << "no render targets here";
    // The overlay is 640 by 480, while the target is square.
    mgr->setScreenSize(640, 480);
    ChangeDrawBuffer* into = static_cast<ChangeDrawBuffer*>(
        add(ChangeDrawBufferLoader(), "Start 0\nEnd 10\nRenderTarget \"square\"\nCameraAspect yes\n}\n"));
    // Initialisation looks up the target by the name in the block.
    EXPECT_EQ(into->getTarget(), target);
    mgr->update(1.0f);
    mgr->render();
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    // The viewport covers the whole target.
    EXPECT_EQ(viewport[2], 512);
    EXPECT_EQ(viewport[3], 512);
    EXPECT_EQ(CameraMgr::instance->width, 512);
    // With CameraAspect the camera keeps the screen's shape: 512 × 480 / 640 = 384.
    EXPECT_EQ(CameraMgr::instance->height, 384);
    EXPECT_EQ(ChangeDrawBuffer::currentTarget, target);
    // Back to the window.
    ChangeDrawBuffer back;
    back.render();
    EXPECT_EQ(ChangeDrawBuffer::currentTarget, nullptr);
    mgr->clear();
}

// cameraHeight takes the aspect flag, the target width and height, then the screen width and
// height.
TEST(ChangeDrawBufferTest, CameraHeightInFloatingPoint)
{
    struct Case {
        bool aspect;
        int tw, th, sw, sh;
        int expected;
    } cases[] = {
        {true, 512, 512, 640, 480, 384},
        {true, 256, 256, 1024, 768, 192},
        {true, 512, 256, 800, 600, 384},
        {false, 512, 256, 640, 480, 256},
        {true, 512, 512, 0, 0, 512}, // minimised window: no division by zero
        {true, 512, 512, 0, 480, 512},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChangeDrawBuffer::cameraHeight(c.aspect, c.tw, c.th, c.sw, c.sh), c.expected)
            << c.tw << "x" << c.th << " in " << c.sw << "x" << c.sh;
}

TEST_F(EffectKindGLTest, ChangeDrawBufferToAMissingTargetActsAsScreen)
{
    ChangeDrawBuffer* change =
        static_cast<ChangeDrawBuffer*>(add(ChangeDrawBufferLoader(), "Start 0\nEnd 10\nRenderTarget \"later\"\n}\n"));
    // init returns false when no target has the name; the effect was still added to the manager.
    EXPECT_FALSE(change->init());
    frame(1.0f);
    // While the name matches no target, the effect draws to the screen.
    EXPECT_EQ(ChangeDrawBuffer::currentTarget, nullptr);
    // A target that appears later is picked up by the next update.
    PBufferImage* target = makeTarget("later", 32, 32);
    if (!target)
        GTEST_SKIP() << "no render targets here";
    // The update in this frame looks the name up again and finds the new target.
    frame(2.0f);
    EXPECT_EQ(change->getTarget(), target);
    EXPECT_EQ(ChangeDrawBuffer::currentTarget, target);
    // Drawing goes back to the window before the target is destroyed in teardown.
    ChangeDrawBuffer back;
    back.render();
    mgr->clear();
}

TEST_F(EffectKindGLTest, ChangeViewportScalesTheOverlayRectangle)
{
    struct Case {
        int sw, sh;
        const char* line;
        GLint expected[4];
    } cases[] = {
        {800, 600, "Viewport 0 0 320 240", {0, 0, 400, 300}},
        {1024, 768, "Viewport 0 0 320 240", {0, 0, 512, 384}},
        {1024, 768, "Viewport 320 240 320 240", {512, 384, 512, 384}},
        {640, 480, "Viewport 10 20", {10, 20, 640, 480}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The screen size is set before the effect is added and run, because the scaled viewport
        // depends on it.
        mgr->setScreenSize(c.sw, c.sh);
        add(ChangeViewportLoader(), std::string("Start 0\nEnd 10\n") + c.line + "\n}\n");
        frame(1.0f);
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(viewport[i], c.expected[i]) << i;
        // The camera's size follows the scaled viewport.
        EXPECT_EQ(CameraMgr::instance->width, c.expected[2]);
        EXPECT_EQ(CameraMgr::instance->height, c.expected[3]);
        mgr->clear();
    }
}

} // namespace
