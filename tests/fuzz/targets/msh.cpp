// "MESH" files from memory: the input is the decompressed layout, which the
// target compresses first (the bzip2 layer alone would reject almost every
// input); the raw input is tried as a compressed file too.
#include "FuzzTarget.h"

#include "mesh/EdgeMesh.h"
#include "mesh/MshLoader.h"
#include "mesh/ShaderByName.h"
#include "render/ShaderMgr.h"

#include "support/Bzip2.h"

namespace {
// A tetrahedron with the streams of the flags, shaders on all but the last triangle.
std::string tetrahedron(uint16_t flags)
{
    Mesh mesh;
    mesh.setFlags(flags);
    mesh.allocate(4, 4);
    const float corners[4][3] = { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 } };
    for (const auto& c : corners) {
        Vertex vertex;
        for (int axis = 0; axis < 3; ++axis)
            vertex.position[axis] = c[axis];
        TexCoord tc{ c[0], c[1] };
        mesh.addVertex(vertex, tc, tc, tc, tc);
    }
    const int faces[4][3] = { { 0, 2, 1 }, { 0, 1, 3 }, { 1, 2, 3 }, { 0, 3, 2 } };
    for (int f = 0; f < 4; ++f) {
        Triangle triangle;
        for (int j = 0; j < 3; ++j)
            triangle.vertexIndex[j] = faces[f][j];
        if (f < 3)
            triangle.setShader(findOrAddShader(f == 1 ? "b" : "fuzz.a"));
        mesh.addTriangle(triangle);
    }
    return MshLoader::writeLayout(mesh);
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input = fuzz::text(data, size);
    const std::string compressed = bzip2Compress(input, 1);
    {
        MshLoader loader;
        Mesh mesh;
        loader.loadFromMemory(compressed.data(), compressed.size(), &mesh);
        EdgeMesh edgeMesh;
        if (loader.loadEdgeMeshFromMemory(compressed.data(), compressed.size(), &edgeMesh)) {
            edgeMesh.buildBatches();
            edgeMesh.computeVertexNormals();
            edgeMesh.computeTangents();
            edgeMesh.buildPointLightVolume(Vector3(5, 5, 5), 10.0f);
        }
        Mesh raw;
        loader.loadFromMemory(input.data(), input.size(), &raw);
    }
    ShaderMgr::instance->clear();
    return 0;
}

std::vector<std::string> fuzzSeeds()
{
    std::vector<std::string> seeds = { tetrahedron(0x2001), tetrahedron(0x2033), tetrahedron(0x21F3),
        tetrahedron(0x3203) };
    ShaderMgr::instance->clear();
    return seeds;
}
