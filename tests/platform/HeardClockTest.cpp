#include "platform/HeardClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

using platform::HeardClock;

namespace {

constexpr uint32_t RATE = 44100;
constexpr uint32_t FRAMES = 1024;
constexpr double PERIOD = double(FRAMES) / RATE;
constexpr double LATENCY = 0.023;
constexpr double START = 1000.0;

// A device that asks for a buffer every period of its own clock. A stall
// stops it for a while (it played silence, its requests come later from
// then on); a late callback is the mixing thread woken late once, while the
// device had enough queued.
struct Device {
    const char* name;
    double drift;       // its clock against the wall clock, 1e-6 = 1 ppm fast
    double jitter;      // seconds: callbacks woken up to this late, at random
    int stallAt;        // callback before which the device stopped (-1: none)
    double stall;       // seconds it stopped
    int lateAt;         // callback woken late without the device stopping (-1: none)
    double late;        // seconds
    int lateCount;      // callbacks in a row woken late
};

// The wall time callback k comes, and when its first frame is heard.
struct Timing {
    double call, heard;
};

Timing timing(const Device& d, int k, uint32_t& random)
{
    double heard = START + LATENCY + k * PERIOD / (1.0 + d.drift);
    if (d.stallAt >= 0 && k >= d.stallAt)
        heard += d.stall;
    random = random * 1103515245u + 12345u;
    double call = heard - LATENCY + d.jitter * double((random >> 16) & 0x7fff) / 32767.0;
    if (d.lateAt >= 0 && k >= d.lateAt && k < d.lateAt + d.lateCount)
        call += d.late;
    return {call, heard};
}

} // namespace

TEST(HeardClockTest, FollowsTheDeviceAndSkipsOnlyTheSilenceItPlayed)
{
    const Device devices[] = {
        {"steady", 0.0, 0.0, -1, 0.0, -1, 0.0, 0},
        {"jitter of 2 ms", 0.0, 0.002, -1, 0.0, -1, 0.0, 0},
        {"a stall of 54 ms", 0.0, 0.001, 600, 0.054, -1, 0.0, 0},
        {"a stall of 300 ms", 0.0, 0.001, 200, 0.3, -1, 0.0, 0},
        {"a stall under 6 ms of jitter", 0.0, 0.006, 900, 0.08, -1, 0.0, 0},
        {"one callback 15 ms late", 0.0, 0.001, -1, 0.0, 300, 0.015, 1},
        {"five callbacks 10 ms late", 0.0, 0.001, -1, 0.0, 300, 0.010, 5},
        {"500 ppm slow", -500e-6, 0.001, -1, 0.0, -1, 0.0, 0},
        {"500 ppm fast", 500e-6, 0.001, -1, 0.0, -1, 0.0, 0},
        {"slow, with a stall", -500e-6, 0.001, 2000, 0.1, -1, 0.0, 0},
    };
    const int callbacks = int(120.0 / PERIOD); // two minutes
    for (const Device& d : devices) {
        SCOPED_TRACE(d.name);
        HeardClock clock;
        clock.reset(RATE, LATENCY);
        uint32_t random = 7;
        double skipped = 0.0;
        int skips = 0, firstSkip = -1, lastSkip = -1;
        double worst = 0.0;
        for (int k = 0; k < callbacks; ++k) {
            Timing t = timing(d, k, random);
            HeardClock::Buffer buffer = clock.next(t.call, FRAMES);
            // Skips forward, and small corrections while the floor settles.
            skipped += buffer.skipped;
            if (buffer.skipped > 0.001) {
                ++skips;
                if (firstSkip < 0)
                    firstSkip = k;
                lastSkip = k;
            }
            // Where the clock puts the buffer, but while a stall settles.
            const int settled = d.stallAt + 2 * HeardClock::HISTORY + HeardClock::RECENT;
            bool settling = d.stallAt >= 0 && k >= d.stallAt && k < settled;
            if (k >= HeardClock::HISTORY && !settling)
                worst = std::fmax(worst, std::fabs(buffer.heardAt - t.heard));
        }
        EXPECT_LE(worst, 0.0015 + d.jitter / 4);
        if (d.stallAt < 0) {
            EXPECT_EQ(skips, 0);
            EXPECT_LE(std::fabs(skipped), 0.0005);
        } else {
            EXPECT_NEAR(skipped, d.stall, 0.0015);
            EXPECT_GE(firstSkip, d.stallAt);
            EXPECT_LE(firstSkip, d.stallAt + HeardClock::RECENT);
            EXPECT_LE(lastSkip, d.stallAt + 2 * HeardClock::HISTORY);
        }
    }
}

TEST(HeardClockTest, ABufferIsHeardOneLatencyAfterItWasAskedFor)
{
    HeardClock clock;
    clock.reset(RATE, LATENCY);
    // Before the first frame is mixed nothing is known but this callback.
    HeardClock::Buffer first = clock.next(START, FRAMES);
    EXPECT_DOUBLE_EQ(first.heardAt, START + LATENCY);
    EXPECT_EQ(first.skipped, 0.0);
    // An early callback (the device filling its queue) moves the schedule earlier.
    HeardClock::Buffer second = clock.next(START + PERIOD - 0.005, FRAMES);
    EXPECT_NEAR(second.heardAt, START + PERIOD + LATENCY - 0.005, 1e-9);
    // A reset starts a new schedule.
    clock.reset(RATE, 0.0);
    EXPECT_DOUBLE_EQ(clock.next(START + 50.0, FRAMES).heardAt, START + 50.0);
}
