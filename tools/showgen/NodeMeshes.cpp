/*
 * Writes the octree segment's three meshes. The terrain is built vertex by vertex from a sum of
 * waves; the tile block and the mirror slab come from buildBox. saveMesh builds each one into a
 * new mesh and writes it, and writing stops at the first failure.
 */
#include "NodeMeshes.h"

#include "MeshBuilding.h"

#include "mesh/Mesh.h"
#include "mesh/ShaderByName.h"
#include "shapes/BoxMesh.h"

#include <cmath>

namespace {

float terrainHeight(float x, float z)
{
    // Three waves whose amplitudes add to at most 2.9, the range the colouring below expects.
    return 1.6f * std::sin(x * 0.21f) * std::cos(z * 0.17f) + 0.9f * std::sin(x * 0.05f + z * 0.43f)
        + 0.4f * std::cos(x * 0.61f - z * 0.29f);
}

void buildTerrain(Mesh& mesh)
{
    // 129 × 129 = 16,641 vertices and 2 · 128² = 32,768 triangles.
    const int side = TERRAIN_CELLS + 1;
    mesh.setFlags(MESH_NEW | MESH_NORMALS | MESH_COLOURS);
    mesh.allocate(side * side, 2 * TERRAIN_CELLS * TERRAIN_CELLS);
    const float step = TERRAIN_SIZE / float(TERRAIN_CELLS);
    for (int j = 0; j < side; ++j) {
        for (int i = 0; i < side; ++i) {
            // x and z both run from −30 to 30.
            const float x = (float(i) / float(TERRAIN_CELLS) - 0.5f) * TERRAIN_SIZE;
            const float z = (float(j) / float(TERRAIN_CELLS) - 0.5f) * TERRAIN_SIZE;
            const float y = terrainHeight(x, z);
            Vertex vertex;
            vertex.position[0] = x;
            vertex.position[1] = y;
            vertex.position[2] = z;
            // The normal from the height's central differences.
            float nx = terrainHeight(x - step, z) - terrainHeight(x + step, z);
            float nz = terrainHeight(x, z - step) - terrainHeight(x, z + step);
            float ny = 2.0f * step;
            const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
            vertex.normal[0] = nx / length;
            vertex.normal[1] = ny / length;
            vertex.normal[2] = nz / length;
            // Deep green in the hollows, sand on the crests.
            const float h = std::fmin(std::fmax((y + 2.9f) / 5.8f, 0.0f), 1.0f);
            vertex.colour[0] = uint8_t(40 + 190 * h);
            vertex.colour[1] = uint8_t(110 + 90 * h);
            vertex.colour[2] = uint8_t(60 + 90 * h);
            mesh.addVertex(vertex);
        }
    }
    // The vertices were added row by row, i along x within each row of constant z, which is the
    // order addGridQuads indexes.
    addGridQuads(mesh, TERRAIN_CELLS, findOrAddShader(TERRAIN_SHADER));
    mesh.computeBounds();
    mesh.computeFacePlanes();
}

} // namespace

bool writeNodeMeshes(const std::string& showDir)
{
    if (!saveMesh(showDir + "/" + TERRAIN_FILE, buildTerrain))
        return false;
    // A lambda with no captures converts to the plain function pointer that saveMesh takes.
    if (!saveMesh(showDir + "/" + TILE_FILE, [](Mesh& tile) {
            const float lo[3] = {-0.4f, -0.4f, -0.4f}, hi[3] = {0.4f, 0.4f, 0.4f};
            buildBox(tile, lo, hi, MESH_NEW | MESH_NORMALS, 2, findOrAddShader(TILE_SHADER));
        }))
        return false;
    // Fine faces, so that the sun's highlight moves smoothly over the top.
    return saveMesh(showDir + "/" + MIRROR_FILE, [](Mesh& slab) {
        const float half = 0.5f * MIRROR_SIZE;
        // The slab runs from y = −0.3 to 0, so its top face is the plane y = 0.
        const float lo[3] = {-half, -0.3f, -half}, hi[3] = {half, 0.0f, half};
        buildBox(slab, lo, hi, MESH_NEW | MESH_NORMALS, 16, findOrAddShader(MIRROR_SHADER));
    });
}
