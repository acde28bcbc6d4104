// LightWave objects from memory, into a mesh and an edge mesh.
#include "FuzzTarget.h"

#include "lwo/LwoWriter.h"
#include "mesh/EdgeMesh.h"
#include "mesh/LwoLoader.h"
#include "render/ShaderMgr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        LwoLoader loader;
        Mesh mesh;
        loader.loadFromMemory(reinterpret_cast<const char*>(data), size, &mesh);
        EdgeMesh edgeMesh;
        if (loader.loadEdgeMeshFromMemory(reinterpret_cast<const char*>(data), size, &edgeMesh)) {
            edgeMesh.buildBatches();
            edgeMesh.computeTangents();
            edgeMesh.buildPointLightVolume(Vector3(5, 5, 5), 10.0f);
        }
    }
    ShaderMgr::instance->clear();
    return 0;
}

namespace {
// A pentagon and a triangle sharing an edge, with a UV map, a per-polygon
// map, a colour map and one image map of the given projection.
std::string object(uint16_t projection, uint16_t axis)
{
    lwo::LwoWriter w;
    w.tags({ "Skin", "Glass" });
    w.layer(0, projection == 0 ? "" : "named");
    w.points({ { 0, 0, 0 }, { 2, 0, 0 }, { 3, 1, 0 }, { 1, 3, 1 }, { -1, 1, 0 }, { 0, -2, 2 } });
    w.vmap("TXUV", 2, "uv", { { 0, { 0, 0 } }, { 1, { 1, 0 } }, { 3, { 0.5f, 1 } } });
    w.vmap("RGB ", 3, "paint", { { 2, { 1, 0.5f, 0 } } });
    w.vmad("TXUV", 2, "uv", { { 0, 0, { 0.1f, 0.2f } }, { 0, 1, { 0.3f, 0.4f } }, { 1, 1, { 0.5f, 0.6f } } });
    w.polygons({ { 0, 1, 2, 3, 4 }, { 1, 0, 5 } });
    w.polyTags({ { 0, 0 }, { 1, 1 } });
    lwo::Surface skin{ "Skin" };
    lwo::ImageMap map;
    map.vmapName = "uv";
    map.projection = projection;
    map.axis = axis;
    map.size = { 2, 0, 2 };
    skin.blocks.push_back(map);
    map.channel = "SPEC";
    skin.blocks.push_back(map);
    lwo::Surface glass{ "Glass" };
    glass.transparency = 0.5f;
    w.surface(skin);
    w.surface(glass);
    w.clip(1, "images/wood.png");
    return w.bytes();
}
}

std::vector<std::string> fuzzSeeds()
{
    return { object(0, 0), object(1, 3), object(2, 0), object(3, 2), object(4, 1) };
}
