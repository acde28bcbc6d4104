#pragma once

#include "effects/Effect.h"
#include "effects/EffectLoader.h"

class Envelope;

// A rectangle drawn in the INVERT draw mode: its alpha fades between the
// picture and its negative.
class InvertEffect : public Effect {
public:
    InvertEffect();
    ~InvertEffect() override;

    bool write(std::ostream& out, int indent) const override;
    bool release() override;
    void update(float time) override;
    void render() override;

    // Takes ownership; a previous envelope is deleted.
    void setAlphaTrack(Envelope* envelope);
    const Envelope* getAlphaTrack() const { return alphaTrack; }

    float rectX = 0;
    float rectY = 0;
    float rectWidth = 640;
    float rectHeight = 480;
    float alpha = 0;

private:
    Envelope* alphaTrack = nullptr;
};

// Reads "Invert {" blocks; an unknown line is refused without a message.
class InvertEffectLoader : public EffectLoader {
public:
    InvertEffectLoader() : EffectLoader("Invert") {}

    Effect* create() override;
    bool onToken(const std::string& line, std::istream& in, Effect* effect) override;
};
