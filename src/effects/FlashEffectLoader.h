#pragma once

#include "effects/EffectLoader.h"

// Reads "Flash {" blocks; an unknown line throws.
class FlashEffectLoader : public EffectLoader {
public:
    FlashEffectLoader() : EffectLoader("Flash") {}

    Effect* create() override;
    bool onToken(const std::string& line, std::istream& in, Effect* effect) override;
};
