#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes AVI files through the video library's own encoders: a video whose
// frames each show their number as a pattern, and a file with sound only.
//
// Frame k's pattern: the top half holds eight cells (four across, two down),
// cell b white when bit b of k is set and black otherwise; the bottom half
// holds three upright bands, red, green and blue from the left.
namespace aviwriter {

enum class Codec {
    Mjpeg,  // every frame a key frame
    Mpeg4,  // a key frame every keyInterval frames, the others predicted
};

struct VideoOptions {
    int width = 256;
    int height = 256;
    int frames = 64;
    int rate = 25;   // rate / scale frames per second
    int scale = 1;
    Codec codec = Codec::Mjpeg;
    int keyInterval = 1;
    // Frames written as an empty chunk (a dropped frame, which players show
    // as the frame before held); the others keep their own pattern.
    std::vector<int> dropped;
};

struct Point {
    int x, y;  // y from the top
};

// Red, green and blue of pixel (x, y) of frame k's pattern.
void framePixel(int frame, int width, int height, int x, int y, uint8_t rgb[3]);
// The centres of bit cell b (0..7) and of band 0 (red), 1 (green), 2 (blue).
Point bitCellCentre(int bit, int width, int height);
Point bandCentre(int band, int width, int height);

bool writeNumberedVideo(const std::string& path, const VideoOptions& options);
// One second of silence, mono, in an AVI without a video stream.
bool writeSoundOnlyAvi(const std::string& path);

} // namespace aviwriter
