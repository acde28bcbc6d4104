#pragma once

#include "effects/Effect.h"
#include "effects/EffectLoader.h"

// Clears the chosen buffers of the current surface with the clear values the
// OpenGL state holds.
class ClearBuffer : public Effect {
public:
    enum Flags { COLOR = 1, DEPTH = 2, STENCIL = 4, ACCUM = 8 };

    ClearBuffer();

    bool write(std::ostream& out, int indent) const override;
    void update(float) override {}
    void render() override;

    // The OpenGL clear mask of the flags.
    unsigned glMask() const;

    int clearFlags = 0;
};

// Reads "ClearBuffer {" blocks: "Clear " lines add the buffers they name.
class ClearBufferLoader : public EffectLoader {
public:
    ClearBufferLoader() : EffectLoader("ClearBuffer") {}

    Effect* create() override;
    bool onToken(const std::string& line, std::istream& in, Effect* effect) override;
};
