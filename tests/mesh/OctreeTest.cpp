// The octree: its split counts, the triangles its leaves take, the child
// order, the culled and sphere traversals, and its draws read back.
#include "app/Extensions.h"
#include "math/Camera.h"
#include "mesh/Mesh.h"
#include "mesh/MeshBatch.h"
#include "mesh/MeshFixtures.h"
#include "mesh/Octree.h"
#include "mesh/OctreeNode.h"
#include "render/ShaderMgr.h"
#include "support/GLTestContext.h"
#include "support/PeakMemory.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

namespace {

constexpr int W = GLTestContext::WIDTH;
constexpr int H = GLTestContext::HEIGHT;

void addTriangle(Mesh& mesh, const Vector3& a, const Vector3& b, const Vector3& c, const Ref& shader = Ref())
{
    Triangle triangle;
    for (int k = 0; k < 3; ++k) {
        const Vector3& p = k == 0 ? a : k == 1 ? b : c;
        Vertex vertex;
        vertex.position[0] = p.x;
        vertex.position[1] = p.y;
        vertex.position[2] = p.z;
        triangle.vertexIndex[k] = mesh.addVertex(vertex);
    }
    triangle.setShader(shader);
    mesh.addTriangle(triangle);
}

// Tiny triangles at the centres of the 50-unit cells of the 0..400 cube
// (every cell, or only the first count), with two corner triangles holding
// the bounds at exactly 0 and 400, plus the extra ones.
void fillCells(Mesh& mesh, int count, const std::vector<std::vector<Vector3>>& extra = {})
{
    mesh.allocate(3 * (count + 2 + int(extra.size())), count + 2 + int(extra.size()));
    addTriangle(mesh, Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0));
    addTriangle(mesh, Vector3(400, 400, 400), Vector3(399, 400, 400), Vector3(400, 399, 400));
    for (int i = 0; i < count; ++i) {
        Vector3 c(25.0f + 50.0f * float(i % 8), 25.0f + 50.0f * float(i / 8 % 8), 25.0f + 50.0f * float(i / 64 % 8));
        addTriangle(mesh, c, Vector3(c.x + 1, c.y, c.z), Vector3(c.x, c.y + 1, c.z));
    }
    for (const auto& t : extra)
        addTriangle(mesh, t[0], t[1], t[2]);
    mesh.computeBounds();
    mesh.computeFacePlanes();
}

std::vector<const OctreeLeaf*> leavesOf(const Octree& octree)
{
    std::vector<const OctreeLeaf*> result;
    for (ListNode* node = octree.getLeaves().first; node; node = node->next)
        result.push_back(static_cast<const OctreeLeaf*>(node->value));
    return result;
}

Camera cameraAt(const Vector3& position, const Vector3& direction, float farDistance)
{
    Camera camera;
    camera.position = position;
    camera.direction = direction;
    camera.updateBasis();
    camera.setClipPlanes(1.0f, farDistance);
    camera.viewportWidth = camera.viewportHeight = 1;
    return camera;
}

} // namespace

TEST(OctreeTest, SplitCountsFollowTheTriangleCountSideAndDepth)
{
    struct Case {
        int triangles; // with the two corner ones
        float boxSide;
        int maxDepth;
        int nodes, leaves;
    } cases[] = {
        {50, 50.0f, 4, 1, 1},       // not above maxTris: one leaf
        {51, 50.0f, 4, 585, 512},   // 1 + 8 + 64 inner nodes, levels 1 to 4
        {51, 300.0f, 4, 9, 8},      // side 200 is not above 300
        {51, 0.0f, 2, 9, 8},        // the depth stops it
        {51, 0.0f, 99, 299593, 262144}, // depth clamped to seven levels
        {51, 50.0f, 0, 1, 1},
    };
    for (const Case& c : cases) {
        Mesh mesh;
        fillCells(mesh, c.triangles - 2);
        Octree octree;
        ASSERT_TRUE(octree.build(&mesh, 50, c.boxSide, c.maxDepth));
        EXPECT_EQ(octree.getNodeCount(), c.nodes) << c.triangles << " " << c.boxSide << " " << c.maxDepth;
        EXPECT_EQ(octree.getLeafCount(), c.leaves) << c.triangles << " " << c.boxSide << " " << c.maxDepth;
        EXPECT_LE(octree.getMaxDepth(), Octree::MAX_DEPTH_LIMIT);
    }
}

TEST(OctreeTest, LeavesTakeTheTrianglesThatMeetTheirBoxes)
{
    // A triangle in the plane x = 200 lies on the face two leaves share.
    Mesh mesh;
    fillCells(mesh, 49, {{Vector3(200, 10, 10), Vector3(200, 50, 10), Vector3(200, 10, 50)}});
    Octree octree;
    octree.build(&mesh, 50, 300.0f, 4);
    ASSERT_EQ(octree.getLeafCount(), 8);
    const int shared = mesh.triangleCount() - 1;
    std::vector<int> holders;
    int total = 0;
    for (const OctreeLeaf* leaf : leavesOf(octree)) {
        for (int i = 0; i < leaf->triangleCount; ++i)
            if (leaf->triangleIndices[i] == shared)
                holders.push_back(int(leaf->box.min.x));
        total += leaf->triangleCount;
    }
    EXPECT_EQ(holders, (std::vector<int>{0, 200}));
    // The leaf boxes are the octants of the 0..400 cube.
    const OctreeLeaf* last = leavesOf(octree).back();
    EXPECT_FLOAT_EQ(last->box.min.x, 200.0f);
    EXPECT_FLOAT_EQ(last->box.max.z, 400.0f);
    EXPECT_EQ(total, mesh.triangleCount() + 1);
}

TEST(OctreeTest, BatchesKeepTriangleOrderPerShader)
{
    Ref a = registeredShader("octree a"), b = registeredShader("octree b");
    {
        // Gone before the shaders are.
        Mesh mesh;
        mesh.allocate(12, 4);
        const Ref* shaders[4] = {&a, &b, &a, &b};
        for (int i = 0; i < 4; ++i) {
            float x = float(i);
            addTriangle(mesh, Vector3(x, 0, 0), Vector3(x + 1, 0, 0), Vector3(x, 1, 1), *shaders[i]);
        }
        mesh.computeBounds();
        Octree octree;
        octree.build(&mesh, 50, 50.0f, 4);
        ASSERT_EQ(octree.getLeafCount(), 1);
        const OctreeLeaf* leaf = leavesOf(octree).front();
        ASSERT_EQ(leaf->batches.count, 2);
        auto* first = static_cast<MeshBatch*>(leaf->batches.first->value);
        auto* second = static_cast<MeshBatch*>(leaf->batches.last->value);
        EXPECT_EQ(first->shader, a);
        EXPECT_EQ(second->shader, b);
        EXPECT_EQ(std::vector<uint32_t>(first->indices, first->indices + first->count),
            (std::vector<uint32_t>{0, 1, 2, 6, 7, 8}));
        EXPECT_EQ(std::vector<uint32_t>(second->indices, second->indices + second->count),
            (std::vector<uint32_t>{3, 4, 5, 9, 10, 11}));
    }
    a.reset();
    b.reset();
    ShaderMgr::instance->clear();
}

TEST(OctreeTest, ChildOrderComesFromTheViewingDirection)
{
    Mesh mesh;
    fillCells(mesh, 49);
    Octree octree;
    octree.build(&mesh, 50, 300.0f, 4);
    Camera camera = cameraAt(Vector3(200, 200, 200), Vector3(-0.8f, 0.2f, 0.5f), 1000.0f);
    octree.collectVisible(camera, true);
    EXPECT_EQ(std::vector<int>(octree.getChildOrder(), octree.getChildOrder() + 8),
        (std::vector<int>{6, 7, 4, 2, 5, 3, 0, 1}));
    octree.collectVisible(camera, false);
    EXPECT_EQ(std::vector<int>(octree.getChildOrder(), octree.getChildOrder() + 8),
        (std::vector<int>{1, 0, 3, 5, 2, 4, 7, 6}));
    // Every row starts against the viewing direction and ends in its octant.
    for (int e = 0; e < 8; ++e) {
        Vector3 direction((e & 1) ? 1.0f : -1.0f, (e & 2) ? 1.0f : -1.0f, (e & 4) ? 1.0f : -1.0f);
        const int* row = Octree::childOrderFor(direction);
        EXPECT_EQ(row[0], 7 - e);
        EXPECT_EQ(row[7], e);
        EXPECT_EQ(std::set<int>(row, row + 8).size(), 8u);
    }
}

TEST(OctreeTest, CulledTraversalCollectsTheLeavesInTheViewVolume)
{
    // Every 50-unit cell holds a triangle. Seen from z = −1000 along +z the
    // far plane cuts the cube in layers (a box passes a plane within a
    // quarter of its side sum, 37.5); the sides hold it all.
    Mesh mesh;
    fillCells(mesh, 512);
    Octree octree;
    octree.build(&mesh, 50, 50.0f, 4);
    ASSERT_EQ(octree.getLeafCount(), 512);
    struct Case {
        float farDistance;
        int visible;
        float deepestMinZ;
    } cases[] = {{1000.0f, 64, 0.0f}, {1100.0f, 192, 100.0f}, {2000.0f, 512, 350.0f}, {900.0f, 0, 0.0f}};
    for (const Case& c : cases) {
        Camera camera = cameraAt(Vector3(200, 200, -1000), Vector3(0, 0, 1), c.farDistance);
        int before = octree.getFrameCounter();
        octree.collectVisible(camera, false);
        EXPECT_EQ(octree.getFrameCounter(), before + 1);
        ASSERT_EQ(octree.getVisibleLeafCount(), c.visible) << c.farDistance;
        ASSERT_EQ(octree.getVisibleLeaves().getCount(), c.visible);
        float deepest = 0.0f;
        for (int i = 0; i < c.visible; ++i)
            deepest = std::max(deepest, octree.getVisibleLeaves()[i]->box.min.z);
        EXPECT_FLOAT_EQ(deepest, c.deepestMinZ) << c.farDistance;
        if (c.visible > 0) {
            // Octant 0 first at every level (direction e = 7, not reversed).
            const OctreeLeaf* first = octree.getVisibleLeaves()[0];
            EXPECT_FLOAT_EQ(first->box.min.x + first->box.min.y + first->box.min.z, 0.0f);
        }
    }
}

TEST(OctreeTest, EmptyLeavesAreNeverCollected)
{
    Mesh mesh;
    fillCells(mesh, 49);
    Octree octree;
    octree.build(&mesh, 50, 50.0f, 4);
    ASSERT_EQ(octree.getLeafCount(), 512);
    int filled = 0;
    for (const OctreeLeaf* leaf : leavesOf(octree))
        filled += leaf->triangleCount > 0 ? 1 : 0;
    Camera camera = cameraAt(Vector3(200, 200, -1000), Vector3(0, 0, 1), 5000.0f);
    octree.collectVisible(camera, true);
    EXPECT_EQ(octree.getVisibleLeafCount(), filled);
    EXPECT_LT(filled, 60);
}

TEST(OctreeTest, DegenerateMeshesBuildWithoutFault)
{
    // No triangles; every vertex in one point; an index past the vertices.
    Mesh empty;
    Octree none;
    EXPECT_TRUE(none.build(&empty, 50, 50.0f, 4));
    EXPECT_EQ(none.getLeafCount(), 1);

    Mesh point;
    point.allocate(3 * 60, 60);
    for (int i = 0; i < 60; ++i)
        addTriangle(point, Vector3(5, 5, 5), Vector3(5, 5, 5), Vector3(5, 5, 5));
    point.computeBounds();
    Octree flat;
    flat.build(&point, 50, 50.0f, 4);
    EXPECT_EQ(flat.getLeafCount(), 1);
    EXPECT_EQ(leavesOf(flat).front()->triangleCount, 60);

    Mesh broken;
    fillCells(broken, 10);
    broken.triangles[3].vertexIndex[1] = 999;
    Octree skipped;
    skipped.build(&broken, 50, 50.0f, 4);
    EXPECT_EQ(leavesOf(skipped).front()->triangleCount, 11);
}

namespace {
// Parallel triangles corner to corner across the 0..1000 cube, each meeting
// thousands of the deepest leaves.
void fillLargeTriangles(Mesh& mesh, int count)
{
    mesh.setFlags(MESH_NEW | MESH_COLOURS);
    mesh.allocate(3 * count + 2, count);
    Vertex corner;
    for (int k = 0; k < 4; ++k)
        corner.colour[k] = 255;
    mesh.addVertex(corner);
    corner.position[0] = corner.position[1] = corner.position[2] = 1000;
    mesh.addVertex(corner);
    for (int t = 0; t < count; ++t) {
        const float z = 100.0f + 600.0f * float(t) / float(count);
        Triangle triangle;
        for (int k = 0; k < 3; ++k) {
            Vertex vertex;
            vertex.position[0] = k == 1 ? 1000.0f : 0.0f;
            vertex.position[1] = k == 2 ? 1000.0f : 0.0f;
            vertex.position[2] = z + (k == 1 ? 300.0f : 0.0f);
            vertex.colour[0] = uint8_t(t * 37);
            vertex.colour[1] = uint8_t(t * 91);
            vertex.colour[2] = uint8_t(255 - t);
            vertex.colour[3] = 255;
            triangle.vertexIndex[k] = mesh.addVertex(vertex);
        }
        mesh.addTriangle(triangle);
    }
    mesh.computeBounds();
    mesh.computeFacePlanes();
    mesh.buildBatches();
}

long entriesOf(const Octree& octree)
{
    long entries = 0;
    for (const OctreeLeaf* leaf : leavesOf(octree))
        entries += leaf->triangleCount;
    return entries;
}
} // namespace

TEST(OctreeTest, LargeTrianglesStayWithinTheEntryBudget)
{
    // At seven levels each of these triangles meets about 2,700 leaves:
    // 5.4 million entries for 2,000 of them. The tree stops a level where
    // its leaves hold no more than the budget, and says so.
    Mesh mesh;
    fillLargeTriangles(mesh, 2000);
    const long budget = Octree::entryBudget(2000);
    long growth = peakGrowthKiB([&] {
        Octree octree;
        octree.build(&mesh, 50, 1.0f, 7);
        if (entriesOf(octree) > budget)
            std::abort();
    });
    ASSERT_GE(growth, 0) << "the leaves hold more than the budget";
    EXPECT_LT(growth, 48 * 1024) << growth << " KiB";

    LogCapture log;
    Octree octree;
    octree.build(&mesh, 50, 1.0f, 7);
    const long entries = entriesOf(octree);
    EXPECT_LE(entries, budget);
    EXPECT_GT(entries, budget / 8) << "no shallower than the budget needs";
    const std::string text = log.text();
    EXPECT_NE(text.find("Octree leaves 7 levels deep would hold more than 1048576 triangle entries"), std::string::npos)
        << text.substr(0, 400);
    // Above the cut the split rule holds: a full tree of the depth reached.
    int depth = 1, leaves = 1;
    while (leaves < octree.getLeafCount())
        leaves *= 8, ++depth;
    EXPECT_EQ(leaves, octree.getLeafCount());
    EXPECT_LT(depth, 7);
    EXPECT_EQ(octree.getMaxDepth(), 7) << "the block's depth is kept for the writer";

    // Within the budget nothing changes: the same mesh's first 40
    // triangles build all seven levels.
    Mesh few;
    fillLargeTriangles(few, 40);
    Octree full;
    full.build(&few, 39, 1.0f, 7);
    EXPECT_EQ(full.getLeafCount(), 262144);
}

class OctreeGLTest : public GLTest {
protected:
    static void SetUpTestSuite()
    {
        GLTestContext::get().makeCurrent();
        initExtensions();
    }
    void SetUp() override
    {
        GLTest::SetUp();
        glDisable(GL_LIGHTING);
        glDisable(GL_CULL_FACE);
        glDisable(GL_DEPTH_TEST);
    }
    void TearDown() override
    {
        EXPECT_TRUE(takeGLErrors().empty());
        ShaderMgr::instance->clear();
        GLTest::TearDown();
    }
    // A white grid of cells² squares over ±half in z = 0, each square two
    // triangles shrunk into its own leaf, the −x half on the first shader,
    // the +x half on the second. Two loose vertices make the octree's cube
    // −half..half in x and y and 0..2·half in z.
    static void fillGrid(Mesh& mesh, int cells, float half, const Ref& left, const Ref& right)
    {
        mesh.allocate(6 * cells * cells + 2, 2 * cells * cells);
        Vertex corner;
        corner.position[0] = corner.position[1] = -half;
        mesh.addVertex(corner);
        corner.position[0] = corner.position[1] = half;
        corner.position[2] = 2 * half;
        mesh.addVertex(corner);
        float step = 2 * half / float(cells), m = 0.05f * step;
        for (int j = 0; j < cells; ++j) {
            for (int i = 0; i < cells; ++i) {
                float x0 = -half + step * float(i) + m, y0 = -half + step * float(j) + m;
                float x1 = x0 + step - 2 * m, y1 = y0 + step - 2 * m;
                const Ref& shader = i < cells / 2 ? left : right;
                addTriangle(mesh, Vector3(x0, y0, 0), Vector3(x1, y0, 0), Vector3(x1, y1, 0), shader);
                addTriangle(mesh, Vector3(x0, y0, 0), Vector3(x1, y1, 0), Vector3(x0, y1, 0), shader);
            }
        }
        for (int v = 0; v < mesh.vertexCount(); ++v)
            for (int k = 0; k < 4; ++k)
                mesh.vertices[v].colour[k] = 255;
        mesh.computeBounds();
        mesh.computeFacePlanes();
        mesh.buildBatches();
    }
    static Camera view(const Vector3& direction)
    {
        Camera camera = cameraAt(Vector3(0, 0, -3), direction, 100.0f);
        camera.applyProjection(true);
        camera.lookAt(true);
        return camera;
    }
};

TEST_F(OctreeGLTest, DrawsTheVisibleLeavesFromClientArraysAndVertexBuffers)
{
    Ref opaque = registeredShader("octree opaque"), blended = registeredShader("octree blended", true);
    for (bool buffers : {false, true}) {
        Mesh mesh;
        mesh.setFlags(MESH_NEW | MESH_COLOURS | (buffers ? MESH_STATIC : 0));
        fillGrid(mesh, 8, 1.0f, opaque, blended);
        // The mesh's own buffers exist before the octree draws from them.
        mesh.enableArrays();
        mesh.disableArrays();
        Octree octree;
        octree.build(&mesh, 50, 0.3f, 4);
        ASSERT_EQ(octree.getLeafCount(), 512);

        // Seen along +z the screen's left is world +x; Y is inside a square.
        Camera camera = view(Vector3(0, 0, 1));
        const int Y = H / 2 + 10;
        glClear(GL_COLOR_BUFFER_BIT);
        octree.draw(camera, true, true);
        EXPECT_EQ(octree.getDrawnTriangles(), 128) << buffers;
        expectPixel(W / 4, Y, {255, 255, 255, 255});
        expectPixel(3 * W / 4, Y, {255, 255, 255, 255});
        expectPixel(2, 2, {0, 0, 0, 255});

        glClear(GL_COLOR_BUFFER_BIT);
        octree.drawOpaque(camera, true, false);
        EXPECT_EQ(octree.getDrawnTriangles(), 64);
        expectPixel(W / 4, Y, {0, 0, 0, 255});
        expectPixel(3 * W / 4, Y, {255, 255, 255, 255});
        glClear(GL_COLOR_BUFFER_BIT);
        octree.drawBlended(camera, true, false);
        EXPECT_EQ(octree.getDrawnTriangles(), 64);
        expectPixel(W / 4, Y, {255, 255, 255, 255});
        expectPixel(3 * W / 4, Y, {0, 0, 0, 255});

        // Looking away: nothing drawn.
        Camera away = view(Vector3(0, 0, -1));
        glClear(GL_COLOR_BUFFER_BIT);
        octree.draw(away, true, true);
        EXPECT_EQ(octree.getVisibleLeafCount(), 0);
        EXPECT_EQ(octree.getDrawnTriangles(), 0);
    }
}

TEST_F(OctreeGLTest, DrawAllTakesEveryLeafOrThoseTheSphereMeets)
{
    Mesh mesh;
    mesh.setFlags(MESH_NEW | MESH_COLOURS);
    fillGrid(mesh, 8, 1.0f, Ref(), Ref());
    Octree octree;
    octree.build(&mesh, 50, 0.3f, 4);
    view(Vector3(0, 0, 1));
    glClear(GL_COLOR_BUFFER_BIT);
    octree.drawAll();
    EXPECT_EQ(octree.getVisibleLeafCount(), 64);
    EXPECT_EQ(octree.getDrawnTriangles(), 128);
    // The first leaf drawn is in octant 7 of every level.
    const OctreeLeaf* first = octree.getVisibleLeaves()[0];
    EXPECT_FLOAT_EQ(first->box.max.x, 1.0f);
    EXPECT_FLOAT_EQ(first->box.max.y, 1.0f);

    // A small sphere at the lower left corner meets the corner leaf only.
    BoundingSphere sphere;
    sphere.set(Vector3(-0.95f, -0.95f, 0.0f), 0.05f);
    glClear(GL_COLOR_BUFFER_BIT);
    octree.drawAll(sphere);
    EXPECT_EQ(octree.getVisibleLeafCount(), 1);
    EXPECT_EQ(octree.getDrawnTriangles(), 2);
    expectPixel(W / 2, H / 2 + 10, {0, 0, 0, 255});
}

TEST_F(OctreeGLTest, LargeTrianglesDrawTheSamePixelsAsTheWholeMesh)
{
    // The tree the budget cut draws every triangle that shows, as drawing
    // the whole mesh does; seen from two sides, the near one culling most.
    // Each leaf draws its triangles whole: a small view keeps it quick.
    Mesh mesh;
    fillLargeTriangles(mesh, 2000);
    Octree octree;
    octree.build(&mesh, 50, 1.0f, 7);
    ASSERT_LT(octree.getLeafCount(), 262144);
    const int side = 48;
    glViewport(0, 0, side, side);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    for (const Vector3& at : { Vector3(500, 500, -1500), Vector3(900, 300, -200) }) {
        SCOPED_TRACE(at.x);
        Vector3 direction = Vector3(500, 500, 500).subtract(at);
        direction.normalize();
        Camera camera = cameraAt(at, direction, 5000.0f);
        camera.setClipPlanes(100.0f, 5000.0f);
        camera.applyProjection(true);
        camera.lookAt(true);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        mesh.enableArrays();
        mesh.draw(false);
        mesh.disableArrays();
        const std::vector<RGBA> whole = readPixels(0, 0, side, side);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        octree.draw(camera, true, true);
        EXPECT_GT(octree.getDrawnTriangles(), 0);
        const std::vector<RGBA> drawn = readPixels(0, 0, side, side);
        int differing = 0, lit = 0;
        for (size_t i = 0; i < whole.size(); ++i) {
            differing += std::memcmp(&whole[i], &drawn[i], sizeof(RGBA)) != 0;
            lit += whole[i].r + whole[i].g + whole[i].b > 0;
        }
        EXPECT_EQ(differing, 0);
        EXPECT_GT(lit, side * side / 4) << "the triangles fill the view";
    }
    glDisable(GL_DEPTH_TEST);
    glViewport(0, 0, W, H);
}
