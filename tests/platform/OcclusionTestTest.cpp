// The HP occlusion test on ARB occlusion queries: the extension string
// names it, and one point drawn with the test enabled gives a boolean.
#include "platform/GLContext.h"
#include "platform/OcclusionTest.h"

#include "support/GLTestContext.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <string>

namespace {

class OcclusionTestTest : public GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        ASSERT_TRUE(platform::occlusionTestSupported()) << "the driver has no ARB occlusion queries";
        platform::occlusionTestResult(); // starts cleared
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
    }
    void TearDown() override
    {
        glDisable(GL_DEPTH_TEST);
        EXPECT_TRUE(takeGLErrors().empty());
        GLTest::TearDown();
    }
    // A quad over the whole view at depth z (−1 near, 1 far).
    static void wall(float z)
    {
        glBegin(GL_QUADS);
        glVertex3f(-1, -1, z);
        glVertex3f(1, -1, z);
        glVertex3f(1, 1, z);
        glVertex3f(-1, 1, z);
        glEnd();
    }
    static bool testPoint(float x, float y, float z)
    {
        platform::setOcclusionTest(true);
        glBegin(GL_POINTS);
        glVertex3f(x, y, z);
        glEnd();
        platform::setOcclusionTest(false);
        return platform::occlusionTestResult();
    }
};

TEST_F(OcclusionTestTest, TheExtensionStringNamesIt)
{
    std::string extensions = platform::glExtensionString();
    EXPECT_NE((" " + extensions + " ").find(" GL_HP_occlusion_test "), std::string::npos);
    EXPECT_NE(extensions.find("GL_ARB_occlusion_query"), std::string::npos);
}

TEST_F(OcclusionTestTest, APointBehindAWallFailsAndOneInFrontPasses)
{
    wall(0.0f);
    EXPECT_FALSE(testPoint(0.1f, 0.1f, 0.5f));
    EXPECT_TRUE(testPoint(0.1f, 0.1f, -0.5f));
    // Outside the view nothing is drawn.
    EXPECT_FALSE(testPoint(3.0f, 0.0f, -0.5f));
}

TEST_F(OcclusionTestTest, ReadingClearsTheResultAndEveryEnabledSpanCounts)
{
    platform::setOcclusionTest(true);
    glBegin(GL_POINTS);
    glVertex3f(0.0f, 0.0f, 0.0f);
    glEnd();
    platform::setOcclusionTest(false);
    // Hidden points in a second span do not clear what the first found.
    wall(-0.9f);
    platform::setOcclusionTest(true);
    platform::setOcclusionTest(true); // twice: one test
    glBegin(GL_POINTS);
    glVertex3f(0.0f, 0.0f, 0.0f);
    glEnd();
    platform::setOcclusionTest(false);
    platform::setOcclusionTest(false);
    EXPECT_TRUE(platform::occlusionTestResult());
    EXPECT_FALSE(platform::occlusionTestResult());
    // Nothing drawn while enabled.
    platform::setOcclusionTest(true);
    platform::setOcclusionTest(false);
    EXPECT_FALSE(platform::occlusionTestResult());
}

} // namespace
