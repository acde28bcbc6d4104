#pragma once

#include "effects/EffectLoader.h"

// Reads "ChangeDrawBuffer {" blocks: the target, camera aspect and clears.
class ChangeDrawBufferLoader : public EffectLoader {
public:
    ChangeDrawBufferLoader() : EffectLoader("ChangeDrawBuffer") {}

    Effect* create() override;
    bool onToken(const std::string& line, std::istream& in, Effect* effect) override;
};
