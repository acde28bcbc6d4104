#pragma once

#include "platform/GLContext.h"
#include "platform/PBuffer.h"
#include "render/Image.h"

// A render target: an off-screen buffer drawn into between beginRender and
// endRender, then bound as the texture of a unit. Two kinds: PBufferATI
// draws with the window's own context, PBufferNVIDIA with one of its own.
class PBufferImage : public Image {
public:
    explicit PBufferImage(GLenum target);
    ~PBufferImage() override;

    // Both the pbuffer and the render-texture extensions are there.
    static bool isSupported();

    bool bind(GLenum unit) override;
    bool unbind(GLenum unit) override;
    bool create() override;
    bool update(int x, int y, int width, int height) override;
    bool release() override;
    bool makePowerOfTwo() override;

    virtual bool createBuffer(int width, int height);
    virtual bool destroy() = 0;
    virtual bool beginRender(int width, int height);
    virtual bool endRender(int width, int height);

    bool isCreated() const { return created; }
    int getWidth() const { return width; }
    int getHeight() const { return height; }
    platform::PBuffer* getPBuffer() const { return pbuffer; }

protected:
    // The extensions this kind needs.
    virtual bool extensionsPresent() const;
    // Kind-specific steps of createBuffer: after the pbuffer's device context
    // exists (the NVIDIA kind makes its context), and the texture parameters.
    virtual bool attachContext() = 0;
    virtual void setTextureParameters() = 0;
    // Makes the pbuffer, or the window, the current surface.
    virtual bool makePBufferCurrent() = 0;
    virtual bool makeWindowCurrent() = 0;
    // Checks, and re-creates a lost pbuffer; false when either fails.
    bool ready();
    bool recoverIfLost();

    bool created = false;
    int width = 0;
    int height = 0;
    platform::PBuffer* pbuffer = nullptr;
    platform::DeviceContext* pbufferDC = nullptr;
    platform::DeviceContext* windowDC = nullptr;
    platform::RenderContext* windowRC = nullptr;
};
