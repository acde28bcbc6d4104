#include "platform/Window.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

intptr_t ignoreMessages(platform::Window*, unsigned, uintptr_t, intptr_t)
{
    return 0;
}

// Registering a window class starts the video layer; exits 0 when it did.
[[noreturn]] void exitWithVideo(const char* display, const char* askedDriver)
{
    setenv("DISPLAY", display, 1);
    unsetenv("WAYLAND_DISPLAY");
    if (askedDriver)
        setenv("SDL_VIDEODRIVER", askedDriver, 1);
    else
        unsetenv("SDL_VIDEODRIVER");
    platform::WindowClass windowClass;
    windowClass.name = "probe";
    windowClass.proc = ignoreMessages;
    std::_Exit(platform::registerClass(windowClass) ? 0 : 1);
}

// A display that does not answer gives no windows, not windows nobody sees
// (SDL would fall back to its offscreen driver and play the show unseen);
// an offscreen driver asked for by name is still taken.
TEST(VideoDriverDeathTest, NoDisplayGivesNoWindowsUnlessAnUnseenDriverIsAsked)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(exitWithVideo(":9871", nullptr), testing::ExitedWithCode(1), "");
    EXPECT_EXIT(exitWithVideo(":9871", "offscreen"), testing::ExitedWithCode(0), "");
}

} // namespace
