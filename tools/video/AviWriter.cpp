/*
 * Writes AVI test videos, and a silent sound-only AVI, with FFmpeg. Encoding owns every FFmpeg
 * object of one file. Callers run begin, set the codec fields, open, prepare the frame, encode
 * each frame and finish, and the destructor frees everything on any exit path. Each video frame
 * shows its own index as black or white bit cells above red, green and blue bands. bitCellCentre
 * and bandCentre give a pixel inside each cell or band.
 */
#include "video/AviWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <vector>

namespace aviwriter {

namespace {

// Everything one file's encoding holds, freed in one place.
struct Encoding {
    AVFormatContext* output = nullptr;
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* converter = nullptr;

    ~Encoding()
    {
        // Each free call accepts null, so a partly begun encoding can be destroyed. The output
        // file is closed before its context is freed.
        sws_freeContext(converter);
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&codec);
        if (output) {
            if (output->pb)
                avio_closep(&output->pb);
            avformat_free_context(output);
        }
    }

    bool begin(const std::string& path, AVCodecID id)
    {
        // Only allocates the encoder context, muxer context, stream, frame and packet; nothing is
        // opened yet. The caller sets the codec fields between begin and open.
        const AVCodec* encoder = avcodec_find_encoder(id);
        if (!encoder || avformat_alloc_output_context2(&output, nullptr, "avi", path.c_str()) < 0 || !output)
            return false;
        stream = avformat_new_stream(output, nullptr);
        codec = avcodec_alloc_context3(encoder);
        frame = av_frame_alloc();
        packet = av_packet_alloc();
        return stream && codec && frame && packet;
    }

    bool open(const std::string& path)
    {
        // codec->codec is the encoder that begin passed to avcodec_alloc_context3.
        if (avcodec_open2(codec, codec->codec, nullptr) < 0
            || avcodec_parameters_from_context(stream->codecpar, codec) < 0)
            return false;
        // The stream's time base starts as the codec's, but avformat_write_header may change it.
        // That is why encode and writeEmpty rescale timestamps.
        stream->time_base = codec->time_base;
        return avio_open(&output->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0
            && avformat_write_header(output, nullptr) >= 0;
    }

    // Sends a frame (null: the end) and writes the packets that come out.
    bool encode(AVFrame* in)
    {
        if (avcodec_send_frame(codec, in) < 0)
            return false;
        for (;;) {
            int result = avcodec_receive_packet(codec, packet);
            // EAGAIN means the encoder needs more input, and EOF follows the null flush once all
            // packets are out. Both end this round successfully.
            if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
                return true;
            if (result < 0)
                return false;
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            if (av_interleaved_write_frame(output, packet) < 0)
                return false;
        }
    }

    // An empty chunk in the video stream at frame k.
    bool writeEmpty(int k)
    {
        // The packet is cleared first so that it carries no data from the last encoded frame.
        av_packet_unref(packet);
        // Frame k's timestamp is counted in codec ticks and rescaled to the stream's time base.
        packet->pts = packet->dts = av_rescale_q(k, codec->time_base, stream->time_base);
        packet->duration = 0;
        packet->stream_index = stream->index;
        return av_interleaved_write_frame(output, packet) >= 0;
    }

    // The null frame flushes any packets the encoder still holds before the trailer is written.
    bool finish() { return encode(nullptr) && av_write_trailer(output) >= 0; }
};

} // namespace

void framePixel(int frame, int width, int height, int x, int y, uint8_t rgb[3])
{
    // In the top half, row is only 0 or 1, so bits 0 to 7 of the frame index appear, white when
    // set. For example, frame 5 (binary 101) whitens the first and third cells of the top row. The
    // bottom half shows three equal bands of pure red, green and blue.
    if (y < height / 2) {
        const int column = x * 4 / width, row = y * 4 / height;
        const uint8_t value = (frame >> (row * 4 + column)) & 1 ? 255 : 0;
        rgb[0] = rgb[1] = rgb[2] = value;
        return;
    }
    const int band = x * 3 / width;
    rgb[0] = band == 0 ? 255 : 0;
    rgb[1] = band == 1 ? 255 : 0;
    rgb[2] = band == 2 ? 255 : 0;
}

Point bitCellCentre(int bit, int width, int height)
{
    // With a 64 by 64 picture, bit 5 gives (24, 24). framePixel maps that point to column 1 and
    // row 1, which is bit 5.
    return {(2 * (bit % 4) + 1) * width / 8, (2 * (bit / 4) + 1) * height / 8};
}

Point bandCentre(int band, int width, int height)
{
    // With a 60 by 40 picture, band 1 gives (30, 30). framePixel maps x = 30 to band 30 times 3 /
    // 60 = 1.
    return {(2 * band + 1) * width / 6, 3 * height / 4};
}

bool writeNumberedVideo(const std::string& path, const VideoOptions& o)
{
    // 4:2:0 chroma needs even sizes. Rejected options return false before begin runs, so no file
    // is touched.
    if (o.width < 16 || o.height < 16 || o.width % 2 || o.height % 2 || o.frames < 1 || o.rate < 1 || o.scale < 1)
        return false;
    Encoding e;
    if (!e.begin(path, o.codec == Codec::Mjpeg ? AV_CODEC_ID_MJPEG : AV_CODEC_ID_MPEG4))
        return false;
    AVCodecContext* c = e.codec;
    c->width = o.width;
    c->height = o.height;
    // One tick is scale/rate seconds, so frame k has pts k. framerate is the inverse; for example,
    // rate 25 with scale 1 gives 25 frames per second.
    c->time_base = {o.scale, o.rate};
    c->framerate = {o.rate, o.scale};
    // MJPEG uses the full-range YUVJ420P format and MPEG-4 uses YUV420P.
    c->pix_fmt = o.codec == Codec::Mjpeg ? AV_PIX_FMT_YUVJ420P : AV_PIX_FMT_YUV420P;
    // Every MJPEG frame is a key frame. For MPEG-4, keyInterval sets the group size, and 12 is
    // used when keyInterval is not positive.
    c->gop_size = o.codec == Codec::Mjpeg ? 1 : (o.keyInterval > 0 ? o.keyInterval : 12);
    // With no B-frames, packets come out in pts order.
    c->max_b_frames = 0;
    // Uses a fixed quantiser of 2, in lambda units, instead of a bitrate. The same value is also
    // put on each frame.
    c->flags |= AV_CODEC_FLAG_QSCALE;
    c->global_quality = FF_QP2LAMBDA * 2;
    if (!e.open(path))
        return false;

    e.frame->format = c->pix_fmt;
    e.frame->width = o.width;
    e.frame->height = o.height;
    // Both sizes are equal, so the converter only changes RGB24 into the codec's YUV format.
    e.converter = sws_getContext(o.width, o.height, AV_PIX_FMT_RGB24, o.width, o.height, c->pix_fmt, SWS_POINT,
        nullptr, nullptr, nullptr);
    if (!e.converter || av_frame_get_buffer(e.frame, 0) < 0)
        return false;
    std::vector<uint8_t> rgb(size_t(o.width) * size_t(o.height) * 3);
    for (int k = 0; k < o.frames; ++k) {
        // A dropped frame gets an empty chunk and is never sent to the encoder, so the encoded pts
        // sequence skips it.
        if (std::find(o.dropped.begin(), o.dropped.end(), k) != o.dropped.end()) {
            if (!e.writeEmpty(k))
                return false;
            continue;
        }
        for (int y = 0; y < o.height; ++y)
            for (int x = 0; x < o.width; ++x)
                framePixel(k, o.width, o.height, x, y, &rgb[(size_t(y) * size_t(o.width) + size_t(x)) * 3]);
        // The encoder may still hold the previous buffer, so the frame is made writable before
        // converting into it.
        if (av_frame_make_writable(e.frame) < 0)
            return false;
        const uint8_t* rows[1] = {rgb.data()};
        const int strides[1] = {o.width * 3};
        sws_scale(e.converter, rows, strides, 0, o.height, e.frame->data, e.frame->linesize);
        e.frame->pts = k;
        e.frame->quality = c->global_quality;
        if (!e.encode(e.frame))
            return false;
    }
    return e.finish();
}

bool writeSoundOnlyAvi(const std::string& path)
{
    // One second of mono 8 kHz silence, as ten frames of 800 samples of PCM s16le, with no video
    // stream.
    Encoding e;
    if (!e.begin(path, AV_CODEC_ID_PCM_S16LE))
        return false;
    AVCodecContext* c = e.codec;
    c->sample_fmt = AV_SAMPLE_FMT_S16;
    c->sample_rate = 8000;
    c->time_base = {1, 8000};
    av_channel_layout_default(&c->ch_layout, 1);
    if (!e.open(path))
        return false;
    const int samples = 800;
    e.frame->format = c->sample_fmt;
    e.frame->sample_rate = c->sample_rate;
    e.frame->nb_samples = samples;
    if (av_channel_layout_copy(&e.frame->ch_layout, &c->ch_layout) < 0 || av_frame_get_buffer(e.frame, 0) < 0)
        return false;
    for (int i = 0; i < 10; ++i) {
        if (av_frame_make_writable(e.frame) < 0)
            return false;
        av_samples_set_silence(e.frame->data, 0, samples, 1, c->sample_fmt);
        // Audio pts counts samples, so the frames start at 0, 800, 1600 and so on.
        e.frame->pts = int64_t(i) * samples;
        if (!e.encode(e.frame))
            return false;
    }
    return e.finish();
}

} // namespace aviwriter
