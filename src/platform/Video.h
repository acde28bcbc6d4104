#pragma once

#include <cstdint>
#include <string>

// Video files in the shape of a small AVI service: the first video stream of
// an AVI file with its information record, length and frame times; a frame
// getter that hands out frame n as a packed bitmap (a 40-byte header, then
// 24-bit blue-green-red rows, bottom row first, each padded to 4 bytes); and
// a 24-bit bottom-up surface that such bitmaps are drawn into, scaled.
//
// Files named by scripts are mapped as FileOpen.h describes. A file that is
// no AVI, has no video stream or is cut short or damaged gives null (or no
// frame), never a crash; memory follows what was read, not what a header says.
namespace platform {

struct VideoStream;
struct VideoFrameGetter;
struct VideoSurface;

constexpr uint32_t fourCC(char a, char b, char c, char d)
{
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}
constexpr uint32_t VIDEO_STREAM_TYPE = fourCC('v', 'i', 'd', 's');

struct VideoRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct VideoStreamInfo {
    uint32_t type = 0;     // VIDEO_STREAM_TYPE
    uint32_t handler = 0;  // the codec's four-character code
    uint32_t scale = 0;    // rate / scale frames per second
    uint32_t rate = 0;
    uint32_t start = 0;    // first frame
    uint32_t length = 0;   // frames present
    uint32_t suggestedBufferSize = 0;
    VideoRect frame;       // the picture's rectangle
};

// The header of a packed bitmap; its pixel rows follow it directly.
struct BitmapHeader {
    uint32_t size = 40;
    int32_t width = 0;
    int32_t height = 0;  // positive: bottom row first
    uint16_t planes = 1;
    uint16_t bitCount = 24;
    uint32_t compression = 0;  // BITMAP_RGB
    uint32_t sizeImage = 0;
    int32_t xPelsPerMeter = 0;
    int32_t yPelsPerMeter = 0;
    uint32_t colorsUsed = 0;
    uint32_t colorsImportant = 0;
};
static_assert(sizeof(BitmapHeader) == 40, "a bitmap header is 40 bytes");
constexpr uint32_t BITMAP_RGB = 0;

// Bytes per row of a 24-bit bitmap.
inline int bitmapStride(int width)
{
    return (width * 3 + 3) & ~3;
}

// The pixel rows after a packed bitmap's header (24-bit bitmaps have no colour table).
inline const uint8_t* bitmapBits(const BitmapHeader* header)
{
    return reinterpret_cast<const uint8_t*>(header) + header->size;
}

// The file's first video stream, read only; null when there is none, with
// the reason in `why` when given (what is missing, or which chunk or list
// claims what).
VideoStream* videoStreamOpen(const char* path, std::string* why = nullptr);
bool videoStreamInfo(VideoStream* stream, VideoStreamInfo& info);
// Frames in the stream, on the file's grid: a dropped frame (an empty
// chunk) counts, and shows the frame before it.
int videoStreamLength(VideoStream* stream);
// Start of frame `sample` in milliseconds; −1 without a stream.
int64_t videoSampleToTime(VideoStream* stream, int sample);
void videoStreamRelease(VideoStream* stream);

// A decoder for the stream's frames; null when no decoder knows its codec.
// It stays usable after the stream is released.
VideoFrameGetter* videoFrameOpen(VideoStream* stream);
// Frame n, valid until the next call or the close. Frames may be asked in
// any order: the decoder goes on forward, or from the nearest key frame
// before n. Null when n is outside the stream, comes before its first
// picture, or does not decode.
const BitmapHeader* videoFrameGet(VideoFrameGetter* getter, int n);
void videoFrameClose(VideoFrameGetter* getter);

// A width × height 24-bit bottom-up surface of stride bitmapStride(width),
// zero-filled; its pixels are given in `bits`. Null for a size outside 1..4096.
VideoSurface* videoSurfaceCreate(int width, int height, uint8_t** bits);
// Scales the rectangle (x, y from the picture's top-left) of a 24-bit
// packed bitmap onto the whole surface; false for another kind of bitmap or
// a rectangle outside it.
bool videoSurfaceDraw(VideoSurface* surface, const BitmapHeader* bitmap, int x, int y, int width, int height);
void videoSurfaceDestroy(VideoSurface* surface);

} // namespace platform
