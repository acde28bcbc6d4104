/*
 * Builds the effect loaders from a fixed table of factory functions, one per kind, each returning
 * a new loader. createEffectLoaders calls them in table order, so the script loader registers the
 * kinds in that order.
 */
#include "effects/EffectKinds.h"

#include "effects/BlocksEffect.h"
#include "effects/BlurEffect.h"
#include "effects/ChangeDrawBuffer.h"
#include "effects/ChangeViewport.h"
#include "effects/ClearBuffer.h"
#include "effects/DiffusionEffect.h"
#include "effects/DissolveBrush.h"
#include "effects/EffectLoader.h"
#include "effects/FlashEffect.h"
#include "effects/GlowEffect.h"
#include "effects/HermiteBrush.h"
#include "effects/ImageEffect.h"
#include "effects/InvertEffect.h"
#include "effects/LinesEffect.h"
#include "effects/PostProcessingEffect.h"
#include "effects/SceneEffect.h"
#include "effects/SplineBrush.h"
#include "effects/StreamEffect.h"
#include "effects/TextEffect.h"
#include "effects/TextFadeEffect.h"
#include "effects/TunnelEffect.h"

namespace {

typedef EffectLoader* (*LoaderFactory)();

template <class Loader>
EffectLoader* make()
{
    return new Loader;
}

// In registration order; a kind joins the table when it is built. Blocks of
// kinds not in the table are skipped by the script loader.
const LoaderFactory factories[] = {
    make<BlocksEffectLoader>,
    make<FlashEffectLoader>,
    make<ImageEffectLoader>,
    make<InvertEffectLoader>,
    make<LinesEffectLoader>,
    make<StreamEffectLoader>,
    make<TextFadeEffectLoader>,
    make<TunnelEffectLoader>,
    make<ClearBufferLoader>,
    make<SceneEffectLoader>,
    make<ChangeViewportLoader>,
    make<ChangeDrawBufferLoader>,
    make<HermiteBrushLoader>,
    make<DissolveBrushLoader>,
    make<TextEffectLoader>,
    make<DiffusionEffectLoader>,
    make<SplineBrushLoader>,
    make<PostProcessingEffectLoader>,
    make<BlurEffectLoader>,
    make<GlowEffectLoader>,
};

} // namespace

std::vector<EffectLoader*> createEffectLoaders()
{
    std::vector<EffectLoader*> loaders;
    // Null slots in the table are skipped rather than called.
    for (LoaderFactory factory : factories)
        if (factory)
            loaders.push_back(factory());
    return loaders;
}
