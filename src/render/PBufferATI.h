#pragma once

#include "render/PBufferImage.h"

// A render target drawn with the window's own context, made current on the
// pbuffer through the make-current-read extension.
class PBufferATI : public PBufferImage {
public:
    explicit PBufferATI(GLenum target);
    ~PBufferATI() override;

    bool destroy() override;

protected:
    bool extensionsPresent() const override;
    bool attachContext() override;
    void setTextureParameters() override;
    bool makePBufferCurrent() override;
    bool makeWindowCurrent() override;
};
