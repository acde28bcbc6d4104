// Mesh files that name thousands of shaders, surfaces and vertex maps whose
// names all share one library hash cost what ordinary names cost.
#include "mesh/LwoLoader.h"
#include "mesh/LwoObject.h"
#include "mesh/Mesh.h"
#include "mesh/MshLoader.h"
#include "names/CollidingNames.h"
#include "names/NamedFiles.h"
#include "render/Shader.h"
#include "render/ShaderMgr.h"
#include "support/BucketProbes.h"
#include "support/Bzip2.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Probes {
    std::size_t shaders = 0;
    std::size_t surfaces = 0;
    std::size_t vmaps = 0;
};

void expectEveryShaderNamed(const std::vector<std::string>& names)
{
    EXPECT_EQ(ShaderMgr::instance->shaderCount(), int(names.size()));
    for (const std::string& name : names) {
        Ref found = ShaderMgr::instance->findShader(name);
        ASSERT_TRUE(found && static_cast<Shader*>(found.get())->getName() == name) << name;
    }
}

Probes meshFileProbes(const std::vector<std::string>& names)
{
    Probes probes;
    const std::string file = bzip2Compress(named::meshLayout(names));
    {
        Mesh mesh;
        MshLoader loader;
        EXPECT_TRUE(loader.loadFromMemory(file.data(), file.size(), &mesh));
        EXPECT_EQ(mesh.triangleCount(), int(names.size()));
        expectEveryShaderNamed(names);
        probes.shaders = probesToFindEach(ShaderMgr::instance->shaderIndex().names());
    }
    ShaderMgr::instance->clear();
    return probes;
}

Probes objectProbes(const std::vector<std::string>& names)
{
    Probes probes;
    const std::string file = named::surfaceObject(names);
    LwoLayer* chain = lwo2LoadBuffer("names.lwo", file.data(), file.size());
    EXPECT_TRUE(chain);
    if (!chain)
        return probes;
    EXPECT_EQ(chain->object->surfaceByName.size(), names.size());
    EXPECT_EQ(chain->vmapByName.size(), names.size());
    probes.surfaces = probesToFindEach(chain->object->surfaceByName);
    probes.vmaps = probesToFindEach(chain->vmapByName);
    lwo2Free(chain);
    {
        Mesh mesh;
        LwoLoader loader;
        EXPECT_TRUE(loader.loadFromMemory(file.data(), file.size(), &mesh));
        EXPECT_EQ(mesh.triangleCount(), int(names.size()));
        expectEveryShaderNamed(names);
        probes.shaders = probesToFindEach(ShaderMgr::instance->shaderIndex().names());
    }
    ShaderMgr::instance->clear();
    return probes;
}

} // namespace

TEST(MeshNames, NamesOfOneLibraryHashCostWhatOrdinaryNamesCost)
{
    colliding::Layout layout;
    layout.pairs = 12;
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
        EXPECT_LE(aimed.shaders, 2 * plain.shaders);
        EXPECT_LE(aimed.surfaces, 2 * plain.surfaces);
        EXPECT_LE(aimed.vmaps, 2 * plain.vmaps);
        EXPECT_LE(aimed.shaders, 2 * count);
    }
}
