/*
 * Checks that archivePassword uses DEMO_ARCHIVE_PASSWORD when it is set and not empty, and
 * otherwise returns its built-in default.
 */
#include "core/ArchivePassword.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

TEST(ArchivePasswordTest, EnvironmentOverridesTheDefault)
{
    const char* saved = std::getenv("DEMO_ARCHIVE_PASSWORD");
    // getenv's pointer may not survive setenv, so the value is copied and restored at the end.
    std::string kept = saved ? saved : "";
    unsetenv("DEMO_ARCHIVE_PASSWORD");
    EXPECT_EQ(archivePassword(), "kamor315");
    setenv("DEMO_ARCHIVE_PASSWORD", "", 1);
    EXPECT_EQ(archivePassword(), "kamor315");
    setenv("DEMO_ARCHIVE_PASSWORD", "other secret", 1);
    EXPECT_EQ(archivePassword(), "other secret");
    if (saved)
        setenv("DEMO_ARCHIVE_PASSWORD", kept.c_str(), 1);
    else
        unsetenv("DEMO_ARCHIVE_PASSWORD");
}
