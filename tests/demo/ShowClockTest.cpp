#include "demo/ShowClock.h"

#include <gtest/gtest.h>

// Show time runs at `rate` times real time while the keys are held for 100
// frames of 10 ms each.
TEST(ShowClock, SeekingKeysSetTheSpeedOfTheShow)
{
    const struct {
        const char* what;
        bool left, right, shift;
        float rate;
    } cases[] = {
        {"no key", false, false, false, 1.0f},
        {"Left holds the clock", true, false, false, 0.0f},
        {"Shift+Left runs backwards at nine times", true, false, true, -9.0f},
        {"Right runs at eleven times", false, true, false, 11.0f},
        {"Shift+Right runs at fifty-one times", false, true, true, 51.0f},
        {"Left wins over Right", true, true, false, 0.0f},
        {"Shift alone seeks nothing", false, false, true, 1.0f},
    };
    for (const auto& c : cases) {
        ShowClock clock;
        clock.timeOffset = 2.0f;
        double elapsed = 0.0;
        const float dt = 0.01f;
        float begin = clock.showTime(elapsed);
        bool acted = false;
        for (int frame = 0; frame < 100; ++frame) {
            elapsed += dt;
            acted = clock.seek(dt, c.left, c.right, c.shift);
        }
        EXPECT_NEAR(clock.showTime(elapsed) - begin, c.rate * 1.0f, 1e-3) << c.what;
        EXPECT_EQ(acted, c.left || c.right) << c.what;
    }
}

TEST(ShowClock, TheShowEndsOnlyBeyondItsEnd)
{
    ShowClock clock;
    clock.endTime = 30.0f;
    EXPECT_FALSE(clock.ended(29.9f));
    EXPECT_FALSE(clock.ended(30.0f));
    EXPECT_TRUE(clock.ended(30.001f));
    // An empty timeline ends on the first frame.
    ShowClock empty;
    EXPECT_FALSE(empty.ended(0.0f));
    EXPECT_TRUE(empty.ended(0.0001f));
    // Seeking before the start is a valid show time.
    ShowClock back;
    back.timeOffset = -5.0f;
    EXPECT_FLOAT_EQ(back.showTime(1.0), -4.0f);
}
