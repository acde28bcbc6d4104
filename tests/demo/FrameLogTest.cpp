/*
 * Checks that FrameLog, when the environment variable named by FrameLog::SETTING holds a path,
 * writes one line per write call. Each line holds three numbers: wall-clock seconds, show time and
 * frame seconds. The file is read back while the log still exists, to show lines are written as
 * they come. Wall times must lie between the clock readings taken before and after the log's life
 * and must not go backwards.
 */
#include "demo/FrameLog.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <sstream>

namespace {

// Seconds since the epoch from system_clock, the scale the log's first field is compared on.
double wallNow()
{
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

} // namespace

TEST(FrameLogTest, WritesOneLinePerFrameWhenTheSettingNamesAFile)
{
    TempDir dir;
    const std::string path = dir.file("frames.log");
    // Set before the FrameLog is constructed and removed only after it is destroyed.
    setenv(FrameLog::SETTING, path.c_str(), 1);
    const double before = wallNow();
    {
        FrameLog log;
        log.write(12.5f, 0.016f);
        log.write(-3.25f, 0.5f);
        // Each line is there as soon as it is written.
        std::istringstream early(readWholeFile(path));
        std::string first;
        EXPECT_TRUE(std::getline(early, first));
    }
    const double after = wallNow();
    unsetenv(FrameLog::SETTING);

    std::istringstream lines(readWholeFile(path));
    const float expected[][2] = {{12.5f, 0.016f}, {-3.25f, 0.5f}};
    double lastWall = before;
    for (const auto& frame : expected) {
        std::string line;
        ASSERT_TRUE(std::getline(lines, line));
        std::istringstream fields(line);
        double wall, show, seconds;
        std::string rest;
        ASSERT_TRUE(fields >> wall >> show >> seconds) << line;
        EXPECT_FALSE(fields >> rest) << line;
        // The 1e-6 slack allows for the wall time losing precision when printed.
        EXPECT_GE(wall, lastWall - 1e-6);
        EXPECT_LE(wall, after + 1e-6);
        EXPECT_DOUBLE_EQ(show, frame[0]);
        EXPECT_NEAR(seconds, frame[1], 1e-6);
        lastWall = wall;
    }
    std::string extra;
    EXPECT_FALSE(std::getline(lines, extra));
}
