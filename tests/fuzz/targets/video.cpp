// AVI files through the video layer: the stream, every kind of frame
// request, and the scaled draw.
#include "FuzzTarget.h"

#include "platform/Video.h"
#include "support/TempDir.h"
#include "video/AviWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace platform;
    const std::string path = fuzz::writeFile("input.avi", fuzz::text(data, size));
    // Input the video layer cannot open ends the run.
    VideoStream* stream = videoStreamOpen(path.c_str());
    if (!stream)
        return 0;
    VideoStreamInfo info;
    videoStreamInfo(stream, info);
    const int length = videoStreamLength(stream);
    // Converting the length to a time is done only for the call itself, and its result is not
    // used.
    videoSampleToTime(stream, length);
    VideoFrameGetter* getter = videoFrameOpen(stream);
    videoStreamRelease(stream);
    // Without a frame getter there is nothing to request, so the run ends.
    if (!getter)
        return 0;
    uint8_t* bits = nullptr;
    // The surface is 64×64 whatever the frame size, so draws of larger frames are covered too.
    VideoSurface* surface = videoSurfaceCreate(64, 64, &bits);
    // The frame numbers are first, second, last, middle, first again and one past the end. For
    // three frames that gives 0, 1, 2, 1, 0, 3. With length 0 it gives 0, 1, -1, 0, 0, 0.
    for (int n : {0, 1, length - 1, length / 2, 0, length}) {
        if (const BitmapHeader* frame = videoFrameGet(getter, n)) {
            // A negative bitmap height marks a top-down frame, so its absolute value is the height
            // drawn.
            int height = frame->height < 0 ? -frame->height : frame->height;
            videoSurfaceDraw(surface, frame, 0, 0, frame->width, height);
        }
    }
    videoSurfaceDestroy(surface);
    videoFrameClose(getter);
    return 0;
}

// Each seed is added only if its writer succeeds. The seeds are three 32×16 videos (intra-only,
// MPEG-4 with a key every second frame, and five frames with frames 2 and 4 dropped) and one
// sound-only file.
std::vector<std::string> fuzzSeeds()
{
    TempDir dir;
    aviwriter::VideoOptions intra;
    intra.width = 32;
    intra.height = 16;
    intra.frames = 3;
    aviwriter::VideoOptions predicted = intra;
    predicted.codec = aviwriter::Codec::Mpeg4;
    predicted.keyInterval = 2;
    aviwriter::VideoOptions dropped = predicted;
    dropped.frames = 5;
    dropped.dropped = {2, 4};  // empty chunks inside and at the end
    std::vector<std::string> seeds;
    if (aviwriter::writeNumberedVideo(dir.file("intra.avi"), intra))
        seeds.push_back(readWholeFile(dir.file("intra.avi")));
    if (aviwriter::writeNumberedVideo(dir.file("predicted.avi"), predicted))
        seeds.push_back(readWholeFile(dir.file("predicted.avi")));
    if (aviwriter::writeNumberedVideo(dir.file("dropped.avi"), dropped))
        seeds.push_back(readWholeFile(dir.file("dropped.avi")));
    if (aviwriter::writeSoundOnlyAvi(dir.file("sound.avi")))
        seeds.push_back(readWholeFile(dir.file("sound.avi")));
    return seeds;
}
