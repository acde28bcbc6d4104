// LightWave objects from memory, into a mesh and an edge mesh.
#include "FuzzTarget.h"

#include "lwo/SampleObjects.h"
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
        // The edge-mesh steps run only when that load succeeds. The plain mesh's result is not
        // checked.
        if (loader.loadEdgeMeshFromMemory(reinterpret_cast<const char*>(data), size, &edgeMesh)) {
            edgeMesh.buildBatches();
            edgeMesh.computeTangents();
            edgeMesh.buildPointLightVolume(Vector3(5, 5, 5), 10.0f);
        }
    }
    // Shaders this run registered are cleared, so none carry into the next run.
    ShaderMgr::instance->clear();
    return 0;
}

std::vector<std::string> fuzzSeeds()
{
    // The seeds are five feature objects, plus mixed, grid and many-layer objects.
    return { lwo::featureObject(0, 0), lwo::featureObject(1, 3), lwo::featureObject(2, 0), lwo::featureObject(3, 2),
        lwo::featureObject(4, 1), lwo::mixedObject(), lwo::gridObject(3), lwo::manyLayersObject(3, 4) };
}
