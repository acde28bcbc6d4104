#pragma once

#include <cstdint>

namespace platform {

// Where the output's buffers fall on the wall clock. Each mix callback
// reports its wall time and frame count; the clock answers when the first
// frame of that buffer is heard, and how much silence the device played
// before it (it ran dry: the callback came too late).
//
// A device that keeps time asks for frames at its own pace, so callback time
// minus the time of the frames mixed so far stays level, but for callbacks
// woken late. Its floor over the last callbacks is the device's schedule.
// When every recent callback lies above the floor, the device has stopped
// for a while and asks on a later schedule: that rise is silence it played.
// The rise is first taken from the recent callbacks only; as the window
// fills with callbacks of the new schedule the floor settles, and the skip
// is corrected by as much (never below none). A slow drift of the floor is
// the device's own clock and is followed.
class HeardClock {
public:
    static constexpr int HISTORY = 32;          // callbacks the floor is taken over
    static constexpr int RECENT = 8;            // callbacks that must all lie above it
    static constexpr double TOLERANCE = 0.005;  // seconds; smaller rises are jitter and drift

    struct Buffer {
        double heardAt;  // wall time the buffer's first frame is heard
        double skipped;  // seconds of silence played before it; less than 0: skipped too far
    };

    // rate: output frames per second; latency: seconds from the request of
    // a buffer to the moment its first frame is heard.
    void reset(uint32_t rate, double latency);
    Buffer next(double now, uint32_t frames);

private:
    double least(int callbacks) const;

    uint32_t rate = 44100;
    double latency = 0.0;
    uint64_t mixedFrames = 0;
    double schedule[HISTORY] = {};
    int count = 0;
    double floor = 0.0;
    int settling = 0;          // callbacks left in which the floor settles after a stall
    double floorBefore = 0.0;  // the floor before the stall
};

} // namespace platform
