#include "platform/Audio.h"
#include "platform/SndfileDecoder.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace platform;

namespace {

std::string le32(uint32_t v)
{
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[i] = char(v >> (8 * i));
    return s;
}

std::string le16(uint16_t v)
{
    return std::string{char(v), char(v >> 8)};
}

typedef std::function<int(uint32_t frame, int channel)> ValueOf;

// A PCM WAV file with the values given (signed, in the range of the bit
// width); the data chunk may claim another size than it holds.
std::string wavFile(int channels, int bits, uint32_t rate, uint32_t frames, const ValueOf& value,
                    int64_t claimedData = -1)
{
    std::string data;
    for (uint32_t f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            data += bits == 8 ? std::string(1, char(value(f, c) + 128)) : le16(uint16_t(value(f, c)));
    uint32_t claim = claimedData < 0 ? uint32_t(data.size()) : uint32_t(claimedData);
    uint16_t align = uint16_t(channels * bits / 8);
    return "RIFF" + le32(36 + uint32_t(data.size())) + "WAVE" + "fmt " + le32(16) + le16(1)
        + le16(uint16_t(channels)) + le32(rate) + le32(rate * align) + le16(align)
        + le16(uint16_t(bits)) + "data" + le32(claim) + data;
}

// Values that tell their own frame: never zero, so silence stands apart.
int counter16(uint32_t frame, int channel)
{
    return channel == 0 ? 1 + int(frame % 30000) : 1 + int(frame / 30000);
}

int ramp8(uint32_t frame, int)
{
    return 1 + int(frame % 100);
}

// Frame of the music that an output frame of counter16 holds; -1 for anything else.
int64_t counterFrame(int16_t left, int16_t right)
{
    if (left < 1 || left > 30000 || right < 1)
        return -1;
    return int64_t(right - 1) * 30000 + (left - 1);
}

struct Layout {
    const char* name;
    int channels;
    int bits;
    uint32_t rate;
    uint32_t frames;
    uint32_t flags;
};

const Layout layouts[] = {
    {"16-bit stereo", 2, 16, 44100, 3000, 0},
    {"16-bit mono", 1, 16, 8000, 1001, AUDIO_SAMPLE_MONO},
    {"8-bit mono", 1, 8, 22050, 777, AUDIO_SAMPLE_8BITS | AUDIO_SAMPLE_MONO},
    {"8-bit stereo", 2, 8, 11025, 500, AUDIO_SAMPLE_8BITS},
};

int layoutValue(const Layout& layout, uint32_t frame, int channel)
{
    return layout.bits == 8 ? int(frame % 200) - 100 + channel : counter16(frame, channel) - 15000 * channel;
}

std::string layoutFile(const Layout& layout)
{
    return wavFile(layout.channels, layout.bits, layout.rate, layout.frames,
                   [&](uint32_t f, int c) { return layoutValue(layout, f, c); });
}

// Samples made by a test are freed by it; the layer is emptied after each test.
class AudioTest : public ::testing::Test {
protected:
    void TearDown() override { audioFree(); }
};

} // namespace

TEST_F(AudioTest, DecodesEachLayoutFromMemoryAndFile)
{
    TempDir dir;
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        const std::string bytes = layoutFile(layout);
        const uint32_t length = layout.frames * layout.channels * layout.bits / 8;

        // The decoded values, in the layer's signed native layout.
        DecodedSound sound;
        ASSERT_TRUE(decodeSound(bytes.data(), bytes.size(), sound));
        ASSERT_EQ(sound.data.size(), length);
        for (uint32_t f = 0; f < layout.frames; ++f) {
            for (int c = 0; c < layout.channels; ++c) {
                int value;
                if (layout.bits == 8) {
                    value = int8_t(sound.data[f * layout.channels + c]);
                } else {
                    int16_t v;
                    std::memcpy(&v, &sound.data[(f * layout.channels + c) * 2], 2);
                    value = v;
                }
                ASSERT_EQ(value, layoutValue(layout, f, c)) << "frame " << f << " channel " << c;
            }
        }

        // The same through the layer, from memory and from a file named
        // with other case.
        dir.write(std::string("Music_") + std::to_string(layout.rate) + ".WAV", bytes);
        const std::string asked = dir.path() + "/music_" + std::to_string(layout.rate) + ".wav";
        AudioSample samples[] = {audioSampleLoad(bytes.data(), bytes.size(), 1),
                                 audioSampleLoadFile(asked.c_str(), 1)};
        for (AudioSample sample : samples) {
            ASSERT_NE(sample, 0u);
            AudioSampleInfo info;
            ASSERT_TRUE(audioSampleGetInfo(sample, info));
            EXPECT_EQ(info.frequency, layout.rate);
            EXPECT_EQ(info.flags, layout.flags);
            EXPECT_EQ(info.length, length);
            EXPECT_NE(audioSampleGetChannel(sample), 0u);
            EXPECT_TRUE(audioSampleFree(sample));
            EXPECT_FALSE(audioSampleGetInfo(sample, info));
            EXPECT_EQ(audioSampleGetChannel(sample), 0u);
            EXPECT_FALSE(audioSampleFree(sample));
        }
    }
}

TEST_F(AudioTest, KeepsTheFirstTwoOfMoreChannels)
{
    const std::string bytes = wavFile(4, 16, 48000, 300, [](uint32_t f, int c) { return int(f) * 10 + c; });
    DecodedSound sound;
    ASSERT_TRUE(decodeSound(bytes.data(), bytes.size(), sound));
    EXPECT_EQ(sound.channels, 2u);
    ASSERT_EQ(sound.frames(), 300u);
    const int16_t* values = reinterpret_cast<const int16_t*>(sound.data.data());
    EXPECT_EQ(values[2 * 7], 70);
    EXPECT_EQ(values[2 * 7 + 1], 71);
}

TEST_F(AudioTest, RefusesWhatIsNoUsableSound)
{
    const std::string good = wavFile(2, 16, 44100, 100, counter16);
    std::string noChannels = good;
    noChannels[22] = noChannels[23] = 0;
    std::string noRate = good;
    std::memset(&noRate[24], 0, 4);
    std::string badFormat = good;
    badFormat[20] = 0x77;
    std::string noise;
    for (int i = 0; i < 5000; ++i)
        noise += char((i * 7919) >> 3);
    struct Case {
        const char* name;
        std::string bytes;
    } const cases[] = {
        {"text", "this is not a sound file, only some words of text to read"},
        {"noise", noise},
        {"header only", good.substr(0, 12)},
        {"cut inside the format", good.substr(0, 30)},
        {"no channels", noChannels},
        {"no frequency", noRate},
        {"unknown encoding", badFormat},
        {"no frames", wavFile(2, 16, 44100, 0, counter16)},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(audioSampleLoad(c.bytes.data(), c.bytes.size(), 1), 0u);
        EXPECT_EQ(audioSampleLoadFile(dir.write("bad.wav", c.bytes).c_str(), 1), 0u);
    }
    EXPECT_EQ(audioSampleLoad(good.data(), 0, 1), 0u);
    EXPECT_EQ(audioSampleLoad(nullptr, 0, 1), 0u);
    EXPECT_EQ(audioSampleLoad(good.data(), good.size(), 0), 0u);
    EXPECT_EQ(audioSampleLoadFile(dir.file("missing.wav").c_str(), 1), 0u);
    EXPECT_EQ(audioSampleLoadFile(dir.path().c_str(), 1), 0u);
    EXPECT_EQ(audioSampleLoadFile("", 1), 0u);
    EXPECT_EQ(audioSampleLoadFile(nullptr, 1), 0u);
}

// A data chunk that claims more than the file holds (as streaming writers
// leave it) yields the frames that are there, read no further.
TEST_F(AudioTest, ClaimedDataLengthBeyondTheFileGivesTheFramesPresent)
{
    for (int64_t claim : {int64_t(0xFFFFFFF0u), int64_t(0xFFFFFFFFu), int64_t(4000 * 4)}) {
        SCOPED_TRACE(claim);
        const std::string bytes = wavFile(2, 16, 44100, 1000, counter16, claim);
        AudioSample sample = audioSampleLoad(bytes.data(), bytes.size(), 1);
        ASSERT_NE(sample, 0u);
        AudioSampleInfo info;
        ASSERT_TRUE(audioSampleGetInfo(sample, info));
        EXPECT_EQ(info.length, 4000u);
        audioSampleFree(sample);
    }
}

TEST_F(AudioTest, PositionsCountBytesOfTheLayoutAndStopAtTheEnd)
{
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        const std::string bytes = layoutFile(layout);
        AudioSample sample = audioSampleLoad(bytes.data(), bytes.size(), 1);
        AudioChannel channel = audioSampleGetChannel(sample);
        ASSERT_NE(channel, 0u);
        const uint64_t frameBytes = uint64_t(layout.channels) * layout.bits / 8;
        const uint64_t length = layout.frames * frameBytes;
        EXPECT_EQ(audioChannelGetPosition(channel), 0u);
        struct Case {
            uint64_t set;
            uint64_t expected;
        } const cases[] = {
            {100 * frameBytes, 100 * frameBytes},
            {100 * frameBytes + frameBytes - 1, 100 * frameBytes}, // inside a frame: its start
            {length - frameBytes, length - frameBytes},
            {length, length},
            {length + 1, length},
            {uint64_t(1) << 32, length},
            {UINT64_MAX, length},
            {0, 0},
        };
        for (const Case& c : cases) {
            EXPECT_TRUE(audioChannelSetPosition(channel, c.set));
            EXPECT_EQ(audioChannelGetPosition(channel), c.expected) << "set " << c.set;
        }
        // Stop rewinds; play with restart starts from the start.
        audioChannelSetPosition(channel, 10 * frameBytes);
        EXPECT_TRUE(audioChannelStop(channel));
        EXPECT_EQ(audioChannelGetPosition(channel), 0u);
        audioChannelSetPosition(channel, 10 * frameBytes);
        EXPECT_TRUE(audioChannelPlay(channel, true));
        EXPECT_EQ(audioChannelGetPosition(channel), 0u);
        audioSampleFree(sample);
    }
}

TEST_F(AudioTest, ChannelCallsCheckHandleAndRange)
{
    const std::string bytes = wavFile(2, 16, 44100, 100, counter16);
    AudioSample sample = audioSampleLoad(bytes.data(), bytes.size(), 1);
    AudioChannel channel = audioSampleGetChannel(sample);
    ASSERT_NE(channel, 0u);
    EXPECT_EQ(audioSampleGetChannel(sample), channel);
    struct Case {
        int frequency, volume, pan;
        bool ok;
    } const cases[] = {
        {0, -1, -101, true},  {22050, 100, -101, true}, {0, 0, 100, true},   {0, 50, -100, true},
        {-1, -1, -101, false}, {0, 101, -101, false},  {0, -2, -101, false}, {0, -1, 101, false},
        {0, -1, -102, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(audioChannelSetAttributes(channel, c.frequency, c.volume, c.pan), c.ok)
            << c.frequency << " " << c.volume << " " << c.pan;

    // A sample handle is not its channel, and a freed channel is gone.
    const AudioChannel wrong[] = {0, sample, channel + 100};
    for (AudioChannel w : wrong) {
        EXPECT_FALSE(audioChannelSetAttributes(w, 0, -1, -101));
        EXPECT_FALSE(audioChannelPlay(w, true));
        EXPECT_FALSE(audioChannelPause(w));
        EXPECT_FALSE(audioChannelStop(w));
        EXPECT_FALSE(audioChannelSetPosition(w, 0));
        EXPECT_EQ(audioChannelGetPosition(w), 0u);
    }
    audioFree();
    EXPECT_FALSE(audioChannelPlay(channel, true));
    EXPECT_FALSE(audioSampleFree(sample));
}

TEST_F(AudioTest, OutputOpensOnlyWithASoundDevice)
{
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    const std::string saved = driver ? driver : "";
    EXPECT_FALSE(audioStart());

    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_FALSE(audioInit(1, 44100, nullptr));
    EXPECT_FALSE(audioStart());

    setenv("SDL_AUDIODRIVER", "dummy", 1);
    EXPECT_FALSE(audioInit(0, 44100, nullptr));
    EXPECT_FALSE(audioInit(2, 44100, nullptr));
    EXPECT_FALSE(audioInit(1, 0, nullptr));
    for (int device : {1, -1}) {
        EXPECT_TRUE(audioInit(device, 44100, nullptr));
        EXPECT_FALSE(audioInit(device, 44100, nullptr));
        EXPECT_TRUE(audioStart());
        audioFree();
        EXPECT_FALSE(audioStart());
    }
    if (driver)
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
}

namespace {

// The output through SDL's disk driver: every mixed frame lands in a file.
// The driver sleeps 1 ms per buffer, so the music runs some twenty times
// faster than real time.
class AudioDiskTest : public AudioTest {
protected:
    static constexpr uint32_t RATE = 44100;
    static constexpr uint64_t BUFFER_FRAMES = 1024;

    TempDir dir;
    std::string outputPath;
    std::string savedDriver;
    bool hadDriver = false;

    void SetUp() override
    {
        const char* driver = std::getenv("SDL_AUDIODRIVER");
        hadDriver = driver != nullptr;
        savedDriver = driver ? driver : "";
        outputPath = dir.file("output.raw");
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", outputPath.c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", "1", 1);
        ASSERT_TRUE(audioInit(1, RATE, nullptr));
        ASSERT_TRUE(audioStart());
    }

    void TearDown() override
    {
        audioFree();
        if (hadDriver)
            setenv("SDL_AUDIODRIVER", savedDriver.c_str(), 1);
        else
            unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
        unsetenv("SDL_DISKAUDIODELAY");
    }

    // Waits until the channel has played past the byte position, or has stopped there.
    void waitForPosition(AudioChannel channel, uint64_t bytes)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (audioChannelGetPosition(channel) < bytes) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "output stalled";
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    uint64_t writtenFrames() const
    {
        std::error_code error;
        auto size = std::filesystem::file_size(outputPath, error);
        return error ? 0 : size / 4;
    }

    // Closes the output and returns what it wrote, as stereo 16-bit frames.
    std::vector<int16_t> closeAndRead()
    {
        audioFree();
        std::string bytes = readWholeFile(outputPath);
        std::vector<int16_t> values(bytes.size() / 2);
        std::memcpy(values.data(), bytes.data(), values.size() * 2);
        return values;
    }

    // The byte position of a show time, as the demo computes it.
    static uint64_t bytePosition(const AudioSampleInfo& info, float t)
    {
        uint32_t b = uint32_t(double(info.frequency) * t);
        if (!(info.flags & AUDIO_SAMPLE_8BITS))
            b *= 2;
        if (!(info.flags & AUDIO_SAMPLE_MONO))
            b *= 2;
        return b;
    }
};

struct MusicRun {
    uint64_t outputFrame; // where it starts in the output
    int64_t musicFrame;   // the music frame it starts with
    uint64_t frames;
};

// Splits the output into runs of consecutive music frames; silence and
// other values are skipped.
std::vector<MusicRun> musicRuns(const std::vector<int16_t>& out)
{
    std::vector<MusicRun> runs;
    for (uint64_t i = 0; i + 1 < out.size(); i += 2) {
        int64_t frame = counterFrame(out[i], out[i + 1]);
        if (frame < 0)
            continue;
        if (!runs.empty()) {
            MusicRun& last = runs.back();
            if (last.outputFrame + last.frames == i / 2 && last.musicFrame + int64_t(last.frames) == frame) {
                ++last.frames;
                continue;
            }
        }
        runs.push_back({i / 2, frame, 1});
    }
    return runs;
}

} // namespace

// The demo's own sequence: play from the start, position at the show's
// start, and later seek by pause, position, play on.
TEST_F(AudioDiskTest, SeekingPlaysTheMusicAtTheNewTime)
{
    const uint32_t frames = 10 * RATE;
    const std::string bytes = wavFile(2, 16, RATE, frames, counter16);
    AudioSample sample = audioSampleLoad(bytes.data(), bytes.size(), 1);
    ASSERT_NE(sample, 0u);
    AudioSampleInfo info;
    ASSERT_TRUE(audioSampleGetInfo(sample, info));
    AudioChannel channel = audioSampleGetChannel(sample);
    ASSERT_TRUE(audioChannelSetAttributes(channel, int(info.frequency), 100, -101));

    const float start = 0.5f, seek = 6.25f;
    const uint64_t startFrame = uint64_t(double(RATE) * start);
    const uint64_t seekFrame = uint64_t(double(RATE) * seek);
    // The output thread runs on between the calls, so each change is placed
    // by the sizes written before and after it: nothing written before the
    // call holds it, and the first buffer mixed after it starts at most two
    // buffers (one in flight, one in the file stream) past the size read
    // after it.
    const uint64_t writtenBeforePlay = writtenFrames();
    ASSERT_TRUE(audioChannelPlay(channel, true));
    ASSERT_TRUE(audioChannelSetPosition(channel, bytePosition(info, start)));
    const uint64_t writtenAtStart = writtenFrames();
    waitForPosition(channel, bytePosition(info, 2.0f));

    ASSERT_TRUE(audioChannelPause(channel));
    ASSERT_TRUE(audioChannelSetPosition(channel, bytePosition(info, seek)));
    const uint64_t writtenBeforeSeek = writtenFrames();
    ASSERT_TRUE(audioChannelPlay(channel, false));
    const uint64_t writtenAtSeek = writtenFrames();
    waitForPosition(channel, bytePosition(info, seek + 1.0f));

    std::vector<MusicRun> runs = musicRuns(closeAndRead());
    // Maybe some music from 0 before the first position took hold, then the
    // show's start, then the seek.
    if (!runs.empty() && runs.front().musicFrame == 0 && runs.size() > 2) {
        EXPECT_GE(runs.front().outputFrame, writtenBeforePlay);
        EXPECT_LE(runs.front().outputFrame + runs.front().frames, writtenAtStart + 2 * BUFFER_FRAMES);
        runs.erase(runs.begin());
    }
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].musicFrame, int64_t(startFrame));
    EXPECT_GE(runs[0].outputFrame, writtenBeforePlay);
    EXPECT_LE(runs[0].outputFrame, writtenAtStart + 2 * BUFFER_FRAMES);
    EXPECT_GE(runs[0].musicFrame + int64_t(runs[0].frames), int64_t(2 * RATE));
    EXPECT_EQ(runs[1].musicFrame, int64_t(seekFrame));
    EXPECT_GE(runs[1].frames, RATE);
    // The new time is heard from the first buffer mixed after play on.
    EXPECT_GE(runs[1].outputFrame, writtenBeforeSeek);
    EXPECT_LE(runs[1].outputFrame, writtenAtSeek + 2 * BUFFER_FRAMES);
}

TEST_F(AudioDiskTest, PlaysOnFromWherePausedAndStopsAtTheEnd)
{
    const uint32_t frames = 2 * RATE;
    const std::string bytes = wavFile(2, 16, RATE, frames, counter16);
    AudioSample sample = audioSampleLoad(bytes.data(), bytes.size(), 1);
    AudioChannel channel = audioSampleGetChannel(sample);
    ASSERT_TRUE(audioChannelPlay(channel, true));
    waitForPosition(channel, 4 * RATE / 2);
    ASSERT_TRUE(audioChannelPause(channel));
    const uint64_t paused = audioChannelGetPosition(channel);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(audioChannelGetPosition(channel), paused);
    ASSERT_TRUE(audioChannelPlay(channel, false));
    waitForPosition(channel, uint64_t(frames) * 4);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(audioChannelGetPosition(channel), uint64_t(frames) * 4);

    // Played to the end: the whole music once, in order, then silence.
    std::vector<int16_t> out = closeAndRead();
    std::vector<int64_t> heard;
    uint64_t last = 0;
    for (uint64_t i = 0; i + 1 < out.size(); i += 2) {
        if (out[i] == 0 && out[i + 1] == 0)
            continue;
        heard.push_back(counterFrame(out[i], out[i + 1]));
        last = i;
    }
    ASSERT_EQ(heard.size(), frames);
    for (uint32_t f = 0; f < frames; ++f)
        ASSERT_EQ(heard[f], int64_t(f));
    EXPECT_GT(out.size(), last + 2) << "no silence after the end";
}

// Mono 8-bit at 22050 Hz, mixed into 16-bit stereo at 44100 Hz with the
// channel's frequency, volume and pan.
TEST_F(AudioDiskTest, MixesAtTheChannelFrequencyVolumeAndPan)
{
    const uint32_t frames = 20000;
    const std::string bytes = wavFile(1, 8, 22050, frames, ramp8);
    struct Case {
        const char* name;
        int frequency, volume, pan;
        uint32_t step2;      // source frames per two output frames
        int leftPercent, rightPercent;
    } const cases[] = {
        {"own frequency", 0, 100, 0, 1, 100, 100},
        {"double frequency", 44100, 100, 0, 2, 100, 100},
        {"half volume", 0, 50, -101, 1, 50, 50},
        {"pan left", 0, 100, -100, 1, 100, 0},
        {"pan right half", 0, 100, 50, 1, 50, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        AudioSample sample = audioSampleLoad(bytes.data(), bytes.size(), 1);
        AudioChannel channel = audioSampleGetChannel(sample);
        ASSERT_TRUE(audioChannelSetAttributes(channel, c.frequency, c.volume, c.pan));
        ASSERT_TRUE(audioChannelPlay(channel, true));
        waitForPosition(channel, 13000);
        std::vector<int16_t> out = closeAndRead();

        uint64_t first = 0;
        while (first < out.size() && out[first] == 0 && out[first + 1] == 0)
            first += 2;
        ASSERT_LT(first + 2 * 12000, out.size());
        for (uint32_t k = 0; k < 12000; ++k) {
            // Output frame k sits at source position k * step2 / 2.
            uint32_t half = k * c.step2;
            int a = ramp8(half / 2, 0) * 256;
            int b = ramp8(half / 2 + 1, 0) * 256;
            int value = half % 2 ? a + (b - a) / 2 : a;
            ASSERT_EQ(out[first + 2 * k], value * c.leftPercent / 100)
                << "left " << k << ", heard from output frame " << first / 2 << ", before: "
                << (k ? out[first + 2 * k - 2] : 0);
            ASSERT_EQ(out[first + 2 * k + 1], value * c.rightPercent / 100) << "right " << k;
        }
    }
}
