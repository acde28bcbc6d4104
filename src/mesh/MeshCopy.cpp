/*
 * Makes a separate, non-static copy of a mesh that draws from client arrays. The copy is sized
 * with at least one slot of each kind. Texture coordinates are appended before plain vertex
 * appends, so the sets stay aligned with the vertices. Triangles follow, then derived data is
 * rebuilt: edges, tangents, batches and bounds.
 */
#include "mesh/MeshCopy.h"

#include "mesh/EdgeMesh.h"
#include "mesh/Mesh.h"

#include <algorithm>

namespace {

// The sets a copy carries: up to the highest one present.
int texCoordSets(const Mesh& mesh)
{
    // Scans down from the last set. Flags for sets 0 and 2 give 3, so set 1 is carried too, padded
    // with defaults.
    for (int s = MESH_TEXCOORD_SETS - 1; s >= 0; --s)
        if (mesh.hasFlag(uint16_t(MESH_TEXCOORDS0 << s)))
            return s + 1;
    return 0;
}

} // namespace

Mesh* copyMeshDynamic(const Mesh& source)
{
    const bool edges = dynamic_cast<const EdgeMesh*>(&source) != nullptr;
    Mesh* copy = edges ? new EdgeMesh : new Mesh;
    copy->setFlags(uint16_t(source.getFlags() & ~MESH_STATIC));
    copy->setName(source.getName());
    copy->setAlias(source.getAlias());
    std::copy(source.textureUnits, source.textureUnits + MESH_TEXCOORD_SETS, copy->textureUnits);
    int vertexCount = source.vertexCount();
    // max(…, 1) keeps allocate from refusing an empty source.
    copy->allocate(std::max(vertexCount, 1), std::max(source.triangleCount(), 1));
    int sets = texCoordSets(source);
    for (int s = 0; s < sets; ++s) {
        if (copy->texCoords[s].getCapacity() < vertexCount)
            copy->texCoords[s].reserve(vertexCount);
        const DynArray<TexCoord>& from = source.texCoords[s];
        for (int i = 0; i < vertexCount; ++i)
            copy->texCoords[s].add(i < from.getCount() ? from[i] : TexCoord());
    }
    for (int i = 0; i < vertexCount; ++i)
        copy->addVertex(source.vertices[i]);
    for (int i = 0; i < source.triangleCount(); ++i)
        copy->addTriangle(source.triangles[i]);
    if (edges)
        static_cast<EdgeMesh*>(copy)->buildEdges();
    if (copy->hasFlag(MESH_TANGENTS))
        copy->computeTangents();
    copy->buildBatches();
    copy->computeBounds();
    return copy;
}
