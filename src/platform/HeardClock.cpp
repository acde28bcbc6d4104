/*
 * Keeps a ring of callback time minus the time of audio already mixed and takes its least value as
 * the device's floor. next records each callback, then starts the floor, jumps it on a stall, or
 * lets it settle to the window's least value, and reports the heard time and the silence played.
 */
#include "platform/HeardClock.h"

namespace platform {

void HeardClock::reset(uint32_t outputRate, double outputLatency)
{
    // A rate of 0 becomes 1 so that the division in next stays finite.
    rate = outputRate ? outputRate : 1;
    latency = outputLatency;
    mixedFrames = 0;
    count = 0;
    floor = 0.0;
}

// The least schedule value of the latest callbacks.
double HeardClock::least(int callbacks) const
{
    if (callbacks > count)
        callbacks = count;
    double value = schedule[(count - 1) % HISTORY];
    for (int i = 2; i <= callbacks; ++i) {
        double earlier = schedule[(count - i) % HISTORY];
        if (earlier < value)
            value = earlier;
    }
    return value;
}

HeardClock::Buffer HeardClock::next(double now, uint32_t frames)
{
    const double mixedSeconds = double(mixedFrames) / rate;
    // At 44100 Hz with 4410 frames mixed, a callback at 10.25 s records 10.15 s.
    schedule[count % HISTORY] = now - mixedSeconds;
    ++count;
    mixedFrames += frames;

    double skipped = 0.0;
    const double recent = least(RECENT);
    if (count == 1) {
        floor = recent;
    } else if (count > RECENT && settling == 0 && recent > floor + TOLERANCE) {
        floorBefore = floor;
        skipped = recent - floor;
        floor = recent;
        settling = HISTORY;
        // The earlier schedule is gone: forget it.
        for (int i = 0; i < HISTORY; ++i)
            schedule[i] = recent > schedule[i] ? recent : schedule[i];
    } else {
        double settled = least(HISTORY);
        if (settling > 0) {
            --settling;
            if (settled < floorBefore)
                settled = floorBefore;
            skipped = settled - floor;
        }
        floor = settled;
    }
    return {floor + mixedSeconds + latency, skipped};
}

} // namespace platform
