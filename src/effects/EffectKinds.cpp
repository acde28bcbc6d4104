#include "effects/EffectKinds.h"

#include "effects/EffectLoader.h"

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
    nullptr,
};

} // namespace

std::vector<EffectLoader*> createEffectLoaders()
{
    std::vector<EffectLoader*> loaders;
    for (LoaderFactory factory : factories)
        if (factory)
            loaders.push_back(factory());
    return loaders;
}
