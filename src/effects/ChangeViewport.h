#pragma once

#include "effects/Effect.h"
#include "effects/EffectLoader.h"

// Sets the viewport from a rectangle in 640 by 480 units, scaled to the window.
class ChangeViewport : public Effect {
public:
    ChangeViewport();

    bool write(std::ostream& out, int indent) const override;
    void update(float) override {}
    void render() override;

    int viewportX = 0;
    int viewportY = 0;
    int viewportWidth = 640;
    int viewportHeight = 480;
};

// Reads "ChangeViewport {" blocks: one "Viewport " line of four ints.
class ChangeViewportLoader : public EffectLoader {
public:
    ChangeViewportLoader() : EffectLoader("ChangeViewport") {}

    Effect* create() override;
    bool onToken(const std::string& line, std::istream& in, Effect* effect) override;
};
