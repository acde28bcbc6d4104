#include "support/GLTestContext.h"

// The harness itself: a cleared back buffer reads back, a drawn quad shows.
TEST_F(GLTest, ClearAndQuadReadBack)
{
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    expectPixel(10, 10, {0, 0, 255, 255});
    glColor4f(1, 0, 0, 1);
    drawFullQuad();
    expectPixel(128, 128, {255, 0, 0, 255});
    EXPECT_TRUE(takeGLErrors().empty());
}

TEST_F(GLTest, PixelFormatKeepsStencil)
{
    platform::PixelFormatDescriptor got = platform::obtainedFormat(GLTestContext::get().dc);
    EXPECT_GE(got.stencilBits, 8);
    EXPECT_GE(got.depthBits, 16);
    GLint stencil = 0;
    glGetIntegerv(GL_STENCIL_BITS, &stencil);
    EXPECT_GE(stencil, 8);
}
