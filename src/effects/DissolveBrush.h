#pragma once

#include "effects/BrushEffect.h"

// Reveals the image through the brush picture's alpha: both drawn in one
// multitextured quad over the overlay, the alpha test passing the pixels
// whose alpha is at most the dissolve value, which grows over the span.
class DissolveBrush : public BrushEffect {
public:
    DissolveBrush();

    bool write(std::ostream& out, int indent) const override;
    bool init() override;
    void update(float time) override;
    void render() override;

    float time = 0.0f;
};

// Reads "DissolveBrush {" blocks; an unknown line throws.
class DissolveBrushLoader : public BrushEffectLoader {
public:
    DissolveBrushLoader() : BrushEffectLoader("DissolveBrush") {}

    Effect* create() override;
    bool onToken(const std::string& line, std::istream& in, Effect* effect) override;
};
