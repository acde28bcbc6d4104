#pragma once

#include "effects/Effect.h"
#include "effects/EffectLoader.h"
#include "render/Ref.h"

#include <string>

class PBufferImage;

// A full-screen filter through two render targets: the source, which the
// picture comes from, and a scratch target it ping-pongs with. Base of the
// glow and blur kinds, which share these fields, keys and writer lines.
class TargetFilterEffect : public Effect {
public:
    explicit TargetFilterEffect(int typeId, const char* keyword);
    ~TargetFilterEffect() override;

    bool write(std::ostream& out, int indent) const override;
    // Looks both targets up again; true when both are held.
    bool init() override;
    void update(float) override {}

    // Stores the name and holds the effect manager's target of that name.
    PBufferImage* setSrc(const std::string& targetName);
    PBufferImage* setDst(const std::string& targetName);
    PBufferImage* getSrc() const;
    PBufferImage* getDst() const;
    const std::string& getSrcName() const { return srcName; }
    const std::string& getDstName() const { return dstName; }

    float color[4] = {1, 1, 1, 1};

protected:
    // The viewport's size; false when it is empty (a minimised window).
    static bool readViewport(int& width, int& height);
    // One textured quad centred on the origin; a flipped
    // one turns the picture upside down (every copy into a target is).
    static void drawQuad(bool flipped, float halfWidth, float halfHeight);

    const char* keyword;
    std::string srcName;
    Ref src;
    std::string dstName;
    Ref dst;
};

// Reads the "Src ", "Dst " and "Color " keys after the common ones; an
// unknown line throws with the kind's prefix.
class TargetFilterEffectLoader : public EffectLoader {
public:
    TargetFilterEffectLoader(const char* keyword, const char* unknownPrefix)
        : EffectLoader(keyword), unknownPrefix(unknownPrefix) {}

    bool onToken(const std::string& line, std::istream& in, Effect* effect) override;

private:
    const char* unknownPrefix;
};
