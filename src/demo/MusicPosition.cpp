#include "demo/MusicPosition.h"

#include <cmath>

uint64_t musicBytePosition(const platform::AudioSampleInfo& info, float seconds)
{
    uint64_t frameBytes = 1;
    if (!(info.flags & platform::AUDIO_SAMPLE_8BITS))
        frameBytes *= 2;
    if (!(info.flags & platform::AUDIO_SAMPLE_MONO))
        frameBytes *= 2;

    // Before the start (seeking back past 0, or NaN): the first byte.
    double frames = double(info.frequency) * double(seconds);
    if (!(frames > 0.0))
        return 0;
    // Past the end: the end, also where the product would not fit in 32 bits.
    uint64_t endFrames = info.length / frameBytes;
    if (frames >= double(endFrames))
        return endFrames * frameBytes;
    uint32_t b = uint32_t(std::trunc(frames));
    return uint64_t(b) * frameBytes;
}
