/*
 * Builds the floor grid's vertices row by row, j outer and i inner, (FLOOR_CELLS + 1)² of them.
 * The triangles are left to addGridQuads, given the cell count and the floor shader. writeFloor
 * hands buildFloor to saveMesh.
 */
#include "FloorMesh.h"

#include "MeshBuilding.h"

#include "mesh/Mesh.h"
#include "mesh/ShaderByName.h"

#include <cmath>

void buildFloor(Mesh& mesh)
{
    const int side = FLOOR_CELLS + 1;
    mesh.setFlags(MESH_NEW | MESH_NORMALS | MESH_COLOURS | MESH_TEXCOORDS0);
    mesh.allocate(side * side, 2 * FLOOR_CELLS * FLOOR_CELLS);
    for (int j = 0; j < side; ++j) {
        for (int i = 0; i < side; ++i) {
            // u and v run from 0 to 1 across the grid; times 4 they make the texture coordinates,
            // so the texture repeats four times along each side.
            const float u = float(i) / float(FLOOR_CELLS), v = float(j) / float(FLOOR_CELLS);
            Vertex vertex;
            vertex.position[0] = (u - 0.5f) * FLOOR_SIZE;
            vertex.position[2] = (v - 0.5f) * FLOOR_SIZE;
            vertex.normal[1] = 1.0f;
            // Warm in the middle, cooler towards the edges.
            const float d = std::sqrt((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f)) * 1.4f;
            vertex.colour[0] = uint8_t(235 - 60 * d);
            vertex.colour[1] = uint8_t(225 - 40 * d);
            vertex.colour[2] = uint8_t(205 + 30 * d);
            mesh.addVertex(vertex, TexCoord{ u * 4.0f, v * 4.0f });
        }
    }
    addGridQuads(mesh, FLOOR_CELLS, findOrAddShader(FLOOR_SHADER));
    mesh.computeBounds();
    mesh.computeFacePlanes();
    mesh.computeTangents();
}

bool writeFloor(const std::string& path)
{
    return saveMesh(path, buildFloor);
}
