#pragma once

#include "core/List.h"
#include "core/Singleton.h"

class Image;
class PBufferImage;

// Clears the target's picture to opaque black, its depth to the farthest and
// its stencil to 0; the viewport and the clear colour stay. A target that
// is not ready is left as it is.
void clearRenderTarget(PBufferImage& target);

// The render targets that shader scripts define, in the order added; holds
// one reference on each.
class RenderTargetMgr : public Singleton<RenderTargetMgr> {
public:
    RenderTargetMgr();
    ~RenderTargetMgr() override;

    bool add(Image* image);
    // Every target cleared as when it was made.
    void clearPictures();
    // Takes every target out of the image registry, destroys and deletes it.
    void clear();

    List targets;
};
