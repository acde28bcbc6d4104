// The shader registry filled by a script with names that all share one
// library hash costs what ordinary names of the same layout cost.
#include "names/CollidingNames.h"
#include "names/NamedFiles.h"
#include "render/ShaderLoader.h"
#include "render/ShaderMgr.h"
#include "support/ShaderRegistryProbes.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// The probes of the registry's name table once the script is read; every
// name finds its shader.
std::size_t probesAfterLoading(const std::vector<std::string>& names)
{
    std::istringstream script(named::shaderScript(names));
    ShaderLoader loader;
    EXPECT_TRUE(loader.parse(script));
    const std::size_t probes = shaderRegistryProbes(names);
    ShaderMgr::instance->clear();
    return probes;
}

} // namespace

TEST(ShaderNames, AScriptOfNamesOfOneLibraryHashCostsWhatOrdinaryNamesCost)
{
    colliding::Layout layout;
    layout.prefix = "shader/";
    layout.prefix.resize(8, '_');
    layout.pairs = 12;
    const std::size_t count = std::size_t(1) << layout.pairs;
    const std::size_t crafted = probesAfterLoading(colliding::collidingNames(layout, count));
    const std::size_t ordinary = probesAfterLoading(colliding::ordinaryNames(layout, count));
    EXPECT_LE(crafted, 2 * ordinary);
    EXPECT_LE(crafted, 2 * count);
}
