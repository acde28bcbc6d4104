/*
 * Shared helpers for building and saving generated meshes. The grid and quad helpers turn corner
 * indices into pairs of triangles, and saveMesh fills a new Mesh with a builder callback before
 * writing it.
 */
#include "MeshBuilding.h"

#include "mesh/Mesh.h"
#include "mesh/MshLoader.h"

#include <cmath>

float mirrored(int step, int steps)
{
    // Gives 1 at both ends of the loop and 0 halfway. For example, steps 8 and step 2 give 2 ·
    // |0.25 − 0.5| = 0.5.
    return 2.0f * std::fabs(float(step) / float(steps) - 0.5f);
}

void addQuad(Mesh& mesh, const int (&corners)[4], const Ref& shader)
{
    for (int half = 0; half < 2; ++half) {
        Triangle triangle;
        triangle.vertexIndex[0] = corners[0];
        triangle.vertexIndex[1] = corners[1 + half];
        triangle.vertexIndex[2] = corners[2 + half];
        triangle.setShader(shader);
        mesh.addTriangle(triangle);
    }
}

bool saveMesh(const std::string& path, void (*build)(Mesh&))
{
    Mesh mesh;
    build(mesh);
    MshSaver saver;
    return saver.save(path, mesh);
}

void addGridQuads(Mesh& mesh, int cells, const Ref& shader)
{
    const int side = cells + 1;
    for (int j = 0; j < cells; ++j) {
        for (int i = 0; i < cells; ++i) {
            // a is the index of the cell's first corner in a grid of rows side vertices wide. With
            // cells 2 (side 3), j = 1 and i = 0 give a = 3 and the quad {3, 6, 7, 4}.
            const int a = j * side + i;
            const int quad[4] = {a, a + side, a + side + 1, a + 1};
            addQuad(mesh, quad, shader);
        }
    }
}
