/*
 * Runs the extension loader against the real driver inside a GL test context. initExtensions uses
 * the default source while the logger writes to a temporary file, and the test then checks flags,
 * logged limits and the fetched function pointers. The static asserts tie the WGL pointer types to
 * the platform layer's function signatures at compile time. The fixture resets extension state in
 * TearDown before the base class destroys the context, so no flag or pointer set here carries into
 * later tests.
 */
#include "app/Extensions.h"
#include "core/Logger.h"
#include "platform/Wgl.h"
#include "support/GLTestContext.h"
#include "support/TempDir.h"

#include <cstdlib>
#include <string>
#include <type_traits>

namespace {

// The pointer types fit the functions the platform layer provides.
static_assert(std::is_same_v<decltype(&platform::wglGetExtensionsStringARB), PFNWGLGETEXTENSIONSSTRINGARBPROC>);
static_assert(std::is_same_v<decltype(&platform::wglGetExtensionsStringEXT), PFNWGLGETEXTENSIONSSTRINGEXTPROC>);
static_assert(std::is_same_v<decltype(&platform::wglSwapIntervalEXT), PFNWGLSWAPINTERVALEXTPROC>);
static_assert(std::is_same_v<decltype(&platform::wglGetSwapIntervalEXT), PFNWGLGETSWAPINTERVALEXTPROC>);

// The number after a log line's label, or -1 when the line is missing.
int logValue(const std::string& log, const std::string& label)
{
    size_t at = log.find(label);
    if (at == std::string::npos)
        return -1;
    // atoi skips the padding after the label, reads digits up to the first non-digit and gives 0
    // when none follow, which the greater-than-zero checks below then reject.
    return std::atoi(log.c_str() + at + label.size());
}

class ExtensionGLTest : public GLTest {
protected:
    void TearDown() override
    {
        // Resetting first clears flags and pointers while the context still exists; the base
        // TearDown then destroys the context.
        resetExtensions();
        GLTest::TearDown();
    }
};

TEST_F(ExtensionGLTest, InitExtensionsOnTheRealDriver)
{
    resetExtensions();
    // nullptr selects the loader's default driver source instead of a fake one.
    setExtensionSource(nullptr);
    TempDir dir;
    std::string path = dir.file("application.log");
    ASSERT_TRUE(Logger::instance->open(path));
    initExtensions();
    // Closing the log before reading the file makes sure readWholeFile sees every line
    // initExtensions wrote.
    Logger::instance->close();
    std::string log = readWholeFile(path);

    EXPECT_EQ(GL_ARB_multitexture_Flag, 1);
    EXPECT_EQ(GL_ARB_vertex_program_Flag, 1);
    EXPECT_EQ(GL_ARB_fragment_program_Flag, 1);
    EXPECT_EQ(GL_ARB_vertex_buffer_object_Flag, 1);
    EXPECT_EQ(WGL_EXT_swap_control_Flag, 1);
    EXPECT_EQ(WGL_ARB_extensions_string_Flag, 1);
    // Result lines pad the name to 32 columns, then add a tab and the outcome: the 20-character
    // WGL_EXT_swap_control gets 12 spaces.
    EXPECT_NE(log.find("WGL_EXT_swap_control            \tSUCCESS"), std::string::npos);
    EXPECT_NE(log.find("GL_ARB_multitexture             \tSUCCESS"), std::string::npos);
    // Known but never requested.
    EXPECT_EQ(GL_EXT_abgr_Flag, 0);

    EXPECT_NE(log.find("--==[GL_ARB_multitexture]==--"), std::string::npos);
    EXPECT_GT(logValue(log, "\tMax Texture Size        "), 0);
    EXPECT_GT(logValue(log, "\tMax Texture Units       "), 0);
    EXPECT_NE(log.find("--==[GL_ARB_vertex_program]==--"), std::string::npos);
    EXPECT_GT(logValue(log, "\tMax Vertex Attribs      "), 0);
    EXPECT_GT(logValue(log, "\tMax Program Matrices    "), 0);
    EXPECT_NE(log.find("--==[GL_ARB_fragment_program]==--"), std::string::npos);
    EXPECT_GT(logValue(log, "\tMax Texture Coords      "), 0);
    EXPECT_GT(logValue(log, "\tMax Texture Image Units "), 0);
    // The rectangle texture limit is only checked when that extension's flag was set.
    if (GL_EXT_texture_rectangle_Flag) {
        EXPECT_GT(logValue(log, "\tMax Rectangle Texture Size "), 0);
    }

    // The fetched pointers reach the driver.
    ASSERT_NE(glActiveTextureARB, nullptr);
    glActiveTextureARB(GL_TEXTURE1_ARB);
    GLint active = 0;
    // Reading the active unit back shows the call through the fetched pointer reached the driver.
    glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &active);
    EXPECT_EQ(active, GL_TEXTURE1_ARB);
    // Restores unit 0 so later GL calls in this test see the default state.
    glActiveTextureARB(GL_TEXTURE0_ARB);

    ASSERT_NE(glGenBuffersARB, nullptr);
    GLuint buffer = 0;
    glGenBuffersARB(1, &buffer);
    EXPECT_NE(buffer, 0u);
    EXPECT_EQ(glIsBufferARB(buffer), GL_FALSE); // named, not yet bound
    glDeleteBuffersARB(1, &buffer);

    // The WGL pointers are the platform layer's functions.
    EXPECT_EQ(reinterpret_cast<void*>(wglSwapIntervalEXT), reinterpret_cast<void*>(&platform::wglSwapIntervalEXT));
    EXPECT_EQ(reinterpret_cast<void*>(wglGetSwapIntervalEXT),
              reinterpret_cast<void*>(&platform::wglGetSwapIntervalEXT));
    // None of the calls above left an error in the driver's queue.
    EXPECT_TRUE(takeGLErrors().empty());
}

} // namespace
