#pragma once

#include "effects/ImageEffectLoader.h"

// Reads "PostProcessing {" blocks: the image keys, then the program, the
// shader and "Param {" blocks. An unknown line is refused without a message.
class PostProcessingEffectLoader : public ImageEffectLoader {
public:
    PostProcessingEffectLoader() : ImageEffectLoader("PostProcessing") {}

    Effect* create() override;
    bool onToken(const std::string& line, std::istream& in, Effect* effect) override;

private:
    bool parseParam(std::istream& in, class PostProcessingEffect* effect);
};
