/*
 * Builds the shadow segment's two box meshes and saves each as a mesh file under the show folder,
 * each on its own shader. The slab is written first, and a failed slab save skips the block.
 */
#include "ShadowMeshes.h"

#include "mesh/Mesh.h"
#include "mesh/MshLoader.h"
#include "mesh/ShaderByName.h"
#include "shapes/BoxMesh.h"

namespace {

bool writeBox(const std::string& path, const char* shader, const float lo[3], const float hi[3], int cells)
{
    Mesh mesh;
    buildBox(mesh, lo, hi, MESH_NEW | MESH_NORMALS, cells, findOrAddShader(shader));
    MshSaver saver;
    return saver.save(path, mesh);
}

} // namespace

bool writeShadowMeshes(const std::string& showDir)
{
    const float slabLo[3] = {-12.0f, -0.5f, -12.0f}, slabHi[3] = {12.0f, 0.0f, 12.0f};
    const float blockLo[3] = {-0.5f, -0.5f, -0.5f}, blockHi[3] = {0.5f, 0.5f, 0.5f};
    // The slab spans -12 to 12 in x and z and -0.5 to 0 in y. The block is a unit cube centred on
    // the origin. The last arguments, 32 and 4, are passed to buildBox as its cell counts.
    return writeBox(showDir + "/" + SLAB_FILE, SLAB_SHADER, slabLo, slabHi, 32)
        && writeBox(showDir + "/" + BLOCK_FILE, BLOCK_SHADER, blockLo, blockHi, 4);
}
