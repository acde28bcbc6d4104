/*
 * Plays a video stream into a texture. open reads the stream's information, creates a surface for
 * the frames and the texture, and uploads frame 0. advance adds time and steps one frame once
 * enough has built up, then uploads it, and close releases what open acquired. Each frame goes
 * from the stream to the frame getter, into the surface bits and then to glTexSubImage2D, so
 * uploadFrame needs all three from a successful open.
 */
#include "effects/VideoTexture.h"

#include "app/Extensions.h"
#include "core/Logger.h"
#include "render/PixelFormat.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>

VideoTexture::~VideoTexture()
{
    close();
}

bool VideoTexture::create()
{
    if (!Image::create())
        return false;
    // Rows are tightly packed for the first upload, and the client pixel-store state is restored
    // afterwards.
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(target, 0, GL_RGB8, width, height, 0, glFormat(format), GL_UNSIGNED_BYTE, pixels);
    glPopClientAttrib();
    unbind(GL_TEXTURE0_ARB);
    return true;
}

bool VideoTexture::open(const std::string& file, int w, int h)
{
    // Releases any earlier stream first, so open can be called again.
    close();
    streamInfo = platform::VideoStreamInfo();
    std::string why;
    stream = platform::videoStreamOpen(file.c_str(), &why);
    if (!stream) {
        Logger::instance->printf("ERROR! VideoTexture unable to open video \"%s\": %s", file.c_str(), why.c_str());
        return false;
    }
    platform::videoStreamInfo(stream, streamInfo);
    sourceWidth = streamInfo.frame.right - streamInfo.frame.left;
    sourceHeight = streamInfo.frame.bottom - streamInfo.frame.top;

    frameCount = platform::videoStreamLength(stream);
    currentFrame = 0;
    // The duration of all frames, in milliseconds.
    const int64_t milliseconds = platform::videoSampleToTime(stream, frameCount);
    accumulator = 0.0f;
    loop = true;
    // Without frames the duration per frame would be 0 / 0.
    if (frameCount <= 0 || milliseconds <= 0) {
        Logger::instance->printf("ERROR! VideoTexture video \"%s\" has no frames", file.c_str());
        close();
        return false;
    }

    bitmapHeader = platform::BitmapHeader();
    bitmapHeader.width = w;
    bitmapHeader.height = h;
    // Seconds per frame. 100 frames over 4000 ms give 0.04 s and a frameRate of 0.96, so the
    // accumulator reaches one frame duration after 1/24 s, whatever the video's own rate.
    frameDuration = float(double(milliseconds) / double(frameCount) * 0.001);
    frameRate = frameDuration * 24.0f;

    surface = platform::videoSurfaceCreate(w, h, &bitmapBits);
    frameGetter = surface ? platform::videoFrameOpen(stream) : nullptr;
    if (!frameGetter) {
        Logger::instance->printf("ERROR! VideoTexture unable to decode video \"%s\"", file.c_str());
        close();
        return false;
    }

    allocate(w, h, PF_BGR);  // zero-filled; kept when opened again
    create();
    uploadFrame();
    setName(file);
    return true;
}

void VideoTexture::uploadFrame()
{
    if (!stream)
        return;
    const platform::BitmapHeader* frame = platform::videoFrameGet(frameGetter, currentFrame);
    if (!frame)
        return;
    // The stream's rectangle, inside the picture the decoder gave.
    const int pictureHeight = frame->height < 0 ? -frame->height : frame->height;
    const int w = sourceWidth > 0 ? std::min(sourceWidth, frame->width) : frame->width;
    const int h = sourceHeight > 0 ? std::min(sourceHeight, pictureHeight) : pictureHeight;
    if (!platform::videoSurfaceDraw(surface, frame, 0, 0, w, h))
        return;
    if (!bind(GL_TEXTURE0_ARB))
        return;
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);  // the surface's rows are padded to 4 bytes
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, glFormat(format), GL_UNSIGNED_BYTE, bitmapBits);
    glPopClientAttrib();
    unbind(GL_TEXTURE0_ARB);
}

void VideoTexture::advance(float elapsed)
{
    if (!stream)
        return;
    accumulator += elapsed * frameRate;
    // A seek backwards never holds the video for longer than one frame, a
    // seek forwards never queues more than one loop of frames.
    const float most = float(frameCount - 1) * frameDuration;
    // The negated test also resets a NaN accumulator to 0.
    if (!(accumulator >= 0.0f))
        accumulator = 0.0f;
    else if (accumulator > most)
        accumulator = most;
    // With 0.04 s frames, each 1/60 s call adds 0.016, so a frame steps on every third call and
    // 0.008 is carried over.
    if (accumulator < frameDuration)
        return;
    ++currentFrame;
    accumulator -= frameDuration;
    // Past the end, a looping video goes back to frame 0. Otherwise it holds the last frame.
    if (currentFrame >= frameCount)
        currentFrame = loop ? 0 : frameCount - 1;
    uploadFrame();
}

KeptState VideoTexture::keepState()
{
    return [this, frame = currentFrame, kept = accumulator] {
        accumulator = kept;
        // The texture is uploaded again only when the frame differs, because the accumulator alone
        // does not change the pixels.
        if (currentFrame == frame)
            return;
        currentFrame = frame;
        uploadFrame();
    };
}

void VideoTexture::close()
{
    // Released in the reverse order open created them. The nulls let close run again, as open and
    // the destructor both call it.
    platform::videoFrameClose(frameGetter);
    frameGetter = nullptr;
    platform::videoSurfaceDestroy(surface);
    surface = nullptr;
    bitmapBits = nullptr;
    platform::videoStreamRelease(stream);
    stream = nullptr;
}
