#pragma once

#include "effects/EffectLoader.h"

// Reads "Image {" blocks; the loaders of the post-processing and blocks kinds
// call it first. An unknown line is refused without a message.
class ImageEffectLoader : public EffectLoader {
public:
    ImageEffectLoader() : EffectLoader("Image") {}
    explicit ImageEffectLoader(const std::string& keyword) : EffectLoader(keyword) {}

    Effect* create() override;
    bool onToken(const std::string& line, std::istream& in, Effect* effect) override;
};
