// The Morph node: the blend of neighbouring targets by the amount, its
// block and writer, the working mesh, and a morph read back from the window.
#include "sg/SceneTestSupport.h"

#include "mesh/EdgeMesh.h"
#include "mesh/Mesh.h"
#include "mesh/MeshMgr.h"
#include "render/CameraMgr.h"
#include "render/ShaderMgr.h"
#include "sg/Scene.h"
#include "sg/lighting/Light.h"
#include "sg/mesh/Morph.h"
#include "support/GLTestContext.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

using scenetest::constantEnvelope;
using scenetest::rampEnvelope;

const int W = GLTestContext::WIDTH;
const int H = GLTestContext::HEIGHT;

using scenetest::parseError;
auto* const parse = &scenetest::parseInRoot;

SG::Morph* morphNode(SG::Group& root)
{
    return scenetest::childOf<SG::Morph>(root);
}

class MorphTest : public scenetest::MeshSceneTest {
protected:
    void SetUp() override
    {
        MeshSceneTest::SetUp();
        // Squares of half 1, 2 and 3: vertex 0 at (−k, −k).
        for (int k = 1; k <= 3; ++k)
            scenetest::registerMesh(scenetest::squareMesh("s" + std::to_string(k) + ".msh", float(k), 2));
        scenetest::registerMesh(scenetest::squareMesh("fine.msh", 1.0f, 3));
        // Target 2 turns its first normal and colour.
        Mesh* second = MeshMgr::instance->findMesh("s2.msh");
        second->vertices[0].normal[0] = -1.0f;
        second->vertices[0].normal[2] = 0.0f;
        second->vertices[0].colour[1] = 0;
    }
};

TEST_F(MorphTest, AmountPicksAndBlendsNeighbouringTargets)
{
    const struct {
        float amount;
        float x; // of vertex 0
    } cases[] = {
        {0.0f, -1.0f}, {0.5f, -1.5f}, {1.0f, -2.0f}, {1.25f, -2.25f},
        // Past the ends: extrapolated from the first or the last pair.
        {2.5f, -3.5f}, {-0.5f, -0.5f},
    };
    for (const auto& c : cases) {
        auto root = parse("Morph {\nNumMeshes 3\nMesh \"s1.msh\"\nSrc \"s2.msh\"\nDst \"s3.msh\"\nMorphAmount {\n" +
                          constantEnvelope(c.amount) + "}\n}\n");
        ASSERT_TRUE(root);
        SG::Morph* morph = morphNode(*root);
        ASSERT_NE(morph, nullptr);
        EXPECT_EQ(morph->targetCount(), 3);
        morph->update(0.0f);
        const Vertex& v = morph->getMesh()->vertices[0];
        EXPECT_NEAR(v.position[0], c.x, 1e-5f) << c.amount;
        EXPECT_NEAR(v.position[1], c.x, 1e-5f) << c.amount;
        // The targets keep their own vertices.
        EXPECT_EQ(MeshMgr::instance->findMesh("s1.msh")->vertices[0].position[0], -1.0f);
    }

    // Halfway the normal is the normalised mean, the colour the first one's.
    auto root = parse("Morph {\nMesh \"s1.msh\"\nMesh \"s2.msh\"\nMorphAmount {\n" + constantEnvelope(0.5f) + "}\n}\n");
    ASSERT_TRUE(root);
    SG::Morph* morph = morphNode(*root);
    morph->update(0.0f);
    const Vertex& v = morph->getMesh()->vertices[0];
    EXPECT_NEAR(v.normal[0], -std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(v.normal[2], -std::sqrt(0.5f), 1e-5f);
    EXPECT_EQ(v.colour[1], 255);

    // One target: that target at any amount.
    auto single = parse("Morph {\nMesh \"s2.msh\"\nMorphAmount {\n" + constantEnvelope(3.0f) + "}\n}\n");
    ASSERT_TRUE(single);
    morphNode(*single)->update(0.0f);
    EXPECT_EQ(morphNode(*single)->getMesh()->vertices[0].position[0], -2.0f);
}

TEST_F(MorphTest, WorkingMeshIsDynamicAndCarriesTheTargetsCoordinates)
{
    Mesh* first = MeshMgr::instance->findMesh("s1.msh");
    first->setFlags(uint16_t(first->getFlags() | MESH_STATIC | MESH_TEXCOORDS1));
    SG::Morph morph;
    morph.addMesh(first);
    morph.addMesh(MeshMgr::instance->findMesh("s2.msh"));
    ASSERT_NE(morph.getMesh(), nullptr);
    EXPECT_NE(morph.getMesh(), first);
    EXPECT_FALSE(morph.getMesh()->hasFlag(MESH_STATIC)) << "rewritten every frame, drawn from client arrays";
    EXPECT_TRUE(morph.getMesh()->hasFlag(MESH_TEXCOORDS1));
    EXPECT_EQ(morph.getMesh()->texCoords[0].getCount(), first->vertexCount());
    EXPECT_EQ(morph.getMesh()->texCoords[1].getCount(), first->vertexCount());
    EXPECT_EQ(morph.getMesh()->triangleCount(), first->triangleCount());
    EXPECT_NEAR(morph.boundingSphere.radius, std::sqrt(2.0f), 1e-5f);

    // Nine targets grow the array past its first eight.
    SG::Morph many;
    for (int i = 0; i < 9; ++i)
        many.addMesh(first);
    EXPECT_EQ(many.targetCount(), 9);

    // An edge mesh target gives an edge mesh with its edges, for the shadow volumes.
    std::unique_ptr<Mesh> edged(scenetest::squareMesh("edged.msh", 1.0f, 2, true));
    static_cast<EdgeMesh*>(edged.get())->buildEdges();
    SG::Morph withEdges;
    withEdges.addMesh(edged.get());
    auto* working = dynamic_cast<EdgeMesh*>(withEdges.getMesh());
    ASSERT_NE(working, nullptr);
    EXPECT_EQ(working->edges.getCount(), static_cast<EdgeMesh*>(edged.get())->edges.getCount());
    EXPECT_GT(working->edges.getCount(), 0);

    // A copy builds a working mesh of its own.
    SG::Morph copy;
    morph.copyTo(copy);
    EXPECT_EQ(copy.targetCount(), 2);
    EXPECT_NE(copy.getMesh(), morph.getMesh());
}

TEST_F(MorphTest, BlockErrorsAndLinesNoKeyTakes)
{
    EXPECT_EQ(parseError("Morph {\nMesh \"s1.msh\"\nMesh \"fine.msh\"\n}\n"), "SG::Morph not equal number of vertices");
    EXPECT_EQ(parseError("Morph {\nNumMeshes -1\n}\n"), "SG::Morph - negative amount of meshe targets i morph");
    EXPECT_EQ(parseError("Morph {\nMesh \"missing.msh\"\n}\n"), "unable to load mesh: missing.msh");
    EXPECT_EQ(parseError("Morph {\nMorphAmount {\n}\n}\n"), "unable to load morph amount envelope");
    // A triangle count of its own.
    Mesh* odd = scenetest::squareMesh("odd.msh", 1.0f, 2);
    odd->triangles.resetCount();
    Triangle t;
    t.vertexIndex[0] = 0, t.vertexIndex[1] = 1, t.vertexIndex[2] = 2;
    odd->addTriangle(t);
    scenetest::registerMesh(odd);
    EXPECT_EQ(parseError("Morph {\nMesh \"s1.msh\"\nMesh \"odd.msh\"\n}\n"), "SG::Morph not equal number of triangles");

    auto dropped = parse("Morph {\nMesh \"s1.msh\"\nBogus 1\n}\n");
    ASSERT_TRUE(dropped);
    EXPECT_EQ(dropped->children.count, 0);
    // A reservation is not sized by a claimed count.
    auto huge = parse("Morph {\nNumMeshes 2000000000\nMesh \"s1.msh\"\n}\n");
    ASSERT_TRUE(huge);
    EXPECT_EQ(morphNode(*huge)->targetCount(), 1);
}

TEST_F(MorphTest, WrittenMorphReadsBack)
{
    auto root = parse("Morph {\nName \"m\"\nType MESH\nNumMeshes 2\nMesh \"s1.msh\"\nMesh \"s2.msh\"\n"
                      "MorphAmount {\n" + rampEnvelope(0, 0, 2, 1) + "}\nGlowShells 2\n}\n");
    ASSERT_TRUE(root);
    std::string once = scenetest::written(*root);
    EXPECT_NE(once.find("\tMorph {\n\t\tType MESH DYNAMIC\n\t\tNumMeshes 2\n\t\tMesh \"s1.msh\"\n\t\tMesh \"s2.msh\"\n"
                        "\t\tMorphAmount {\n{ Envelope\n"),
        std::string::npos)
        << once;
    auto again = std::unique_ptr<SG::Group>(scenetest::parse(once));
    ASSERT_TRUE(again) << once;
    EXPECT_EQ(scenetest::written(*again), once);
    SG::Morph* back = morphNode(*again);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getName(), "m");
    EXPECT_EQ(back->glowShells, 2);
    back->update(1.0f);
    EXPECT_NEAR(back->getMesh()->vertices[0].position[0], -1.5f, 1e-5f);
}

TEST_F(MorphTest, MorphedMeshChangesItsPixelsOverTime)
{
    // Static targets, as a Mesh node elsewhere might make them: the working
    // mesh must still follow the amount.
    for (const char* name : {"s1.msh", "s2.msh"}) {
        Mesh* mesh = MeshMgr::instance->findMesh(name);
        mesh->setFlags(uint16_t(mesh->getFlags() | MESH_STATIC));
    }
    auto scene = litScene("Morph {\nMesh \"s1.msh\"\nMesh \"s2.msh\"\nMorphAmount {\n" + rampEnvelope(0, 0, 1, 1) +
                          "}\n}\n");
    auto frame = [&](float time) { litFrame(*scene, time); };
    int unit = pixelsPerUnit();
    int outside = W / 2 + unit * 3 / 2; // world x = −1.5
    frame(0.0f);
    EXPECT_NEAR(readPixel(outside, H / 2).r, 0, 3) << "the small square";
    EXPECT_GT(readPixel(W / 2, H / 2).r, 150);
    frame(1.0f);
    EXPECT_GT(readPixel(outside, H / 2).r, 150) << "grown to the large square";
    frame(0.0f);
    EXPECT_NEAR(readPixel(outside, H / 2).r, 0, 3) << "and back";
}

} // namespace
