#pragma once

#include "effects/Effect.h"
#include "effects/EffectLoader.h"

class Envelope;

// Fills the whole overlay with one colour whose alpha comes from an envelope.
class FlashEffect : public Effect {
public:
    FlashEffect();
    ~FlashEffect() override;

    bool write(std::ostream& out, int indent) const override;
    bool release() override;
    void update(float time) override;
    void render() override;

    // Takes ownership; a previous envelope is deleted.
    void setAlphaTrack(Envelope* envelope);
    const Envelope* getAlphaTrack() const { return alphaTrack; }

    float color[4] = {1, 1, 1, 1};

private:
    Envelope* alphaTrack = nullptr;
};

// Reads "Flash {" blocks; an unknown line throws.
class FlashEffectLoader : public EffectLoader {
public:
    FlashEffectLoader() : EffectLoader("Flash") {}

    Effect* create() override;
    bool onToken(const std::string& line, std::istream& in, Effect* effect) override;
};
