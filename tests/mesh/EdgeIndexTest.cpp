#include "mesh/EdgeIndex.h"

#include "mesh/EdgeMesh.h"
#include "shapes/AimedEdgeMesh.h"

#include <gtest/gtest.h>

namespace {
// The corners' edges of the mesh looked up in order, as the edge build does;
// the slots looked at per lookup.
double probesPerLookup(const Mesh& mesh)
{
    const int faces = mesh.triangleCount();
    DynArray<Edge> edges;
    edges.reserve(3 * faces);
    EdgeIndex index(edges, 3 * faces / 2);
    for (int t = 0; t < faces; ++t) {
        const int* corner = mesh.triangles[t].vertexIndex;
        for (int j = 0; j < 3; ++j) {
            index.findOrAppend(corner[j], corner[(j + 1) % 3]);
        }
    }
    return double(index.probes()) / double(3 * faces);
}
}

TEST(EdgeIndexTest, EdgesAimedAtTheFrontOfAFixedTableCostAFewProbesEach)
{
    // 3,000 first edges whose keys a fixed multiplier sends to the first
    // 1/1024th of any table: there they would pile into one run that every
    // later lookup walks (over a thousand probes per lookup). A table at
    // most half full whose keys spread looks at two or three slots per
    // lookup, its growth included.
    Mesh aimed, scattered;
    buildEdgePairMesh(aimed, 3000, true);
    buildEdgePairMesh(scattered, 3000, false);
    for (int t = 0; t < aimed.triangleCount(); ++t) {
        const int* corner = aimed.triangles[t].vertexIndex;
        ASSERT_TRUE(aimedAtTheFront(corner[0], corner[1])) << t;
    }
    const double spread = probesPerLookup(scattered), crowded = probesPerLookup(aimed);
    EXPECT_LT(spread, 4.0);
    EXPECT_LT(crowded, 4.0);
}
