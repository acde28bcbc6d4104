/*
 * Checks that clearWholeBuffer clears colour, depth and stencil over the whole window, with and
 * without a scissor test, and leaves the scissor flag and box as they were. Each pass first clears
 * everything to other values with the scissor off. It then sets an 8x8 box and new clear values,
 * so a probe outside the box that still holds the old values shows a clear cut short by the box.
 */
#include "render/WholeBufferClear.h"

#include "support/GLTestContext.h"

#include <array>

namespace {

using WholeBufferClearGLTest = GLTest;

// Each buffer is cleared over the whole window whether or not a scissor box
// is in force, and the box is as it was afterwards.
TEST_F(WholeBufferClearGLTest, ClearsTheWholeBufferAndKeepsTheScissorBox)
{
    constexpr int W = GLTestContext::WIDTH, H = GLTestContext::HEIGHT;
    // A corner pixel and one inside the box.
    const std::array<std::array<int, 2>, 2> probes{{{W - 1, H - 1}, {2, 2}}};
    for (bool boxed : {false, true}) {
        SCOPED_TRACE(boxed ? "inside a scissor box" : "without a scissor box");
        // The first clear uses values unlike the later ones, so each probe tells which clear last
        // reached it.
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClearDepth(0.25);
        glClearStencil(3);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glScissor(0, 0, 8, 8);
        if (boxed)
            glEnable(GL_SCISSOR_TEST);
        glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
        glClearDepth(1.0);
        glClearStencil(5);

        clearWholeBuffer(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

        EXPECT_EQ(bool(glIsEnabled(GL_SCISSOR_TEST)), boxed);
        GLint box[4] = {};
        glGetIntegerv(GL_SCISSOR_BOX, box);
        EXPECT_EQ((std::array<GLint, 4>{box[0], box[1], box[2], box[3]}), (std::array<GLint, 4>{0, 0, 8, 8}));
        glDisable(GL_SCISSOR_TEST);
        for (const auto& p : probes) {
            expectPixel(p[0], p[1], {0, 255, 0, 255});
            GLfloat depth = 0.0f;
            GLubyte stencil = 0;
            glReadPixels(p[0], p[1], 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
            glReadPixels(p[0], p[1], 1, 1, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, &stencil);
            EXPECT_EQ(depth, 1.0f) << "at " << p[0] << ", " << p[1];
            EXPECT_EQ(stencil, 5) << "at " << p[0] << ", " << p[1];
        }
    }
    // GL errors from both passes are collected once at the end, and there must be none.
    EXPECT_TRUE(takeGLErrors().empty());
}

} // namespace
