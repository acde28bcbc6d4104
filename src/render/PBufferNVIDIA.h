#pragma once

#include "render/PBufferImage.h"

// A render target with a rendering context of its own that shares its
// objects with the window's context.
class PBufferNVIDIA : public PBufferImage {
public:
    explicit PBufferNVIDIA(GLenum target);
    ~PBufferNVIDIA() override;

    bool destroy() override;

    platform::RenderContext* getPBufferContext() const { return pbufferRC; }

protected:
    bool attachContext() override;
    void setTextureParameters() override;
    bool makePBufferCurrent() override;
    bool makeWindowCurrent() override;

    platform::RenderContext* pbufferRC = nullptr;
};
