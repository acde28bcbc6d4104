#include "platform/Video.h"

#include "platform/FileOpen.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

// Largest picture side the layer handles.
constexpr int MAX_SIDE = 4096;

// Most the libraries may take in one piece: a picture of MAX_SIDE a side at
// 8 bytes a pixel with the decoder's padding, twice over. Anything larger
// could only be sized by what a damaged file claims.
constexpr std::size_t MAX_ALLOCATION = std::size_t(MAX_SIDE) * MAX_SIDE * 8 * 2;

// One packet of the video stream as the demuxer gave it, where its chunk
// starts in the file (−1 unknown), and the frame of the file's grid its
// picture starts at.
struct PacketEntry {
    int64_t dts;
    int size;
    bool key;
    int64_t pos = -1;
    int frame = 0;
};

// Bytes of an empty chunk (its code and its size) and of an index entry.
constexpr int64_t CHUNK_HEADER_BYTES = 8;
constexpr int64_t INDEX_ENTRY_BYTES = 16;

struct PacketTable {
    std::vector<PacketEntry> packets;
    bool dtsIncreasing = true;  // packets can be found again by their dts
    int frames = 0;             // frames of the file's grid

    // The packet with this dts, or −1.
    int find(int64_t dts) const
    {
        if (!dtsIncreasing || dts == AV_NOPTS_VALUE)
            return -1;
        auto it = std::lower_bound(packets.begin(), packets.end(), dts,
            [](const PacketEntry& e, int64_t value) { return e.dts < value; });
        return it != packets.end() && it->dts == dts ? int(it - packets.begin()) : -1;
    }
    // The last key frame at or before n (0 when there is none).
    int keyBefore(int n) const
    {
        for (int i = n; i > 0; --i)
            if (packets[size_t(i)].key)
                return i;
        return 0;
    }
    // The packet whose picture frame n shows: the last one starting at or
    // before it (a dropped frame, an empty chunk, shows the one before);
    // −1 before the first picture or outside the grid.
    int packetOf(int n) const
    {
        if (n < 0 || n >= frames)
            return -1;
        auto it = std::upper_bound(packets.begin(), packets.end(), n,
            [](int value, const PacketEntry& e) { return value < e.frame; });
        return int(it - packets.begin()) - 1;
    }

    // Places the packets on the file's grid. The demuxer hands out no empty
    // chunk, so a dropped frame shows as a gap in the dts (one tick a frame),
    // or at the end as the stream's own length beyond the last packet. A
    // dropped frame is a chunk of 8 bytes with an index entry of 16, so a gap
    // counts only as far as the bytes between the packets around it hold its
    // chunks, and frames after the last packet only as far as the bytes after
    // it hold their chunks and the index entries of every frame. A gap they
    // cannot hold, or dts that do not increase: frame n is packet n.
    void placeFrames(int64_t claimedLength, int64_t fileBytes)
    {
        bool onGrid = dtsIncreasing && !packets.empty();
        int64_t end = 0;  // where the chunk before ends (a packet's position is its chunk's)
        for (size_t i = 0; onGrid && i < packets.size(); ++i) {
            const PacketEntry& p = packets[i];
            const int64_t before = i ? packets[i - 1].dts : -1;
            onGrid = p.pos >= end && p.dts > before && p.dts - before - 1 <= (p.pos - end) / CHUNK_HEADER_BYTES
                && p.dts < std::numeric_limits<int>::max();
            end = p.pos + CHUNK_HEADER_BYTES + p.size;
        }
        for (size_t i = 0; i < packets.size(); ++i)
            packets[i].frame = onGrid ? int(packets[i].dts) : int(i);
        frames = packets.empty() ? 0 : packets.back().frame + 1;
        if (onGrid && claimedLength > frames && fileBytes > end) {
            const int64_t held = (fileBytes - end - INDEX_ENTRY_BYTES * int64_t(frames))
                / (CHUNK_HEADER_BYTES + INDEX_ENTRY_BYTES);
            if (held > 0)
                frames = int(std::min({claimedLength, frames + held, int64_t(std::numeric_limits<int>::max())}));
        }
    }
};

void setUpLibraries()
{
    av_log_set_level(AV_LOG_QUIET);  // damaged files are reported by results
    av_max_alloc(MAX_ALLOCATION);
}

uint32_t littleEndian32(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Most tags the INFO lists of a file may hold. Real videos list a handful to
// a few dozen; the demuxer finds the place of each new one by a walk of
// those it holds.
constexpr int MOST_INFO_TAGS = 1000;

// An INFO list met by the header walk: where it starts, what its size
// claims, and the tags met in it so far that the demuxer would store (a
// chunk of code 0 it skips).
struct InfoList {
    int64_t at;
    int64_t claim;
    int tags;
};

std::string codeText(const unsigned char* code)
{
    std::string text;
    for (int i = 0; i < 4; ++i)
        text += code[i] >= 0x20 && code[i] < 0x7f ? char(code[i]) : '?';
    return text;
}

std::string pastTheEnd(const char* what, const unsigned char* code, int64_t at, int64_t size, int64_t fileBytes)
{
    return std::string(what) + " \"" + codeText(code) + "\" at byte " + std::to_string(at) + " claims "
        + std::to_string(size) + " bytes, past the end of the file (" + std::to_string(fileBytes) + " bytes)";
}

// Bytes at any offset of a file, read through a window of it: the header
// walk moves on a few bytes at a time.
class WindowReader {
public:
    explicit WindowReader(std::FILE* file_) : file(file_), window(std::size_t(1) << 16) {}

    bool read(int64_t at, unsigned char* out, std::size_t n)
    {
        if (at < start || at - start + int64_t(n) > int64_t(held)) {
            if (at < 0 || fseeko(file, at, SEEK_SET) != 0)
                return false;
            start = at;
            held = std::fread(window.data(), 1, window.size(), file);
            if (held < n)
                return false;
        }
        std::memcpy(out, window.data() + (at - start), n);
        return true;
    }

private:
    std::FILE* file;
    std::vector<unsigned char> window;
    int64_t start = 0;
    std::size_t held = 0;
};

// Why the file's header is refused, or empty when it passes.
//
// The header chunks the demuxer takes into memory of the size they claim
// must fit in the bytes after them: a stream's name and edit note, a
// stream's codec data (as far as its list claims to reach) and every chunk
// of an INFO list, lists and "movi" included, which the demuxer reads as
// tags; and the INFO lists may hold no more than MOST_INFO_TAGS tags in all.
// The header is walked as the demuxer walks it, lists entered rather than
// skipped, up to the list of frames ("movi"), and the chunks after the
// frames as the demuxer walks them for the index; any other chunk may claim
// what it likes, as the demuxer skips it or takes it for the start of the
// frames.
std::string headerRefusal(const std::string& path)
{
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file || fseeko(file.get(), 0, SEEK_END) != 0)
        return "the file cannot be opened";
    const int64_t fileBytes = ftello(file.get());
    WindowReader reader(file.get());
    unsigned char chunk[8];
    const auto readAt = [&](int64_t from, std::size_t n) { return reader.read(from, chunk, n); };
    const auto unreadable = [](int64_t at) { return "the file cannot be read at byte " + std::to_string(at); };
    std::vector<InfoList> infoLists;
    int infoTags = 0;
    // Said when the tag past the most is met: the walk goes no further.
    const auto tooManyTags = [&] {
        const InfoList& list = infoLists.back();
        const std::string most = std::to_string(MOST_INFO_TAGS);
        const std::string where = "the INFO list at byte " + std::to_string(list.at) + " claims "
            + std::to_string(list.claim) + " bytes and lists ";
        const std::string tags = list.tags == infoTags ? "more than " + most + " tags"
            : "at least " + std::to_string(list.tags) + (list.tags == 1 ? " tag" : " tags")
                + ", which bring the file's " + std::to_string(infoLists.size()) + " INFO lists past " + most;
        return where + tags + "; a video lists at most " + most;
    };
    int64_t at = 12;         // past "RIFF", its size and "AVI "
    int64_t listEnd = 0;     // where the last list entered claims to end
    int64_t infoEnd = 0;     // the same for the INFO list being read, 0 after it
    // A tag of the INFO list is read when it fits what the list claims from
    // the tag's start.
    const auto fitsInfo = [&](int64_t size, int64_t from) { return size != UINT32_MAX && size <= infoEnd - from; };
    bool streamSeen = false; // names and notes belong to the last stream
    // Past the frames the demuxer walks the chunks for their index, reading
    // the INFO lists it meets and skipping any other chunk.
    bool afterFrames = false;
    while (at + 8 <= fileBytes) {
        if (!readAt(at, 8))
            return unreadable(at);
        int64_t size = littleEndian32(chunk + 4);
        if (at + 8 <= infoEnd) {
            // A tag that does not fit is taken again a byte earlier, and
            // when that does not fit either the list ends 7 bytes on.
            if (!fitsInfo(size, at)) {
                if (!readAt(at - 1, 8))
                    return unreadable(at - 1);
                const int64_t earlier = littleEndian32(chunk + 4);
                if (!fitsInfo(earlier, at - 1)) {
                    infoEnd = 0;
                    at += 7;
                    continue;
                }
                at -= 1;
                size = earlier;
            }
            if (size > fileBytes - (at + 8))
                return pastTheEnd("the INFO tag", chunk, at, size, fileBytes);
            if (littleEndian32(chunk) != 0) {
                ++infoLists.back().tags;
                if (++infoTags > MOST_INFO_TAGS)
                    return tooManyTags();
            }
            at += 8 + size + (size & 1);
            continue;
        }
        const int64_t body = at + 8;
        const auto is = [&](const char* code) { return std::memcmp(chunk, code, 4) == 0; };
        if (is("LIST")) {
            if (!readAt(body, 4))
                return {};  // the demuxer meets the end itself
            const bool info = std::memcmp(chunk, "INFO", 4) == 0;
            if (!afterFrames && std::memcmp(chunk, "movi", 4) == 0) {
                afterFrames = true;
                at = size ? body + size + (size & 1) : fileBytes;
                continue;
            }
            if (info || !afterFrames) {
                listEnd = body + size;
                if (info) {
                    infoEnd = listEnd;
                    infoLists.push_back({at, size, 0});
                }
                at = body + 4;
                continue;
            }
        }
        if (afterFrames) {
            at = body + size + (size & 1);
            continue;
        }
        if (is("strd") && body < listEnd)
            size = std::min(size, listEnd - body);
        const bool readWhole = (is("strn") || is("vedt") || is("strd")) && streamSeen;
        if (readWhole && size > fileBytes - body)
            return pastTheEnd("the chunk", chunk, at, size, fileBytes);
        streamSeen = streamSeen || is("strh");
        at = body + size + (size & 1);
    }
    return {};
}

// An open AVI file and the index of its first video stream.
struct Demuxer {
    AVFormatContext* format = nullptr;
    int stream = -1;

    Demuxer() = default;
    Demuxer(const Demuxer&) = delete;
    Demuxer& operator=(const Demuxer&) = delete;
    ~Demuxer() { close(); }

    // False, with the reason in `why` when given, for a file that does not open.
    bool open(const std::string& path, std::string* why = nullptr)
    {
        close();
        setUpLibraries();
        const auto refuse = [&](std::string reason) {
            close();
            if (why)
                *why = std::move(reason);
            return false;
        };
        const AVInputFormat* avi = av_find_input_format("avi");
        if (!avi)
            return refuse("the video library reads no AVI files");
        std::string refusal = headerRefusal(path);
        if (!refusal.empty())
            return refuse(std::move(refusal));
        if (avformat_open_input(&format, path.c_str(), avi, nullptr) < 0) {
            format = nullptr;
            return refuse("the file is no AVI file the video library can read");
        }
        for (unsigned i = 0; i < format->nb_streams; ++i)
            if (format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
                stream = int(i);
                break;
            }
        if (stream < 0)
            return refuse("the file holds no video stream");
        // Only the video stream is read.
        for (unsigned i = 0; i < format->nb_streams; ++i)
            if (int(i) != stream)
                format->streams[i]->discard = AVDISCARD_ALL;
        return true;
    }
    void close()
    {
        if (format)
            avformat_close_input(&format);
        format = nullptr;
        stream = -1;
    }
    AVStream* video() const { return format->streams[stream]; }

    // The next packet of the video stream; false at the end or on a read error.
    bool read(AVPacket* packet)
    {
        for (;;) {
            if (av_read_frame(format, packet) < 0)
                return false;
            if (packet->stream_index == stream)
                return true;
            av_packet_unref(packet);
        }
    }
};

struct PacketDeleter {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct FrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};

} // namespace

namespace platform {

struct VideoStream {
    std::string path;
    VideoStreamInfo info;
    std::shared_ptr<const PacketTable> table;
    AVCodecParameters* parameters = nullptr;

    ~VideoStream() { avcodec_parameters_free(&parameters); }
};

struct VideoFrameGetter {
    std::string path;
    std::shared_ptr<const PacketTable> table;
    Demuxer demuxer;
    AVCodecContext* codec = nullptr;
    std::unique_ptr<AVPacket, PacketDeleter> packet{av_packet_alloc()};
    std::unique_ptr<AVFrame, FrameDeleter> picture{av_frame_alloc()};   // the last frame decoded
    std::unique_ptr<AVFrame, FrameDeleter> received{av_frame_alloc()};
    std::unique_ptr<AVFrame, FrameDeleter> rgb{av_frame_alloc()};        // `picture` in BGR, top down
    int decoded = -1;      // index of `picture`, −1 for none
    int nextPacket = 0;    // index of the packet the demuxer reads next, −1 unknown
    bool draining = false; // the decoder was told the stream ended
    SwsContext* converter = nullptr;
    std::unique_ptr<uint8_t[]> bitmap;  // header and rows
    std::size_t bitmapSize = 0;
    int converted = -1;    // index of the frame in `bitmap`

    ~VideoFrameGetter()
    {
        sws_freeContext(converter);
        avcodec_free_context(&codec);
    }

    bool seekTo(int key)
    {
        const PacketTable& t = *table;
        avcodec_flush_buffers(codec);
        draining = false;
        decoded = -1;
        if (t.dtsIncreasing
            && av_seek_frame(demuxer.format, demuxer.stream, t.packets[size_t(key)].dts, AVSEEK_FLAG_BACKWARD) >= 0) {
            nextPacket = -1;  // known again by the first packet's dts
            return true;
        }
        // Packets that cannot be found by time: read the file again from its start.
        nextPacket = 0;
        return demuxer.open(path);
    }

    // Reads the next packet into `packet` with its index; false at the end.
    bool readPacket(int& index)
    {
        for (;;) {
            if (!demuxer.read(packet.get()))
                return false;
            int found = table->find(packet->dts);
            index = found >= 0 ? found : nextPacket;
            if (index >= 0 && index < int(table->packets.size())) {
                nextPacket = index + 1;
                return true;
            }
            av_packet_unref(packet.get());  // a packet the table does not know
        }
    }

    // Takes the frames the decoder has ready, stopping at frame `target`.
    void receive(int target)
    {
        while (decoded < target && avcodec_receive_frame(codec, received.get()) == 0) {
            int64_t when = received->best_effort_timestamp;
            if (when == AV_NOPTS_VALUE)
                when = received->pts;
            int index = when != AV_NOPTS_VALUE ? int(when) : decoded + 1;
            av_frame_unref(picture.get());
            av_frame_move_ref(picture.get(), received.get());
            decoded = index;
        }
    }

    // Decodes forward until `picture` holds frame n.
    bool decodeTo(int n)
    {
        while (decoded < n) {
            if (draining)
                return false;
            int index = 0;
            if (!readPacket(index)) {
                avcodec_send_packet(codec, nullptr);
                draining = true;
                receive(n);
                continue;
            }
            if (packet->size == 0) {
                // An empty frame repeats the one before it.
                if (decoded == index - 1 && decoded >= 0)
                    decoded = index;
                av_packet_unref(packet.get());
                continue;
            }
            packet->pts = packet->dts = index;
            int result = avcodec_send_packet(codec, packet.get());
            if (result == AVERROR(EAGAIN)) {
                receive(n);
                result = avcodec_send_packet(codec, packet.get());
            }
            av_packet_unref(packet.get());
            receive(n);
        }
        return decoded == n;
    }

    // The picture as a packed bottom-up 24-bit bitmap. The converter writes
    // whole blocks of pixels, past the end of a row that is not a multiple of
    // them, so it fills a frame of the library's own padded layout and the
    // rows are copied from there.
    bool convert()
    {
        const int w = picture->width, h = picture->height;
        if (w <= 0 || h <= 0 || w > MAX_SIDE || h > MAX_SIDE)
            return false;
        const int stride = bitmapStride(w);
        const std::size_t size = sizeof(BitmapHeader) + std::size_t(stride) * std::size_t(h);
        if (size != bitmapSize) {
            bitmap.reset(new uint8_t[size]());
            bitmapSize = size;
        }
        BitmapHeader* header = new (bitmap.get()) BitmapHeader;
        header->width = w;
        header->height = h;
        header->sizeImage = uint32_t(std::size_t(stride) * std::size_t(h));
        if (rgb->width != w || rgb->height != h) {
            av_frame_unref(rgb.get());
            rgb->format = AV_PIX_FMT_BGR24;
            rgb->width = w;
            rgb->height = h;
            if (av_frame_get_buffer(rgb.get(), 0) < 0) {
                av_frame_unref(rgb.get());
                return false;
            }
        }
        converter = sws_getCachedContext(converter, w, h, AVPixelFormat(picture->format), w, h, AV_PIX_FMT_BGR24,
            SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!converter || sws_scale(converter, picture->data, picture->linesize, 0, h, rgb->data, rgb->linesize) != h)
            return false;
        uint8_t* bottomRow = bitmap.get() + sizeof(BitmapHeader);
        for (int row = 0; row < h; ++row)
            std::memcpy(bottomRow + std::size_t(h - 1 - row) * std::size_t(stride),
                rgb->data[0] + std::ptrdiff_t(row) * rgb->linesize[0], std::size_t(w) * 3);
        return true;
    }
};

struct VideoSurface {
    int width = 0;
    int height = 0;
    int stride = 0;
    std::unique_ptr<uint8_t[]> bits;
    SwsContext* scaler = nullptr;

    ~VideoSurface() { sws_freeContext(scaler); }
};

VideoStream* videoStreamOpen(const char* path, std::string* why)
{
    if (!path) {
        if (why)
            *why = "no file named";
        return nullptr;
    }
    auto stream = std::make_unique<VideoStream>();
    stream->path = resolvePath(path);
    Demuxer demuxer;
    if (!demuxer.open(stream->path, why))
        return nullptr;
    AVStream* video = demuxer.video();

    // The packets present, read once: the frame count and the key frames.
    auto table = std::make_shared<PacketTable>();
    std::unique_ptr<AVPacket, PacketDeleter> packet(av_packet_alloc());
    int largest = 0;
    while (packet && demuxer.read(packet.get())) {
        if (!table->packets.empty() && packet->dts != AV_NOPTS_VALUE && packet->dts <= table->packets.back().dts)
            table->dtsIncreasing = false;
        if (packet->dts == AV_NOPTS_VALUE)
            table->dtsIncreasing = false;
        table->packets.push_back({packet->dts, packet->size, (packet->flags & AV_PKT_FLAG_KEY) != 0, packet->pos});
        largest = std::max(largest, packet->size);
        av_packet_unref(packet.get());
    }
    const int64_t fileBytes = demuxer.format->pb ? avio_size(demuxer.format->pb) : -1;
    table->placeFrames(video->nb_frames > 0 ? video->nb_frames : video->duration, fileBytes);
    stream->parameters = avcodec_parameters_alloc();
    if (!stream->parameters || avcodec_parameters_copy(stream->parameters, video->codecpar) < 0) {
        if (why)
            *why = "the video stream's codec parameters cannot be copied";
        return nullptr;
    }

    VideoStreamInfo& info = stream->info;
    info.type = VIDEO_STREAM_TYPE;
    info.handler = video->codecpar->codec_tag;
    info.scale = video->time_base.num > 0 ? uint32_t(video->time_base.num) : 1;
    info.rate = video->time_base.den > 0 ? uint32_t(video->time_base.den) : 1;
    info.start = 0;
    info.length = uint32_t(table->frames);
    info.suggestedBufferSize = uint32_t(largest);
    info.frame.right = std::clamp(video->codecpar->width, 0, MAX_SIDE);
    info.frame.bottom = std::clamp(video->codecpar->height, 0, MAX_SIDE);
    stream->table = std::move(table);
    return stream.release();
}

bool videoStreamInfo(VideoStream* stream, VideoStreamInfo& info)
{
    if (!stream)
        return false;
    info = stream->info;
    return true;
}

int videoStreamLength(VideoStream* stream)
{
    return stream ? int(stream->info.length) : 0;
}

int64_t videoSampleToTime(VideoStream* stream, int sample)
{
    if (!stream)
        return -1;
    const VideoStreamInfo& i = stream->info;
    const double milliseconds = double(sample) * double(i.scale) * 1000.0 / double(i.rate);
    // A time past what 64 bits hold stays at their end.
    constexpr double LIMIT = 9.2e18;
    return std::llround(std::clamp(milliseconds, -LIMIT, LIMIT));
}

void videoStreamRelease(VideoStream* stream)
{
    delete stream;
}

VideoFrameGetter* videoFrameOpen(VideoStream* stream)
{
    if (!stream || stream->table->packets.empty())
        return nullptr;
    const AVCodecParameters* p = stream->parameters;
    if (p->width < 0 || p->height < 0 || p->width > MAX_SIDE || p->height > MAX_SIDE)
        return nullptr;
    const AVCodec* decoder = avcodec_find_decoder(p->codec_id);
    if (!decoder)
        return nullptr;
    auto getter = std::make_unique<VideoFrameGetter>();
    if (!getter->packet || !getter->picture || !getter->received || !getter->rgb)
        return nullptr;
    getter->path = stream->path;
    getter->table = stream->table;
    getter->codec = avcodec_alloc_context3(decoder);
    if (!getter->codec || avcodec_parameters_to_context(getter->codec, stream->parameters) < 0)
        return nullptr;
    getter->codec->thread_count = 1;  // a frame out for each packet in
    getter->codec->max_pixels = int64_t(MAX_SIDE) * MAX_SIDE;
    if (avcodec_open2(getter->codec, decoder, nullptr) < 0 || !getter->demuxer.open(getter->path))
        return nullptr;
    return getter.release();
}

const BitmapHeader* videoFrameGet(VideoFrameGetter* getter, int frame)
{
    // Frame `frame` of the grid is the picture of packet n.
    const int n = getter ? getter->table->packetOf(frame) : -1;
    if (n < 0)
        return nullptr;
    if (getter->converted == n)
        return reinterpret_cast<const BitmapHeader*>(getter->bitmap.get());
    if (getter->decoded != n) {
        // Go on forward when no key frame lies between here and n.
        const int key = getter->table->keyBefore(n);
        const bool forward = !getter->draining && getter->decoded < n && getter->decoded >= key
            && (getter->nextPacket < 0 || getter->nextPacket <= n);
        if (!forward && !(getter->decoded < 0 && getter->nextPacket == 0 && key == 0) && !getter->seekTo(key))
            return nullptr;
        if (!getter->decodeTo(n))
            return nullptr;
    }
    getter->converted = -1;
    if (!getter->convert())
        return nullptr;
    getter->converted = n;
    return reinterpret_cast<const BitmapHeader*>(getter->bitmap.get());
}

void videoFrameClose(VideoFrameGetter* getter)
{
    delete getter;
}

VideoSurface* videoSurfaceCreate(int width, int height, uint8_t** bits)
{
    if (width < 1 || height < 1 || width > MAX_SIDE || height > MAX_SIDE)
        return nullptr;
    auto surface = std::make_unique<VideoSurface>();
    surface->width = width;
    surface->height = height;
    surface->stride = bitmapStride(width);
    surface->bits.reset(new uint8_t[std::size_t(surface->stride) * std::size_t(height)]());
    if (bits)
        *bits = surface->bits.get();
    return surface.release();
}

bool videoSurfaceDraw(VideoSurface* surface, const BitmapHeader* bitmap, int x, int y, int width, int height)
{
    if (!surface || !bitmap || bitmap->size < sizeof(BitmapHeader) || bitmap->bitCount != 24
        || bitmap->compression != BITMAP_RGB || bitmap->planes != 1)
        return false;
    const int sourceWidth = bitmap->width;
    const bool bottomUp = bitmap->height > 0;
    const int sourceHeight = bottomUp ? bitmap->height : -bitmap->height;
    if (sourceWidth < 1 || sourceHeight < 1 || sourceWidth > MAX_SIDE || sourceHeight > MAX_SIDE || x < 0 || y < 0
        || width < 1 || height < 1 || x + width > sourceWidth || y + height > sourceHeight)
        return false;

    // Both pictures walked from their bottom row up.
    const int sourceStride = bitmapStride(sourceWidth);
    const uint8_t* bits = bitmapBits(bitmap);
    const uint8_t* from;
    int fromStride;
    if (bottomUp) {
        from = bits + std::size_t(sourceHeight - y - height) * std::size_t(sourceStride) + std::size_t(x) * 3;
        fromStride = sourceStride;
    } else {
        from = bits + std::size_t(y + height - 1) * std::size_t(sourceStride) + std::size_t(x) * 3;
        fromStride = -sourceStride;
    }
    uint8_t* to = surface->bits.get();
    if (width == surface->width && height == surface->height) {
        for (int row = 0; row < height; ++row)
            std::memcpy(to + std::size_t(row) * std::size_t(surface->stride),
                from + std::ptrdiff_t(row) * fromStride, std::size_t(width) * 3);
        return true;
    }
    surface->scaler = sws_getCachedContext(surface->scaler, width, height, AV_PIX_FMT_BGR24, surface->width,
        surface->height, AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!surface->scaler)
        return false;
    const uint8_t* source[4] = {from, nullptr, nullptr, nullptr};
    int sourceStrides[4] = {fromStride, 0, 0, 0};
    uint8_t* target[4] = {to, nullptr, nullptr, nullptr};
    int targetStrides[4] = {surface->stride, 0, 0, 0};
    return sws_scale(surface->scaler, source, sourceStrides, 0, height, target, targetStrides) == surface->height;
}

void videoSurfaceDestroy(VideoSurface* surface)
{
    delete surface;
}

} // namespace platform
