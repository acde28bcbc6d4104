#include "render/OverlayProjection.h"

#include "support/GLTestContext.h"

namespace {

using OverlayProjectionTest = GLTest;

// The overlay volume maps its corners to the window's; the matrices the
// caller had come back afterwards, with the modelview matrix current.
TEST_F(OverlayProjectionTest, DrawsInTheGivenVolumeAndRestoresTheMatrices)
{
    glMatrixMode(GL_MODELVIEW);
    glTranslatef(5.0f, 0.0f, 0.0f);
    glMatrixMode(GL_PROJECTION);
    glScalef(0.5f, 0.5f, 1.0f);
    GLfloat projection[16], modelview[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);

    beginOverlayProjection(0.0, 640.0, 0.0, 480.0, -1.0, 1.0);
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    glColor3f(1.0f, 1.0f, 1.0f);
    glBegin(GL_QUADS); // the lower left quarter of the volume
    glVertex2f(0.0f, 0.0f);
    glVertex2f(320.0f, 0.0f);
    glVertex2f(320.0f, 240.0f);
    glVertex2f(0.0f, 240.0f);
    glEnd();
    endOverlayProjection();

    int w = GLTestContext::WIDTH, h = GLTestContext::HEIGHT;
    expectPixel(w / 4, h / 4, {255, 255, 255, 255});
    expectPixel(w * 3 / 4, h / 4, {0, 0, 0, 255});
    expectPixel(w / 4, h * 3 / 4, {0, 0, 0, 255});

    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    GLfloat after[16];
    glGetFloatv(GL_PROJECTION_MATRIX, after);
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(after[i], projection[i]) << i;
    glGetFloatv(GL_MODELVIEW_MATRIX, after);
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(after[i], modelview[i]) << i;
    EXPECT_TRUE(takeGLErrors().empty());
}

} // namespace
