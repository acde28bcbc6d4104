#pragma once

// A mesh of three vertices at one point and `triangles` triangles (0, 1, 2)
// on them: no area anywhere, a few bytes a triangle once compressed. Shared
// by the tests and the benches. Header-only.
#include "mesh/Mesh.h"

inline void buildPointMesh(Mesh& mesh, int triangles)
{
    mesh.allocate(3, triangles);
    for (int v = 0; v < 3; ++v)
        mesh.addVertex(Vertex());
    Triangle triangle;
    triangle.vertexIndex[0] = 0;
    triangle.vertexIndex[1] = 1;
    triangle.vertexIndex[2] = 2;
    for (int t = 0; t < triangles; ++t)
        mesh.addTriangle(triangle);
}
