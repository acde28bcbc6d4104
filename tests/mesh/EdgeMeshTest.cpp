#include "mesh/EdgeMesh.h"
#include "mesh/MeshFixtures.h"
#include "mesh/MshLoader.h"
#include "render/ShaderMgr.h"
#include "shapes/AimedEdgeMesh.h"
#include "shapes/PointMesh.h"
#include "support/PeakMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {
void fillTriangles(EdgeMesh& mesh, int vertexCount, const std::vector<std::array<int, 3>>& corners)
{
    mesh.allocate(vertexCount, int(corners.size()));
    // On the curve (t, t², t³): no three vertices in a line.
    for (int i = 0; i < vertexCount; ++i) {
        Vertex vertex;
        vertex.position[0] = float(i);
        vertex.position[1] = float(i * i);
        vertex.position[2] = float(i * i * i);
        mesh.addVertex(vertex);
    }
    for (const auto& c : corners) {
        Triangle triangle;
        for (int j = 0; j < 3; ++j)
            triangle.vertexIndex[j] = c[j];
        mesh.addTriangle(triangle);
    }
}

// The edge search as a walk from the front of the edge list over the faces
// (triangles of three distinct vertices whose sides' cross product is not
// zero), for comparison.
struct ReferenceEdges {
    std::vector<Edge> edges;
    std::vector<EdgeTriangle> triangles;
    std::vector<int> indices; // of the edge triangles' mesh triangles
};

// Without `areaCounts`, every triangle of three distinct vertices is a face.
ReferenceEdges referenceEdges(const Mesh& mesh, bool areaCounts = true)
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
    auto isFace = [&](const int* v) {
        for (int j = 0; j < 3; ++j) {
            if (v[j] < 0 || v[j] >= mesh.vertexCount())
                return false;
        }
        if (v[0] == v[1] || v[0] == v[2] || v[1] == v[2])
            return false;
        if (!areaCounts)
            return true;
        const float* p = mesh.vertices[v[0]].position;
        const float* q = mesh.vertices[v[1]].position;
        const float* r = mesh.vertices[v[2]].position;
        const float u[3] = { q[0] - p[0], q[1] - p[1], q[2] - p[2] };
        const float w[3] = { r[0] - p[0], r[1] - p[1], r[2] - p[2] };
        return u[1] * w[2] - u[2] * w[1] != 0.0f || u[2] * w[0] - u[0] * w[2] != 0.0f
            || u[0] * w[1] - u[1] * w[0] != 0.0f;
    };
    for (int i = 0; i < mesh.triangleCount(); ++i) {
        const int* corner = mesh.triangles[i].vertexIndex;
        if (!isFace(corner))
            continue;
        EdgeTriangle entry;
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
            putFirstUnset(entry.edge, id);
            Edge& e = out.edges[size_t(id)];
            (e.triangle[0] < 0 ? e.triangle[0] : e.triangle[1]) = i;
        }
        out.triangles.push_back(entry);
        out.indices.push_back(i);
    }
    for (size_t k = 0; k < out.triangles.size(); ++k) {
        EdgeTriangle& entry = out.triangles[k];
        for (int id : entry.edge) {
            if (id < 0)
                continue;
            const Edge& e = out.edges[size_t(id)];
            int other = e.triangle[0] == out.indices[k] ? e.triangle[1] : e.triangle[0];
            if (other >= 0)
                putFirstUnset(entry.neighbour, other);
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

namespace {
// The built edges, edge triangles and point reservations against the
// search from the front of the edge list: field for field, in order.
void expectReferenceEdges(EdgeMesh& mesh, const std::string& name, bool areaCounts = true)
{
    SCOPED_TRACE(name);
    ReferenceEdges expected = referenceEdges(mesh, areaCounts);
    ASSERT_EQ(mesh.edges.getCount(), int(expected.edges.size()));
    for (int e = 0; e < mesh.edges.getCount(); ++e) {
        const Edge& got = mesh.edges[e];
        const Edge& want = expected.edges[size_t(e)];
        ASSERT_EQ(std::vector<int>({ got.id, got.vertex[0], got.vertex[1], got.triangle[0], got.triangle[1] }),
            std::vector<int>({ want.id, want.vertex[0], want.vertex[1], want.triangle[0], want.triangle[1] }))
            << "edge " << e;
    }
    ASSERT_EQ(mesh.edgeTriangles.getCount(), int(expected.triangles.size()));
    for (int k = 0; k < mesh.edgeTriangles.getCount(); ++k) {
        const EdgeTriangle& got = mesh.edgeTriangles[k];
        const EdgeTriangle& want = expected.triangles[size_t(k)];
        ASSERT_EQ(got.triangle, &mesh.triangles[expected.indices[size_t(k)]]) << "edge triangle " << k;
        for (int j = 0; j < 3; ++j) {
            ASSERT_EQ(got.edge[j], want.edge[j]) << "edge triangle " << k;
            ASSERT_EQ(got.neighbour[j], want.neighbour[j]) << "edge triangle " << k;
        }
    }
    const int faces = int(expected.triangles.size());
    const bool built = faces > 0;
    EXPECT_EQ(mesh.edges.getCapacity(), built ? 3 * faces : 0);
    EXPECT_EQ(mesh.shadowSides.getCapacity(), built ? 12 * faces : 0);
    EXPECT_EQ(mesh.shadowCaps.getCapacity(), built ? 3 * faces : 0);
}

using Position = std::array<float, 3>;

void fillPositioned(EdgeMesh& mesh, const std::vector<Position>& positions,
    const std::vector<std::array<int, 3>>& corners)
{
    mesh.allocate(int(positions.size()), int(corners.size()));
    for (const Position& p : positions) {
        Vertex vertex;
        std::copy(p.begin(), p.end(), vertex.position);
        mesh.addVertex(vertex);
    }
    for (const auto& c : corners) {
        Triangle triangle;
        std::copy(c.begin(), c.end(), triangle.vertexIndex);
        mesh.addTriangle(triangle);
    }
}

struct Shape {
    std::string name;
    std::vector<Position> positions;
    std::vector<std::array<int, 3>> triangles;
};

// Faces (centre, i, i + 1) round one centre on a ring of `rim` vertices,
// closed or open, wound either way.
Shape star(int rim, bool closed, bool reversed)
{
    Shape shape{ std::string("star of ") + std::to_string(rim) + (closed ? " closed" : " open")
        + (reversed ? " reversed" : ""), {}, {} };
    shape.positions.push_back({ 0.0f, 0.0f, 1.0f });
    for (int i = 0; i < rim; ++i) {
        const float a = 6.2831853f * float(i) / float(rim);
        shape.positions.push_back({ std::cos(a), std::sin(a), 0.0f });
    }
    for (int i = 1; i < rim + (closed ? 1 : 0); ++i) {
        const int next = i % rim + 1;
        shape.triangles.push_back(reversed ? std::array<int, 3>{ 0, next, i } : std::array<int, 3>{ 0, i, next });
    }
    return shape;
}
}

TEST(EdgeMeshTest, SharedEdgeLookupMatchesTheSearchFromTheFront)
{
    // Degenerate triangles among the faces (corners on one vertex, an unset
    // index, an index past the vertices), a third triangle on one edge, a
    // repeated triangle, opposite windings.
    const std::vector<std::array<int, 3>> triangles = {
        { 0, 1, 2 }, { 2, 1, 3 }, { 1, 1, 4 }, { 0, 1, 5 }, { 4, 4, 4 }, { 3, 2, 1 }, { -1, 2, 6 }, { 0, 1, 2 },
        { 6, 7, 8 }, { 8, 7, 6 }, { 5, 0, 0 }, { 2, 6, -1 }, { 2, 6, 9 },
    };
    LogCapture log;
    EdgeMesh mesh;
    fillTriangles(mesh, 9, triangles);
    mesh.buildEdges();
    EXPECT_EQ(mesh.edgeTriangles.getCount(), 7) << "six of the thirteen are not faces";
    expectReferenceEdges(mesh, "small");
    EXPECT_NE(log.text().find("6 of 13 triangles are degenerate and have no edges"), std::string::npos);
}

TEST(EdgeMeshTest, EdgeLookupMatchesTheSearchOverStarsGridsAndRandomMeshes)
{
    std::vector<Shape> shapes = { star(5, true, false), star(400, false, false), star(400, true, true) };

    // Two stars sharing their rim, the second round another centre and
    // wound the other way, and the first one again after them.
    Shape twin = star(300, true, false);
    twin.name = "two stars on one rim";
    twin.positions.push_back({ 0.0f, 0.0f, -1.0f });
    const int other = int(twin.positions.size()) - 1;
    for (int i = 1; i <= 300; ++i)
        twin.triangles.push_back({ other, i % 300 + 1, i });
    for (int i = 1; i <= 300; i += 7)
        twin.triangles.push_back(twin.triangles[size_t(i - 1)]);
    shapes.push_back(twin);

    // An open grid (boundary edges all round), some of its triangles
    // repeated or turned round, a third and a fourth triangle on inner
    // edges.
    Shape grid{ "open grid with repeated edges", {}, {} };
    const int side = 30;
    for (int y = 0; y <= side; ++y)
        for (int x = 0; x <= side; ++x)
            grid.positions.push_back({ float(x), float(y), 0.01f * float(x * y) });
    auto at = [&](int x, int y) { return y * (side + 1) + x; };
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            grid.triangles.push_back({ at(x, y), at(x + 1, y), at(x + 1, y + 1) });
            grid.triangles.push_back({ at(x, y), at(x + 1, y + 1), at(x, y + 1) });
        }
    }
    for (size_t t = 0; t < grid.triangles.size(); t += 37) {
        const auto& c = grid.triangles[t];
        grid.triangles.push_back(c);
        grid.triangles.push_back({ c[0], c[2], c[1] });
        grid.triangles.push_back({ c[0], c[1], at(side, side) });
    }
    shapes.push_back(grid);

    // Random triangles over few vertices (every pair used many times),
    // with unset and out-of-range corners, positions on a coarse lattice
    // (many coincident and collinear corners) or in general position.
    std::mt19937 draw(2024);
    for (int round = 0; round < 6; ++round) {
        const bool lattice = round % 2 == 0;
        const int vertices = 10 + 25 * round;
        Shape random{ std::string("random ") + std::to_string(round) + (lattice ? " on a lattice" : ""), {}, {} };
        std::uniform_int_distribution<int> coordinate(-2, 2);
        std::uniform_real_distribution<float> anywhere(-10.0f, 10.0f);
        for (int v = 0; v < vertices; ++v) {
            if (lattice)
                random.positions.push_back({ float(coordinate(draw)), float(coordinate(draw)), float(coordinate(draw)) });
            else
                random.positions.push_back({ anywhere(draw), anywhere(draw), anywhere(draw) });
        }
        std::uniform_int_distribution<int> corner(-1, vertices);
        std::uniform_int_distribution<int> percent(0, 99);
        for (int t = 0; t < 1500; ++t) {
            if (t > 0 && percent(draw) < 10) {
                random.triangles.push_back(random.triangles[size_t(draw() % unsigned(t))]);
                continue;
            }
            std::array<int, 3> c;
            for (int& index : c) {
                index = corner(draw);
                if (percent(draw) < 95)
                    index = std::max(0, std::min(vertices - 1, index));
            }
            random.triangles.push_back(c);
        }
        shapes.push_back(random);
    }

    for (const Shape& shape : shapes) {
        EdgeMesh mesh;
        fillPositioned(mesh, shape.positions, shape.triangles);
        mesh.buildEdges();
        expectReferenceEdges(mesh, shape.name);
    }

    // Edges that a table of a fixed multiplier would crowd into a few
    // slots, and as many spread at random.
    for (bool aimed : { true, false }) {
        EdgeMesh mesh;
        buildEdgePairMesh(mesh, 2000, aimed);
        mesh.buildEdges();
        expectReferenceEdges(mesh, aimed ? "aimed edges" : "scattered edges");
    }
}

namespace {
// The cube's vertices and triangles, then the extra vertices and, `repeats`
// times over, the extra triangles on them.
void fillCubeAndMore(EdgeMesh& mesh, const EdgeMesh& cube, const std::vector<Position>& extra,
    const std::vector<std::array<int, 3>>& more, int repeats)
{
    mesh.allocate(8 + int(extra.size()), 12 + int(more.size()) * repeats);
    for (int i = 0; i < 8; ++i)
        mesh.addVertex(cube.vertices[i]);
    for (const Position& p : extra) {
        Vertex vertex;
        std::copy(p.begin(), p.end(), vertex.position);
        mesh.addVertex(vertex);
    }
    for (int i = 0; i < 12; ++i)
        mesh.addTriangle(cube.triangles[i]);
    for (int r = 0; r < repeats; ++r) {
        for (const auto& c : more) {
            Triangle triangle;
            std::copy(c.begin(), c.end(), triangle.vertexIndex);
            mesh.addTriangle(triangle);
        }
    }
}

// The point, spot and directional volumes of the mesh, point for point
// those of the cube.
void expectTheCubesVolumes(EdgeMesh& mesh, EdgeMesh& cube)
{
    const Vector3 light(5, 5, 5), down(-1, -1, -1);
    const std::function<void(EdgeMesh&)> builds[] = {
        [&](EdgeMesh& m) { m.buildPointLightVolume(light, 10.0f); },
        [&](EdgeMesh& m) { m.buildSpotLightVolume(light, down, 0.5f, 10.0f); },
        [&](EdgeMesh& m) { m.buildDirectionalLightVolume(down, 10.0f); },
    };
    for (const auto& build : builds) {
        build(cube);
        build(mesh);
        ASSERT_EQ(mesh.shadowSides.getCount(), cube.shadowSides.getCount());
        ASSERT_EQ(mesh.shadowCaps.getCount(), cube.shadowCaps.getCount());
        EXPECT_EQ(std::memcmp(mesh.shadowSides.data(), cube.shadowSides.data(),
                      sizeof(ShadowPoint) * size_t(cube.shadowSides.getCount())), 0);
        EXPECT_EQ(std::memcmp(mesh.shadowCaps.data(), cube.shadowCaps.data(),
                      sizeof(ShadowPoint) * size_t(cube.shadowCaps.getCount())), 0);
    }
}
}

TEST(EdgeMeshTest, DegenerateTrianglesCostNoShadowPoints)
{
    // A cube and, after it, triangles on one vertex, on two, outside the
    // vertices, on three vertices at one point and on three in a line: the
    // cube's volumes as before, arrays sized by its faces.
    EdgeMesh cube;
    fillCube(cube);
    cube.buildEdges();

    EdgeMesh mesh;
    fillCubeAndMore(mesh, cube,
        { { 0.5f, 0.5f, 3 }, { 0.5f, 0.5f, 3 }, { 0.5f, 0.5f, 3 }, { 2, 0, 0 }, { 3, 1, 0.5f }, { 5, 3, 1.5f } },
        { { 0, 0, 0 }, { 3, 3, 5 }, { 14, 15, 16 }, { 8, 9, 10 }, { 11, 13, 12 } }, 600);
    mesh.buildEdges();
    EXPECT_EQ(mesh.edgeTriangles.getCount(), 12);
    EXPECT_EQ(mesh.edges.getCount(), 18);
    EXPECT_EQ(mesh.edges.getCapacity(), 36);
    EXPECT_EQ(mesh.shadowSides.getCapacity(), 144);
    EXPECT_EQ(mesh.shadowCaps.getCapacity(), 36);
    expectTheCubesVolumes(mesh, cube);

    EdgeMesh none;
    fillTriangles(none, 3, { { 0, 0, 1 }, { 2, 2, 2 } });
    none.buildEdges();
    EXPECT_EQ(none.edgeTriangles.getCount(), 0);
    EXPECT_EQ(none.shadowSides.getCapacity(), 0);
    none.buildPointLightVolume(Vector3(5, 5, 5), 10.0f);
    EXPECT_EQ(none.shadowSides.getCount(), 0);
}

TEST(EdgeMeshTest, AMeshWhosePointsMoveJudgesEachTrianglesAreaAtEachBuild)
{
    // The cube and, after it, triangles on one vertex, on three vertices at
    // one point and on two sets of three in a line. Once its points move,
    // every triangle of three distinct vertices has edges, as the search
    // from the front finds them; a volume leaves out the triangles without
    // area as they stand, takes them in when their corners move apart and
    // leaves them out again when the corners come back into a line.
    EdgeMesh cube;
    fillCube(cube);
    cube.buildEdges();
    EdgeMesh mesh;
    fillCubeAndMore(mesh, cube,
        { { 0.5f, 0.5f, 3 }, { 0.5f, 0.5f, 3 }, { 0.5f, 0.5f, 3 }, { 2, 0, 0 }, { 3, 1, 0.5f }, { 5, 3, 1.5f },
            { 4, 0, 0 }, { 5, 0, 0 }, { 6, 0, 0 } },
        { { 3, 3, 5 }, { 8, 9, 10 }, { 11, 13, 12 }, { 14, 15, 16 } }, 1);
    mesh.computeFacePlanes();
    mesh.buildEdges();
    ASSERT_EQ(mesh.edgeTriangles.getCount(), 12);
    mesh.followMovingPoints();
    ASSERT_EQ(mesh.edgeTriangles.getCount(), 15);
    expectReferenceEdges(mesh, "moving points", false);
    {
        SCOPED_TRACE("in a line");
        expectTheCubesVolumes(mesh, cube);
    }

    // The middle corners move off their lines: both triangles face the
    // light and add their three quads and their near caps.
    mesh.vertices[13].position[2] = 9.0f;
    mesh.vertices[16].position[0] = 4.0f;
    mesh.vertices[16].position[1] = 1.0f;
    mesh.computeFacePlanes();
    const Vector3 light(5, 5, 5);
    mesh.buildPointLightVolume(light, 10.0f);
    cube.buildPointLightVolume(light, 10.0f);
    EXPECT_TRUE(mesh.edgeTriangles[13].lit);
    EXPECT_TRUE(mesh.edgeTriangles[14].lit);
    EXPECT_EQ(mesh.shadowSides.getCount(), cube.shadowSides.getCount() + 24);
    EXPECT_EQ(mesh.shadowCaps.getCount(), cube.shadowCaps.getCount() + 6);

    mesh.vertices[13].position[2] = 1.5f;
    mesh.vertices[16].position[0] = 6.0f;
    mesh.vertices[16].position[1] = 0.0f;
    mesh.computeFacePlanes();
    SCOPED_TRACE("back in a line");
    expectTheCubesVolumes(mesh, cube);
}

TEST(EdgeMeshTest, OnlyTrianglesWithoutFacingAreLeftOut)
{
    // A triangle whose sides' cross product is exactly zero has a plane of
    // zero normal, lit the same from everywhere: it gets no edges and no
    // volume. Any other triangle, however thin or small, faces one side.
    struct Case {
        const char* name;
        Position corners[3];
        bool faces;
    } cases[] = {
        { "three corners at one point", { { 1, 2, 3 }, { 1, 2, 3 }, { 1, 2, 3 } }, false },
        { "three corners in a line", { { 0, 0, 0 }, { 1, 1, 1 }, { 2, 2, 2 } }, false },
        { "in a line far out", { { 1e6f, -3, 0 }, { 3e6f, -3, 0 }, { 2e6f, -3, 0 } }, false },
        { "sides whose cross product underflows", { { 0, 0, 0 }, { 1e-30f, 0, 0 }, { 0, 1e-30f, 0 } }, false },
        { "a sliver", { { 0, 0, 0 }, { 1, 0, 0 }, { 2, 1e-7f, 0 } }, true },
        { "a speck of denormal area", { { 0, 0, 0 }, { 1e-20f, 0, 0 }, { 0, 1e-20f, 0 } }, true },
        { "an ordinary triangle", { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 } }, true },
    };
    const Vector3 above(0.25f, 0.25f, 1), below(0.25f, 0.25f, -1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        EdgeMesh mesh;
        fillPositioned(mesh, { c.corners[0], c.corners[1], c.corners[2] }, { { 0, 1, 2 } });
        mesh.computeFacePlanes();
        const Plane& plane = mesh.triangles[0].plane;
        EXPECT_EQ(plane.a == 0.0f && plane.b == 0.0f && plane.c == 0.0f, !c.faces);
        mesh.buildEdges();
        ASSERT_EQ(mesh.edgeTriangles.getCount(), c.faces ? 1 : 0);
        EXPECT_EQ(mesh.edges.getCount(), c.faces ? 3 : 0);
        if (c.faces) {
            mesh.buildPointLightVolume(above, 10.0f);
            const bool litAbove = mesh.edgeTriangles[0].lit;
            mesh.buildPointLightVolume(below, 10.0f);
            EXPECT_NE(mesh.edgeTriangles[0].lit, litAbove);
            continue;
        }
        EXPECT_NE(log.text().find("1 of 1 triangles are degenerate and have no edges"), std::string::npos);
        mesh.buildPointLightVolume(above, 10.0f);
        mesh.buildSpotLightVolume(above, Vector3(0, 0, -1), 0.5f, 10.0f);
        mesh.buildDirectionalLightVolume(Vector3(0, 0, -1), 10.0f);
        EXPECT_EQ(mesh.shadowSides.getCount() + mesh.shadowCaps.getCount(), 0);
        EXPECT_EQ(mesh.shadowSides.getCapacity() + mesh.shadowCaps.getCapacity(), 0);
    }
}

TEST(EdgeMeshTest, AMeshFileOfTrianglesWithoutAreaCostsWhatItsPlainMeshCosts)
{
    // Three vertices at one point and 419,400 triangles on them, a few
    // hundred bytes of file (the bench loads ten times as many). As an
    // edge mesh it gets no edges, and a point-light volume adds nothing to
    // what the plain mesh maps.
    const int triangles = 419400;
    std::string file;
    {
        Mesh source;
        buildPointMesh(source, triangles);
        file = bzip2(MshLoader::writeLayout(source));
    }
    ASSERT_LT(file.size(), 2200u);
    MshLoader loader;
    const long plain = peakGrowthKiB([&] {
        Mesh mesh;
        if (!loader.loadFromMemory(file.data(), file.size(), &mesh) || mesh.triangleCount() != triangles)
            std::abort();
    });
    const long edged = peakGrowthKiB([&] {
        EdgeMesh mesh;
        if (!loader.loadEdgeMeshFromMemory(file.data(), file.size(), &mesh) || mesh.triangleCount() != triangles)
            std::abort();
        mesh.buildPointLightVolume(Vector3(5, 5, 5), 100.0f);
        if (mesh.edgeTriangles.getCount() != 0 || mesh.edges.getCapacity() != 0 || mesh.shadowSides.getCapacity() != 0
            || mesh.shadowCaps.getCount() != 0)
            std::abort();
    });
    ASSERT_GE(plain, 0) << "the plain mesh did not load";
    ASSERT_GE(edged, 0) << "the edge mesh did not load as it should";
    // The plain mesh: 419,400 triangles of at least 40 bytes.
    EXPECT_GT(plain, 16000);
    EXPECT_LT(edged, plain + 4096) << edged << " KiB against " << plain << " KiB";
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

namespace {
using Quad = std::array<ShadowPoint, 4>;

bool samePoint(const ShadowPoint& a, const ShadowPoint& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

std::vector<Quad> quadsOf(DynArray<ShadowPoint>& points)
{
    std::vector<Quad> quads;
    for (int i = 0; i + 3 < points.getCount(); i += 4)
        quads.push_back({ points[i], points[i + 1], points[i + 2], points[i + 3] });
    return quads;
}

// The quads of all sides less every pair of one quad and the same four
// points the other way round: what counts in the stencil.
std::vector<Quad> uncancelled(std::vector<Quad> quads)
{
    std::vector<bool> gone(quads.size(), false);
    for (size_t i = 0; i < quads.size(); ++i) {
        for (size_t j = i + 1; j < quads.size() && !gone[i]; ++j) {
            if (gone[j])
                continue;
            bool reversed = true;
            for (int k = 0; k < 4; ++k)
                reversed = reversed && samePoint(quads[i][size_t(k)], quads[j][size_t(3 - k)]);
            if (reversed)
                gone[i] = gone[j] = true;
        }
    }
    std::vector<Quad> kept;
    for (size_t i = 0; i < quads.size(); ++i)
        if (!gone[i])
            kept.push_back(quads[i]);
    return kept;
}

bool sameQuads(const std::vector<Quad>& a, const std::vector<Quad>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        for (int k = 0; k < 4; ++k)
            if (!samePoint(a[i][size_t(k)], b[i][size_t(k)]))
                return false;
    return true;
}
}

TEST(EdgeMeshTest, SilhouetteSidesAreTheQuadsThatDoNotCancel)
{
    // The cube, the cube with one triangle turned round (its edges' quads
    // no longer cancel) and the cube with one triangle missing (an open
    // mesh), each lit from several sides.
    EdgeMesh cube, turned, open;
    fillCube(cube);
    fillCube(turned);
    std::swap(turned.triangles[4].vertexIndex[1], turned.triangles[4].vertexIndex[2]);
    turned.computeFacePlanes();
    open.allocate(8, 11);
    for (int i = 0; i < 8; ++i)
        open.addVertex(cube.vertices[i]);
    for (int i = 0; i < 12; ++i)
        if (i != 9)
            open.addTriangle(cube.triangles[i]);
    open.computeFacePlanes();
    const Vector3 lights[] = { { 5, 5, 5 }, { -3, 0.5f, 0.25f }, { 0.5f, -4, 2 }, { 0, 0, 9 } };
    for (EdgeMesh* mesh : { &cube, &turned, &open }) {
        mesh->buildEdges();
        mesh->setSilhouetteSides(true);
        for (const Vector3& light : lights) {
            Vector3 direction = light;
            direction.normalize();
            for (int kind = 0; kind < 2; ++kind) {
                if (kind == 0)
                    mesh->buildPointLightVolume(light, 100.0f);
                else
                    mesh->buildDirectionalLightVolume(direction, 100.0f);
                ASSERT_TRUE(mesh->drawsSilhouetteSides());
                const std::vector<Quad> sides = quadsOf(mesh->silhouetteSides);
                EXPECT_TRUE(sameQuads(sides, uncancelled(quadsOf(mesh->shadowSides))))
                    << light.x << " " << light.y << " " << light.z << " kind " << kind;
            }
        }
    }
    // The closed cube from a corner: three lit faces, six silhouette edges;
    // the built sides stay as they are.
    cube.buildPointLightVolume(Vector3(5, 5, 5), 100.0f);
    EXPECT_EQ(cube.shadowSides.getCount(), 72);
    EXPECT_EQ(cube.silhouetteSides.getCount(), 24);
    // Spot quads are not planar: every side is drawn.
    cube.buildSpotLightVolume(Vector3(5, 5, 5), Vector3(-1, -1, -1), 0.5f, 100.0f);
    EXPECT_FALSE(cube.drawsSilhouetteSides());
    EXPECT_EQ(cube.silhouetteSides.getCount(), 0);
    // Off: nothing but the built sides.
    cube.setSilhouetteSides(false);
    cube.buildPointLightVolume(Vector3(5, 5, 5), 100.0f);
    EXPECT_FALSE(cube.drawsSilhouetteSides());
    EXPECT_EQ(cube.silhouetteSides.getCount(), 0);
}
