#pragma once

#include "effects/TargetFilterEffect.h"

// Adds a zoom-blurred copy of the source target onto the surface, tinted by
// the colour: eight passes that each blend a half-transparent, slightly
// enlarged copy of the picture over itself, without programs.
class BlurEffect : public TargetFilterEffect {
public:
    BlurEffect();

    void render() override;
};

class BlurEffectLoader : public TargetFilterEffectLoader {
public:
    BlurEffectLoader() : TargetFilterEffectLoader("Blur", "BlurEffect unknown token: ") {}

    Effect* create() override;
};
