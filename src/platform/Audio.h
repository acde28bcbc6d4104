#pragma once

#include <cstddef>
#include <cstdint>

// Music output in the shape of a small sample-playing audio library: an
// output device, samples decoded whole from memory or a file, and one
// channel per sample that plays, pauses, stops and is positioned in bytes.
namespace platform {

struct Window;

typedef uint32_t AudioSample;   // 0: none
typedef uint32_t AudioChannel;  // 0: none

enum AudioSampleFlag : uint32_t {
    AUDIO_SAMPLE_8BITS = 1,  // one byte per sample value
    AUDIO_SAMPLE_MONO = 2,   // one channel
};

struct AudioSampleInfo {
    uint32_t frequency = 0;  // default playback frequency in Hz
    uint32_t flags = 0;      // AudioSampleFlag bits
    uint32_t length = 0;     // bytes of decoded sound at that layout
};

// Opens the output (device 1 is the default output) at the frequency; the
// window is unused here. False when there is no sound device.
bool audioInit(int device, uint32_t frequency, Window* window);
bool audioStart();
void audioFree();

// A sample from a whole file in memory or on disk (WAV, AIFF, FLAC, Ogg
// Vorbis and what else the decoder reads); 0 when it cannot be decoded.
AudioSample audioSampleLoad(const void* data, size_t length, uint32_t maxPlaybacks);
AudioSample audioSampleLoadFile(const char* path, uint32_t maxPlaybacks);
bool audioSampleGetInfo(AudioSample sample, AudioSampleInfo& info);
AudioChannel audioSampleGetChannel(AudioSample sample);
bool audioSampleFree(AudioSample sample);

// frequency in Hz (0 keeps it), volume 0..100 (-1 keeps it), pan -100..100 (-101 keeps it).
bool audioChannelSetAttributes(AudioChannel channel, int frequency, int volume, int pan);
bool audioChannelPlay(AudioChannel channel, bool restart);
bool audioChannelPause(AudioChannel channel);
bool audioChannelStop(AudioChannel channel);
// Position in bytes of the sample's layout (AudioSampleInfo); past the end stops at the end.
bool audioChannelSetPosition(AudioChannel channel, uint64_t bytes);
uint64_t audioChannelGetPosition(AudioChannel channel);

} // namespace platform
