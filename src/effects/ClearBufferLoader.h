#pragma once

#include "effects/EffectLoader.h"

// Reads "ClearBuffer {" blocks: "Clear " lines add the buffers they name.
class ClearBufferLoader : public EffectLoader {
public:
    ClearBufferLoader() : EffectLoader("ClearBuffer") {}

    Effect* create() override;
    bool onToken(const std::string& line, std::istream& in, Effect* effect) override;
};
