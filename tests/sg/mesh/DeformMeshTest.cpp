// The DeformMesh node: its block with the nine deformer sub-blocks, the
// writer, the chain run from the undeformed source, shared and static
// meshes, and a deformed mesh read back from the window.
#include "sg/SceneTestSupport.h"

#include "math/Noise.h"
#include "mesh/EdgeMesh.h"
#include "mesh/Mesh.h"
#include "mesh/MeshMgr.h"
#include "render/CameraMgr.h"
#include "render/ShaderMgr.h"
#include "sg/Scene.h"
#include "sg/lighting/Light.h"
#include "sg/mesh/DeformMesh.h"
#include "sg/mesh/deformers/DeformerEntry.h"
#include "sg/mesh/deformers/WaveDeformer.h"
#include "support/GLTestContext.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using scenetest::constantEnvelope;
using scenetest::rampEnvelope;

const int W = GLTestContext::WIDTH;
const int H = GLTestContext::HEIGHT;

using scenetest::parseError;
auto* const parse = &scenetest::parseInRoot;

SG::DeformMesh* deformNode(SG::Group& root, int index = 0)
{
    return scenetest::childOf<SG::DeformMesh>(root, index);
}

std::vector<const DeformerEntry*> chain(const SG::DeformMesh& node)
{
    std::vector<const DeformerEntry*> entries;
    for (const DeformerEntry* e = node.firstDeformer(); e; e = e->next)
        entries.push_back(e);
    return entries;
}

Vector3 at(const Mesh& mesh, int i)
{
    const float* p = mesh.vertices[i].position;
    return Vector3(p[0], p[1], p[2]);
}

// Every kind, with constants and envelopes mixed.
std::string everyKind()
{
    return "Bend {\nAxis 2\nDir 0.5\nFrom {\n" + constantEnvelope(-1) + "}\nTo 1\nBendAngle {\n" +
           rampEnvelope(0, 0, 10, 3) + "}\n}\n"
           "Melt {\nCenter 0 0.5 0\nSize 1 2 3\nBulge {\n" + constantEnvelope(20) + "}\nYBR 10\nZBR {\n" +
           constantEnvelope(2) + "}\nVis 0.5\nNegAxis no\nAxis 2\n}\n"
           "SinWave {\nAxis 3\nAmp1 0.5\nAmp2 {\n" + constantEnvelope(0.25f) + "}\nWave 2\nPhase 0.1\nDecay 0.2\nFlex {\n" +
           rampEnvelope(0, 0, 4, 1) + "}\n}\n"
           "Taper1 {\nAxis 4\nCenter 0 0 0.5\nMin -1 -1 -2\nMax 1 1 1\nFactor {\n" + constantEnvelope(2) + "}\n}\n"
           "Taper2 {\nAxis 2\nCenter 0 0 0\nMin -1 -1 -1\nMax 1 1 1\nFactorA {\n" + constantEnvelope(1.5f) +
           "}\nFactorB {\n" + constantEnvelope(0.5f) + "}\n}\n"
           "Twist {\nAxis 4\nCoords 3\nSize 1 1 2\nCenter 0 0 0\nTwistAngle {\n" + rampEnvelope(0, 0, 2, 1) + "}\n}\n"
           "Wave {\nAxis 1\nDisplace 3\nAmplitude {\n" + constantEnvelope(0.1f) + "}\nFiniteRange yes\nRange 4\n"
           "Wavelength {\n" + constantEnvelope(2) + "}\n}\n"
           "Vortex {\nAxis 2\nAngle 1.5\nCenter 0 0 0\nSize 2 2 2\n}\n"
           "Perlin {\nAxis 7\nDisplace 7\nType 2\nFrequency {\n" + constantEnvelope(2) + "}\nScaleX {\n" +
           constantEnvelope(0.1f) + "}\nOffsetZ {\n" + constantEnvelope(3) + "}\n}\n";
}

class DeformMeshTest : public scenetest::MeshSceneTest {
protected:
    void SetUp() override
    {
        MeshSceneTest::SetUp();
        scenetest::registerMesh(scenetest::squareMesh("square.msh", 1.0f, 4));
    }
    Mesh* registryMesh() { return MeshMgr::instance->findMesh("square.msh"); }
};

TEST_F(DeformMeshTest, EveryDeformerKindReadsWritesAndReadsBack)
{
    scenetest::LogCapture log;
    auto root = parse("DeformMesh {\nName \"d\"\n" + everyKind() + "Type MESH\nObject \"square.msh\"\n}\n");
    ASSERT_TRUE(root);
    SG::DeformMesh* node = deformNode(*root);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getNodeType(), SG::NODE_DEFORM_MESH);
    std::vector<const DeformerEntry*> entries = chain(*node);
    ASSERT_EQ(entries.size(), 9u);
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(entries[size_t(k)]->kind, k) << "in the order of the blocks";
    std::string logged = log.text();
    EXPECT_NE(logged.find("adding vortex deformer"), std::string::npos);
    EXPECT_NE(logged.find("vortex deformer OK"), std::string::npos);
    EXPECT_NE(logged.find("perlin deformer OK"), std::string::npos);

    std::string once = scenetest::written(*root);
    // The Melt writer's order, constants and envelopes in their forms.
    EXPECT_NE(once.find("\t\tMelt {\n\t\t\tAxis 2\n\t\t\tNegAxis no\n\t\t\tCenter 0 0.5 0\n\t\t\tSize 1 2 3\n"
                        "\t\t\tBulge {\n\t\t\t\t{ Envelope\n"),
        std::string::npos)
        << once;
    EXPECT_NE(once.find("\t\t\tYBR 10\n"), std::string::npos);
    EXPECT_NE(once.find("\t\t\tAngle 1.5\n"), std::string::npos) << "the vortex angle as its constant";
    EXPECT_EQ(once.find("Phase {"), std::string::npos) << "no phase envelope, no phase line";
    EXPECT_NE(once.find("\t\tType MESH DYNAMIC\n\t\tObject \"square.msh\"\n"), std::string::npos);

    auto again = std::unique_ptr<SG::Group>(scenetest::parse(once));
    ASSERT_TRUE(again) << once;
    EXPECT_EQ(scenetest::written(*again), once);
    SG::DeformMesh* back = deformNode(*again);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(chain(*back).size(), 9u);
    const DeformerEntry* wave = chain(*back)[DEFORMER_WAVE];
    const auto* waveDeformer = dynamic_cast<const WaveDeformer*>(wave->deformer.get());
    ASSERT_NE(waveDeformer, nullptr);
    EXPECT_EQ(waveDeformer->phase, 1.0f) << "the phase without its envelope";
    EXPECT_TRUE(waveDeformer->finite);
    EXPECT_EQ(waveDeformer->range, 4.0f);

    // Both trees deform alike over time. They deform the one registry mesh
    // in place, and the deformers after the first read the normals the last
    // update left there: the read-back tree starts again from the
    // undeformed vertices. The noise is seeded, so that Perlin moves them.
    Noise::instance->init(1234);
    const float times[] = {0.5f, 3.0f};
    std::vector<std::vector<Vector3>> first;
    for (float t : times) {
        node->update(t);
        first.emplace_back();
        for (int i = 0; i < node->getMesh()->vertexCount(); ++i)
            first.back().push_back(at(*node->getMesh(), i));
    }
    ASSERT_EQ(back->getMesh(), node->getMesh());
    const ::Mesh& source = *node->getSource();
    for (int i = 0; i < source.vertexCount(); ++i)
        back->getMesh()->vertices[i] = source.vertices[i];
    for (size_t k = 0; k < first.size(); ++k) {
        back->update(times[k]);
        for (int i = 0; i < back->getMesh()->vertexCount(); ++i) {
            Vector3 p = at(*back->getMesh(), i);
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
            EXPECT_NEAR(p.x, first[k][size_t(i)].x, 1e-5f);
            EXPECT_NEAR(p.y, first[k][size_t(i)].y, 1e-5f);
            EXPECT_NEAR(p.z, first[k][size_t(i)].z, 1e-5f);
        }
    }
}

TEST_F(DeformMeshTest, BlockErrors)
{
    const struct {
        std::string body;
        const char* message;
    } cases[] = {
        {"Object \"missing.msh\"\n", "unable to load mesh: missing.msh"},
        {"Bend {\nBendAngle {\n}\n}\n", "unable to load bend angle envelope"},
        {"Bend {\nDir {\n}\n}\n", "unable to load bend direction envelope"},
        {"Melt {\nVis {\n}\n}\n", "unable to load vis envelope"},
        {"SinWave {\nDecay {\n}\n}\n", "unable to load decay1 envelope"},
        {"Taper1 {\nFactor {\n}\n}\n", "unable to load factor envelope"},
        {"Taper2 {\nFactorB {\n}\n}\n", "unable to load factor B envelope"},
        {"Twist {\nTwistAngle {\n}\n}\n", "unable to load twister angle envelope"},
        {"Wave {\nWavelength {\n}\n}\n", "unable to load wavelength envelope"},
        {"Vortex {\nVortexAngle {\n}\n}\n", "unable to load vortex angle envelope"},
        {"Perlin {\nFrequency {\n}\n}\n", "unable to load frequuency envelope"},
        {"Perlin {\nOffsetY {\n}\n}\n", "unable to load offset y envelope"},
    };
    for (const auto& c : cases) {
        std::string message;
        try {
            parse("DeformMesh {\n" + c.body + "}\n");
        } catch (const std::runtime_error& e) {
            message = e.what();
        }
        EXPECT_EQ(message, c.message) << c.body;
    }
}

TEST_F(DeformMeshTest, LinesNoKeyTakesDropTheNode)
{
    const struct {
        std::string body;
        int children;
        int entries;
    } cases[] = {
        {"DeformMesh {\nObject \"square.msh\"\nBogus 1\n}\n", 0, 0},
        // The sub-block stops on a line it does not know: no entry, and the
        // node goes at the next line it does not know itself.
        {"DeformMesh {\nObject \"square.msh\"\nTwist {\nBogus 1\nAxis 2\n}\n}\n", 0, 0},
        {"DeformMesh {\nObject \"square.msh\"\nTwist {\nBogus 1\n}\n}\n", 1, 0},
        {"DeformMesh {\nObject \"square.msh\"\nTwist {\nAxis 2\n}\n}\n", 1, 1},
        // Comment-only lines are no keys.
        {"DeformMesh {\nObject \"square.msh\"\n; note\nWave {\n; note\nAxis 2\n}\n}\n", 1, 1},
    };
    for (const auto& c : cases) {
        auto root = parse(c.body);
        ASSERT_TRUE(root) << c.body;
        ASSERT_EQ(root->children.count, c.children) << c.body;
        if (c.children) {
            EXPECT_EQ(int(chain(*deformNode(*root)).size()), c.entries) << c.body;
        }
    }
    // The input ending inside the block keeps the node as read so far.
    std::unique_ptr<SG::Group> open(scenetest::parse("DefaultLighting {\nDeformMesh {\nObject \"square.msh\"\n"));
    ASSERT_TRUE(open);
    EXPECT_EQ(open->children.count, 1);
}

TEST_F(DeformMeshTest, TypeLineTestsTheLongestNameFirst)
{
    const struct {
        const char* lines;
        int type;
    } cases[] = {
        {"Type BUMPMAP_EDGEMESH\nObject \"square.msh\"\n", 3},
        {"Type BUMPMAP\nObject \"square.msh\"\n", 2},
        {"Type EDGEMESH\nObject \"square.msh\"\n", 1},
        {"Type MESH\nObject \"square.msh\"\n", 0},
        {"Object \"square.msh\"\nType BUMPMAP\n", 0},
    };
    for (const auto& c : cases) {
        auto root = parse(std::string("DeformMesh {\n") + c.lines + "}\n");
        ASSERT_TRUE(root);
        ASSERT_NE(deformNode(*root), nullptr);
        EXPECT_EQ(deformNode(*root)->meshType, c.type) << c.lines;
    }
}

TEST_F(DeformMeshTest, ChainRunsFromTheUndeformedSourceInBlockOrder)
{
    // x + 1, then y + sin(x·2π/4): the second sees the first one's result.
    auto root = parse("DeformMesh {\nObject \"square.msh\"\n"
                      "Wave {\nAxis 1\nDisplace 1\nAmplitude 1\nPhase {\n" + constantEnvelope(1.5707964f) +
                      "}\nWavelength {\n" + constantEnvelope(0) + "}\n}\n"
                      "Wave {\nAxis 1\nDisplace 2\nAmplitude 1\nPhase {\n" + constantEnvelope(0) +
                      "}\nWavelength {\n" + constantEnvelope(4) + "}\n}\n}\n"
                      "DeformMesh {\nObject \"square.msh\"\n}\n");
    ASSERT_TRUE(root);
    SG::DeformMesh* node = deformNode(*root);
    ASSERT_NE(node, nullptr);
    // Shared and dynamic: deformed in place.
    EXPECT_EQ(node->getMesh(), registryMesh());
    for (int frame = 0; frame < 3; ++frame) {
        node->update(1.0f);
        // Vertex 2 of the square is (0, −1).
        Vector3 p = at(*registryMesh(), 2);
        EXPECT_NEAR(p.x, 1.0f, 1e-5f) << "frame " << frame;
        EXPECT_NEAR(p.y, 0.0f, 1e-5f) << "frame " << frame;
    }
    // The normals follow the deformed faces; the source stays undeformed.
    EXPECT_NEAR(std::fabs(registryMesh()->vertices[12].normal[2]), 1.0f, 1e-5f);
    EXPECT_EQ(at(*node->getSource(), 2).x, 0.0f);

    // A copy takes the entries and its source from the mesh as it stands.
    SG::DeformMesh copy;
    node->copyTo(copy);
    EXPECT_EQ(chain(copy).size(), 2u);
    EXPECT_NEAR(at(*copy.getSource(), 2).x, 1.0f, 1e-5f);

    // The second node, without deformers, leaves the shared vertices as they are.
    SG::DeformMesh* plain = deformNode(*root, 1);
    ASSERT_NE(plain, nullptr);
    plain->update(1.0f);
    EXPECT_NEAR(at(*registryMesh(), 2).x, 1.0f, 1e-5f);
}

TEST_F(DeformMeshTest, AnEdgeMeshDeformedInPlaceCastsFromEachTriangleAsItStands)
{
    // Three corners on the X axis, no area as loaded, so no edges; the
    // wave y + sin(x·2π/4) lifts the first one off the line and the
    // triangle casts a point light's volume (a cap of three points).
    scenetest::registerMesh(scenetest::lineMesh("line.msh"));
    auto root = parse("DeformMesh {\nObject \"line.msh\"\nType EDGEMESH\n"
                      "Wave {\nAxis 1\nDisplace 2\nAmplitude 1\nPhase {\n" + constantEnvelope(0) +
                      "}\nWavelength {\n" + constantEnvelope(4) + "}\n}\n}\n");
    ASSERT_TRUE(root);
    SG::DeformMesh* node = deformNode(*root);
    ASSERT_NE(node, nullptr);
    EdgeMesh* mesh = dynamic_cast<EdgeMesh*>(MeshMgr::instance->findMesh("line.msh"));
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(node->getMesh(), mesh);
    ASSERT_EQ(mesh->edgeTriangles.getCount(), 0);
    node->update(1.0f);
    EXPECT_NEAR(at(*mesh, 0).y, -1.0f, 1e-5f);
    mesh->buildPointLightVolume(Vector3(0.5f, 0.0f, 5.0f), 10.0f);
    EXPECT_EQ(mesh->shadowCaps.getCount(), 3);
}

TEST_F(DeformMeshTest, StaticSharedMeshIsDeformedThroughADynamicCopy)
{
    const std::string deform = "DeformMesh {\nObject \"square.msh\"\nWave {\nDisplace 1\nAmplitude 1\n"
                               "Wavelength {\n" + constantEnvelope(0) + "}\n}\n}\n";
    const std::string fixed = "Mesh {\nType STATIC\nObject \"square.msh\"\n}\n";
    for (bool staticFirst : {true, false}) {
        auto root = parse(staticFirst ? fixed + deform : deform + fixed);
        ASSERT_TRUE(root);
        SG::DeformMesh* node = deformNode(*root, staticFirst ? 1 : 0);
        ASSERT_NE(node, nullptr);
        ASSERT_TRUE(registryMesh()->hasFlag(MESH_STATIC));
        node->update(1.0f);
        ASSERT_NE(node->getMesh(), registryMesh()) << staticFirst;
        EXPECT_FALSE(node->getMesh()->hasFlag(MESH_STATIC));
        EXPECT_EQ(node->getMesh()->triangleCount(), registryMesh()->triangleCount());
        // sin(1) along x on the copy; the static mesh keeps its vertices.
        EXPECT_NEAR(at(*node->getMesh(), 2).x, std::sin(1.0f), 1e-5f);
        EXPECT_EQ(at(*registryMesh(), 2).x, 0.0f);
        // Written by the mesh it was given.
        EXPECT_NE(scenetest::written(*node).find("Object \"square.msh\""), std::string::npos);
        registryMesh()->setFlags(uint16_t(registryMesh()->getFlags() & ~MESH_STATIC));
    }
}

TEST_F(DeformMeshTest, DeformedStaticMeshChangesItsPixelsOverTime)
{
    // The square slides along world x by an amplitude rising from 0 to 1 in
    // the first second; a static Mesh node (never drawn) shares its mesh.
    auto scene = litScene("DeformMesh {\nObject \"square.msh\"\nWave {\nAxis 2\nDisplace 1\nAmplitude {\n" +
                          rampEnvelope(0, 0, 1, 1) + "}\nPhase {\n" + constantEnvelope(1.5707964f) +
                          "}\nWavelength {\n" + constantEnvelope(0) + "}\n}\n}\n"
                          "Mesh {\nEnable no\nType STATIC\nObject \"square.msh\"\n}\n");
    // The normals rebuilt from the square's faces point away from the camera.
    auto frame = [&](float time) { litFrame(*scene, time, true); };
    // World +x is to the left.
    int unit = pixelsPerUnit();
    int moved = W / 2 - unit * 3 / 2, left = W / 2 + unit / 2;
    frame(0.0f);
    EXPECT_NEAR(readPixel(moved, H / 2).r, 0, 3) << "world x = 1.5, beside the square";
    EXPECT_GT(readPixel(left, H / 2).r, 150);
    frame(1.0f);
    EXPECT_GT(readPixel(moved, H / 2).r, 150) << "the square has slid over";
    EXPECT_NEAR(readPixel(left, H / 2).r, 0, 3) << "and left world x = −0.5";
}

} // namespace
