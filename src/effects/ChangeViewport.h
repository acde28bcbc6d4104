#pragma once

#include "effects/Effect.h"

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
