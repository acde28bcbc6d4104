#pragma once

#include "effects/Effect.h"
#include "effects/EffectLoader.h"

class Envelope;

// Vertical bars of random width that drift sideways, bounce off the screen
// edges and pulse in alpha.
class LinesEffect : public Effect {
public:
    struct Line {
        float x = 0;
        float width = 0;
        float velocity = 0;
        float phase = 0;
        float phaseSpeed = 0;
        float pulse = 0;
    };

    // The loader refuses counts outside 1..MAX_LINES.
    static constexpr int MAX_LINES = 4096;

    LinesEffect();
    ~LinesEffect() override;

    bool write(std::ostream& out, int indent) const override;
    bool init() override;
    bool release() override;
    void update(float time) override;
    KeptState keepState() override;
    void render() override;

    // Takes ownership; a previous envelope is deleted.
    void setAlphaTrack(Envelope* envelope);
    const Envelope* getAlphaTrack() const { return alphaTrack; }
    const Line* getLines() const { return lines; }
    // The records allocated by init (0 before).
    int lineCount() const { return allocated; }

    int numLines = 5;
    float speed = 0;
    float variance = 0;
    float alphaSpeed = 0;
    float alphaVariance = 0;
    float color[4] = {0, 0, 0, 0};
    float lastTime = 0;

private:
    void freeLines();

    Line* lines = nullptr;
    int allocated = 0;
    Envelope* alphaTrack = nullptr;
};

// Reads "Lines {" blocks; an unknown line, or a line count outside
// 1..LinesEffect::MAX_LINES, throws.
class LinesEffectLoader : public EffectLoader {
public:
    LinesEffectLoader() : EffectLoader("Lines") {}

    Effect* create() override;
    bool onToken(const std::string& line, std::istream& in, Effect* effect) override;
};
