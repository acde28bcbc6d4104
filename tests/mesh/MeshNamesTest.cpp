// Mesh files that name thousands of shaders, surfaces and vertex maps whose
// names all share one library hash cost what ordinary names cost.
#include "mesh/LwoLoader.h"
#include "mesh/LwoObject.h"
#include "mesh/Mesh.h"
#include "mesh/MshLoader.h"
#include "names/CollidingNames.h"
#include "names/NamedFiles.h"
#include "render/ShaderMgr.h"
#include "support/BucketProbes.h"
#include "support/Bzip2.h"
#include "support/ShaderRegistryProbes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Probe counts per name table; a table that a path does not fill stays 0, as the mesh-file case
// leaves surfaces and vmaps.
struct Probes {
    std::size_t shaders = 0;
    std::size_t surfaces = 0;
    std::size_t vmaps = 0;
};

// The probes of the shader registry's name table once the file is loaded
// into a mesh; every name finds its shader.
template <class Loader>
std::size_t shaderProbesAfterLoading(const std::string& file, const std::vector<std::string>& names)
{
    std::size_t probes = 0;
    {
        // The mesh and loader end in this inner scope, before the registry is cleared; the probes
        // are taken while the mesh is still alive.
        Mesh mesh;
        Loader loader;
        EXPECT_TRUE(loader.loadFromMemory(file.data(), file.size(), &mesh));
        // The generated files hold one triangle per name.
        EXPECT_EQ(mesh.triangleCount(), int(names.size()));
        probes = shaderRegistryProbes(names);
    }
    ShaderMgr::instance->clear();
    return probes;
}

Probes meshFileProbes(const std::vector<std::string>& names)
{
    Probes probes;
    // The layout is bzip2-compressed before loading, the form MshLoader is given here.
    probes.shaders = shaderProbesAfterLoading<MshLoader>(bzip2Compress(named::meshLayout(names)), names);
    return probes;
}

Probes objectProbes(const std::vector<std::string>& names)
{
    Probes probes;
    const std::string file = named::surfaceObject(names);
    // The object is first parsed on its own to probe its surface and vmap tables, then freed, and
    // afterwards loaded again through LwoLoader for the shader probes.
    LwoLayer* chain = lwo2LoadBuffer("names.lwo", file.data(), file.size());
    EXPECT_TRUE(chain);
    if (!chain)
        return probes;
    // One surface and one vmap per name, so no two names were merged.
    EXPECT_EQ(chain->object->surfaceByName.size(), names.size());
    EXPECT_EQ(chain->vmapByName.size(), names.size());
    probes.surfaces = probesToFindEach(chain->object->surfaceByName);
    probes.vmaps = probesToFindEach(chain->vmapByName);
    lwo2Free(chain);
    probes.shaders = shaderProbesAfterLoading<LwoLoader>(file, names);
    return probes;
}

} // namespace

TEST(MeshNames, NamesOfOneLibraryHashCostWhatOrdinaryNamesCost)
{
    colliding::Layout layout;
    layout.pairs = 12;
    // 2^12 = 4096 names in each set.
    const std::size_t count = std::size_t(1) << layout.pairs;
    const std::vector<std::string> crafted = colliding::collidingNames(layout, count);
    const std::vector<std::string> ordinary = colliding::ordinaryNames(layout, count);
    struct Case {
        const char* file;
        Probes (*load)(const std::vector<std::string>&);
    };
    for (const Case& c : { Case{ "mesh file", meshFileProbes }, Case{ "LightWave object", objectProbes } }) {
        SCOPED_TRACE(c.file);
        const Probes aimed = c.load(crafted), plain = c.load(ordinary);
        // Crafted names may cost at most twice what ordinary names cost, and shader lookups at
        // most two probes per name on average.
        EXPECT_LE(aimed.shaders, 2 * plain.shaders);
        EXPECT_LE(aimed.surfaces, 2 * plain.surfaces);
        EXPECT_LE(aimed.vmaps, 2 * plain.vmaps);
        EXPECT_LE(aimed.shaders, 2 * count);
    }
}
