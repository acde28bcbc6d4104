#pragma once

#include "effects/Effect.h"
#include "effects/EffectLoader.h"
#include "render/Ref.h"

class Envelope;

// Two windows of one picture at the same place in the overlay, a blurred
// rendering of a text and the sharp text, cross-faded by one envelope
// running from 0 (nothing) over 1 (the blurred text) to 2 (the sharp text).
class TextFadeEffect : public Effect {
public:
    TextFadeEffect();
    ~TextFadeEffect() override;

    bool write(std::ostream& out, int indent) const override;
    bool release() override;
    void update(float time) override;
    void render() override;

    void setImage(const Ref& handle);
    const Ref& getImage() const { return image; }
    // Takes ownership; a previous envelope is deleted.
    void setAlphaTrack(Envelope* envelope);
    const Envelope* getAlphaTrack() const { return alphaTrack; }

    float textRect[4] = {0, 0, 1, 1};
    float blurRect[4] = {0, 0, 1, 1};
    float screenRect[4] = {0, 0, 640, 480};
    float fade = 0.0f;

private:
    Ref image;
    Envelope* alphaTrack = nullptr;
};

// Reads "TextFade {" blocks; an unknown line is refused without a message.
class TextFadeEffectLoader : public EffectLoader {
public:
    TextFadeEffectLoader() : EffectLoader("TextFade") {}

    Effect* create() override;
    bool onToken(const std::string& line, std::istream& in, Effect* effect) override;
};
