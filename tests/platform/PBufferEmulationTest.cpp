/*
 * Tests the pbuffer layer through its WGL-style calls on the test window: which attribute lists
 * choose a format, which sizes and targets create a pbuffer, its queried size and lost flag, and
 * drawing into it and then sampling it as a texture. The two round trips draw into the pbuffer in
 * different ways. In one, the window's context is made current on the pbuffer's device context. In
 * the other, a second context is created on that device context and shares objects with the
 * window's. Each round trip must go back to the window's device context and back buffer, and reset
 * the viewport, before it reads the window's pixels.
 */
#include "platform/PBuffer.h"
#include "platform/Wgl.h"

#include "support/GLTestContext.h"

using namespace platform;

namespace {

// Attribute pairs ending in a single 0, asking for a single-buffered RGBA format with 8 bits a
// channel and 24 depth bits that can be bound as an RGBA texture; FormatChoice expects format 1
// for it.
const int pbufferFormat[] = {WGL_SUPPORT_OPENGL_ARB, 1, WGL_DRAW_TO_PBUFFER_ARB, 1, WGL_BIND_TO_TEXTURE_RGBA_ARB, 1,
                             WGL_COLOR_BITS_ARB, 32, WGL_RED_BITS_ARB, 8, WGL_GREEN_BITS_ARB, 8,
                             WGL_BLUE_BITS_ARB, 8, WGL_ALPHA_BITS_ARB, 8, WGL_DEPTH_BITS_ARB, 24,
                             WGL_DOUBLE_BUFFER_ARB, 0, 0};

// Creation attributes, ended by 0: an RGBA texture with a 2D target, no mipmaps and no
// largest-size request.
const int texture2D[] = {WGL_TEXTURE_FORMAT_ARB, WGL_TEXTURE_RGBA_ARB, WGL_TEXTURE_TARGET_ARB, WGL_TEXTURE_2D_ARB,
                         WGL_MIPMAP_TEXTURE_ARB, 0, WGL_PBUFFER_LARGEST_ARB, 0, 0};

class PBufferEmulationTest : public GLTest {
protected:
    // Asks for at most one format. The call is expected to succeed even when nothing matches, so a
    // refusal shows as a count of 0, which this returns as format 0.
    int chooseFormat(const int* attributes)
    {
        int format = 0;
        unsigned count = 0;
        EXPECT_TRUE(wglChoosePixelFormatARB(currentDC(), attributes, nullptr, 1, &format, &count));
        return count == 1 ? format : 0;
    }

    // Draws the whole viewport with texture coordinates 0..repeat and the texture bound.
    void drawTexturedQuad(float repeat)
    {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // Maps the quad's 0..1 corners onto the whole viewport. The identity is loaded again after
        // the quad so the projection is left as it was before this ran.
        glOrtho(0, 1, 0, 1, -1, 1);
        // White, so the texture's own colours reach the window under the default modulate mode.
        glColor4f(1, 1, 1, 1);
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0);
        glVertex2f(0, 0);
        glTexCoord2f(repeat, 0);
        glVertex2f(1, 0);
        glTexCoord2f(repeat, repeat);
        glVertex2f(1, 1);
        glTexCoord2f(0, repeat);
        glVertex2f(0, 1);
        glEnd();
        glLoadIdentity();
    }

    // Fills the pbuffer: left half red, right half blue.
    void fillHalves(int size)
    {
        glViewport(0, 0, size, size);
        glClearColor(1, 0, 0, 1);
        // Red everywhere first, depth and stencil cleared too; the scissor then keeps the blue
        // clear to the right half, e.g. columns 32..63 of a 64-wide pbuffer.
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glEnable(GL_SCISSOR_TEST);
        glScissor(size / 2, 0, size / 2, size);
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    }
};

} // namespace

TEST_F(PBufferEmulationTest, FormatChoice)
{
    EXPECT_EQ(chooseFormat(pbufferFormat), 1);
    const int doubleBuffered[] = {WGL_DRAW_TO_PBUFFER_ARB, 1, WGL_DOUBLE_BUFFER_ARB, 1, 0};
    // Each refused list comes back as format 0, not as an error.
    EXPECT_EQ(chooseFormat(doubleBuffered), 0);
    const int tooDeep[] = {WGL_DEPTH_BITS_ARB, 32, 0};
    EXPECT_EQ(chooseFormat(tooDeep), 0);
    const int unknown[] = {0x9999, 1, 0};
    EXPECT_EQ(chooseFormat(unknown), 0);
}

TEST_F(PBufferEmulationTest, SizesAndTargets)
{
    DeviceContext* window = currentDC();
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    // A width of zero, a negative width, a width past GL_MAX_TEXTURE_SIZE and format 0 each give
    // no pbuffer.
    EXPECT_EQ(wglCreatePbufferARB(window, 1, 0, 64, texture2D), nullptr);
    EXPECT_EQ(wglCreatePbufferARB(window, 1, -4, 64, texture2D), nullptr);
    EXPECT_EQ(wglCreatePbufferARB(window, 1, maxSize + 1, 64, texture2D), nullptr);
    EXPECT_EQ(wglCreatePbufferARB(window, 0, 64, 64, texture2D), nullptr);
    const int rectangle[] = {WGL_TEXTURE_FORMAT_ARB, WGL_TEXTURE_RGBA_ARB, WGL_TEXTURE_TARGET_ARB, 0x20A2, 0};
    EXPECT_EQ(wglCreatePbufferARB(window, 1, 64, 64, rectangle), nullptr);

    // Width and height differ here so a swapped query would show.
    PBuffer* p = wglCreatePbufferARB(window, 1, 64, 32, texture2D);
    ASSERT_NE(p, nullptr);
    int width = 0, height = 0, lost = 1;
    EXPECT_TRUE(wglQueryPbufferARB(p, WGL_PBUFFER_WIDTH_ARB, &width));
    EXPECT_TRUE(wglQueryPbufferARB(p, WGL_PBUFFER_HEIGHT_ARB, &height));
    EXPECT_TRUE(wglQueryPbufferARB(p, WGL_PBUFFER_LOST_ARB, &lost));
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 32);
    EXPECT_EQ(lost, 0);
    // The lost flag reads 0 until it is set; a second destroy of the same pbuffer reports failure.
    markPBufferLost(p);
    EXPECT_TRUE(wglQueryPbufferARB(p, WGL_PBUFFER_LOST_ARB, &lost));
    EXPECT_EQ(lost, 1);
    EXPECT_TRUE(wglDestroyPbufferARB(p));
    EXPECT_FALSE(wglDestroyPbufferARB(p));
    EXPECT_TRUE(takeGLErrors().empty());
}

// The window's own context drawing into the pbuffer, then sampling it
// through a texture name of its own whose wrap mode holds.
TEST_F(PBufferEmulationTest, MakeCurrentReadRoundTrip)
{
    DeviceContext* window = currentDC();
    RenderContext* rc = currentContext();
    PBuffer* p = wglCreatePbufferARB(window, 1, 64, 64, texture2D);
    ASSERT_NE(p, nullptr);
    DeviceContext* pdc = wglGetPbufferDCARB(p);
    ASSERT_NE(pdc, nullptr);

    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Wrap and filter belong to the test's own texture name. After the pbuffer is bound to that
    // name, the repeat still holds and the bound name stays the same.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    // Draw and read both go to the pbuffer's device context. The pbuffer has no back buffer, so
    // drawing and reading use its front buffer; the viewport set by fillHalves is reset
    // afterwards.
    ASSERT_TRUE(wglMakeContextCurrentARB(pdc, pdc, rc));
    EXPECT_EQ(currentDC(), pdc);
    EXPECT_EQ(wglGetCurrentReadDCARB(), pdc);
    drawAndReadBuffer(GL_FRONT);
    fillHalves(64);
    ASSERT_TRUE(wglMakeContextCurrentARB(window, window, rc));
    drawAndReadBuffer(GL_BACK);
    glViewport(0, 0, GLTestContext::WIDTH, GLTestContext::HEIGHT);
    EXPECT_TRUE(takeGLErrors().empty());

    // Untouched by the pbuffer's drawing.
    expectPixel(5, 5, {0, 0, 0, 255});  // the window has no alpha bits

    glEnable(GL_TEXTURE_2D);
    ASSERT_TRUE(wglBindTexImageARB(p, WGL_FRONT_LEFT_ARB));
    drawTexturedQuad(2.0f);  // two repeats: red, blue, red, blue across
    EXPECT_TRUE(wglReleaseTexImageARB(p, WGL_FRONT_LEFT_ARB));
    EXPECT_TRUE(wglReleaseTexImageARB(p, WGL_FRONT_LEFT_ARB));  // not bound: harmless
    glDisable(GL_TEXTURE_2D);
    // Coordinates 0..2 across the width give quarters that alternate red and blue.
    expectPixel(32, 128, {255, 0, 0, 255});
    expectPixel(96, 128, {0, 0, 255, 255});
    expectPixel(160, 128, {255, 0, 0, 255});
    expectPixel(224, 128, {0, 0, 255, 255});
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLuint(bound), texture);

    glDeleteTextures(1, &texture);
    EXPECT_TRUE(wglDestroyPbufferARB(p));
    EXPECT_TRUE(takeGLErrors().empty());
}

// A second context of its own, sharing objects with the window's.
TEST_F(PBufferEmulationTest, OwnSharedContextRoundTrip)
{
    DeviceContext* window = currentDC();
    RenderContext* rc = currentContext();
    PBuffer* p = wglCreatePbufferARB(window, 1, 64, 64, texture2D);
    ASSERT_NE(p, nullptr);
    DeviceContext* pdc = wglGetPbufferDCARB(p);
    RenderContext* prc = createContext(pdc);
    ASSERT_NE(prc, nullptr);
    // Creating and sharing the second context leaves the window's context current.
    EXPECT_TRUE(shareLists(rc, prc));
    EXPECT_EQ(currentContext(), rc);

    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // With clamping, coordinates past 1 take the edge texel, so everything right of the first
    // quarter is blue.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    ASSERT_TRUE(makeCurrent(pdc, prc));
    drawAndReadBuffer(GL_FRONT);
    fillHalves(64);
    EXPECT_TRUE(takeGLErrors().empty());
    ASSERT_TRUE(makeCurrent(window, rc));
    drawAndReadBuffer(GL_BACK);
    glViewport(0, 0, GLTestContext::WIDTH, GLTestContext::HEIGHT);

    glEnable(GL_TEXTURE_2D);
    ASSERT_TRUE(wglBindTexImageARB(p, WGL_FRONT_LEFT_ARB));
    drawTexturedQuad(2.0f);  // clamped: red, then blue to the edge
    wglReleaseTexImageARB(p, WGL_FRONT_LEFT_ARB);
    glDisable(GL_TEXTURE_2D);
    expectPixel(32, 128, {255, 0, 0, 255});
    expectPixel(96, 128, {0, 0, 255, 255});
    expectPixel(160, 128, {0, 0, 255, 255});
    expectPixel(224, 128, {0, 0, 255, 255});

    // Deleting the second context, which is not current, leaves the window's context current.
    EXPECT_TRUE(deleteContext(prc));
    EXPECT_EQ(currentContext(), rc);
    glDeleteTextures(1, &texture);
    EXPECT_TRUE(wglDestroyPbufferARB(p));
    EXPECT_TRUE(takeGLErrors().empty());
}
