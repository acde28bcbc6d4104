/*
 * Checks the display-mode list helpers. scanModeEntry parses an entry of the form "WxH B BPP (F
 * Hz)" into four int references, modeEntryText writes a mode back in that same form, and
 * isListedMode decides which modes the list shows.
 */
#include "app/ModeList.h"

#include <gtest/gtest.h>

#include <string>

namespace {
struct ScanCase {
    const char* text;
    int width, height, bitsPerPixel, frequency;
};

// Each field starts at the dialog's defaults: 640, 480, 32, 0.
const ScanCase scanCases[] = {
    {"1024x768 16 BPP (60 Hz)", 1024, 768, 16, 60},
    {"1280x1024 32 BPP (0 Hz)", 1280, 1024, 32, 0},
    {"", 640, 480, 32, 0},           // no entry selected
    {"800x600", 800, 600, 32, 0},     // fields that do not scan keep their value
    {"garbage", 640, 480, 32, 0},
};
} // namespace

TEST(ModeList, ScansEntries)
{
    for (const ScanCase& c : scanCases) {
        // Each case starts from the same values the table's expectations assume, so a case that
        // scans nothing must come back with exactly these.
        int width = 640, height = 480, bitsPerPixel = 32, frequency = 0;
        scanModeEntry(c.text, width, height, bitsPerPixel, frequency);
        EXPECT_EQ(width, c.width) << c.text;
        EXPECT_EQ(height, c.height) << c.text;
        EXPECT_EQ(bitsPerPixel, c.bitsPerPixel) << c.text;
        EXPECT_EQ(frequency, c.frequency) << c.text;
    }
}

TEST(ModeList, EntryTextScansBack)
{
    // Formatting and then scanning must give back the mode unchanged, so the two functions agree
    // on one text form.
    platform::DisplayMode mode{1024, 768, 16, 60};
    std::string text = modeEntryText(mode);
    EXPECT_EQ(text, "1024x768 16 BPP (60 Hz)");
    platform::DisplayMode back{640, 480, 32, 0};
    scanModeEntry(text.c_str(), back.width, back.height, back.bitsPerPixel, back.frequency);
    EXPECT_EQ(back.width, 1024);
    EXPECT_EQ(back.height, 768);
    EXPECT_EQ(back.bitsPerPixel, 16);
    EXPECT_EQ(back.frequency, 60);
}

TEST(ModeList, ListsWideModesOfMoreThanEightBits)
{
    struct FilterCase {
        platform::DisplayMode mode;
        bool listed;
    };
    // The cases sit on the edges: 9 bits is listed but 8 is not, and 639 wide is refused while 640
    // is listed.
    const FilterCase cases[] = {
        {{640, 480, 16, 60}, true},
        {{1024, 768, 32, 75}, true},
        {{640, 480, 9, 60}, true},
        {{640, 480, 8, 60}, false},
        {{1024, 768, 4, 60}, false},
        {{639, 480, 32, 60}, false},
        {{320, 200, 32, 70}, false},
    };
    for (const FilterCase& c : cases)
        EXPECT_EQ(isListedMode(c.mode), c.listed) << modeEntryText(c.mode);
}
