#pragma once

#include "effects/TargetFilterEffect.h"

// Adds a blurred copy of the source target onto the surface: a separable
// eight-tap blur in the fragment program of the shader "GlowingShader".
class GlowEffect : public TargetFilterEffect {
public:
    GlowEffect();
    ~GlowEffect() override;

    bool release() override;
    void render() override;

    const Ref& getGlowShader() const { return glowShader; }

private:
    // Sets the eight tap offsets along (x, y) into the program's locals 0..7.
    static void setTaps(float x, float y);

    Ref glowShader;
};

class GlowEffectLoader : public TargetFilterEffectLoader {
public:
    GlowEffectLoader() : TargetFilterEffectLoader("Glow", "GlowEffect unknown token: ") {}

    Effect* create() override;
};
