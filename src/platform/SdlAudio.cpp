#include "platform/Audio.h"

#include "platform/HeardClock.h"
#include "platform/SndfileDecoder.h"

#include <SDL.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

// The output is one SDL device in 16-bit stereo; its callback mixes every
// playing channel into it. Channel state is changed only with the device
// locked, so the callback sees each change whole.
//
// On a device that plays in real time, a position that is set is the one
// heard at the moment it is set: the first buffer mixed after it starts as
// far on as the wall clock will have run by the time that buffer is heard,
// and silence the device played when it ran dry is skipped.
namespace {

constexpr int MIX_FRAMES = 1024;

struct Channel {
    platform::AudioChannel handle = 0;
    bool playing = false;
    uint64_t position = 0;  // frame index in the high 32 bits, fraction in the low ones
    uint32_t frequency = 0;
    int volume = 100;
    int pan = 0;
    bool anchored = false;  // the position is the one heard at anchorTime
    double anchorTime = 0.0;
};

struct Sample {
    platform::AudioSample handle = 0;
    platform::DecodedSound sound;
    Channel channel;
};

struct Output {
    SDL_AudioDeviceID device = 0;
    uint32_t rate = 0;
    bool realTime = false;  // plays at the wall clock's pace (not to a file, not into nothing)
    platform::HeardClock heard;
    std::vector<std::unique_ptr<Sample>> samples;
    uint32_t lastHandle = 0;
    int32_t mix[MIX_FRAMES * 2];
};

Output output;

struct DeviceLock {
    SDL_AudioDeviceID device;
    DeviceLock() : device(output.device)
    {
        if (device)
            SDL_LockAudioDevice(device);
    }
    ~DeviceLock()
    {
        if (device)
            SDL_UnlockAudioDevice(device);
    }
};

double wallClock()
{
    return double(SDL_GetPerformanceCounter()) / double(SDL_GetPerformanceFrequency());
}

void anchor(Channel& channel)
{
    channel.anchored = true;
    channel.anchorTime = wallClock();
}

// Moves the channel on (or back) by so many seconds of its frequency, in
// whole frames (the fraction it has stays, so a channel at the output's rate
// keeps its values exact), within the sound.
void advance(Channel& channel, uint64_t count, double seconds)
{
    const double frames = std::round(seconds * channel.frequency);
    const uint64_t end = count << 32;
    if (frames >= double(count)) {
        channel.position = end;
    } else if (frames <= -double(count)) {
        channel.position = 0;
    } else if (frames > 0.0) {
        const uint64_t step = uint64_t(frames) << 32;
        channel.position = step > end - channel.position ? end : channel.position + step;
    } else if (frames < 0.0) {
        const uint64_t step = uint64_t(-frames) << 32;
        channel.position = step > channel.position ? 0 : channel.position - step;
    }
}

Sample* findSample(platform::AudioSample handle)
{
    for (auto& sample : output.samples)
        if (handle && sample->handle == handle)
            return sample.get();
    return nullptr;
}

Sample* findChannel(platform::AudioChannel handle)
{
    for (auto& sample : output.samples)
        if (handle && sample->channel.handle == handle)
            return sample.get();
    return nullptr;
}

// Value of one channel of one frame, scaled to 16 bits.
int32_t valueAt(const platform::DecodedSound& sound, uint64_t frame, uint32_t channel)
{
    const uint8_t* at = sound.data.data() + (frame * sound.channels + channel) * sound.bytesPerValue;
    if (sound.bytesPerValue == 1)
        return int32_t(int8_t(*at)) * 256;
    int16_t value;
    SDL_memcpy(&value, at, 2);
    return value;
}

int32_t interpolate(int32_t a, int32_t b, uint32_t fraction)
{
    return a + int32_t((int64_t(b - a) * int64_t(fraction >> 16)) / 65536);
}

void mixChannel(Sample& sample, int32_t* mix, int frames)
{
    Channel& channel = sample.channel;
    const platform::DecodedSound& sound = sample.sound;
    const uint64_t count = sound.frames();
    const uint64_t end = count << 32;
    const uint64_t step = (uint64_t(channel.frequency) << 32) / output.rate;
    // Gains out of 10000: volume times the pan's attenuation of the far side.
    const int32_t leftGain = channel.volume * (channel.pan > 0 ? 100 - channel.pan : 100);
    const int32_t rightGain = channel.volume * (channel.pan < 0 ? 100 + channel.pan : 100);
    for (int i = 0; i < frames; ++i) {
        uint64_t frame = channel.position >> 32;
        if (frame >= count) {
            channel.position = end;
            channel.playing = false;
            return;
        }
        uint32_t fraction = uint32_t(channel.position);
        uint64_t next = frame + 1 < count ? frame + 1 : frame;
        int32_t left = interpolate(valueAt(sound, frame, 0), valueAt(sound, next, 0), fraction);
        int32_t right = sound.channels == 2
            ? interpolate(valueAt(sound, frame, 1), valueAt(sound, next, 1), fraction)
            : left;
        mix[2 * i] += left * leftGain / 10000;
        mix[2 * i + 1] += right * rightGain / 10000;
        channel.position = step > end - channel.position ? end : channel.position + step;
    }
}

// Where each playing channel must be for the buffer about to be mixed.
void placeChannels(uint32_t frames)
{
    if (!output.realTime) {
        for (auto& sample : output.samples)
            sample->channel.anchored = false;
        return;
    }
    platform::HeardClock::Buffer buffer = output.heard.next(wallClock(), frames);
    for (auto& sample : output.samples) {
        Channel& channel = sample->channel;
        if (!channel.playing)
            continue;
        if (channel.anchored)
            advance(channel, sample->sound.frames(), std::fmax(0.0, buffer.heardAt - channel.anchorTime));
        else
            advance(channel, sample->sound.frames(), buffer.skipped);
        channel.anchored = false;
    }
}

void SDLCALL mixAudio(void*, Uint8* stream, int length)
{
    int16_t* out = reinterpret_cast<int16_t*>(stream);
    int frames = length / 4;
    placeChannels(uint32_t(frames));
    while (frames > 0) {
        int piece = frames < MIX_FRAMES ? frames : MIX_FRAMES;
        SDL_memset(output.mix, 0, sizeof(int32_t) * 2 * size_t(piece));
        for (auto& sample : output.samples)
            if (sample->channel.playing)
                mixChannel(*sample, output.mix, piece);
        for (int i = 0; i < piece * 2; ++i) {
            int32_t value = output.mix[i];
            out[i] = int16_t(value > 32767 ? 32767 : value < -32768 ? -32768 : value);
        }
        out += piece * 2;
        frames -= piece;
    }
}

platform::AudioSample addSample(platform::DecodedSound& sound)
{
    std::unique_ptr<Sample> sample(new Sample);
    sample->sound = std::move(sound);
    sample->channel.frequency = sample->sound.frequency;
    DeviceLock lock;
    output.lastHandle += 2;
    sample->handle = output.lastHandle - 1;
    sample->channel.handle = output.lastHandle;
    output.samples.push_back(std::move(sample));
    return output.lastHandle - 1;
}

} // namespace

namespace platform {

bool audioInit(int device, uint32_t frequency, Window*)
{
    if (output.device || (device != 1 && device != -1) || frequency == 0 || frequency > INT_MAX)
        return false;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    SDL_AudioSpec wanted;
    SDL_zero(wanted);
    wanted.freq = int(frequency);
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = MIX_FRAMES;
    wanted.callback = mixAudio;
    SDL_AudioSpec obtained;
    output.rate = frequency;
    output.device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (!output.device) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    // SDL tells no driver latency. A buffer is asked for once the device has
    // room for it and is heard after what the device still holds, between
    // none and one obtained buffer: the output latency is taken as half of
    // one. The disk driver writes each buffer as it is mixed, the dummy one
    // drops it; neither keeps time.
    const char* driver = SDL_GetCurrentAudioDriver();
    output.realTime = driver && std::strcmp(driver, "disk") != 0 && std::strcmp(driver, "dummy") != 0;
    output.heard.reset(frequency, double(obtained.samples) / 2.0 / frequency);
    return true;
}

bool audioStart()
{
    if (!output.device)
        return false;
    SDL_PauseAudioDevice(output.device, 0);
    return true;
}

void audioFree()
{
    if (output.device) {
        SDL_CloseAudioDevice(output.device);
        output.device = 0;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    output.samples.clear();
}

AudioSample audioSampleLoad(const void* data, size_t length, uint32_t maxPlaybacks)
{
    DecodedSound sound;
    if (maxPlaybacks == 0 || !decodeSound(data, length, sound))
        return 0;
    return addSample(sound);
}

AudioSample audioSampleLoadFile(const char* path, uint32_t maxPlaybacks)
{
    DecodedSound sound;
    if (maxPlaybacks == 0 || !decodeSoundFile(path, sound))
        return 0;
    return addSample(sound);
}

bool audioSampleGetInfo(AudioSample sample, AudioSampleInfo& info)
{
    const Sample* found = findSample(sample);
    if (!found)
        return false;
    info.frequency = found->sound.frequency;
    info.flags = (found->sound.bytesPerValue == 1 ? uint32_t(AUDIO_SAMPLE_8BITS) : 0u)
        | (found->sound.channels == 1 ? uint32_t(AUDIO_SAMPLE_MONO) : 0u);
    info.length = uint32_t(found->sound.data.size());
    return true;
}

AudioChannel audioSampleGetChannel(AudioSample sample)
{
    const Sample* found = findSample(sample);
    return found ? found->channel.handle : 0;
}

bool audioSampleFree(AudioSample sample)
{
    DeviceLock lock;
    for (auto it = output.samples.begin(); it != output.samples.end(); ++it) {
        if (sample && (*it)->handle == sample) {
            output.samples.erase(it);
            return true;
        }
    }
    return false;
}

bool audioChannelSetAttributes(AudioChannel channel, int frequency, int volume, int pan)
{
    if (frequency < 0 || (volume != -1 && (volume < 0 || volume > 100))
        || (pan != -101 && (pan < -100 || pan > 100)))
        return false;
    DeviceLock lock;
    Sample* found = findChannel(channel);
    if (!found)
        return false;
    if (frequency)
        found->channel.frequency = uint32_t(frequency);
    if (volume != -1)
        found->channel.volume = volume;
    if (pan != -101)
        found->channel.pan = pan;
    return true;
}

bool audioChannelPlay(AudioChannel channel, bool restart)
{
    DeviceLock lock;
    Sample* found = findChannel(channel);
    if (!found)
        return false;
    Channel& state = found->channel;
    if (restart) {
        state.position = 0;
        anchor(state);
    } else if (state.anchored && !state.playing) {
        // Set while paused: heard from now on.
        anchor(state);
    }
    state.playing = true;
    return true;
}

bool audioChannelPause(AudioChannel channel)
{
    DeviceLock lock;
    Sample* found = findChannel(channel);
    if (!found)
        return false;
    found->channel.playing = false;
    return true;
}

bool audioChannelStop(AudioChannel channel)
{
    DeviceLock lock;
    Sample* found = findChannel(channel);
    if (!found)
        return false;
    found->channel.playing = false;
    found->channel.position = 0;
    found->channel.anchored = false;
    return true;
}

bool audioChannelSetPosition(AudioChannel channel, uint64_t bytes)
{
    DeviceLock lock;
    Sample* found = findChannel(channel);
    if (!found)
        return false;
    uint64_t frame = bytes / found->sound.frameBytes();
    uint64_t count = found->sound.frames();
    found->channel.position = (frame < count ? frame : count) << 32;
    anchor(found->channel);
    return true;
}

uint64_t audioChannelGetPosition(AudioChannel channel)
{
    DeviceLock lock;
    const Sample* found = findChannel(channel);
    if (!found)
        return 0;
    uint64_t frame = found->channel.position >> 32;
    uint64_t count = found->sound.frames();
    return (frame < count ? frame : count) * found->sound.frameBytes();
}

} // namespace platform
