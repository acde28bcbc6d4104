/*
 * Drives the shared Logger::instance through a file, so each test must leave it closed for the
 * next one. A section writes the same "--==[name]==--" banner when it begins and ends, and it
 * indents everything between by one more tab. Writes, sections and close return false while no
 * file is open.
 */
#include "core/Logger.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

TEST(LoggerTest, SectionsIndentsAndCut)
{
    TempDir dir;
    Logger* log = Logger::instance;
    ASSERT_NE(log, nullptr);
    std::string path = dir.file("application.log");
    ASSERT_TRUE(log->open(path));
    log->beginSection("OpenGL");
    log->beginSection("Buffers");
    log->printf("Color       : %d", 32);
    log->endSection("Buffers");
    log->line("a long text line");
    log->endSection("OpenGL");
    // The 300 characters are cut to 255 in the file.
    log->printf("%s", std::string(300, 'x').c_str());
    ASSERT_TRUE(log->close());

    const std::string golden =
        "--==[OpenGL]==--\n"
        "\t--==[Buffers]==--\n"
        "\t\tColor       : 32\n"
        "\t--==[Buffers]==--\n"
        "\ta long text line\n"
        "--==[OpenGL]==--\n" +
        std::string(255, 'x') + "\n";
    EXPECT_EQ(readWholeFile(path), golden);
}

TEST(LoggerTest, ClosedLogDropsWritesAndOpenTwiceFails)
{
    TempDir dir;
    Logger* log = Logger::instance;
    EXPECT_FALSE(log->printf("dropped %d", 1));
    EXPECT_FALSE(log->beginSection("Dropped"));
    EXPECT_FALSE(log->close());

    std::string first = dir.file("first.log");
    ASSERT_TRUE(log->open(first));
    log->beginSection("Kept");
    // A second open while a file is already open fails, keeps the first file open and creates
    // nothing.
    EXPECT_FALSE(log->open(dir.file("second.log")));
    log->printf("inside");
    log->endSection("Kept");
    // Closing here leaves the shared logger closed for later tests.
    log->close();
    EXPECT_FALSE(std::filesystem::exists(dir.file("second.log")));
    EXPECT_EQ(readWholeFile(first), "--==[Kept]==--\n\tinside\n--==[Kept]==--\n");
}

TEST(LoggerTest, UnwritablePathLeavesLogClosed)
{
    Logger* log = Logger::instance;
    // The folder does not exist, so the open fails and the logger stays closed, refusing writes.
    EXPECT_FALSE(log->open("/nonexistent-folder/application.log"));
    EXPECT_FALSE(log->isOpen());
    EXPECT_FALSE(log->line("dropped"));
}
