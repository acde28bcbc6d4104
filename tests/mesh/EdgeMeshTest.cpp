#include "mesh/EdgeMesh.h"
#include "mesh/MeshFixtures.h"
#include "render/ShaderMgr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {
void fillTriangles(EdgeMesh& mesh, int vertexCount, const std::vector<std::array<int, 3>>& corners)
{
    mesh.allocate(vertexCount, int(corners.size()));
    for (int i = 0; i < vertexCount; ++i) {
        Vertex vertex;
        vertex.position[0] = float(i % 3);
        vertex.position[1] = float(i / 3);
        vertex.position[2] = float((i * 7) % 5);
        mesh.addVertex(vertex);
    }
    for (const auto& c : corners) {
        Triangle triangle;
        for (int j = 0; j < 3; ++j)
            triangle.vertexIndex[j] = c[j];
        mesh.addTriangle(triangle);
    }
}

// The edge search as a walk from the front of the edge list, for comparison.
struct ReferenceEdges {
    std::vector<Edge> edges;
    std::vector<EdgeTriangle> triangles;
};

ReferenceEdges referenceEdges(const Mesh& mesh)
{
    ReferenceEdges out;
    auto has = [](const Edge& e, int v) { return v >= 0 && (e.vertex[0] == v || e.vertex[1] == v); };
    auto putFirstUnset = [](int (&slots)[3], int value) {
        for (int& slot : slots) {
            if (slot == value)
                return;
            if (slot < 0) {
                slot = value;
                return;
            }
        }
    };
    out.triangles.resize(size_t(mesh.triangleCount()));
    for (int i = 0; i < mesh.triangleCount(); ++i) {
        const int* corner = mesh.triangles[i].vertexIndex;
        for (int j = 0; j < 3; ++j) {
            int a = corner[j], b = corner[(j + 1) % 3];
            int id = -1;
            for (const Edge& e : out.edges) {
                if (has(e, a) && has(e, b)) {
                    id = e.id;
                    break;
                }
            }
            if (id < 0) {
                id = int(out.edges.size());
                Edge e(id);
                e.vertex[0] = a;
                e.vertex[1] = b;
                out.edges.push_back(e);
            }
            putFirstUnset(out.triangles[size_t(i)].edge, id);
            Edge& e = out.edges[size_t(id)];
            (e.triangle[0] < 0 ? e.triangle[0] : e.triangle[1]) = i;
        }
    }
    for (int i = 0; i < mesh.triangleCount(); ++i) {
        for (int id : out.triangles[size_t(i)].edge) {
            if (id < 0)
                continue;
            const Edge& e = out.edges[size_t(id)];
            int other = e.triangle[0] == i ? e.triangle[1] : e.triangle[0];
            if (other >= 0)
                putFirstUnset(out.triangles[size_t(i)].neighbour, other);
        }
    }
    return out;
}
}

TEST(EdgeMeshTest, ValidityOfClosedAndOpenMeshes)
{
    struct Case {
        const char* name;
        int vertices;
        std::vector<std::array<int, 3>> triangles;
        int edges;
        const char* log;
    } cases[] = {
        { "tetrahedron", 4, { { 0, 2, 1 }, { 0, 1, 3 }, { 1, 2, 3 }, { 0, 3, 2 } }, 6, "" },
        { "single triangle", 3, { { 0, 1, 2 } }, 3,
            "3 of 3 edges are not valid\n1 of 1 edge triangles are not valid\n" },
    };
    for (const Case& c : cases) {
        LogCapture log;
        EdgeMesh mesh;
        fillTriangles(mesh, c.vertices, c.triangles);
        EXPECT_TRUE(mesh.hasFlag(MESH_EDGES));
        mesh.buildEdges();
        EXPECT_EQ(mesh.edges.getCount(), c.edges) << c.name;
        EXPECT_EQ(mesh.edgeTriangles.getCount(), int(c.triangles.size())) << c.name;
        EXPECT_EQ(log.text(), c.log) << c.name;
    }
}

TEST(EdgeMeshTest, ClosedCubeHasEighteenEdgesAndThreeNeighboursEach)
{
    EdgeMesh mesh;
    fillCube(mesh);
    mesh.buildEdges();
    EXPECT_EQ(mesh.edges.getCount(), 18);
    EXPECT_EQ(mesh.shadowSides.getCapacity(), 144);
    for (int i = 0; i < 12; ++i) {
        const EdgeTriangle& entry = mesh.edgeTriangles[i];
        EXPECT_EQ(entry.triangle, &mesh.triangles[i]);
        for (int j = 0; j < 3; ++j) {
            EXPECT_GE(entry.neighbour[j], 0) << i;
            EXPECT_NE(entry.neighbour[j], i);
        }
    }
}

TEST(EdgeMeshTest, SharedEdgeLookupMatchesTheSearchFromTheFront)
{
    // Degenerate corners, a third triangle on one edge, an unset index, a
    // repeated triangle, opposite windings.
    const std::vector<std::array<int, 3>> triangles = {
        { 0, 1, 2 }, { 2, 1, 3 }, { 1, 1, 4 }, { 0, 1, 5 }, { 4, 4, 4 }, { 3, 2, 1 }, { -1, 2, 6 }, { 0, 1, 2 },
        { 6, 7, 8 }, { 8, 7, 6 }, { 5, 0, 0 }, { 2, 6, -1 },
    };
    EdgeMesh mesh;
    fillTriangles(mesh, 9, triangles);
    mesh.buildEdges();
    ReferenceEdges expected = referenceEdges(mesh);
    ASSERT_EQ(mesh.edges.getCount(), int(expected.edges.size()));
    for (int e = 0; e < mesh.edges.getCount(); ++e) {
        const Edge& got = mesh.edges[e];
        const Edge& want = expected.edges[size_t(e)];
        EXPECT_EQ(got.id, want.id);
        EXPECT_EQ(std::vector<int>({ got.vertex[0], got.vertex[1], got.triangle[0], got.triangle[1] }),
            std::vector<int>({ want.vertex[0], want.vertex[1], want.triangle[0], want.triangle[1] }))
            << "edge " << e;
    }
    for (int i = 0; i < mesh.triangleCount(); ++i) {
        const EdgeTriangle& got = mesh.edgeTriangles[i];
        const EdgeTriangle& want = expected.triangles[size_t(i)];
        for (int j = 0; j < 3; ++j) {
            EXPECT_EQ(got.edge[j], want.edge[j]) << "triangle " << i;
            EXPECT_EQ(got.neighbour[j], want.neighbour[j]) << "triangle " << i;
        }
    }
}

TEST(EdgeMeshTest, CubeVolumesForEachLight)
{
    const float s = 1.0f / std::sqrt(3.0f);
    const Vector3 light(5, 5, 5), direction(s, s, s);
    struct Case {
        const char* name;
        void (*build)(EdgeMesh&, const Vector3&, const Vector3&);
        int sides, caps, capsAtInfinity;
    } cases[] = {
        { "point", [](EdgeMesh& m, const Vector3& l, const Vector3&) { m.buildPointLightVolume(l, 100.0f); },
            72, 36, 18 },
        { "spot", [](EdgeMesh& m, const Vector3& l, const Vector3& d) { m.buildSpotLightVolume(l, d, 0.5f, 100.0f); },
            72, 18, 0 },
        { "directional", [](EdgeMesh& m, const Vector3&, const Vector3& d) { m.buildDirectionalLightVolume(d, 100.0f); },
            72, 18, 0 },
    };
    EdgeMesh mesh;
    fillCube(mesh);
    mesh.buildEdges();
    for (const Case& c : cases) {
        for (int repeat = 0; repeat < 2; ++repeat) {
            c.build(mesh, light, direction);
            EXPECT_EQ(mesh.shadowSides.getCount(), c.sides) << c.name;
            ASSERT_EQ(mesh.shadowCaps.getCount(), c.caps) << c.name;
        }
        int lit = 0, atInfinity = 0;
        for (int i = 0; i < 12; ++i) {
            const EdgeTriangle& entry = mesh.edgeTriangles[i];
            lit += entry.lit;
            // Triangles 0, 1 face +x, 4, 5 +y, 8, 9 +z.
            EXPECT_EQ(entry.lit, (i / 2) % 2 == 0) << c.name << " " << i;
        }
        for (int i = 0; i < mesh.shadowCaps.getCount(); ++i)
            atInfinity += mesh.shadowCaps[i].w == 0.0f;
        EXPECT_EQ(lit, 6) << c.name;
        EXPECT_EQ(atInfinity, c.capsAtInfinity) << c.name;
        // A side quad starts and ends on the mesh.
        EXPECT_EQ(mesh.shadowSides[0].w, 1.0f);
        EXPECT_EQ(mesh.shadowSides[3].w, 1.0f);
    }
    // Point extrusion: (1 + k)·p − k·L at infinity.
    mesh.buildPointLightVolume(light, 2.0f);
    const ShadowPoint& far = mesh.shadowSides[1];
    EXPECT_FLOAT_EQ(far.x, 3.0f * 1.0f - 10.0f);
    EXPECT_EQ(far.w, 0.0f);
}

TEST(EdgeMeshTest, LightInATrianglePlane)
{
    EdgeMesh mesh;
    fillCube(mesh);
    mesh.buildEdges();
    const Vector3 inPlane(1.0f, 0.0f, 0.0f); // on the +x face
    mesh.buildPointLightVolume(inPlane, 10.0f);
    EXPECT_TRUE(mesh.edgeTriangles[0].lit);
    mesh.buildSpotLightVolume(inPlane, Vector3(-1, 0, 0), 0.5f, 10.0f);
    EXPECT_FALSE(mesh.edgeTriangles[0].lit);
}

TEST(EdgeMeshTest, EmptyMeshReportsOnceAndBuildsNothing)
{
    LogCapture log;
    EdgeMesh mesh;
    for (int frame = 0; frame < 3; ++frame)
        mesh.buildPointLightVolume(Vector3(1, 2, 3), 10.0f);
    EXPECT_EQ(mesh.shadowSides.getCount(), 0);
    EXPECT_EQ(log.text(), "no edge triangles\n");
}
