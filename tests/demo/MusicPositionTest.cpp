/*
 * Checks that musicBytePosition turns seconds into a byte offset within a sample's data. It counts
 * the whole frames elapsed at the sample's frequency, truncating toward zero, and multiplies by
 * bytes per frame. The result is clamped to 0 below the start or for NaN, and to the sample's
 * length past its end.
 */
#include "demo/MusicPosition.h"

#include <gtest/gtest.h>

#include <limits>

using platform::AUDIO_SAMPLE_8BITS;
using platform::AUDIO_SAMPLE_MONO;

namespace {

platform::AudioSampleInfo info(uint32_t frequency, uint32_t flags, uint32_t seconds)
{
    platform::AudioSampleInfo i;
    i.frequency = frequency;
    i.flags = flags;
    // A frame holds one sample per channel: 1 or 2 bytes by depth times 1 or 2 channels, so 16-bit
    // stereo is 4 bytes.
    uint32_t frameBytes = (flags & AUDIO_SAMPLE_8BITS ? 1 : 2) * (flags & AUDIO_SAMPLE_MONO ? 1 : 2);
    // length is in bytes: 44100 Hz for 60 s in 16-bit stereo gives 44100 × 60 × 4 = 10584000.
    i.length = frequency * seconds * frameBytes;
    return i;
}

} // namespace

TEST(MusicPosition, FramesTimesBytesPerFrame)
{
    // For example, 1.5 s at 44100 Hz is 66150 frames; the four layouts then differ only by bytes
    // per frame.
    const struct {
        const char* what;
        uint32_t flags;
        float seconds;
        uint64_t bytes;
    } cases[] = {
        {"16-bit stereo", 0, 1.5f, 66150u * 4},
        {"16-bit mono", AUDIO_SAMPLE_MONO, 1.5f, 66150u * 2},
        {"8-bit stereo", AUDIO_SAMPLE_8BITS, 1.5f, 66150u * 2},
        {"8-bit mono", AUDIO_SAMPLE_8BITS | AUDIO_SAMPLE_MONO, 1.5f, 66150u},
        {"truncated toward zero", 0, 0.00003f, 4},       // 1.32 frames
        {"the start", 0, 0.0f, 0},
        {"before the start", 0, -3.0f, 0},
        {"far before the start", 0, -1.0e30f, 0},
        {"not a number", 0, std::numeric_limits<float>::quiet_NaN(), 0},
        {"the end", 0, 60.0f, 44100u * 60 * 4},
        {"past the end", 0, 61.0f, 44100u * 60 * 4},
        {"beyond 32 bits of frames", AUDIO_SAMPLE_8BITS, 1.0e9f, 44100u * 60 * 2},
        {"infinite", 0, std::numeric_limits<float>::infinity(), 44100u * 60 * 4},
    };
    // 1e9 s at 44100 Hz is about 4.4e13 frames, beyond 32 bits, yet the result must still clamp to
    // the 8-bit stereo length.
    for (const auto& c : cases)
        EXPECT_EQ(musicBytePosition(info(44100, c.flags, 60), c.seconds), c.bytes) << c.what;
}

TEST(MusicPosition, AlwaysOnAWholeFrame)
{
    // At 22050 Hz, steps of 0.37 s give fractional frame counts, and the offset must still be a
    // multiple of the 4 bytes per frame.
    platform::AudioSampleInfo i = info(22050, 0, 10);
    for (float t = 0.0f; t < 10.0f; t += 0.37f)
        EXPECT_EQ(musicBytePosition(i, t) % 4, 0u) << t;
}
