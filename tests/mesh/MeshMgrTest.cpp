/*
 * Tests the mesh manager singleton across its whole cycle. It finds files along its search paths
 * and picks a loader by extension. It builds edges and tangents for the requested mesh type and
 * reuses registered meshes by name, alias and type. It prefers an archive copy over the disk and
 * can be cleared. SetUp registers the default loaders and two folders, the empty one first. It
 * writes a cube of half 1, a cube of half 2 under a dotted name, and an unreadable file, so the
 * half read back from the bounds tells which copy was loaded. TearDown clears the manager and the
 * shader registry, so each test starts from SetUp alone.
 */
#include "core/DataArchive.h"
#include "mesh/EdgeMesh.h"
#include "mesh/MeshFixtures.h"
#include "mesh/MeshMgr.h"
#include "mesh/MshLoader.h"
#include "render/ShaderMgr.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {
// A compressed mesh file: a cube scaled by `half` (so copies can be told apart).
std::string cubeFile(float half)
{
    Mesh mesh;
    fillCube(mesh, Ref(), half);
    // Compressed with bzip2, the form in which the manager loads .msh files in these tests.
    return bzip2(MshLoader::writeLayout(mesh));
}

class MeshMgrTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mgr.registerDefaults();
        // The empty folder is searched first, so findFile has to pass over a folder that lacks the
        // file.
        mgr.addSearchPath(dir.path() + "/empty/");
        mgr.addSearchPath(dir.path() + "/obj/");
        dir.write("empty/.keep", "");
        dir.write("obj/cube.msh", cubeFile(1.0f));
        dir.write("obj/a.b.msh", cubeFile(2.0f));
        dir.write("obj/broken.msh", "not a mesh");
    }
    void TearDown() override
    {
        mgr.clear();
        ShaderMgr::instance->clear();
    }
    TempDir dir;
    MeshMgr& mgr = *MeshMgr::instance;
};
}

TEST_F(MeshMgrTest, LoadsFromTheFirstFolderThatHoldsTheFile)
{
    LogCapture log;
    // findFile returns the folder that holds the file, with its trailing slash, or an empty string
    // when no folder has it.
    EXPECT_EQ(mgr.findFile("cube.msh"), dir.path() + "/obj/");
    EXPECT_EQ(mgr.findFile("none.msh"), "");
    Mesh* mesh = mgr.loadMesh("cube.msh", MESH_PLAIN);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->getName(), "cube.msh");
    EXPECT_EQ(mesh->batchCount(), 1);
    EXPECT_EQ(mgr.findMesh("cube.msh"), mesh);
    Mesh* dotted = mgr.loadMesh("a.b.msh", 7);
    ASSERT_NE(dotted, nullptr) << "only the text after the last '.' counts";
    // Half 2 in the bounds shows that the dotted file itself was loaded.
    EXPECT_EQ(dotted->boundsMax.x, 2.0f);
    EXPECT_EQ(mgr.loadMesh("cube", MESH_PLAIN), nullptr) << "no extension, no loader";
    EXPECT_EQ(mgr.loadMesh("cube.obj", MESH_PLAIN), nullptr);
    EXPECT_EQ(mgr.loadMesh("broken.msh", MESH_PLAIN), nullptr);
    EXPECT_EQ(mgr.loadMesh("none.msh", MESH_PLAIN), nullptr);
    // Only cube.msh and a.b.msh are registered; none of the failed loads adds a mesh.
    EXPECT_EQ(mgr.meshCount(), 2);
    std::string text = log.text();
    EXPECT_NE(text.find("Loaded Mesh \"cube.msh\" [8 vertices, 12 tris]\n"), std::string::npos);
    EXPECT_NE(text.find("Loading of mesh \"broken.msh\" FAILED\n"), std::string::npos);
    EXPECT_NE(text.find("Loading of mesh \"none.msh\" FAILED\n"), std::string::npos);
    EXPECT_EQ(text.find("cube.obj"), std::string::npos) << "no loader: nothing logged";
}

TEST_F(MeshMgrTest, TypesBuildEdgesAndTangentsAndAreLookedUpApart)
{
    struct Case {
        int type;
        const char* log;
        bool edgeMesh;
        int edges;
        bool tangents;
    } cases[] = {
        { MESH_PLAIN, nullptr, false, 0, false },
        { MESH_WITH_EDGES, "Calculate edges for \"cube.msh\"", true, 18, false },
        { MESH_WITH_TANGENTS, "Calculate tangents for \"cube.msh\"", false, 0, true },
        { MESH_WITH_EDGES_AND_TANGENTS, "Calculate tangents and edges for \"cube.msh\"", true, 18, true },
    };
    // Indexed by type, so the test takes the four types to be 0 to 3.
    Mesh* loaded[4] = {};
    // The cases run plain, edges, tangents, both; each asks for something no earlier mesh has, so
    // each lookup fails first and each load makes a new mesh.
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_EQ(mgr.findMesh("cube.msh", c.type), nullptr) << "type " << c.type;
        Mesh* mesh = mgr.loadMesh("cube.msh", c.type);
        ASSERT_NE(mesh, nullptr);
        loaded[c.type] = mesh;
        EdgeMesh* edgeMesh = dynamic_cast<EdgeMesh*>(mesh);
        EXPECT_EQ(edgeMesh != nullptr, c.edgeMesh) << c.type;
        if (edgeMesh)
            EXPECT_EQ(edgeMesh->edges.getCount(), c.edges);
        EXPECT_EQ(mesh->tangents.getCount() > 0, c.tangents) << c.type;
        EXPECT_EQ(MeshMgr::typeOf(*mesh), c.type);
        if (c.log)
            EXPECT_NE(log.text().find(c.log), std::string::npos) << c.type;
    }
    EXPECT_EQ(mgr.meshCount(), 4);
    for (const Case& c : cases)
        EXPECT_EQ(mgr.findMesh("cube.msh", c.type), loaded[c.type]);
    // The untyped lookup returns the first mesh registered under the name, the plain one.
    EXPECT_EQ(mgr.findMesh("cube.msh"), loaded[0]);
}

TEST_F(MeshMgrTest, TypedLookupTakesTheFirstMeshThatHasWhatTheTypeAsksFor)
{
    Mesh* edges = mgr.loadMesh("cube.msh", MESH_WITH_EDGES);
    ASSERT_NE(edges, nullptr);
    EXPECT_EQ(mgr.findMesh("cube.msh", MESH_PLAIN), edges) << "any mesh serves a plain request";
    // The edge mesh has no tangents, so a tangent request finds nothing.
    EXPECT_EQ(mgr.findMesh("cube.msh", MESH_WITH_TANGENTS), nullptr);
    Mesh* both = mgr.loadMesh("cube.msh", MESH_WITH_EDGES_AND_TANGENTS);
    EXPECT_NE(both, edges);
    // Each typed request gets the first mesh that has what it asks for: the edge request gets the
    // earlier mesh, the tangent request the later one.
    EXPECT_EQ(mgr.findMesh("cube.msh", MESH_WITH_EDGES), edges);
    EXPECT_EQ(mgr.findMesh("cube.msh", MESH_WITH_TANGENTS), both);

    // A file that brings its own tangent space is one mesh however often a
    // plain mesh of it is wanted.
    Mesh withTangents;
    fillCube(withTangents);
    withTangents.computeTangents();
    dir.write("obj/tangents.msh", bzip2(MshLoader::writeLayout(withTangents)));
    Mesh* first = mgr.loadMesh("tangents.msh", MESH_PLAIN);
    ASSERT_NE(first, nullptr);
    // The file itself carries tangents, so the plain load comes back flagged with MESH_TANGENTS.
    ASSERT_TRUE(first->hasFlag(MESH_TANGENTS));
    EXPECT_EQ(mgr.findMesh("tangents.msh", MESH_PLAIN), first);
    EXPECT_EQ(mgr.loadMesh("tangents.msh", MESH_PLAIN), first);
    // The edge mesh, the mesh with both, and the tangent file: the repeated plain load of the
    // tangent file added nothing.
    EXPECT_EQ(mgr.meshCount(), 3);
}

TEST_F(MeshMgrTest, SecondLoadHandsOutTheRegisteredMesh)
{
    Mesh* first = mgr.loadMesh("cube.msh", MESH_WITH_EDGES);
    Mesh* second = mgr.loadMesh("cube.msh", MESH_WITH_EDGES);
    // The same name and type give back the already registered mesh rather than a second one.
    EXPECT_EQ(first, second);
    EXPECT_EQ(mgr.meshCount(), 1);
}

TEST_F(MeshMgrTest, FindComparesAliasBeforeName)
{
    Mesh* first = mgr.loadMesh("cube.msh", MESH_PLAIN);
    Mesh* second = mgr.loadMesh("a.b.msh", MESH_PLAIN);
    first->setAlias("a.b.msh");
    // first's alias shadows second's name, while first can still be found by its own name;
    // matching is case-sensitive, and an empty name finds nothing.
    EXPECT_EQ(mgr.findMesh("a.b.msh"), first);
    EXPECT_EQ(mgr.findMesh("cube.msh"), first);
    second->setAlias("x");
    EXPECT_EQ(mgr.findMesh("x"), second);
    EXPECT_EQ(mgr.findMesh(""), nullptr);
    EXPECT_EQ(mgr.findMesh("CUBE.MSH"), nullptr);
}

TEST_F(MeshMgrTest, ArchiveCopyComesFirstAndTheDiskStandsIn)
{
    const std::string archivePath = dir.file("data.zip");
    ASSERT_TRUE(writeArchive(archivePath, "secret12",
        { { "data/obj/cube.msh", cubeFile(3.0f) }, { "data/obj/broken.msh", "damaged" },
            { "data/obj/only.msh", cubeFile(4.0f) } }));
    // The disk copy of broken.msh becomes a valid cube of half 5, while the archive holds a
    // damaged one.
    dir.write("obj/broken.msh", cubeFile(5.0f));
    DataArchive archive;
    ASSERT_TRUE(archive.open(archivePath, "secret12"));
    mgr.setArchive(&archive);
    struct Case {
        const char* name;
        float half;
    } cases[] = { { "cube.msh", 3.0f }, { "only.msh", 4.0f }, { "broken.msh", 5.0f }, { "a.b.msh", 2.0f } };
    // cube.msh and only.msh come from the archive (3 and 4). broken.msh comes from disk after the
    // damaged archive copy fails (5). a.b.msh comes from disk because the archive lacks it (2).
    for (const Case& c : cases) {
        Mesh* mesh = mgr.loadMesh(c.name, MESH_WITH_EDGES);
        ASSERT_NE(mesh, nullptr) << c.name;
        EXPECT_EQ(mesh->boundsMax.y, c.half) << c.name;
        // Each copy gets its edges built whatever its source: 18 for a cube.
        EXPECT_EQ(static_cast<EdgeMesh*>(mesh)->edges.getCount(), 18) << c.name;
    }
    // The archive is a local that ends with the test, so the singleton manager must not keep
    // pointing at it.
    mgr.setArchive(nullptr);
}

TEST_F(MeshMgrTest, ClearDeletesEverything)
{
    mgr.loadMesh("cube.msh", MESH_PLAIN);
    mgr.clear();
    EXPECT_EQ(mgr.meshCount(), 0);
    EXPECT_EQ(mgr.loaders.count, 0);
    EXPECT_EQ(mgr.savers.count, 0);
    EXPECT_EQ(mgr.folders.count, 0);
    // With no loaders or folders left the load fails; registerDefaults then puts the default
    // loaders back.
    EXPECT_EQ(mgr.loadMesh("cube.msh", MESH_PLAIN), nullptr);
    mgr.registerDefaults();
}
