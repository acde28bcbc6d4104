#pragma once

#include "core/KeptState.h"
#include "platform/Video.h"
#include "render/Image2D.h"

#include <string>

// A 2-D texture whose pixels are the current frame of an AVI video, scaled
// to the texture's size as 24-bit blue-green-red rows, bottom row first. It
// steps one frame per 1/24 s of elapsed time and loops.
class VideoTexture : public Image2D {
public:
    VideoTexture() = default;
    ~VideoTexture() override;

    // As Image2D's, with an RGB8 texture: Mesa refuses BGR as an internal
    // format, and takes BGR rows into RGB8.
    bool create() override;

    // Opens the file's video stream and uploads its first frame; false (and
    // a log line) when the file is no video, has no frames or no decoder.
    bool open(const std::string& file, int width, int height);
    // The current frame into the texture; the previous content stays when
    // the frame cannot be fetched.
    void uploadFrame();
    // Adds elapsed × frameRate to the accumulator and steps at most one frame.
    void advance(float elapsed);
    void close();
    // What puts the frame, the accumulator and the texture's pixels back as
    // they are now.
    KeptState keepState();

    bool isOpen() const { return stream != nullptr; }
    bool hasFrameGetter() const { return frameGetter != nullptr; }
    int getFrameCount() const { return frameCount; }
    int getCurrentFrame() const { return currentFrame; }
    float getFrameRate() const { return frameRate; }
    float getFrameDuration() const { return frameDuration; }
    float getAccumulator() const { return accumulator; }
    const platform::VideoStreamInfo& getStreamInfo() const { return streamInfo; }
    void setLoop(bool on) { loop = on; }

private:
    platform::VideoStreamInfo streamInfo;
    platform::VideoStream* stream = nullptr;
    platform::VideoFrameGetter* frameGetter = nullptr;
    platform::BitmapHeader bitmapHeader;
    platform::VideoSurface* surface = nullptr;  // the 24-bit frame buffer frames are drawn into
    uint8_t* bitmapBits = nullptr;
    int frameCount = 0;
    int currentFrame = 0;
    float frameRate = 24.0f;  // frame-advance factor
    float frameDuration = 0.0f;
    float accumulator = 0.0f;
    int sourceWidth = 0;
    int sourceHeight = 0;
    bool loop = true;
};
