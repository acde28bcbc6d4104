#pragma once

#include "core/List.h"
#include "core/Singleton.h"

class Image;

// The render targets that shader scripts define, in the order added; holds
// one reference on each.
class RenderTargetMgr : public Singleton<RenderTargetMgr> {
public:
    RenderTargetMgr();
    ~RenderTargetMgr() override;

    bool add(Image* image);
    // Takes every target out of the image registry, destroys and deletes it.
    void clear();

    List targets;
};
