/*
 * Builds, once per test binary, a window with a 32-bit colour, 24-bit depth and 8-bit stencil
 * pixel format, plus an OpenGL context on it. It also gives the GLTest fixtures the calls they
 * share. GLTest::SetUp fails the test when no context could be made, makes the context current
 * again, drops errors left by earlier tests, and resets the viewport, the matrices and the
 * buffers. The read helpers pack pixels with one-byte alignment into RGBA structs.
 */
#include "support/GLTestContext.h"

#include <cstdlib>

namespace {
// Handles no message itself: every message goes on to the platform's default handling.
intptr_t testWindowProc(platform::Window* window, unsigned id, uintptr_t wParam, intptr_t lParam)
{
    return platform::defWindowProc(window, id, wParam, lParam);
}
}

GLTestContext& GLTestContext::get()
{
    // A function-local static, so it is built on the first call and shared by every test until the
    // binary exits.
    static GLTestContext context;
    return context;
}

GLTestContext::GLTestContext()
{
    platform::WindowDesc desc;
    desc.title = "gl test";
    desc.clientWidth = WIDTH;
    desc.clientHeight = HEIGHT;
    window = platform::createWindow(desc, testWindowProc, nullptr);
    // On this and the later early return ok stays false, so SetUp reports the failure instead of
    // drawing into nothing.
    if (!window)
        return;
    dc = platform::getDC(window);
    platform::PixelFormatDescriptor pf;
    pf.colorBits = 32;
    pf.depthBits = 24;
    pf.stencilBits = 8;
    int format = platform::choosePixelFormat(dc, pf);
    if (!format || !platform::setPixelFormat(dc, format, pf))
        return;
    rc = platform::createContext(dc);
    // ok is true only when a context was both made and made current; makeCurrent and SetUp both
    // rely on it.
    ok = rc && platform::makeCurrent(dc, rc);
}

void GLTestContext::makeCurrent()
{
    // Switches only when another context or device context has become current since, so repeated
    // calls cost a query each.
    if (ok && (platform::currentContext() != rc || platform::currentDC() != dc))
        platform::makeCurrent(dc, rc);
}

void GLTest::SetUp()
{
    GLTestContext& context = GLTestContext::get();
    ASSERT_TRUE(context.ok) << "no OpenGL context (is DISPLAY set?): " << platform::lastErrorText();
    context.makeCurrent();
    // Drops errors left by earlier tests, so a test's own takeGLErrors sees only what it caused.
    takeGLErrors();
    glViewport(0, 0, GLTestContext::WIDTH, GLTestContext::HEIGHT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDrawBuffer(GL_BACK);
    glReadBuffer(GL_BACK);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void GLTest::TearDown()
{
    GLTestContext::get().makeCurrent();
}

RGBA GLTest::readPixel(int x, int y)
{
    RGBA pixel{};
    // Byte alignment for the pack, so rows are stored one after another with no padding.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &pixel);
    return pixel;
}

std::vector<RGBA> GLTest::readPixels(int x, int y, int width, int height)
{
    // One RGBA per pixel, bottom row first; the size_t product keeps width times height from
    // overflowing int.
    std::vector<RGBA> pixels(size_t(width) * size_t(height));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

void GLTest::expectPixel(int x, int y, RGBA expected, int tolerance)
{
    RGBA got = readPixel(x, y);
    EXPECT_NEAR(got.r, expected.r, tolerance) << "red at " << x << "," << y;
    EXPECT_NEAR(got.g, expected.g, tolerance) << "green at " << x << "," << y;
    EXPECT_NEAR(got.b, expected.b, tolerance) << "blue at " << x << "," << y;
    EXPECT_NEAR(got.a, expected.a, tolerance) << "alpha at " << x << "," << y;
}

std::vector<GLenum> GLTest::takeGLErrors()
{
    std::vector<GLenum> errors;
    // Capped at 32 errors, so the loop ends even if glGetError keeps reporting one.
    for (int i = 0; i < 32; ++i) {
        GLenum e = glGetError();
        if (e == GL_NO_ERROR)
            break;
        errors.push_back(e);
    }
    return errors;
}

void GLTest::drawFullQuad()
{
    // Corners at minus and plus one cover the viewport under the identity matrices SetUp loads;
    // texture (0,0) is the bottom left corner.
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(-1, -1);
    glTexCoord2f(1, 0);
    glVertex2f(1, -1);
    glTexCoord2f(1, 1);
    glVertex2f(1, 1);
    glTexCoord2f(0, 1);
    glVertex2f(-1, 1);
    glEnd();
}
