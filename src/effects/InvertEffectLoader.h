#pragma once

#include "effects/EffectLoader.h"

// Reads "Invert {" blocks; an unknown line is refused without a message.
class InvertEffectLoader : public EffectLoader {
public:
    InvertEffectLoader() : EffectLoader("Invert") {}

    Effect* create() override;
    bool onToken(const std::string& line, std::istream& in, Effect* effect) override;
};
