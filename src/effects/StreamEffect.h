#pragma once

#include "effects/Effect.h"
#include "effects/EffectLoader.h"

class Envelope;
class VideoTexture;

// An AVI video on a rectangle of the 640 by 480 overlay, stepped at 24
// frames per second of show time, looped, faded by an optional envelope.
class StreamEffect : public Effect {
public:
    StreamEffect();
    ~StreamEffect() override;

    bool write(std::ostream& out, int indent) const override;
    bool release() override;
    void update(float time) override;
    KeptState keepState() override;
    void render() override;

    // Both take ownership; a previous one is deleted.
    void setVideo(VideoTexture* texture);
    void setAlphaTrack(Envelope* envelope);
    VideoTexture* getVideo() const { return video; }
    const Envelope* getAlphaTrack() const { return alphaTrack; }
    float getAlpha() const { return alpha; }

    float rectX = 0, rectY = 0, rectWidth = 640, rectHeight = 480;
    float texRect[4] = {0, 1, 1, 0};  // s0 t0 s1 t1: the bottom-up frame upright

private:
    VideoTexture* video = nullptr;
    Envelope* alphaTrack = nullptr;
    float alpha = 1.0f;
    float lastTime = 0.0f;
};

// Reads "Stream {" blocks; the video opens as its line is read. An unknown
// line, or a video that does not open, ends the reading of the script.
class StreamEffectLoader : public EffectLoader {
public:
    StreamEffectLoader() : EffectLoader("Stream") {}

    Effect* create() override;
    bool onToken(const std::string& line, std::istream& in, Effect* effect) override;
};
