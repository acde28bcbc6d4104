/*
 * Tests reading the demo's setup file. SetupFile::parse takes Title, Credits, Music and Archive
 * from the lines that contain them, with later lines overwriting earlier ones. expandLineBreaks
 * turns backslash-n into a line feed. DemoApp reads setup.ini from the working folder and falls
 * back to its built-in title and credits without it; its screen settings do not depend on the
 * file.
 */
#include "demo/DemoApp.h"
#include "demo/SetupFile.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace {

// One setup text and the four values parse must leave; an empty string means the key was never
// set.
struct SetupCase {
    const char* what;
    const char* text;
    const char* title;
    const char* credits;
    const char* music;
    const char* archive;
};

// The two one-line cases show that a line sets a single key, Title before Music, whichever order
// the keys have in the line.
const SetupCase setupCases[] = {
    {"all four keys", "Title \"T\"\nCredits \"C\"\nMusic \"data\\music.ogg\"\nArchive \"show.zip\"\n", "T", "C",
     "data\\music.ogg", "show.zip"},
    // The value is the text between the line's first and last double quote.
    {"title and music on one line: only the title", "Title \"T\" Music \"m.ogg\"\n", "T\" Music \"m.ogg", "", "",
     ""},
    {"music before title on one line: still the title", "Music \"m\" Title \"T\"\n", "m\" Title \"T", "", "", ""},
    {"a later line overwrites", "Title \"first\"\nTitle \"second\"\n", "second", "", "", ""},
    {"lines without a key are ignored", "Name \"x\"\n; Title \"comment\"\n\nTitle\t\"tab\"\n", "tab", "", "", ""},
    {"credits keep their backslash-n as read", "Credits \"a\\nb\"\n", "", "a\\nb", "", ""},
    {"an empty archive value", "Archive \"\"\n", "", "", "", ""},
};

} // namespace

// A fresh SetupFile per case. The comment line becomes empty and matches nothing, and the tab
// after Title reads as a blank, so "Title " still matches.
TEST(SetupFile, KeysInTheirOrderAndLaterLinesOverwrite)
{
    for (const SetupCase& c : setupCases) {
        SetupFile setup;
        std::istringstream in(c.text);
        setup.parse(in);
        EXPECT_EQ(setup.title, c.title) << c.what;
        EXPECT_EQ(setup.credits, c.credits) << c.what;
        EXPECT_EQ(setup.music, c.music) << c.what;
        EXPECT_EQ(setup.archive, c.archive) << c.what;
    }
}

TEST(SetupFile, BackslashNBecomesALineBreak)
{
    EXPECT_EQ(SetupFile::expandLineBreaks("a\\nb\\n"), "a\nb\n");
    // A backslash escapes nothing: in \\n the second backslash and the n still become a line feed,
    // while \t and a lone trailing backslash are left as they are.
    EXPECT_EQ(SetupFile::expandLineBreaks("\\\\n \\t \\"), "\\\n \\t \\");
    EXPECT_EQ(SetupFile::expandLineBreaks("plain"), "plain");
}

// The demo reads "setup.ini" from the working folder.
class DemoSetupTest : public ::testing::Test {
protected:
    // The empty temporary folder means DemoApp finds setup.ini only when a test writes it there.
    void SetUp() override
    {
        saved = std::filesystem::current_path();
        std::filesystem::current_path(dir.path());
    }
    void TearDown() override { std::filesystem::current_path(saved); }

    TempDir dir;
    std::filesystem::path saved;
};

TEST_F(DemoSetupTest, WithoutTheFileTheBuiltInTitleAndCreditsAndTheDialog)
{
    DemoApp app;
    // readSetup reports false when setup.ini is missing.
    EXPECT_FALSE(app.readSetup());
    const AppSettings& s = app.getSettings();
    EXPECT_EQ(s.title, DemoApp::DEFAULT_TITLE);
    EXPECT_EQ(s.credits, DemoApp::DEFAULT_CREDITS);
    EXPECT_TRUE(s.showSetup);
    EXPECT_FALSE(s.fullscreen);
    EXPECT_EQ(app.getMusic(), "");
    EXPECT_EQ(app.getArchive(), "");
}

TEST_F(DemoSetupTest, TheFileGivesTitleCreditsWithLineBreaksMusicAndArchive)
{
    dir.write("setup.ini", "Title \"Show\"\nCredits \"one\\ntwo\"\nMusic \"tune.ogg\"\nArchive \"data.zip\"\n");
    // The file is read while DemoApp is constructed, so it is written first and readSetup is never
    // called here.
    DemoApp app;
    const AppSettings& s = app.getSettings();
    EXPECT_EQ(s.title, "Show");
    // Unlike SetupFile's credits, which keep backslash-n as read, the app's credits have it turned
    // into a line feed.
    EXPECT_EQ(s.credits, "one\ntwo");
    EXPECT_EQ(app.getMusic(), "tune.ogg");
    EXPECT_EQ(app.getArchive(), "data.zip");
    // The settings are the same with or without the file.
    EXPECT_EQ(s.width, 640);
    EXPECT_EQ(s.height, 480);
    EXPECT_EQ(s.colorBits, 32);
    EXPECT_EQ(s.depthBits, 32);
    EXPECT_EQ(s.stencilBits, 8);
    EXPECT_EQ(s.accumBits, 0);
    EXPECT_EQ(s.refreshRate, -1);
    EXPECT_TRUE(s.showSetup);
}
