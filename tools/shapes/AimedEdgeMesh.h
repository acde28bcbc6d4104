#pragma once

// Meshes whose edges a hash table with a fixed multiplier sends to a few
// slots, and meshes of as many edges spread at random: shared by the tests
// and the benches. Header-only.
//
// Triangle t is (a, b, pairVertices + t): its first edge joins two of the
// first `pairVertices` vertices, the other two reach a vertex of its own.
// Aimed, (a, b) runs over the pairs a < b in order and keeps those whose key
// (a in the high 32 bits, b in the low ones) times FIXED_EDGE_MULTIPLIER is
// below 2^54: the top bits of every such product are zero, so a table that
// takes its slot from them puts all of those edges in its first
// 1/1024th, whatever its size. Scattered, (a, b) is drawn at random. The
// positions are random, so every triangle has area.
#include "mesh/Mesh.h"

#include <algorithm>
#include <cstdint>
#include <random>
#include <utility>

constexpr uint64_t FIXED_EDGE_MULTIPLIER = 0x9E3779B97F4A7C15ull;

inline uint64_t edgePairKey(int a, int b)
{
    return uint64_t(uint32_t(std::min(a, b))) << 32 | uint32_t(std::max(a, b));
}

inline bool aimedAtTheFront(int a, int b)
{
    return edgePairKey(a, b) * FIXED_EDGE_MULTIPLIER >> 54 == 0;
}

inline void buildEdgePairMesh(Mesh& mesh, int faces, bool aimed)
{
    // Enough pairs that 1 in 1024 of them covers the faces several times.
    const int pairVertices = std::max(faces, 8192);
    mesh.allocate(pairVertices + faces, faces);
    std::mt19937 draw(46);
    std::uniform_real_distribution<float> anywhere(-1.0f, 1.0f);
    for (int v = 0; v < pairVertices + faces; ++v) {
        Vertex vertex;
        for (float& coordinate : vertex.position)
            coordinate = anywhere(draw);
        mesh.addVertex(vertex);
    }
    std::uniform_int_distribution<int> anyPairVertex(0, pairVertices - 1);
    int a = 0, b = 0;
    for (int t = 0; t < faces; ++t) {
        if (aimed) {
            do {
                if (++b == pairVertices)
                    b = ++a + 1;
            } while (!aimedAtTheFront(a, b) && a < pairVertices - 1);
        } else {
            do {
                a = anyPairVertex(draw);
                b = anyPairVertex(draw);
            } while (a == b);
        }
        Triangle triangle;
        triangle.vertexIndex[0] = a;
        triangle.vertexIndex[1] = b;
        triangle.vertexIndex[2] = pairVertices + t;
        mesh.addTriangle(triangle);
    }
    mesh.computeFacePlanes();
}
