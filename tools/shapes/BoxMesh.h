#pragma once

// A closed box mesh with outward faces, shared by the show generator, the
// tests and the benches. Header-only.
#include "mesh/Mesh.h"
#include "render/Ref.h"

#include <cstdint>
#include <utility>

// The box from lo to hi, each face a grid of cells × cells quads (fixed-function
// light is computed at the vertices), white, every triangle on the shader.
inline void buildBox(Mesh& mesh, const float lo[3], const float hi[3], uint16_t flags, int cells = 1,
                     const Ref& shader = Ref())
{
    mesh.setFlags(flags);
    const int side = cells + 1;
    mesh.allocate(6 * side * side, 6 * cells * cells * 2);
    for (int axis = 0; axis < 3; ++axis) {
        for (int plus = 0; plus < 2; ++plus) {
            // u × v points along +axis; the minus face swaps them to face out.
            int u = (axis + 1) % 3, v = (axis + 2) % 3;
            if (!plus)
                std::swap(u, v);
            const int first = (2 * axis + plus) * side * side;
            for (int j = 0; j < side; ++j) {
                for (int i = 0; i < side; ++i) {
                    Vertex vertex;
                    vertex.position[axis] = plus ? hi[axis] : lo[axis];
                    vertex.position[u] = lo[u] + (hi[u] - lo[u]) * float(i) / float(cells);
                    vertex.position[v] = lo[v] + (hi[v] - lo[v]) * float(j) / float(cells);
                    vertex.normal[axis] = plus ? 1.0f : -1.0f;
                    vertex.colour[0] = vertex.colour[1] = vertex.colour[2] = 255;
                    mesh.addVertex(vertex);
                }
            }
            for (int j = 0; j < cells; ++j) {
                for (int i = 0; i < cells; ++i) {
                    const int a = first + j * side + i, b = a + 1, c = a + side + 1, d = a + side;
                    for (int t = 0; t < 2; ++t) {
                        Triangle triangle;
                        triangle.vertexIndex[0] = a;
                        triangle.vertexIndex[1] = t ? c : b;
                        triangle.vertexIndex[2] = t ? d : c;
                        if (shader)
                            triangle.setShader(shader);
                        mesh.addTriangle(triangle);
                    }
                }
            }
        }
    }
    mesh.computeBounds();
    mesh.computeFacePlanes();
}
