// Metaballs: the grid, the shapes' fields, the marching cubes and the
// CubeGrid and MetaObject blocks.
#include "sg/SceneTestSupport.h"

#include "anim/Envelope.h"
#include "render/ShaderLoader.h"
#include "render/ShaderMgr.h"
#include "sg/metaballs/CubeGrid.h"
#include "sg/metaballs/MetaObject.h"
#include "sg/metaballs/MetaShape.h"
#include "sg/metaballs/MetaballGrid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <numeric>
#include <sstream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Sink for the vertices that `march` hands to `collect`: the two vectors stay index-paired, and
// each run of three consecutive entries is one triangle.
struct Emitted {
    std::vector<Vector3> positions;
    std::vector<Vector3> normals;
};

// Callback in the shape `MetaballGrid::march` expects; `user` is the `Emitted` passed through
// `march` below, and both vectors grow together so `positions[i]` and `normals[i]` always belong
// to one vertex.
void collect(void* user, const Vector3& position, const Vector3& normal)
{
    Emitted* out = static_cast<Emitted*>(user);
    out->positions.push_back(position);
    out->normals.push_back(normal);
}

// Runs the grid's marching cubes at `iso`, checks that exactly three vertices arrived per reported
// triangle, and optionally hands the triangle count back through `triangles`.
Emitted march(const SG::MetaballGrid& grid, float iso, int* triangles = nullptr)
{
    Emitted out;
    int count = grid.march(iso, collect, &out);
    EXPECT_EQ(size_t(count) * 3, out.positions.size());
    if (triangles)
        *triangles = count;
    return out;
}

float dot(const Vector3& a, const Vector3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Positions welded on a fine lattice, so that a vertex shared by two cells is one key.
using Key = std::tuple<long, long, long>;
// Scales by 1000 and rounds, so coordinates that differ by less than about 0.0005 per axis land on
// the same key; e.g. x = 2.7114 and 2.7112 both give 2711.
Key keyOf(const Vector3& p)
{
    return Key(std::lround(p.x * 1000.0f), std::lround(p.y * 1000.0f), std::lround(p.z * 1000.0f));
}

// Connected pieces of the triangle soup.
int pieces(const Emitted& mesh)
{
    // Union-find over welded positions: a new key gets the next index in `parent` and starts as
    // its own root, so a repeated position reuses its first index.
    std::map<Key, int> ids;
    std::vector<int> parent;
    auto id = [&](const Vector3& p) {
        auto found = ids.emplace(keyOf(p), int(parent.size()));
        if (found.second)
            parent.push_back(int(parent.size()));
        return found.first->second;
    };
    // Finds the root recursively and rewrites every visited entry to point straight at it (path
    // compression), so later look-ups are short.
    std::function<int(int)> root = [&](int x) { return parent[x] == x ? x : parent[x] = root(parent[x]); };
    for (size_t t = 0; t < mesh.positions.size(); t += 3) {
        // All three corners are resolved to roots before linking, so `parent[b] = a` joins whole
        // sets; `c` is looked up again because, if it was `b`'s root, it now leads to `a`.
        int a = root(id(mesh.positions[t])), b = root(id(mesh.positions[t + 1])), c = root(id(mesh.positions[t + 2]));
        parent[b] = a;
        parent[root(c)] = a;
    }
    int count = 0;
    // Only one index per set is still its own root, so this counts the connected pieces.
    for (size_t i = 0; i < parent.size(); ++i)
        count += root(int(i)) == int(i);
    return count;
}

// Takes ownership of the heap shapes: they are sampled into the grid through a temporary `List`,
// then the list nodes and the shapes are freed, leaving only the sampled values in the returned
// grid.
SG::MetaballGrid gridWith(int n, std::vector<SG::MetaShape*> shapes)
{
    SG::MetaballGrid grid;
    EXPECT_TRUE(grid.build(n));
    List list;
    for (SG::MetaShape* shape : shapes)
        list.pushBack(shape);
    grid.evaluate(list);
    list.freeNodes();
    for (SG::MetaShape* shape : shapes)
        delete shape;
    return grid;
}

// Returns a heap sphere centred on the x axis; the caller owns it, and `gridWith` deletes it.
SG::MetaShape* sphereAt(float x, float r)
{
    SG::MetaShape* shape = new SG::MetaSphere(r);
    shape->center = Vector3(x, 0.0f, 0.0f);
    return shape;
}

TEST(MetaballGridTest, GridSizeSetsPointsCellsAndSpacing)
{
    SG::MetaballGrid grid;
    ASSERT_TRUE(grid.build(16));
    // 16 cells per axis need 17 points per axis; 16³ = 4096 cells.
    EXPECT_EQ(grid.pointCount(), 17 * 17 * 17);
    EXPECT_EQ(grid.cellCount(), 4096);
    Vector3 first = grid.point(0, 0, 0).position;
    Vector3 next = grid.point(1, 2, 3).position;
    Vector3 last = grid.point(16, 16, 16).position;
    // For this size the points run from −16 in steps of 2, so index i sits at −16 + 2i: (1, 2, 3)
    // gives (−14, −12, −10) and 16 gives 16.
    EXPECT_FLOAT_EQ(first.x, -16.0f);
    EXPECT_FLOAT_EQ(next.x, -14.0f);
    EXPECT_FLOAT_EQ(next.y, -12.0f);
    EXPECT_FLOAT_EQ(next.z, -10.0f);
    EXPECT_FLOAT_EQ(last.z, 16.0f);
    // Sizes that are not a grid leave the grid alone.
    for (int n : {0, -3, 65, 1 << 30})
        EXPECT_FALSE(grid.build(n)) << n;
    // The failed builds above left the earlier 16-cell grid in place.
    EXPECT_EQ(grid.getCellsPerAxis(), 16);
}

TEST(MetaballGridTest, SingleBallSurfaceLiesWhereTheFieldEqualsTheThreshold)
{
    // (0.5 − d²/64)² = 0.1 at d ≈ 3.43.
    SG::MetaballGrid grid = gridWith(16, {sphereAt(0.0f, 8.0f)});
    int triangles = 0;
    Emitted surface = march(grid, 0.1f, &triangles);
    ASSERT_GT(triangles, 0);
    bool onAxis = false;
    for (size_t v = 0; v < surface.positions.size(); ++v) {
        const Vector3& p = surface.positions[v];
        EXPECT_NEAR(p.length(), 3.43f, 0.2f);
        // The normal points out of the ball.
        EXPECT_GT(dot(surface.normals[v], p) / p.length(), 0.9f);
        if (std::fabs(p.y) < 1e-4f && std::fabs(p.z) < 1e-4f && p.x > 0.0f) {
            // Between the points at x = 2 and x = 4 of the grid.
            EXPECT_NEAR(p.x, 2.0f + 2.0f * (0.1f - 0.19140625f) / (0.0625f - 0.19140625f), 1e-4f);
            EXPECT_NEAR(surface.normals[v].x, 1.0f, 1e-5f);
            onAxis = true;
        }
    }
    EXPECT_TRUE(onAxis);
    // Front faces (counter-clockwise as drawn) look out of the ball.
    for (size_t t = 0; t < surface.positions.size(); t += 3) {
        const Vector3& a = surface.positions[t];
        // (b − a) × (c − a) points along the face's front side by the right-hand rule; with the
        // ball at the origin, a nonnegative dot with the triangle's centroid means that side faces
        // outward.
        Vector3 face = surface.positions[t + 1].subtract(a).cross(surface.positions[t + 2].subtract(a));
        Vector3 centre((a.x + surface.positions[t + 1].x + surface.positions[t + 2].x) / 3.0f,
                       (a.y + surface.positions[t + 1].y + surface.positions[t + 2].y) / 3.0f,
                       (a.z + surface.positions[t + 1].z + surface.positions[t + 2].z) / 3.0f);
        EXPECT_GE(dot(face, centre), 0.0f) << t / 3;
    }
}

TEST(MetaballGridTest, SurfacesAreClosedWithEveryEdgeSharedTheOtherWayRound)
{
    // Balls, a torus and a cube side by side meet every kind of cell.
    SG::MetaShape* torus = new SG::MetaTorus(6.0f, 2.5f);
    torus->center = Vector3(0.0f, 0.0f, 0.0f);
    SG::MetaShape* cube = new SG::MetaCube(4.0f, 4.0f);
    cube->center = Vector3(0.0f, 8.0f, 0.0f);
    SG::MetaballGrid grid = gridWith(24, {sphereAt(-8.0f, 9.0f), sphereAt(-3.0f, 7.0f), sphereAt(9.0f, 6.0f), torus,
                                          cube});
    for (float iso : {0.02f, 0.1f, 0.2f}) {
        Emitted surface = march(grid, iso);
        ASSERT_FALSE(surface.positions.empty());
        // Counts directed edges between welded positions, so two triangles sharing an edge with
        // opposite winding produce the pair (a, b) and (b, a).
        std::map<std::pair<Key, Key>, int> edges;
        for (size_t t = 0; t < surface.positions.size(); t += 3)
            for (int e = 0; e < 3; ++e) {
                Key a = keyOf(surface.positions[t + e]), b = keyOf(surface.positions[t + (e + 1) % 3]);
                // Skips edges whose two ends weld to one key, since such a degenerate edge has no
                // meaningful twin.
                if (a != b)
                    ++edges[{a, b}];
            }
        int open = 0;
        // An edge whose reverse never occurs lies on an open boundary or has flipped winding; a
        // closed, consistently wound surface has none.
        for (const auto& edge : edges)
            if (edges.count({edge.first.second, edge.first.first}) == 0)
                ++open;
        EXPECT_EQ(open, 0) << iso;
    }
}

TEST(MetaballGridTest, AlternatingCornersMakeFourTriangles)
{
    struct Case {
        int index;
        int triangles;
    };
    // 85 sets corners 0, 2, 4 and 6, no two of which share a cell edge, so each is cut off alone:
    // 4 triangles. 3 sets the adjacent corners 0 and 1, giving one quad (2 triangles). 0x81 sets
    // corners 0 and 7, which are diagonal on one face, giving 2 separate triangles.
    const Case cases[] = {{0, 0}, {255, 0}, {1, 1}, {3, 2}, {85, 4}, {170, 4}, {0x81, 2}};
    for (const Case& c : cases) {
        SG::MetaballGrid grid;
        ASSERT_TRUE(grid.build(1));
        // Corner k of the single cell; bit k of the case index sets that corner to 0, below the
        // 0.5 threshold, and clear bits set it to 1.
        const int corner[8][3] = {{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}, {1, 0, 0}, {1, 0, 1}, {1, 1, 1}, {1, 1, 0}};
        for (int k = 0; k < 8; ++k)
            grid.point(corner[k][0], corner[k][1], corner[k][2]).value = (c.index >> k) & 1 ? 0.0f : 1.0f;
        // Starts at −1 so a march that never writes the count cannot pass as 0 triangles.
        int triangles = -1;
        march(grid, 0.5f, &triangles);
        EXPECT_EQ(triangles, c.triangles) << c.index;
    }
}

TEST(MetaballGridTest, TwoBallsMergeWhenClose)
{
    struct Case {
        float apart;
        int pieces;
    };
    for (Case c : {Case{14.0f, 2}, Case{7.0f, 2}, Case{5.0f, 1}, Case{2.0f, 1}}) {
        SG::MetaballGrid grid = gridWith(32, {sphereAt(-c.apart / 2, 6.0f), sphereAt(c.apart / 2, 6.0f)});
        // Pieces are counted on the welded mesh, so surfaces joined into one shell through shared
        // vertices count once.
        EXPECT_EQ(pieces(march(grid, 0.1f)), c.pieces) << c.apart;
    }
}

TEST(MetaShapeTest, FieldsAreFiniteWhereTheyUsedToDivideByZero)
{
    struct Case {
        const char* what;
        SG::MetaShape* shape;
        Vector3 point;
        float value;
    };
    Case cases[] = {
        {"sphere centre", new SG::MetaSphere(8.0f), Vector3(0, 0, 0), 0.25f - 0.0001f / 64.0f + 0.0f},
        {"sphere rim", new SG::MetaSphere(8.0f), Vector3(8.0f / std::sqrt(2.0f), 0, 0), 0.0f},
        {"sphere of no radius", new SG::MetaSphere(0.0f), Vector3(0, 0, 0), 0.0f},
        {"torus ring", new SG::MetaTorus(4.0f, 1.0f), Vector3(4, 0, 0), 0.25f},
        {"torus ring in z", new SG::MetaTorus(4.0f, 1.0f), Vector3(0, 0, -4), 0.25f},
        {"torus hole", new SG::MetaTorus(4.0f, 1.0f), Vector3(0, 0, 0), 0.0f},
        {"torus above ring", new SG::MetaTorus(4.0f, 1.0f), Vector3(4, 1.01f, 0), 0.0f},
        {"cube negative corner", new SG::MetaCube(2.0f, 4.0f), Vector3(-1, -1, -1), std::pow(0.5f - 3.0f / 8.0f, 2.0f)},
        {"cube positive corner", new SG::MetaCube(2.0f, 4.0f), Vector3(1, 1, 1), std::pow(0.5f - 3.0f / 8.0f, 2.0f)},
        {"cube fractional power", new SG::MetaCube(2.5f, 4.0f), Vector3(-1, 0, 0), std::pow(0.5f - 1.0f / 16.0f, 2.0f)},
        {"cube odd power", new SG::MetaCube(3.0f, 4.0f), Vector3(-1, 0, 0), std::pow(0.5f - 1.0f / 32.0f, 2.0f)},
        {"cube without side", new SG::MetaCube(2.0f, 0.0f), Vector3(0, 0, 0), 0.0f},
    };
    for (Case& c : cases) {
        Vector3 normal;
        // `field` returns the value and writes the normal through its reference; the normal must
        // come out finite even where the gradient has no direction, such as a sphere's centre or a
        // torus's hole.
        float value = c.shape->field(c.point, normal);
        EXPECT_NEAR(value, c.value, 1e-4f) << c.what;
        EXPECT_TRUE(std::isfinite(normal.x) && std::isfinite(normal.y) && std::isfinite(normal.z)) << c.what;
        // Each case owns its shape, freed right after its own check.
        delete c.shape;
    }
}

class CubeGridBlockTest : public ::testing::Test {
protected:
    // Registers a shader named "blob" through the loader, so scripts that name it resolve;
    // `TearDown` clears the `ShaderMgr` singleton so no test sees another's shaders.
    void SetUp() override
    {
        std::istringstream shaders("Shader {\nName \"blob\"\nLighting no\n}\n");
        ShaderLoader loader;
        loader.parse(shaders);
    }
    void TearDown() override { ShaderMgr::instance->clear(); }

    static std::unique_ptr<SG::Group> parse(const std::string& body)
    {
        // Wraps the body in a DefaultLighting root, the form the scene parser is handed in these
        // tests.
        return std::unique_ptr<SG::Group>(scenetest::parse("DefaultLighting {\n" + body + "}\n"));
    }
    static SG::Group* first(SG::Group* node)
    {
        // First child of a group, or null when the node or its child list is empty; the cast
        // assumes the child is a Group.
        return node && node->children.first ? static_cast<SG::Group*>(node->children.first->value) : nullptr;
    }
};

TEST_F(CubeGridBlockTest, BoundsCoverTheGridWhateverItsSize)
{
    auto tree = parse("CubeGrid {\nGridSize 8\n}\n");
    SG::CubeGrid* node = dynamic_cast<SG::CubeGrid*>(first(tree.get()));
    ASSERT_NE(node, nullptr);
    ASSERT_NE(node->getGrid(), nullptr);
    // Even with 8 cells the grid spans ±16 per axis, so the bounding sphere must reach the corner
    // (16, 16, 16), about 27.7 away.
    EXPECT_GE(node->boundingSphere.radius, Vector3(16, 16, 16).length() - 1e-4f);
    EXPECT_EQ(node->boundingSphere.center.x, 0.0f);
}

TEST_F(CubeGridBlockTest, GridSizesOutsideTheBoundAreLoggedAndIgnored)
{
    for (const char* size : {"0", "-2", "65", "2000000000"}) {
        scenetest::LogCapture log;
        auto tree = parse(std::string("CubeGrid {\nGridSize ") + size + "\nThreshold 0.3\n}\n");
        SG::CubeGrid* node = dynamic_cast<SG::CubeGrid*>(first(tree.get()));
        ASSERT_NE(node, nullptr) << size;
        EXPECT_EQ(node->getGrid(), nullptr) << size;
        EXPECT_FLOAT_EQ(node->threshold, 0.3f) << size;
        EXPECT_NE(log.text().find("outside 1..64"), std::string::npos) << size;
        // With no grid, `update` must return without evaluating or drawing.
        node->update(0.0f); // no grid: nothing evaluated, nothing drawn
    }
}

TEST_F(CubeGridBlockTest, UpdateCollectsEveryShapeOfTheSubtreeOnce)
{
    auto tree = parse("CubeGrid {\nGridSize 8\nThreshold 0.1\n"
                      "MetaObject {\nType SPHERE\nRadius 8\n}\n"
                      "Group {\nMetaObject {\nEnable no\nType TORUS\nRevolution 4\nDisk 1\n}\n}\n"
                      "MetaObject {\nRadius 3\n}\n"
                      "MetaObject {\nType CUBE\nN 2\n}\n"
                      "}\n");
    SG::CubeGrid* node = dynamic_cast<SG::CubeGrid*>(first(tree.get()));
    ASSERT_NE(node, nullptr);
    for (int frame = 0; frame < 3; ++frame)
        tree->update(frame * 0.1f);
    // The disabled torus counts; the node without a type adds nothing; the
    // cube without a side is made but contributes nothing.
    EXPECT_EQ(node->getShapes().count, 3);
    // The const is cast away only because `point` is non-const.
    SG::MetaballGrid& grid = const_cast<SG::MetaballGrid&>(*node->getGrid());
    // Point (4, 4, 4) of an 8-cell grid is the origin, the radius-8 sphere's centre, where it
    // gives 0.25; the other shapes add nothing there.
    EXPECT_NEAR(grid.point(4, 4, 4).value, 0.25f, 1e-4f);
    for (int i = 0; i < grid.pointCount(); ++i)
        ASSERT_TRUE(std::isfinite(grid.pointAt(i).value));
}

TEST_F(CubeGridBlockTest, MetaObjectFollowsItsWorldPosition)
{
    auto tree = parse("CubeGrid {\nGridSize 16\n"
                      "MetaObject {\nType SPHERE\nRadius 4\n" +
                      scenetest::lwKeyframer(scenetest::lwChannel(0, 6) + scenetest::lwChannel(1, -2)) + "}\n}\n");
    SG::CubeGrid* node = dynamic_cast<SG::CubeGrid*>(first(tree.get()));
    ASSERT_NE(node, nullptr);
    // The centre follows the node's world position one update late, and the
    // grid reads the centres before its children update.
    for (int frame = 0; frame < 3; ++frame)
        tree->update(frame * 0.1f);
    SG::MetaballGrid& grid = const_cast<SG::MetaballGrid&>(*node->getGrid());
    // With spacing 2 from −16, indices (11, 7, 8) map to (6, −2, 0), the sphere's centre.
    EXPECT_NEAR(grid.point(11, 7, 8).value, 0.25f, 1e-4f); // (6, −2, 0)
    // The origin is √40 ≈ 6.3 from the centre, beyond the radius of 4, so the field is 0 there.
    EXPECT_EQ(grid.point(8, 8, 8).value, 0.0f);
}

TEST_F(CubeGridBlockTest, ErrorsAndRefusedBlocks)
{
    struct Case {
        const char* body;
        const char* error;
    };
    const Case cases[] = {
        {"CubeGrid {\nShader \"none\"\n}\n", "unable to load shader: none"},
        {"CubeGrid {\nThreshold {\nno envelope here\n}\n}\n", "unable to load threashold envelope"},
        {"CubeGrid {\nMetaObject {\nType BLOB\n}\n}\n", "unknown meta object type"},
    };
    for (const Case& c : cases) {
        std::string error;
        try {
            // A failed parse throws `std::runtime_error` carrying the message; if nothing throws,
            // `error` stays empty and the comparison fails.
            parse(c.body);
        } catch (const std::runtime_error& e) {
            error = e.what();
        }
        EXPECT_EQ(error, c.error) << c.body;
    }
    // A line the MetaObject reader does not know drops the node.
    auto tree = parse("CubeGrid {\nGridSize 4\nMetaObject {\nType SPHERE\nColour 1\n}\n}\n");
    SG::Group* grid = first(tree.get());
    ASSERT_NE(grid, nullptr);
    // The whole MetaObject is dropped, leaving the CubeGrid with no children.
    EXPECT_EQ(grid->children.count, 0);
}

TEST_F(CubeGridBlockTest, WritersReadBack)
{
    const std::string script = "CubeGrid {\nName \"blobs\"\nGridSize 12\nShader \"blob\"\nThreshold 0.15\n"
                               "Threshold {\n" +
                               scenetest::rampEnvelope(0.0f, 0.1f, 2.0f, 0.3f) +
                               "}\n"
                               "MetaObject {\nName \"a\"\nType SPHERE\nRadius 7.5\n}\n"
                               "MetaObject {\nType TORUS\nRevolution 5\nDisk 1.25\n}\n"
                               "MetaObject {\nType CUBE\nSide 3\nN 4\n}\n"
                               "MetaObject {\n}\n"
                               "}\n";
    auto tree = parse(script);
    SG::Group* node = first(tree.get());
    ASSERT_NE(node, nullptr);
    std::string once = scenetest::written(*node);
    auto again = parse(once);
    ASSERT_NE(first(again.get()), nullptr);
    // Writing the re-parsed tree must reproduce the first text exactly, so the writer and reader
    // agree on every key.
    EXPECT_EQ(scenetest::written(*first(again.get())), once);
    for (const char* line : {"GridSize\t12", "Shader\t\"blob\"", "Threshold\t0.15", "Threshold {", "Type SPHERE",
                             "Radius 7.5", "Revolution 5", "Disk 1.25", "Side 3", "N 4"})
        EXPECT_NE(once.find(line), std::string::npos) << line;
    SG::CubeGrid* grid = dynamic_cast<SG::CubeGrid*>(first(again.get()));
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(grid->thresholdEnvelope, nullptr);
    // The ramp goes from 0.1 at time 0 to 0.3 at time 2, so at time 1 it gives 0.2, which shows
    // the envelope was read back, not just written.
    EXPECT_NEAR(grid->thresholdEnvelope->evaluate(1.0f), 0.2f, 1e-4f);

    // No grid and no shader: their lines are left out.
    auto bare = parse("CubeGrid {\n}\n");
    std::string plain = scenetest::written(*first(bare.get()));
    EXPECT_EQ(plain.find("GridSize"), std::string::npos);
    EXPECT_EQ(plain.find("Shader"), std::string::npos);

    // A copy has its own grid of the same size and the same values.
    SG::CubeGrid copy;
    grid->copyTo(copy);
    ASSERT_NE(copy.getGrid(), nullptr);
    // Distinct pointers show that `copyTo` made a new grid rather than sharing the source's.
    EXPECT_NE(copy.getGrid(), grid->getGrid());
    EXPECT_EQ(copy.getGrid()->getCellsPerAxis(), 12);
    EXPECT_FLOAT_EQ(copy.threshold, 0.15f);
}

} // namespace
