// The video texture's cost per show frame: the next frame of a 256 by 256
// AVI decoded, drawn into the 24-bit surface and uploaded to its texture,
// beside the bare library decode of the same frames and the bare upload of
// a picture of that size; and a frame asked
// backwards (back to a key frame and forward again) beside the next frame.
// And a video listing many INFO tags, which the layer refuses, beside a
// file of the same size that lists none.
#include "GLBenchContext.h"
#include "effects/VideoTexture.h"
#include "platform/Video.h"
#include "video/AviWriter.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

constexpr int FRAMES = 96;
constexpr int KEY_INTERVAL = 12;

// The show's kind of video: 256 by 256, a key frame every 12 frames.
const std::string& videoFile()
{
    static std::string path = [] {
        std::string file = (std::filesystem::temp_directory_path() / "bench_video.avi").string();
        aviwriter::VideoOptions options;
        options.frames = FRAMES;
        options.codec = aviwriter::Codec::Mpeg4;
        options.keyInterval = KEY_INTERVAL;
        return aviwriter::writeNumberedVideo(file, options) ? file : std::string();
    }();
    return path;
}

void BM_VideoTextureFrame(benchmark::State& state)
{
    if (!haveBenchContext(256, 256) || videoFile().empty()) {
        state.SkipWithError("no context or no video");
        return;
    }
    VideoTexture video;
    if (!video.open(videoFile(), 256, 256)) {
        state.SkipWithError("the video does not open");
        return;
    }
    const float frameTime = 1.0f / 24.0f + 1e-4f;
    // One frame stepped, decoded, drawn and uploaded.
    timeFrames(state, [&] { video.advance(frameTime); });
    glFinish();
}
BENCHMARK(BM_VideoTextureFrame)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The floor: the library reads and decodes the same frames, looping.
void BM_BareDecode(benchmark::State& state)
{
    AVFormatContext* format = nullptr;
    if (videoFile().empty() || avformat_open_input(&format, videoFile().c_str(), nullptr, nullptr) < 0) {
        state.SkipWithError("the video does not open");
        return;
    }
    const int stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const AVCodec* decoder = avcodec_find_decoder(format->streams[stream]->codecpar->codec_id);
    AVCodecContext* codec = avcodec_alloc_context3(decoder);
    avcodec_parameters_to_context(codec, format->streams[stream]->codecpar);
    codec->thread_count = 1;
    avcodec_open2(codec, decoder, nullptr);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    for (auto _ : state) {
        bool got = false;
        while (!got) {
            if (av_read_frame(format, packet) < 0) {
                av_seek_frame(format, stream, 0, AVSEEK_FLAG_BACKWARD);
                avcodec_flush_buffers(codec);
                continue;
            }
            if (packet->stream_index == stream && avcodec_send_packet(codec, packet) >= 0)
                got = avcodec_receive_frame(codec, frame) == 0;
            av_packet_unref(packet);
        }
        benchmark::DoNotOptimize(frame->data[0]);
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
}
BENCHMARK(BM_BareDecode)->Unit(benchmark::kMicrosecond);

// The second floor: the bare upload of a 256 by 256 BGR picture into an
// RGB8 texture, the call the video texture makes per frame.
void BM_BareUpload(benchmark::State& state)
{
    if (!haveBenchContext(256, 256)) {
        state.SkipWithError("no context");
        return;
    }
    static uint8_t bits[256 * 256 * 3];
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, 256, 256, 0, GL_BGR, GL_UNSIGNED_BYTE, bits);
    timeFrames(state, [&] { glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 256, 256, GL_BGR, GL_UNSIGNED_BYTE, bits); });
    glFinish();
    glDeleteTextures(1, &texture);
}
BENCHMARK(BM_BareUpload)->UseRealTime()->Unit(benchmark::kMicrosecond);

// Frames asked through the layer: the next one, and the one before the
// frame just decoded (a seek to the key frame before it and up to 11 frames
// decoded forward; only that ask is timed).
void frameGets(benchmark::State& state, bool backward)
{
    platform::VideoStream* stream = platform::videoStreamOpen(videoFile().c_str());
    platform::VideoFrameGetter* getter = stream ? platform::videoFrameOpen(stream) : nullptr;
    if (!getter) {
        state.SkipWithError("the video does not open");
        platform::videoStreamRelease(stream);
        return;
    }
    int n = 0;
    for (auto _ : state) {
        n = n % (FRAMES - 1) + 1;
        if (backward) {
            state.PauseTiming();
            platform::videoFrameGet(getter, n);
            state.ResumeTiming();
            benchmark::DoNotOptimize(platform::videoFrameGet(getter, n - 1));
        } else {
            benchmark::DoNotOptimize(platform::videoFrameGet(getter, n));
        }
    }
    platform::videoFrameClose(getter);
    platform::videoStreamRelease(stream);
}

void BM_NextFrame(benchmark::State& state)
{
    frameGets(state, false);
}
BENCHMARK(BM_NextFrame)->Unit(benchmark::kMicrosecond);

void BM_BackwardSeek(benchmark::State& state)
{
    frameGets(state, true);
}
BENCHMARK(BM_BackwardSeek)->Unit(benchmark::kMicrosecond);

void putField(std::string& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + size_t(i)] = char((value >> (8 * i)) & 0xff);
}

// The video with a chunk put in before its own INFO list: an INFO list of
// `tags` distinct empty tags, or padding of the same size.
std::string videoWithInfoTags(int tags, bool listed)
{
    std::ifstream in(videoFile(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t at = bytes.find("INFO") - 8;
    std::string chunk = listed ? "LIST0000INFO" : "JUNK0000JUNK";
    putField(chunk, 4, uint32_t(4 + 8 * tags));
    for (int t = 0; t < tags; ++t) {
        const char tag[8] = {'I', char('A' + t % 26), char('A' + t / 26 % 26), char('A' + t / 676 % 26)};
        chunk.append(tag, 8);
    }
    uint32_t riff;
    std::memcpy(&riff, &bytes[4], 4);
    putField(bytes, 4, riff + uint32_t(chunk.size()));
    bytes.insert(at, chunk);
    const std::string path =
        (std::filesystem::temp_directory_path() / (listed ? "bench_video_tags.avi" : "bench_video_padded.avi")).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

void openVideo(benchmark::State& state, bool listed)
{
    if (videoFile().empty()) {
        state.SkipWithError("no video");
        return;
    }
    const std::string path = videoWithInfoTags(int(state.range(0)), listed);
    for (auto _ : state) {
        platform::VideoStream* stream = platform::videoStreamOpen(path.c_str());
        if ((stream != nullptr) == listed) {
            state.SkipWithError(listed ? "a video of many tags opened" : "the padded video did not open");
            break;
        }
        platform::videoStreamRelease(stream);
    }
}

void BM_VideoOpenManyInfoTags(benchmark::State& state)
{
    openVideo(state, true);
}
BENCHMARK(BM_VideoOpenManyInfoTags)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The floor: the file of the same size, its tags' bytes a padding chunk.
void BM_VideoOpenPaddedFloor(benchmark::State& state)
{
    openVideo(state, false);
}
BENCHMARK(BM_VideoOpenPaddedFloor)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
