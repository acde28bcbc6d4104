#pragma once

#include "effects/Effect.h"
#include "effects/EffectLoader.h"

#include <string>

class PBufferImage;

// Makes a render target, or the window ("Screen"), the surface that later
// effects of the frame draw into; sets the viewport and the camera viewport
// and optionally clears the new surface.
class ChangeDrawBuffer : public Effect {
public:
    // The surface drawn into now; null is the window.
    static PBufferImage* currentTarget;

    ChangeDrawBuffer();

    bool write(std::ostream& out, int indent) const override;
    bool init() override;
    bool release() override;
    void update(float time) override;
    void render() override;

    // The camera viewport height in a target of the given size: the target's
    // height, or with cameraAspect the window's aspect kept inside the target.
    static int cameraHeight(bool cameraAspect, int targetWidth, int targetHeight, int screenWidth, int screenHeight);

    void setTargetName(const std::string& text);
    const std::string& getTargetName() const { return targetName; }
    PBufferImage* getTarget() const { return target; }

    bool cameraAspect = false;
    float clearColor[4] = {0, 0, 0, 1};
    float clearDepth = 1.0f;
    int clearStencil = 0;
    float clearAccum[4] = {0, 0, 0, 1};
    unsigned clearMask = 0;

private:
    void findTarget();

    std::string targetName = "Screen";
    PBufferImage* target = nullptr;
};

// Reads "ChangeDrawBuffer {" blocks: the target, camera aspect and clears.
class ChangeDrawBufferLoader : public EffectLoader {
public:
    ChangeDrawBufferLoader() : EffectLoader("ChangeDrawBuffer") {}

    Effect* create() override;
    bool onToken(const std::string& line, std::istream& in, Effect* effect) override;
};
