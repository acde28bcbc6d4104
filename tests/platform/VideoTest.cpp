// The video layer alone, on AVI files the test writes: the stream's record,
// frames as packed bottom-up bitmaps in any order, the scaled surface, and
// files that are no good.
#include "platform/Video.h"

#include "support/PeakMemory.h"
#include "support/TempDir.h"
#include "video/AviWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace platform;

namespace {

// Odd rows of 126 pixels are 378 bytes, padded to 380.
constexpr int W = 126;
constexpr int H = 94;
constexpr int FRAMES = 64;

struct VideoCase {
    const char* title;
    aviwriter::Codec codec;
    int keyInterval;
    int rate, scale;
    uint32_t handler;
    int timeOfLast;  // milliseconds of frame 64
};
const VideoCase videoCases[] = {
    {"key frames only", aviwriter::Codec::Mjpeg, 1, 25, 1, fourCC('M', 'J', 'P', 'G'), 2560},
    {"predicted frames", aviwriter::Codec::Mpeg4, 8, 30000, 1001, fourCC('F', 'M', 'P', '4'), 2135},
};

std::string writeVideo(const TempDir& dir, const VideoCase& c, const std::string& name = "video.avi")
{
    aviwriter::VideoOptions o;
    o.width = W;
    o.height = H;
    o.frames = FRAMES;
    o.codec = c.codec;
    o.keyInterval = c.keyInterval;
    o.rate = c.rate;
    o.scale = c.scale;
    std::string path = dir.file(name);
    EXPECT_TRUE(aviwriter::writeNumberedVideo(path, o));
    return path;
}

// Blue, green, red of pixel (x, y from the top) of a bottom-up 24-bit picture.
const uint8_t* pixelAt(const uint8_t* bits, int stride, int height, int x, int y)
{
    return bits + size_t(height - 1 - y) * size_t(stride) + size_t(x) * 3;
}

void expectColour(const uint8_t* bgr, int r, int g, int b, const char* what, int cell)
{
    const int tolerance = 48;  // the codecs lose detail
    EXPECT_NEAR(bgr[2], r, tolerance) << what << " " << cell;
    EXPECT_NEAR(bgr[1], g, tolerance) << what << " " << cell;
    EXPECT_NEAR(bgr[0], b, tolerance) << what << " " << cell;
}

// The picture shows frame k's pattern, sampled at its cells and bands.
void expectPattern(const uint8_t* bits, int stride, int width, int height, int k)
{
    for (int bit = 0; bit < 8; ++bit) {
        aviwriter::Point p = aviwriter::bitCellCentre(bit, width, height);
        int v = (k >> bit) & 1 ? 255 : 0;
        expectColour(pixelAt(bits, stride, height, p.x, p.y), v, v, v, "bit", bit);
    }
    for (int band = 0; band < 3; ++band) {
        aviwriter::Point p = aviwriter::bandCentre(band, width, height);
        expectColour(pixelAt(bits, stride, height, p.x, p.y), band == 0 ? 255 : 0, band == 1 ? 255 : 0,
            band == 2 ? 255 : 0, "band", band);
    }
}

void expectFrame(VideoFrameGetter* getter, int k)
{
    SCOPED_TRACE("frame " + std::to_string(k));
    const BitmapHeader* header = videoFrameGet(getter, k);
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->size, 40u);
    EXPECT_EQ(header->width, W);
    EXPECT_EQ(header->height, H);
    EXPECT_EQ(header->planes, 1);
    EXPECT_EQ(header->bitCount, 24);
    EXPECT_EQ(header->compression, BITMAP_RGB);
    EXPECT_EQ(bitmapStride(W), 380);
    EXPECT_EQ(header->sizeImage, 380u * H);
    expectPattern(bitmapBits(header), 380, W, H, k);
}

struct Opened {
    VideoStream* stream = nullptr;
    VideoFrameGetter* getter = nullptr;
    ~Opened()
    {
        videoFrameClose(getter);
        videoStreamRelease(stream);
    }
};

} // namespace

TEST(VideoTest, StreamRecordLengthAndFrameTimes)
{
    TempDir dir;
    for (const VideoCase& c : videoCases) {
        SCOPED_TRACE(c.title);
        Opened v;
        v.stream = videoStreamOpen(writeVideo(dir, c).c_str());
        ASSERT_NE(v.stream, nullptr);
        VideoStreamInfo info;
        ASSERT_TRUE(videoStreamInfo(v.stream, info));
        EXPECT_EQ(info.type, VIDEO_STREAM_TYPE);
        EXPECT_EQ(info.handler, c.handler);
        EXPECT_EQ(info.scale, uint32_t(c.scale));
        EXPECT_EQ(info.rate, uint32_t(c.rate));
        EXPECT_EQ(info.length, uint32_t(FRAMES));
        EXPECT_EQ(info.frame.left, 0);
        EXPECT_EQ(info.frame.top, 0);
        EXPECT_EQ(info.frame.right, W);
        EXPECT_EQ(info.frame.bottom, H);
        EXPECT_EQ(videoStreamLength(v.stream), FRAMES);
        EXPECT_EQ(videoSampleToTime(v.stream, 0), 0);
        EXPECT_EQ(videoSampleToTime(v.stream, FRAMES), c.timeOfLast);
        EXPECT_EQ(videoSampleToTime(nullptr, 1), -1);
    }
}

TEST(VideoTest, FramesInAnyOrderHoldTheirPattern)
{
    TempDir dir;
    std::vector<int> forward, backward;
    for (int k = 0; k < FRAMES; ++k)
        forward.push_back(k);
    for (int k = FRAMES - 1; k >= 0; k -= 3)
        backward.push_back(k);
    const std::vector<int> random = {37, 3, 50, 50, 12, 63, 0, 9, 8, 62, 17, 16, 15};
    for (const VideoCase& c : videoCases) {
        SCOPED_TRACE(c.title);
        const std::string path = writeVideo(dir, c);
        for (const std::vector<int>* order : std::vector<const std::vector<int>*>{&forward, &backward, &random}) {
            Opened v;
            v.stream = videoStreamOpen(path.c_str());
            ASSERT_NE(v.stream, nullptr);
            v.getter = videoFrameOpen(v.stream);
            ASSERT_NE(v.getter, nullptr);
            for (int k : *order)
                expectFrame(v.getter, k);
            // Past either end there is no frame; the getter still works after.
            EXPECT_EQ(videoFrameGet(v.getter, -1), nullptr);
            EXPECT_EQ(videoFrameGet(v.getter, FRAMES), nullptr);
            expectFrame(v.getter, 5);
        }
    }
}

// Narrow pictures whose rows are not a whole number of the converter's
// blocks of pixels: every pixel up to the right edge converted, the bytes
// that pad a row untouched.
TEST(VideoTest, RowsOfAnyWidthEndAtTheirLastPixel)
{
    TempDir dir;
    for (int width : {20, 26, 38, 126}) {
        SCOPED_TRACE("width " + std::to_string(width));
        aviwriter::VideoOptions o;
        o.width = width;
        o.height = 16;
        o.frames = 2;
        o.codec = aviwriter::Codec::Mpeg4;
        const std::string path = dir.file("narrow.avi");
        ASSERT_TRUE(aviwriter::writeNumberedVideo(path, o));
        Opened v;
        v.stream = videoStreamOpen(path.c_str());
        ASSERT_NE(v.stream, nullptr);
        v.getter = videoFrameOpen(v.stream);
        ASSERT_NE(v.getter, nullptr);
        for (int k : {0, 1}) {
            const BitmapHeader* frame = videoFrameGet(v.getter, k);
            ASSERT_NE(frame, nullptr);
            ASSERT_EQ(frame->width, width);
            const int stride = bitmapStride(width);
            const uint8_t* bits = bitmapBits(frame);
            for (int y = 0; y < 16; ++y)
                for (int x = width * 3; x < stride; ++x)
                    EXPECT_EQ(bits[size_t(y) * size_t(stride) + size_t(x)], 0) << "row " << y << ", byte " << x;
            // The blue band reaches the right edge.
            for (int y : {10, 13})
                expectColour(pixelAt(bits, stride, 16, width - 1, y), 0, 0, 255, "right edge, row", y);
        }
    }
}

TEST(VideoTest, TheGetterOutlivesItsStream)
{
    TempDir dir;
    VideoStream* stream = videoStreamOpen(writeVideo(dir, videoCases[1]).c_str());
    ASSERT_NE(stream, nullptr);
    VideoFrameGetter* getter = videoFrameOpen(stream);
    videoStreamRelease(stream);
    ASSERT_NE(getter, nullptr);
    expectFrame(getter, 40);
    expectFrame(getter, 2);
    videoFrameClose(getter);
}

TEST(VideoTest, FramesScaleOntoTheSurface)
{
    TempDir dir;
    Opened v;
    v.stream = videoStreamOpen(writeVideo(dir, videoCases[0]).c_str());
    ASSERT_NE(v.stream, nullptr);
    v.getter = videoFrameOpen(v.stream);
    ASSERT_NE(v.getter, nullptr);

    uint8_t* bits = nullptr;
    VideoSurface* surface = videoSurfaceCreate(256, 256, &bits);
    ASSERT_NE(surface, nullptr);
    ASSERT_NE(bits, nullptr);
    EXPECT_EQ(bitmapStride(256), 768);
    for (int k : {21, 6}) {
        SCOPED_TRACE(k);
        const BitmapHeader* frame = videoFrameGet(v.getter, k);
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(videoSurfaceDraw(surface, frame, 0, 0, W, H));
        expectPattern(bits, 768, 256, 256, k);
    }
    // A rectangle outside the picture, or a bitmap of another depth, draws nothing.
    const BitmapHeader* frame = videoFrameGet(v.getter, 6);
    EXPECT_FALSE(videoSurfaceDraw(surface, frame, 1, 0, W, H));
    EXPECT_FALSE(videoSurfaceDraw(surface, frame, 0, 0, W, H + 1));
    BitmapHeader other = *frame;
    other.bitCount = 32;
    EXPECT_FALSE(videoSurfaceDraw(surface, &other, 0, 0, W, H));
    expectPattern(bits, 768, 256, 256, 6);
    videoSurfaceDestroy(surface);

    EXPECT_EQ(videoSurfaceCreate(0, 256, &bits), nullptr);
    EXPECT_EQ(videoSurfaceCreate(256, 100000, &bits), nullptr);
}

namespace {

// Replaces every occurrence of a four-character code in the file's first bytes.
void replaceCode(std::string& bytes, const char* from, const char* to, size_t within)
{
    for (size_t at = bytes.find(from); at != std::string::npos && at < within; at = bytes.find(from, at + 4))
        std::memcpy(&bytes[at], to, 4);
}

// The 32-bit little-endian field `offset` bytes after the first chunk id
// (before it, when negative: a list's size before its type).
void setField(std::string& bytes, const char* chunk, long offset, uint32_t value)
{
    size_t at = bytes.find(chunk);
    ASSERT_NE(at, std::string::npos) << chunk;
    for (int i = 0; i < 4; ++i)
        bytes[size_t(long(at) + offset + i)] = char((value >> (8 * i)) & 0xff);
}

enum Outcome { NO_STREAM, NO_DECODER, READS };

struct BadCase {
    const char* title;
    Outcome outcome;
    std::string bytes;
};

} // namespace

TEST(VideoTest, BadFilesAreRefusedWithoutACrash)
{
    TempDir dir;
    const std::string good = readWholeFile(writeVideo(dir, videoCases[1], "good.avi"));
    ASSERT_GT(good.size(), 2000u);
    ASSERT_TRUE(aviwriter::writeSoundOnlyAvi(dir.file("sound.avi")));

    std::vector<BadCase> cases = {
        {"empty", NO_STREAM, ""},
        {"not a video", NO_STREAM, std::string(3000, 'x')},
        {"sound only", NO_STREAM, readWholeFile(dir.file("sound.avi"))},
        {"a wave file's header", NO_STREAM, "RIFF\x24\x00\x00\x00WAVEfmt " + std::string(40, '\0')},
        {"cut inside the header", NO_STREAM, good.substr(0, 64)},
        {"cut after a few frames", READS, good.substr(0, good.find("movi") + 1500)},
        {"cut in half", READS, good.substr(0, good.size() / 2)},
        {"without its index", READS, good.substr(0, good.size() - 1200)},
    };
    std::string unknown = good;
    replaceCode(unknown, "FMP4", "ZZZZ", 2000);
    cases.push_back({"an unknown codec", NO_DECODER, unknown});
    std::string huge = good;
    setField(huge, "strf", 12, 60000);
    cases.push_back({"a frame claiming 60000 columns", NO_DECODER, huge});
    std::string damaged = good;
    std::srand(7);
    for (size_t i = 3000; i < damaged.size() - 2000; i += 97)
        damaged[i] = char(std::rand() & 0xff);
    cases.push_back({"damaged frames", READS, damaged});
    std::string lying = good;
    setField(lying, "avih", 24, 0x7fffffff);  // the header's frame count
    cases.push_back({"a header claiming 2^31 frames", READS, lying});
    std::string longer = good;
    setField(longer, "strh", 40, 0x7fffffff);  // the stream's length
    cases.push_back({"a stream claiming 2^31 frames", READS, longer});

    EXPECT_EQ(videoStreamOpen(dir.file("missing.avi").c_str()), nullptr);
    EXPECT_EQ(videoStreamOpen(nullptr), nullptr);
    EXPECT_EQ(videoFrameOpen(nullptr), nullptr);
    EXPECT_EQ(videoFrameGet(nullptr, 0), nullptr);

    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.title);
        Opened v;
        v.stream = videoStreamOpen(dir.write("bad.avi", c.bytes).c_str());
        if (c.outcome == NO_STREAM) {
            EXPECT_EQ(v.stream, nullptr);
            continue;
        }
        ASSERT_NE(v.stream, nullptr);
        const int length = videoStreamLength(v.stream);
        EXPECT_LE(length, FRAMES);
        v.getter = videoFrameOpen(v.stream);
        if (c.outcome == NO_DECODER) {
            EXPECT_EQ(v.getter, nullptr);
            continue;
        }
        if (length == 0) {
            EXPECT_EQ(v.getter, nullptr);
            continue;
        }
        ASSERT_NE(v.getter, nullptr);
        // Every frame either decodes to a whole bitmap or is refused.
        for (int k : {0, length - 1, length / 2, 1, length - 2, 0}) {
            const BitmapHeader* frame = videoFrameGet(v.getter, k);
            if (frame) {
                EXPECT_EQ(frame->width, W);
                EXPECT_EQ(frame->height, H);
            }
        }
    }
}

// A header chunk the demuxer would read into memory of the size it claims
// is refused when the file cannot hold that size, without taking the memory;
// any other chunk may claim what it likes.
TEST(VideoTest, HeaderChunksClaimingMoreThanTheFileHoldsAreNotRead)
{
    TempDir dir;
    const std::string good = readWholeFile(writeVideo(dir, videoCases[1], "good.avi"));
    ASSERT_NE(good.find("JUNK"), std::string::npos);
    ASSERT_NE(good.find("ISFT"), std::string::npos);
    const uint32_t claim = 0x60000000;  // 1.5 GiB

    std::string named = good;  // the stream's padding made its name
    replaceCode(named, "JUNK", "strn", good.find("JUNK") + 4);
    std::string lyingName = named;
    setField(lyingName, "strn", 4, claim);
    std::string lyingTag = good;  // a tag of the INFO list
    setField(lyingTag, "ISFT", 4, claim);
    setField(lyingTag, "INFO", -4, claim + 16);
    std::string lyingPadding = good;  // taken for the start of the frames
    setField(lyingPadding, "JUNK", 4, claim);

    // Every chunk of an INFO list is a tag the demuxer reads whole, lists
    // and frames included. These claims stay below the most the libraries
    // take in one piece, so only the header walk keeps them from memory.
    const uint32_t tagClaim = 200u << 20;
    std::string innerList = good;  // the INFO list's one tag made a list
    replaceCode(innerList, "ISFT", "LIST", good.find("movi"));
    std::string lyingInnerList = innerList;
    setField(lyingInnerList, "INFO", 8, tagClaim);
    setField(lyingInnerList, "INFO", -4, tagClaim + 16);
    std::string lyingFrames = good;  // the frames' list inside what the INFO list claims
    setField(lyingFrames, "INFO", -4, 2 * tagClaim);
    setField(lyingFrames, "movi", -4, tagClaim);
    std::string tagPastItsList = good;  // fits the list from the tag's start, not from its body
    setField(tagPastItsList, "ISFT", 4, tagClaim);
    setField(tagPastItsList, "INFO", -4, 4 + tagClaim + 4);
    // A tag too large for its list is read again a byte earlier: there the
    // code is "OISF" and the size 'T' followed by three bytes of the tag's own.
    std::string tagReadEarlier = good;
    setField(tagReadEarlier, "ISFT", 4, 0xff000000u | (tagClaim >> 8));
    setField(tagReadEarlier, "INFO", -4, 4 + 8 + tagClaim + 256);
    const BadCase cases[] = {
        {"a stream name that fits", READS, named},
        {"a stream name claiming 1.5 GiB", NO_STREAM, lyingName},
        {"an INFO tag claiming 1.5 GiB", NO_STREAM, lyingTag},
        {"padding claiming 1.5 GiB", READS, lyingPadding},
        {"a list inside the INFO list that fits", READS, innerList},
        {"a list inside the INFO list claiming 200 MiB", NO_STREAM, lyingInnerList},
        {"the frames inside the INFO list claiming 200 MiB", NO_STREAM, lyingFrames},
        {"an INFO tag claiming 200 MiB, past its list by less than its header", NO_STREAM, tagPastItsList},
        {"an INFO tag claiming 200 MiB a byte before it", NO_STREAM, tagReadEarlier},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.title);
        const std::string path = dir.write("claims.avi", c.bytes);
        const long growth = peakGrowthKiB([&] { videoStreamRelease(videoStreamOpen(path.c_str())); });
        EXPECT_GE(growth, 0);
        EXPECT_LT(growth, 64 * 1024) << "KiB, for a file of " << c.bytes.size() << " bytes";
        Opened v;
        v.stream = videoStreamOpen(path.c_str());
        EXPECT_EQ(v.stream != nullptr, c.outcome == READS);
        if (v.stream)
            v.getter = videoFrameOpen(v.stream);
        if (v.stream && (c.bytes == named || c.bytes == innerList)) {
            ASSERT_NE(v.getter, nullptr);
            expectFrame(v.getter, 3);
        }
    }
}

namespace {

void putField(std::string& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + size_t(i)] = char((value >> (8 * i)) & 0xff);
}

// An INFO list of empty tags, each code made by `code` from the tag's number.
std::string infoList(int tags, uint32_t (*code)(int))
{
    std::string list = "LIST0000INFO";
    putField(list, 4, uint32_t(4 + 8 * tags));
    for (int t = 0; t < tags; ++t) {
        std::string tag(8, '\0');
        putField(tag, 0, code(t));
        list += tag;
    }
    return list;
}

uint32_t distinctCode(int t)
{
    return fourCC('I', char('A' + t % 26), char('A' + t / 26 % 26), char('A' + t / 676 % 26));
}

// The list put into the file at `at`, inside every list that holds that
// place, which grow by its size as the file does.
std::string inserted(const std::string& good, size_t at, const std::string& list)
{
    std::string bytes = good;
    const auto grow = [&](size_t sizeField) {
        uint32_t size;
        std::memcpy(&size, &bytes[sizeField], 4);
        putField(bytes, sizeField, size + uint32_t(list.size()));
    };
    grow(4);  // the RIFF chunk's
    for (size_t outer = bytes.find("LIST"); outer < at; outer = bytes.find("LIST", outer + 4)) {
        uint32_t size;
        std::memcpy(&size, &bytes[outer + 4], 4);
        if (outer + 8 + size > at)
            grow(outer + 4);
    }
    bytes.insert(at, list);
    return bytes;
}

} // namespace

// The demuxer stores every tag of the INFO lists and finds the place of each
// new one by a walk of those it holds: a file listing more than any real
// video does is refused, saying which list claims how many.
TEST(VideoTest, InfoListsOfMoreTagsThanARealVideoListsAreRefused)
{
    TempDir dir;
    const std::string good = readWholeFile(writeVideo(dir, videoCases[1], "good.avi"));
    const size_t ownInfo = good.find("INFO") - 8;  // the muxer's list, of one tag
    const size_t inStreamList = good.find("strl") + 4;
    ASSERT_EQ(good.compare(ownInfo, 4, "LIST"), 0);
    const auto oneCode = [](int) { return fourCC('I', 'N', 'A', 'M'); };
    const auto zeroCode = [](int) { return 0u; };
    struct Case {
        const char* title;
        std::string bytes;
        std::string why;  // empty: the video reads
    };
    uint32_t ownClaim;
    std::memcpy(&ownClaim, &good[ownInfo + 4], 4);
    const size_t index = good.find("idx1");
    ASSERT_GT(index, good.find("movi"));
    std::string claimingTag = inserted(good, good.size(), infoList(1, [](int) { return fourCC('I', 'S', 'F', 'T'); }));
    putField(claimingTag, good.size() + 4, 4 + 8 + (200u << 20));  // the list's size
    putField(claimingTag, good.size() + 16, 200u << 20);         // the tag's
    const std::string most = "; a video lists at most 1000";
    const std::string at = "the INFO list at byte " + std::to_string(ownInfo);
    const Case cases[] = {
        {"999 tags and the muxer's one", inserted(good, ownInfo, infoList(999, distinctCode)), ""},
        {"1000 tags and the muxer's one", inserted(good, ownInfo, infoList(1000, distinctCode)),
            "the INFO list at byte " + std::to_string(ownInfo + 8012) + " claims " + std::to_string(ownClaim)
                + " bytes and lists at least 1 tag, which bring the file's 2 INFO lists past 1000" + most},
        {"1001 tags of one code", inserted(good, ownInfo, infoList(1001, oneCode)),
            at + " claims 8012 bytes and lists more than 1000 tags" + most},
        {"100000 tags", inserted(good, ownInfo, infoList(100000, distinctCode)),
            at + " claims 800004 bytes and lists more than 1000 tags" + most},
        {"two lists of 600 tags", inserted(inserted(good, ownInfo, infoList(600, distinctCode)), ownInfo,
            infoList(600, distinctCode)), "the INFO list at byte " + std::to_string(ownInfo + 4812)
                + " claims 4804 bytes and lists at least 401 tags, which bring the file's 2 INFO lists past 1000"
                + most},
        {"5000 chunks of code 0, which the demuxer skips", inserted(good, ownInfo, infoList(5000, zeroCode)), ""},
        {"1001 tags inside the stream's list", inserted(good, inStreamList, infoList(1001, distinctCode)),
            "the INFO list at byte " + std::to_string(inStreamList) + " claims 8012 bytes and lists more than 1000 tags"
                + most},
        // Past the frames, the demuxer reads the INFO lists it meets as it
        // looks for the index.
        {"1000 tags between the frames and the index", inserted(good, index, infoList(1000, distinctCode)),
            "the INFO list at byte " + std::to_string(index) + " claims 8004 bytes and lists at least 1000 tags, "
                "which bring the file's 2 INFO lists past 1000" + most},
        {"1000 tags after the index", inserted(good, good.size(), infoList(1000, distinctCode)),
            "the INFO list at byte " + std::to_string(good.size()) + " claims 8004 bytes and lists at least 1000 tags, "
                "which bring the file's 2 INFO lists past 1000" + most},
        {"999 tags after the index", inserted(good, good.size(), infoList(999, distinctCode)), ""},
        {"a tag after the index claiming 200 MiB", claimingTag,
            "the INFO tag \"ISFT\" at byte " + std::to_string(good.size() + 12) + " claims 209715200 bytes, "
                "past the end of the file (" + std::to_string(claimingTag.size()) + " bytes)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        Opened v;
        std::string why = "not set";
        v.stream = videoStreamOpen(dir.write("tags.avi", c.bytes).c_str(), &why);
        if (c.why.empty()) {
            ASSERT_NE(v.stream, nullptr) << why;
            EXPECT_EQ(why, "not set");
            v.getter = videoFrameOpen(v.stream);
            ASSERT_NE(v.getter, nullptr);
            expectFrame(v.getter, 5);
        } else {
            EXPECT_EQ(v.stream, nullptr);
            EXPECT_EQ(why, c.why);
        }
    }
}

namespace {

struct DroppedCase {
    const char* title;
    aviwriter::Codec codec;
    int frames;
    std::vector<int> dropped;
    std::vector<int> shown;  // the pattern frame k shows; -1: no frame yet
};
const DroppedCase droppedCases[] = {
    {"the third of four", aviwriter::Codec::Mjpeg, 4, {2}, {0, 1, 1, 3}},
    {"two in a row", aviwriter::Codec::Mjpeg, 6, {2, 3}, {0, 1, 1, 1, 4, 5}},
    {"the last", aviwriter::Codec::Mjpeg, 4, {3}, {0, 1, 2, 2}},
    {"the first", aviwriter::Codec::Mjpeg, 4, {0}, {-1, 1, 2, 3}},
    {"between predicted frames", aviwriter::Codec::Mpeg4, 8, {3, 6}, {0, 1, 2, 2, 4, 5, 5, 7}},
};

} // namespace

TEST(VideoTest, DroppedFramesHoldTheFrameBefore)
{
    // An empty chunk is a frame of the file's grid that shows the frame
    // before it: the length counts it and the frames after it keep their place.
    TempDir dir;
    for (const DroppedCase& c : droppedCases) {
        SCOPED_TRACE(c.title);
        aviwriter::VideoOptions o;
        o.width = W;
        o.height = H;
        o.frames = c.frames;
        o.codec = c.codec;
        o.keyInterval = 4;
        o.dropped = c.dropped;
        const std::string path = dir.file("dropped.avi");
        ASSERT_TRUE(aviwriter::writeNumberedVideo(path, o));
        Opened v;
        v.stream = videoStreamOpen(path.c_str());
        ASSERT_NE(v.stream, nullptr);
        EXPECT_EQ(videoStreamLength(v.stream), c.frames);
        VideoStreamInfo info;
        ASSERT_TRUE(videoStreamInfo(v.stream, info));
        EXPECT_EQ(info.length, uint32_t(c.frames));
        EXPECT_EQ(videoSampleToTime(v.stream, c.frames), 40 * c.frames);
        v.getter = videoFrameOpen(v.stream);
        ASSERT_NE(v.getter, nullptr);
        // Forwards, backwards, and again from the middle.
        std::vector<int> order;
        for (int k = 0; k < c.frames; ++k)
            order.push_back(k);
        for (int k = c.frames - 1; k >= 0; --k)
            order.push_back(k);
        order.push_back(c.frames / 2);
        order.push_back(c.frames - 1);
        for (int k : order) {
            SCOPED_TRACE("frame " + std::to_string(k));
            const BitmapHeader* frame = videoFrameGet(v.getter, k);
            if (c.shown[size_t(k)] < 0) {
                EXPECT_EQ(frame, nullptr);
                continue;
            }
            ASSERT_NE(frame, nullptr);
            expectPattern(bitmapBits(frame), bitmapStride(W), W, H, c.shown[size_t(k)]);
        }
        EXPECT_EQ(videoFrameGet(v.getter, c.frames), nullptr);
    }
}

TEST(VideoTest, FrameTimesPastTwoToThe31Milliseconds)
{
    // 40000 s a frame: 64 frames last 29.6 days, 2.56e9 ms.
    TempDir dir;
    std::string bytes = readWholeFile(writeVideo(dir, videoCases[0]));
    setField(bytes, "strh", 28, 1000000);  // the stream's scale; its rate stays 25
    Opened v;
    v.stream = videoStreamOpen(dir.write("long.avi", bytes).c_str());
    ASSERT_NE(v.stream, nullptr);
    EXPECT_EQ(videoStreamLength(v.stream), FRAMES);
    EXPECT_EQ(videoSampleToTime(v.stream, 1), 40000000);
    EXPECT_EQ(videoSampleToTime(v.stream, FRAMES), int64_t(2560000000));
    EXPECT_EQ(videoSampleToTime(v.stream, 0), 0);
}
