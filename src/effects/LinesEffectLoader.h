#pragma once

#include "effects/EffectLoader.h"

// Reads "Lines {" blocks; an unknown line, or a line count outside
// 1..LinesEffect::MAX_LINES, throws.
class LinesEffectLoader : public EffectLoader {
public:
    LinesEffectLoader() : EffectLoader("Lines") {}

    Effect* create() override;
    bool onToken(const std::string& line, std::istream& in, Effect* effect) override;
};
