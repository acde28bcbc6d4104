#pragma once

#include "effects/EffectLoader.h"

// Reads "ChangeViewport {" blocks: one "Viewport " line of four ints.
class ChangeViewportLoader : public EffectLoader {
public:
    ChangeViewportLoader() : EffectLoader("ChangeViewport") {}

    Effect* create() override;
    bool onToken(const std::string& line, std::istream& in, Effect* effect) override;
};
