/*
 * Drives pbuffer render targets against a live GL test context: createPBuffer makes an ATI-kind
 * target when WGL_ARB_make_current_read is on and an NVIDIA-kind one when it is off, and each test
 * checks drawing into the target, binding it as a texture and returning to the window. A target is
 * used in the order beginRender, draw, endRender (with the window size), then bind, draw, unbind,
 * and finally destroyRenderTarget. The fixture opens the application log in a temporary directory
 * so tests can search what the targets logged, and it restores the extension switch after each
 * test so later tests create the ATI kind again. Platform hooks mark pbuffers lost to test
 * recreation.
 */
#include "app/Extensions.h"
#include "core/Logger.h"
#include "platform/Wgl.h"
#include "render/ImageMgr.h"
#include "render/PBufferATI.h"
#include "render/PBufferNVIDIA.h"
#include "render/RenderTarget.h"
#include "render/RenderTargetMgr.h"

#include "support/GLTestContext.h"
#include "support/TempDir.h"

#include <string>
#include <vector>

namespace {

class RenderTargetTest : public GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        // Extensions are loaded once; later tests find the flag set and skip the load.
        if (!WGL_ARB_pbuffer_Flag)
            initExtensions();
        ASSERT_TRUE(Logger::instance->open(logDir.file("application.log")));
    }

    void TearDown() override
    {
        Logger::instance->close();
        // Turns make-current-read back on so a test that switched it off does not change which
        // kind later tests create.
        setMakeCurrentRead(true);
        GLTest::TearDown();
    }

    // Everything logged since the test began.
    std::string logText()
    {
        // The log is closed while the file is read and reopened afterwards; each read is added to
        // logSoFar, so every call returns everything logged since SetUp.
        Logger::instance->close();
        logSoFar += readWholeFile(logDir.file("application.log"));
        Logger::instance->open(logDir.file("application.log"));
        return logSoFar;
    }

    // Switches the make-current-read extension in the layer and reloads its flag.
    static void setMakeCurrentRead(bool on)
    {
        platform::setWglExtensionEnabled("WGL_ARB_make_current_read", on);
        // createPBuffer checks the global flag, so it is reloaded from the layer after each
        // switch.
        WGL_ARB_make_current_read_Flag = loadExtension("WGL_ARB_make_current_read") ? 1 : 0;
    }

    // Fills the target: left half red, right half blue.
    static bool fillHalves(PBufferImage* target)
    {
        // Width is used for both sides; these tests make square targets. With size 64, the scissor
        // box covers x 32–63, which is cleared blue over the red.
        int size = target->getWidth();
        if (!target->beginRender(size, size))
            return false;
        glClearColor(1, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_SCISSOR_TEST);
        glScissor(size / 2, 0, size / 2, size);
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // Scissoring is switched off before endRender so later window clears are not clipped.
        glDisable(GL_SCISSOR_TEST);
        return target->endRender(GLTestContext::WIDTH, GLTestContext::HEIGHT);
    }

    // The target as texture on a quad over x 0..right of the window, with
    // texture coordinates 0..repeat.
    static void drawTarget(PBufferImage* target, float right, float repeat)
    {
        // Fatal inside a helper: on failure, only this helper returns, and the caller carries on.
        ASSERT_TRUE(target->bind(GL_TEXTURE0_ARB));
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // The 0..1 orthographic range makes `right` a fraction of the window width; with repeat 2
        // the texture appears twice across the quad.
        glOrtho(0, 1, 0, 1, -1, 1);
        glDisable(GL_DEPTH_TEST);
        glColor4f(1, 1, 1, 1);
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0);
        glVertex2f(0, 0);
        glTexCoord2f(repeat, 0);
        glVertex2f(right, 0);
        glTexCoord2f(repeat, repeat);
        glVertex2f(right, 1);
        glTexCoord2f(0, repeat);
        glVertex2f(0, 1);
        glEnd();
        // Projection is reset so later drawing in the test is not affected by this ortho.
        glLoadIdentity();
        EXPECT_TRUE(target->unbind(GL_TEXTURE0_ARB));
    }

    TempDir logDir;
    std::string logSoFar;
};

struct KindCase {
    bool makeCurrentRead;
    const char* logLine;
    // Which kind is expected: the make-current-read switch, the log line its creation writes, and
    // its texture wrap.
    bool repeats;  // texture coordinates past 1 repeat, or clamp to the edge
};

} // namespace

TEST_F(RenderTargetTest, BothKindsDrawIntoTargetAndTexture)
{
    const KindCase cases[] = {
        {true, "Creating PBufferATI", true},
        {false, "Creating PBufferNVIDIA", false},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.logLine);
        setMakeCurrentRead(c.makeCurrentRead);
        // The window is cleared green first, so any leak of the target's drawing into the window
        // shows at (128, 128).
        glClearColor(0, 1, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        PBufferImage* target = static_cast<PBufferImage*>(createPBuffer(64, 64));
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(dynamic_cast<PBufferNVIDIA*>(target) != nullptr, !c.makeCurrentRead);
        ASSERT_TRUE(fillHalves(target));
        // After endRender, the window's device context and GL context must be current again.
        EXPECT_EQ(platform::currentDC(), GLTestContext::get().dc);
        EXPECT_EQ(platform::currentContext(), GLTestContext::get().rc);
        expectPixel(128, 128, {0, 255, 0, 255});  // the window untouched by the target's drawing

        drawTarget(target, 0.5f, 1.0f);  // once across the left half of the window
        // With the quad over the left half of the window, 32 samples the red half, 96 the blue
        // half, and 192 stays green.
        expectPixel(32, 128, {255, 0, 0, 255});
        expectPixel(96, 128, {0, 0, 255, 255});
        expectPixel(192, 128, {0, 255, 0, 255});  // outside the quad

        // A quad over the whole window with coordinates 0..2: a repeating target shows the halves
        // again at 160 and 224, while a clamped one shows the same blue-tinted edge colour at both
        // with no red.
        drawTarget(target, 1.0f, 2.0f);
        RGBA third = readPixel(160, 128);
        RGBA fourth = readPixel(224, 128);
        if (c.repeats) {
            expectPixel(160, 128, {255, 0, 0, 255});
            expectPixel(224, 128, {0, 0, 255, 255});
        } else {
            // Clamped: the right-hand edge texel (blended with the border) all along.
            EXPECT_EQ(third.r, 0);
            EXPECT_GT(third.b, 0);
            EXPECT_NEAR(third.b, fourth.b, 2);
        }
        EXPECT_TRUE(takeGLErrors().empty());

        // Destroying the target leaves the window's context current, and the log must name the
        // kind that was created.
        destroyRenderTarget(target);
        EXPECT_EQ(platform::currentContext(), GLTestContext::get().rc);
        EXPECT_NE(logText().find(c.logLine), std::string::npos);
    }
}

TEST_F(RenderTargetTest, RefusedSizesAndTargets)
{
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    // A zero side and a side above GL_MAX_TEXTURE_SIZE are both refused, each logging "Unable to
    // initiate PBuffer".
    EXPECT_EQ(createPBuffer(0, 64), nullptr);
    EXPECT_EQ(createPBuffer(64, maxSize + 1), nullptr);
    EXPECT_NE(logText().find("Unable to initiate PBuffer"), std::string::npos);

    // The ATI kind refuses rectangle textures at creation, at beginRender and at bind.
    PBufferATI rectangle(GL_TEXTURE_RECTANGLE_ARB);
    EXPECT_FALSE(rectangle.createBuffer(64, 64));
    EXPECT_FALSE(rectangle.beginRender(64, 64));
    EXPECT_FALSE(rectangle.bind(GL_TEXTURE0_ARB));

    // Without the extensions nothing is made.
    unsigned char saved = WGL_ARB_pbuffer_Flag;
    WGL_ARB_pbuffer_Flag = 0;
    EXPECT_EQ(createPBuffer(64, 64), nullptr);
    // The flag is restored before the log check so a failure here cannot leave the pbuffer
    // extension off for later tests.
    WGL_ARB_pbuffer_Flag = saved;
    EXPECT_NE(logText().find("Unable to create PBuffer"), std::string::npos);
    EXPECT_TRUE(takeGLErrors().empty());
}

TEST_F(RenderTargetTest, DestroyOfTargetNeverCreatedLogsItsAddress)
{
    PBufferATI target(GL_TEXTURE_2D);
    // Destroying a target never created returns false; it still logs its this pointer but never "
    // OK".
    EXPECT_FALSE(target.destroy());
    std::string log = logText();
    EXPECT_NE(log.find("PBufferATI::destroy() this=0x"), std::string::npos);
    EXPECT_EQ(log.find(" OK"), std::string::npos);
}

TEST_F(RenderTargetTest, CreateOnCreatedTargetDestroysFirst)
{
    PBufferImage* target = static_cast<PBufferImage*>(createPBuffer(32, 32));
    ASSERT_NE(target, nullptr);
    // createBuffer on a live target destroys the old buffer first (logged with " OK") and takes
    // the new size, 32 → 64.
    ASSERT_TRUE(target->createBuffer(64, 64));
    EXPECT_EQ(target->getWidth(), 64);
    EXPECT_NE(logText().find("PBufferATI::destroy() this=0x"), std::string::npos);
    EXPECT_NE(logText().find(" OK"), std::string::npos);
    destroyRenderTarget(target);
}

// A lost buffer is made again at the next beginRender, bind or endRender,
// and drawing goes back to the window afterwards.
TEST_F(RenderTargetTest, LostBufferIsRecreated)
{
    enum LossPoint { BEFORE_BEGIN, BEFORE_BIND, INSIDE_END };
    // Each point marks the buffer lost at a different step, before beginRender, between rendering
    // and the next fill, or before endRender, and every point is run for both kinds.
    for (LossPoint point : {BEFORE_BEGIN, BEFORE_BIND, INSIDE_END}) {
        SCOPED_TRACE(point);
        for (bool makeCurrentRead : {true, false}) {
            setMakeCurrentRead(makeCurrentRead);
            PBufferImage* target = static_cast<PBufferImage*>(createPBuffer(64, 64));
            ASSERT_NE(target, nullptr);
            if (point == BEFORE_BEGIN)
                platform::markPBufferLost(target->getPBuffer());
            int size = target->getWidth();
            ASSERT_TRUE(target->beginRender(size, size));
            glClearColor(1, 1, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            if (point == INSIDE_END)
                platform::markPBufferLost(target->getPBuffer());
            ASSERT_TRUE(target->endRender(GLTestContext::WIDTH, GLTestContext::HEIGHT));
            EXPECT_EQ(platform::currentDC(), GLTestContext::get().dc);
            EXPECT_EQ(platform::currentContext(), GLTestContext::get().rc);
            if (point == BEFORE_BIND)
                platform::markPBufferLost(target->getPBuffer());

            // The frame after: a fresh fill shows through the texture.
            ASSERT_TRUE(fillHalves(target));
            drawTarget(target, 1.0f, 1.0f);
            // The fill after the loss must still reach the texture: red under 64, blue under 192.
            expectPixel(64, 128, {255, 0, 0, 255});
            expectPixel(192, 128, {0, 0, 255, 255});
            EXPECT_TRUE(takeGLErrors().empty());
            destroyRenderTarget(target);
        }
        // Checked once per loss point, after both kinds ran.
        EXPECT_NE(logText().find("PBufferATI::destroy() this=0x"), std::string::npos);
    }
}

TEST_F(RenderTargetTest, ClearRemovesTargetsByIdentity)
{
    ImageMgr& images = *ImageMgr::instance;
    RenderTargetMgr& targets = *RenderTargetMgr::instance;
    int imagesBefore = images.imageCount();
    Image* first = createPBuffer(32, 32);
    Image* second = createPBuffer(32, 32);
    Image* unnamed = createPBuffer(16, 16);
    ASSERT_TRUE(first && second && unnamed);
    // Two targets share the name "Glow" and differ only in alias, and the third has none, so clear
    // must find each one in the image manager by identity rather than by name.
    first->setName("Glow");
    first->setAlias("GlowA");
    second->setName("Glow");
    second->setAlias("GlowB");
    for (Image* target : {first, second, unnamed}) {
        ASSERT_TRUE(images.addImage(target));
        ASSERT_TRUE(targets.add(target));
    }
    // A null target is refused and not counted.
    EXPECT_FALSE(targets.add(nullptr));
    EXPECT_EQ(targets.targets.count, 3);

    targets.clear();
    EXPECT_EQ(targets.targets.count, 0);
    // Every target is removed from the image manager as well, leaving its count as before; three "
    // OK" lines show all three were destroyed.
    EXPECT_EQ(images.imageCount(), imagesBefore);
    std::string log = logText();
    size_t destroyed = 0;
    for (size_t at = log.find(" OK"); at != std::string::npos; at = log.find(" OK", at + 1))
        ++destroyed;
    EXPECT_EQ(destroyed, 3u);
    EXPECT_TRUE(takeGLErrors().empty());
}

TEST_F(RenderTargetTest, ClearingATargetClearsItsDepthAndStencilWhateverTheMasks)
{
    PBufferImage* target = static_cast<PBufferImage*>(createPBuffer(64, 64));
    ASSERT_NE(target, nullptr);
    ASSERT_TRUE(target->beginRender(64, 64));
    glClearDepth(0.25);
    glClearStencil(7);
    glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    ASSERT_TRUE(target->endRender(GLTestContext::WIDTH, GLTestContext::HEIGHT));
    // Depth writes off, no stencil bit writable, a scissor box elsewhere.
    glDepthMask(GL_FALSE);
    glStencilMask(0);
    glEnable(GL_SCISSOR_TEST);
    glScissor(60, 60, 1, 1);

    // clearRenderTarget must clear depth to 1 and stencil to 0 in spite of these settings, then
    // restore them, including the 0.25 depth clear value.
    clearRenderTarget(*target);

    ASSERT_TRUE(target->beginRender(64, 64));
    GLfloat depth = 0.0f;
    GLint stencil = -1;
    glReadPixels(10, 10, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    glReadPixels(10, 10, 1, 1, GL_STENCIL_INDEX, GL_INT, &stencil);
    ASSERT_TRUE(target->endRender(GLTestContext::WIDTH, GLTestContext::HEIGHT));
    EXPECT_FLOAT_EQ(depth, 1.0f);
    EXPECT_EQ(stencil, 0);
    // The state in force is as before.
    GLboolean depthWrites = GL_TRUE;
    GLint stencilMask = -1;
    GLdouble clearDepth = 0.0;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    glGetIntegerv(GL_STENCIL_WRITEMASK, &stencilMask);
    glGetDoublev(GL_DEPTH_CLEAR_VALUE, &clearDepth);
    EXPECT_FALSE(depthWrites);
    EXPECT_EQ(stencilMask, 0);
    EXPECT_DOUBLE_EQ(clearDepth, 0.25);
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    // The test puts back the defaults itself so later tests start from them.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glStencilMask(~0u);
    glClearDepth(1.0);
    glClearStencil(0);
    EXPECT_TRUE(takeGLErrors().empty());
    destroyRenderTarget(target);
}

TEST_F(RenderTargetTest, ClearingATargetLeavesTheWindowItsPictureClearColourAndViewport)
{
    PBufferATI neverMade(GL_TEXTURE_2D);
    struct Case {
        const char* name;
        PBufferImage* target;
    };
    // The same checks run for a created target and for one whose buffer was never made.
    const Case cases[] = {
        {"a target", static_cast<PBufferImage*>(createPBuffer(64, 64))},
        {"a target never made", &neverMade},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.target, nullptr);
        glViewport(0, 0, GLTestContext::WIDTH, GLTestContext::HEIGHT);
        glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
        // A clear colour and viewport that differ from the window's picture, so restoring any of
        // the three wrongly would show.
        glViewport(10, 20, 100, 50);

        clearRenderTarget(*c.target);

        GLfloat colour[4] = {};
        GLint viewport[4] = {};
        glGetFloatv(GL_COLOR_CLEAR_VALUE, colour);
        glGetIntegerv(GL_VIEWPORT, viewport);
        // Clear colour, viewport and the window's green pixel must all be as they were before the
        // call.
        EXPECT_EQ((std::vector<GLfloat>(colour, colour + 4)), (std::vector<GLfloat>{0.0f, 0.0f, 1.0f, 1.0f}));
        EXPECT_EQ((std::vector<GLint>(viewport, viewport + 4)), (std::vector<GLint>{10, 20, 100, 50}));
        expectPixel(128, 128, {0, 255, 0, 255});
    }
    glViewport(0, 0, GLTestContext::WIDTH, GLTestContext::HEIGHT);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_TRUE(takeGLErrors().empty());
    // Only the created target is destroyed; the never-made one is a local that goes out of scope.
    destroyRenderTarget(cases[0].target);
}
