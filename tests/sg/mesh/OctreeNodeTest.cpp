// The Octree node: its block, the depth limits, the writer read back, and
// its draw through the DefaultLighting passes.
#include "sg/SceneTestSupport.h"

#include "math/Camera.h"
#include "mesh/Mesh.h"
#include "mesh/MeshMgr.h"
#include "mesh/MshLoader.h"
#include "mesh/Octree.h"
#include "mesh/OctreeNode.h"
#include "render/CameraMgr.h"
#include "render/ShaderMgr.h"
#include "sg/NodeKinds.h"
#include "sg/Scene.h"
#include "sg/mesh/Octree.h"
#include "support/GLTestContext.h"
#include "support/TempDir.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace {

// The test window's size in pixels; the draw test picks pixels at and around its centre, W / 2 and
// H / 2.
const int W = GLTestContext::WIDTH;
const int H = GLTestContext::HEIGHT;

// Reads the block text inside a root group through scenetest::parseInRoot and returns that root,
// which owns every node built from the text.
std::unique_ptr<SG::Group> parse(const std::string& body)
{
    return scenetest::parseInRoot(body);
}

SG::Octree* firstOctree(SG::Group& root)
{
    // Takes the root's first child; dynamic_cast yields null when that child is not an Octree
    // node, so a caller can check before using it.
    return dynamic_cast<SG::Octree*>(static_cast<SG::Group*>(root.children.first->value));
}

class OctreeNodeTest : public scenetest::SceneGLTest {
protected:
    void SetUp() override
    {
        SceneGLTest::SetUp();
        // Registers grid.msh before each test: the 128-triangle grid over a 200 cube that the leaf
        // and node counts below are worked out from.
        addMesh(scenetest::gridMesh("grid.msh", 8, 100.0f));
    }
    void TearDown() override
    {
        // Empties the shader manager before the base teardown, so shaders made while one test
        // draws do not reach the next test.
        ShaderMgr::instance->clear();
        SceneGLTest::TearDown();
    }
};

TEST_F(OctreeNodeTest, BlockBuildsTheOctreeWithTheValuesReadSoFar)
{
    // 128 triangles in a 200 cube: BoxSide 120 stops at side 100 (level 2).
    auto root = parse("Octree {\nName \"o\"\nMaxTris 100\nBoxSide 120\nMaxDepth 5\nObject \"grid.msh\"\n}\n"
                      "Octree {\nObject \"grid.msh\"\n}\n"
                      "Octree {\nMaxTris 200\nObject \"grid.msh\"\n}\n");
    ASSERT_TRUE(root);
    ASSERT_EQ(root->children.count, 3);
    SG::Octree* node = firstOctree(*root);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getName(), "o");
    EXPECT_EQ(node->getNodeType(), SG::NODE_OCTREE);
    ::Octree* octree = node->getOctree();
    ASSERT_NE(octree, nullptr);
    EXPECT_EQ(octree->getMaxTris(), 100);
    EXPECT_EQ(octree->getBoxSide(), 120.0f);
    EXPECT_EQ(octree->getMaxDepth(), 5);
    // A cube splits while its side is above BoxSide. The root of side 200 splits into eight cubes
    // of 100, and 100 is not above 120. So the tree has 1 + 8 = 9 nodes, 8 of them leaves.
    EXPECT_EQ(octree->getLeafCount(), 8);
    EXPECT_EQ(octree->getNodeCount(), 9);
    // The node's sphere is the root cube's: centre (0, 0, 100), radius √3·100.
    EXPECT_NEAR(node->boundingSphere.center.z, 100.0f, 1e-3f);
    EXPECT_NEAR(node->boundingSphere.radius, 173.205f, 1e-2f);

    // The block's defaults: MaxTris 50, BoxSide 50, MaxDepth 4; side 50 is
    // not above 50, so level 3 holds the leaves.
    auto* defaults = static_cast<SG::Octree*>(static_cast<SG::Group*>(root->children.first->next->value));
    EXPECT_EQ(defaults->getOctree()->getMaxTris(), 50);
    EXPECT_EQ(defaults->getOctree()->getBoxSide(), 50.0f);
    EXPECT_EQ(defaults->getOctree()->getMaxDepth(), 4);
    // Sides 200, 100 and 50 give 8 × 8 = 64 leaves at level 3 and 1 + 8 + 64 = 73 nodes; MaxDepth
    // 4 is not reached.
    EXPECT_EQ(defaults->getOctree()->getLeafCount(), 64);
    EXPECT_EQ(defaults->getOctree()->getNodeCount(), 73);
    auto* single = static_cast<SG::Octree*>(static_cast<SG::Group*>(root->children.last->value));
    // MaxTris 200 is above the grid's 128 triangles, so the root is not split and is the one leaf.
    EXPECT_EQ(single->getOctree()->getLeafCount(), 1);
}

TEST_F(OctreeNodeTest, MaxDepthIsCappedAndValuesBelowOneRefused)
{
    const struct {
        const char* line;
        int depth;
    } cases[] = {
        {"MaxDepth 3", 3},
        {"MaxDepth 7", 7},
        {"MaxDepth 12", ::Octree::MAX_DEPTH_LIMIT},
        {"MaxDepth 2147483647", ::Octree::MAX_DEPTH_LIMIT},
        {"MaxDepth 99999999999", ::Octree::MAX_DEPTH_LIMIT},
        {"MaxDepth 0", 4},
        {"MaxDepth -3", 4},
        {"MaxDepth x", 4},
    };
    // BoxSide 0 takes away the side limit so MaxDepth alone bounds the tree. Values above the
    // limit, even past the int range, clamp to MAX_DEPTH_LIMIT; zero, negative and non-numeric
    // values keep the default 4.
    for (const auto& c : cases) {
        auto root = parse(std::string("Octree {\nBoxSide 0\n") + c.line + "\nObject \"grid.msh\"\n}\n");
        ASSERT_TRUE(root) << c.line;
        ::Octree* octree = firstOctree(*root)->getOctree();
        EXPECT_EQ(octree->getMaxDepth(), c.depth) << c.line;
    }
}

TEST_F(OctreeNodeTest, TypeWordsChooseHowTheMeshIsLoaded)
{
    TempDir dir;
    MeshMgr::instance->registerDefaults();
    // registerDefaults and the temporary directory as a search path let each block load the file
    // that MshSaver writes below.
    MeshMgr::instance->addSearchPath(dir.path() + "/");
    const struct {
        const char* line;
        int type;
        const char* written;
    } cases[] = {
        {"Type EDGEMESH", 1, "Type EDGEMESH DYNAMIC"},
        {"Type BUMPMAP_EDGEMESH", 3, "Type BUMPMAP_EDGEMESH DYNAMIC"},
        {"Type BUMPMAP", 2, "Type BUMPMAP DYNAMIC"},
        {"Type MESH", 0, "Type MESH DYNAMIC"},
    };
    for (const auto& c : cases) {
        // Each Type gets its own file, t0.msh to t3.msh, named by its expected type number, so
        // each case loads a mesh of its own.
        std::string name = "t" + std::to_string(c.type) + ".msh";
        std::unique_ptr<::Mesh> source(scenetest::gridMesh(name, 2, 1.0f));
        ASSERT_TRUE(MshSaver().save(dir.file(name), *source));
        auto root = parse(std::string("Octree {\n") + c.line + "\nObject \"" + name + "\"\n}\n");
        ASSERT_TRUE(root) << c.line;
        const ::Mesh* mesh = firstOctree(*root)->getOctree()->getMesh();
        ASSERT_NE(mesh, nullptr);
        // By the table, typeOf gives 0 for a plain mesh, 1 for an edge mesh, 2 for a bump map and
        // 3 for both; the writer adds DYNAMIC after the type word.
        EXPECT_EQ(MeshMgr::typeOf(*mesh), c.type) << c.line;
        EXPECT_NE(scenetest::written(*root).find(c.written), std::string::npos) << c.line;
    }
}

TEST_F(OctreeNodeTest, MissingMeshEndsTheSceneLoad)
{
    try {
        // A missing mesh gives no null root: the parse throws, and the message names the file.
        parse("Octree {\nObject \"missing.msh\"\n}\n");
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "unable to load octree mesh: missing.msh");
    }
}

TEST_F(OctreeNodeTest, WrittenOctreeReadsBack)
{
    auto root = parse("Octree {\nName \"o\"\nMaxTris 20\nBoxSide 30.5\nMaxDepth 3\nObject \"grid.msh\"\n"
                      "Group {\nName \"child\"\n}\n}\n");
    ASSERT_TRUE(root);
    std::string once = scenetest::written(*root);
    // The writer puts the fields in its own order, MaxTris, BoxSide, MaxDepth, Type, Object, and
    // adds a Type line that the block never gave.
    EXPECT_NE(once.find("\tOctree {\n\t\tMaxTris 20\n\t\tBoxSide 30.5\n\t\tMaxDepth 3\n\t\tType MESH DYNAMIC\n"
                        "\t\tObject \"grid.msh\"\n"),
        std::string::npos)
        << once;
    auto again = std::unique_ptr<SG::Group>(scenetest::parse(once));
    ASSERT_TRUE(again) << once;
    // A second write that equals the first shows that reading the written text keeps all that the
    // writer puts out.
    EXPECT_EQ(scenetest::written(*again), once);
    SG::Octree* node = firstOctree(*again);
    ASSERT_NE(node->getOctree(), nullptr);
    EXPECT_EQ(node->getOctree()->getMaxTris(), 20);
    EXPECT_EQ(node->getOctree()->getBoxSide(), 30.5f);
    EXPECT_EQ(node->getOctree()->getMaxDepth(), 3);
    EXPECT_NE(again->find("child"), nullptr);

    // A copy has the group part and no octree.
    SG::Octree copy;
    node->copyTo(copy);
    EXPECT_EQ(copy.getName(), "o");
    // copyTo copies the name but leaves the octree null, and draw must still return with no
    // octree.
    EXPECT_EQ(copy.getOctree(), nullptr);
    copy.draw();
    // The child-kind table sends NODE_OCTREE blocks to SG::Octree::read.
    EXPECT_EQ(SG::childKindOfType(SG::NODE_OCTREE)->read, &SG::Octree::read);
}

TEST_F(OctreeNodeTest, SceneDrawsTheLeavesInTheCamerasView)
{
    // The camera at z = −300 looks along +z at the grid's middle; a leaf of
    // the 200 cube is drawn where it passes the frustum.
    SG::Scene scene;
    scene.setRoot(scenetest::parse("DefaultLighting {\nCamera {\nName \"eye\"\nActive yes\nFOV 60\n" +
                                   scenetest::lwKeyframer(scenetest::lwChannel(2, -300)) +
                                   "}\nOctree {\nName \"o\"\nBoxSide 60\nObject \"grid.msh\"\n}\n}\n"));
    ASSERT_NE(scene.getRoot(), nullptr);
    scene.update(0.0f);
    // With lighting off the grid draws plain white, so the centre pixel can be compared exactly.
    glDisable(GL_LIGHTING);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    scene.render();
    auto* node = dynamic_cast<SG::Octree*>(scene.getRoot()->find("o"));
    ASSERT_NE(node, nullptr);
    ::Octree* octree = node->getOctree();
    EXPECT_EQ(octree->getLeafCount(), 64);
    // Only the 16 leaves of the z = 0 layer hold triangles.
    EXPECT_EQ(octree->getVisibleLeafCount(), 16);
    // At least the grid's 128 triangles are counted as drawn.
    EXPECT_GE(octree->getDrawnTriangles(), 128);
    // Just off the centre lies the grid, white; the corner shows only the cleared black.
    expectPixel(W / 2 + 5, H / 2 + 5, {255, 255, 255, 255});
    expectPixel(2, 2, {0, 0, 0, 255});
}

} // namespace
