// The sample show's generated meshes, loaded as the show loads them: from
// its data folder and from its password archive.
#include "core/ArchivePassword.h"
#include "core/DataArchive.h"
#include "mesh/EdgeMesh.h"
#include "mesh/MeshBatch.h"
#include "mesh/MeshMgr.h"
#include "render/Shader.h"
#include "render/ShaderMgr.h"
#include "tools/ShowFolders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// One expected show mesh: the name MeshMgr loads it by, its vertex and triangle counts, the stream
// flags it must carry (others may be set too) and its batch shader names in batch order.
struct ShowMesh {
    const char* name;
    int vertices;
    int triangles;
    uint16_t flags; // the streams it must have
    std::vector<std::string> shaders; // of the batches, in order
};
// The torus has 48 × 24 = 1152 vertices and twice as many triangles; the crate has 8 vertices, 12
// triangles and two batches, one per shader name.
const ShowMesh SHOW_MESHES[] = {
    { "torus.msh", 48 * 24, 2 * 48 * 24, MESH_NORMALS | MESH_COLOURS | MESH_TEXCOORDS0 | MESH_TANGENTS, { "torus" } },
    { "crate.lwo", 8, 12, MESH_NORMALS | MESH_COLOURS | MESH_TEXCOORDS0, { "crate.wood", "crate.metal" } },
};

class ShowMeshesTest : public ::testing::Test {
protected:
    void SetUp() override { MeshMgr::instance->registerDefaults(); }
    // Detaches the archive, then empties both managers, so the next test loads every mesh and
    // shader afresh.
    void TearDown() override
    {
        MeshMgr::instance->setArchive(nullptr);
        MeshMgr::instance->clear();
        ShaderMgr::instance->clear();
    }
    void expectMeshes()
    {
        for (const ShowMesh& expected : SHOW_MESHES) {
            // MESH_WITH_EDGES is what the cast to EdgeMesh below depends on.
            Mesh* mesh = MeshMgr::instance->loadMesh(expected.name, MESH_WITH_EDGES);
            ASSERT_NE(mesh, nullptr) << expected.name;
            EXPECT_EQ(mesh->vertexCount(), expected.vertices) << expected.name;
            EXPECT_EQ(mesh->triangleCount(), expected.triangles) << expected.name;
            // Masked, so only the required streams are checked.
            EXPECT_EQ(mesh->getFlags() & expected.flags, expected.flags) << expected.name;
            ASSERT_EQ(mesh->batchCount(), int(expected.shaders.size())) << expected.name;
            for (int b = 0; b < mesh->batchCount(); ++b)
                EXPECT_EQ(mesh->batch(b)->getShader()->getName(), expected.shaders[size_t(b)]) << expected.name;
            // Closed: every edge joins two triangles.
            EdgeMesh* edges = static_cast<EdgeMesh*>(mesh);
            // A closed mesh has three edges per triangle, each shared by two triangles: 2304
            // triangles give 3456 edges, 12 give 18.
            EXPECT_EQ(edges->edges.getCount(), expected.triangles * 3 / 2) << expected.name;
        }
    }
};
}

TEST_F(ShowMeshesTest, LoadFromTheShowFolder)
{
    MeshMgr::instance->addSearchPath(showFolder() + "/data/obj/");
    expectMeshes();
}

TEST_F(ShowMeshesTest, LoadFromTheShowArchive)
{
    DataArchive archive;
    ASSERT_TRUE(archive.open(archiveShowFolder() + "/demo.zip", archivePassword()));
    MeshMgr::instance->setArchive(&archive);
    // A path that does not exist, so the expected meshes have to come through the archive.
    MeshMgr::instance->addSearchPath("no/such/folder/");
    expectMeshes();
}
