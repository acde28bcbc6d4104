// The Mesh and EdgeMesh nodes: their blocks, writers, lazy points, the
// locks of the blended pass, and frames read back from the window.
#include "sg/SceneTestSupport.h"

#include "anim/KeyframerLW.h"
#include "math/EulerCamera.h"
#include "mesh/EdgeMesh.h"
#include "mesh/Mesh.h"
#include "mesh/MeshMgr.h"
#include "mesh/MshLoader.h"
#include "render/BlendState.h"
#include "render/CameraMgr.h"
#include "render/CullState.h"
#include "render/ShaderLoader.h"
#include "render/ShaderMgr.h"
#include "render/ZBufferState.h"
#include "sg/Scene.h"
#include "sg/lighting/Light.h"
#include "sg/mesh/EdgeMesh.h"
#include "sg/mesh/Mesh.h"
#include "support/GLTestContext.h"
#include "support/TempDir.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

const int W = GLTestContext::WIDTH;
const int H = GLTestContext::HEIGHT;

using scenetest::registerMesh;
using scenetest::squareMesh;

using scenetest::parseError;

std::unique_ptr<SG::Group> parse(const std::string& body)
{
    return scenetest::parseInRoot(body);
}

template <class Node>
Node* first(SG::Group& root)
{
    return dynamic_cast<Node*>(static_cast<SG::Group*>(root.children.first->value));
}

class MeshNodeTest : public GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        MeshMgr::instance->clear();
        CameraMgr::instance->clear();
        CameraMgr::instance->setViewport(W, H);
        SG::Light::resetAllocator(8);
        registerMesh(squareMesh("square.msh", 1.0f));
        registerMesh(squareMesh("edges.msh", 1.0f, 2, true));
        std::istringstream shaders("Shader {\nName \"add\"\nLighting no\nBlend {\nEnable yes\nSrc ONE\nDst ONE\n}\n}\n"
                                   "Shader {\nName \"glow\"\nBlend {\nEnable yes\nSrc ONE\nDst ONE\n}\n}\n");
        ShaderLoader loader;
        loader.parse(shaders);
    }
    void TearDown() override
    {
        MeshMgr::instance->clear();
        CameraMgr::instance->clear();
        ShaderMgr::instance->clear();
        ShaderMgr::resetStateLocks();
        EXPECT_TRUE(takeGLErrors().empty());
        GLTest::TearDown();
    }
};

TEST_F(MeshNodeTest, MeshBlockOptionsAndKeys)
{
    auto root = parse("Mesh {\nName \"m\"\nTwoPassBlending yes\nSurfaceBlending no\nLazyPoints yes\nLazyLagRate 0.5\n"
                      "GlowShader \"glow\"\nGlowShells 4\nGlowIntensity {\n" +
                      scenetest::constantEnvelope(0.5f) + "}\nGlowSize {\n" + scenetest::constantEnvelope(2.0f) +
                      "}\nGlowShininess {\n" + scenetest::constantEnvelope(10.0f) +
                      "}\nGlowColor 1 0.5 0.25 1\nParticles yes\nParticleSize 8 2\nParticleThreshold 3\n"
                      "ParticleAttenuation 1 0 0.5 1\nParticleColor 0 1 0 0.5\nZoom yes\nZoomShader \"add\"\n"
                      "ZoomCount {\n" + scenetest::constantEnvelope(3.7f) + "}\nZoomTime {\n" +
                      scenetest::constantEnvelope(-1.0f) + "}\nType BUMPMAP STATIC\nObject \"square.msh\"\n}\n"
                      "Mesh {\nObject \"square.msh\"\nType EDGEMESH\n}\n"
                      "EdgeMesh {\nObject \"edges.msh\"\nParticleSize 8 2\n}\n");
    ASSERT_TRUE(root);
    ASSERT_EQ(root->children.count, 3);
    SG::Mesh* mesh = first<SG::Mesh>(*root);
    ASSERT_NE(mesh, nullptr);
    EXPECT_TRUE(mesh->twoPassBlending);
    EXPECT_FALSE(mesh->surfaceBlending);
    EXPECT_TRUE(mesh->lazyPoints);
    EXPECT_EQ(mesh->lazyRest.getCount(), 81);
    EXPECT_EQ(mesh->lazyLagRate, 0.5f);
    EXPECT_TRUE(mesh->glowShader);
    EXPECT_EQ(mesh->glowShells, 4);
    EXPECT_EQ(mesh->glowColor[2], 0.25f);
    EXPECT_TRUE(mesh->particles);
    EXPECT_EQ(mesh->sprites.sizeMin, 2.0f) << "the smaller is the minimum in a Mesh block";
    EXPECT_EQ(mesh->sprites.sizeMax, 8.0f);
    EXPECT_EQ(mesh->sprites.threshold, 3.0f);
    EXPECT_EQ(mesh->sprites.attenuation[2], 0.5f);
    EXPECT_EQ(mesh->sprites.color[3], 0.5f);
    EXPECT_TRUE(mesh->zoom);
    EXPECT_TRUE(mesh->zoomShader);
    EXPECT_EQ(mesh->meshType, 2);
    ASSERT_NE(mesh->getMesh(), nullptr);
    EXPECT_TRUE(mesh->getMesh()->hasFlag(MESH_STATIC));
    // The bounding sphere from the mesh's box.
    EXPECT_NEAR(mesh->boundingSphere.radius, std::sqrt(2.0f), 1e-5f);

    mesh->update(2.0f);
    EXPECT_EQ(mesh->glowIntensityValue, 0.5f);
    EXPECT_EQ(mesh->glowSizeValue, 2.0f);
    EXPECT_EQ(mesh->glowShininessValue, 10.0f);
    EXPECT_NEAR(mesh->zoomCountValue, 3.7f, 1e-6f);
    EXPECT_EQ(mesh->zoomStart, -1.0f);
    EXPECT_EQ(mesh->zoomNow, 2.0f);

    // "Type " after "Object " has no effect; two nodes share the mesh object.
    SG::Mesh* plain = dynamic_cast<SG::Mesh*>(static_cast<SG::Group*>(root->children.first->next->value));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->meshType, 0);
    EXPECT_EQ(plain->getMesh(), mesh->getMesh());

    SG::EdgeMesh* edges = dynamic_cast<SG::EdgeMesh*>(static_cast<SG::Group*>(root->children.last->value));
    ASSERT_NE(edges, nullptr);
    EXPECT_EQ(edges->sprites.sizeMin, 8.0f) << "in the order given in an EdgeMesh block";
    EXPECT_EQ(edges->sprites.sizeMax, 2.0f);
}

TEST_F(MeshNodeTest, BlockErrors)
{
    const struct {
        std::string body;
        const char* message;
    } cases[] = {
        {"Mesh {\nObject \"missing.msh\"\n}\n", "unable to load meshmissing.msh"},
        {"EdgeMesh {\nObject \"missing.msh\"\n}\n", "unable to load mesh: missing.msh"},
        {"Mesh {\nZoomShader \"nothing\"\n}\n", "unable to find zoom shader"},
        {"Mesh {\nGlowIntensity {\n}\n}\n", "unable to load glow intensity envelope"},
        {"Mesh {\nGlowSize {\n}\n}\n", "unable to load glow size envelope"},
        {"Mesh {\nGlowShininess {\n}\n}\n", "unable to load glow shininess envelope"},
        {"Mesh {\nZoomCount {\n}\n}\n", "unable to load zoom count envelope"},
        {"Mesh {\nZoomTime {\n}\n}\n", "unable to load zoom time envelope"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseError(c.body), c.message) << c.body;
}

TEST_F(MeshNodeTest, UnknownGlowShaderAndMissingObjectLeaveNothingToApply)
{
    // An unknown glow shader leaves none (a known one before it is given
    // back): the shells are drawn without a shader. An edge mesh block
    // without "Object " gives a node that draws nothing.
    auto* counted = new scenetest::CountingMesh("counted.msh");
    registerMesh(counted);
    auto root = parse("Mesh {\nName \"m\"\nGlowShader \"glow\"\nGlowShader \"nothing\"\nGlowShells 3\n"
                      "Object \"counted.msh\"\n}\nEdgeMesh {\nName \"e\"\nParticles yes\n}\n"
                      "Group {\nName \"after\"\n}\n");
    ASSERT_TRUE(root);
    SG::Mesh* mesh = scenetest::named<SG::Mesh>(*root, "m");
    ASSERT_NE(mesh, nullptr);
    EXPECT_FALSE(mesh->glowShader);
    mesh->update(0.0f);
    mesh->draw();
    EXPECT_EQ(counted->draws, 1 + 3);
    EXPECT_EQ(scenetest::written(*mesh).find("GlowShader"), std::string::npos);

    SG::EdgeMesh* edges = scenetest::named<SG::EdgeMesh>(*root, "e");
    ASSERT_NE(edges, nullptr);
    EXPECT_EQ(edges->getMesh(), nullptr);
    EXPECT_TRUE(edges->particles);
    EXPECT_NE(root->find("after"), nullptr) << "the load goes on after the block";
    edges->draw();
    std::string text = scenetest::written(*edges);
    EXPECT_EQ(text.find("Object"), std::string::npos) << text;
    auto again = parse(text);
    ASSERT_TRUE(again) << text;
    EXPECT_NE(scenetest::named<SG::EdgeMesh>(*again, "e"), nullptr);
}

TEST_F(MeshNodeTest, GlowShellsAreHeldAtTheLimitWithALogLine)
{
    // Each shell draws the whole mesh every frame.
    auto* counted = new scenetest::CountingMesh("counted.msh");
    registerMesh(counted);
    const int limit = SG::Mesh::MAX_GLOW_SHELLS;
    const struct {
        const char* line;
        int shells;
        bool logged;
    } cases[] = {
        {"GlowShells 4", 4, false},
        {"GlowShells 64", limit, false},
        {"GlowShells 65", limit, true},
        {"GlowShells 2147483647", limit, true},
        {"GlowShells 0", 0, false},
        {"GlowShells -3", -3, false},
    };
    for (const auto& c : cases) {
        scenetest::LogCapture log;
        auto root = parse(std::string("Mesh {\nName \"m\"\n") + c.line + "\nObject \"counted.msh\"\n}\n");
        ASSERT_TRUE(root);
        SG::Mesh* mesh = scenetest::named<SG::Mesh>(*root, "m");
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->glowShells, c.shells) << c.line;
        mesh->update(0.0f);
        counted->draws = 0;
        mesh->draw();
        EXPECT_EQ(counted->draws, 1 + std::max(c.shells, 0)) << c.line;
        std::string text = log.text();
        EXPECT_EQ(text.find("more than 64 shells, 64 drawn") != std::string::npos, c.logged) << c.line << text;
    }
}

TEST_F(MeshNodeTest, MeshesAreLookedUpByNameAndType)
{
    // A file wanted as a plain mesh and later with edges (or tangent space)
    // is loaded once per type; a plain mesh never stands in for an edge mesh.
    TempDir dir;
    {
        std::unique_ptr<::Mesh> square(squareMesh("file.msh", 1.0f, 2));
        MshSaver saver;
        ASSERT_TRUE(saver.save(dir.path() + "/file.msh", *square));
    }
    MeshMgr::instance->registerDefaults();
    MeshMgr::instance->addSearchPath(dir.path() + "/");
    auto root = parse("Mesh {\nName \"plain\"\nObject \"file.msh\"\n}\n"
                      "Mesh {\nName \"edged\"\nType EDGEMESH\nObject \"file.msh\"\n}\n"
                      "EdgeMesh {\nName \"edges\"\nObject \"file.msh\"\n}\n"
                      "Mesh {\nName \"bump\"\nType BUMPMAP\nObject \"file.msh\"\n}\n"
                      "Mesh {\nName \"again\"\nObject \"file.msh\"\n}\n");
    ASSERT_TRUE(root);
    ::Mesh* plain = scenetest::named<SG::Mesh>(*root, "plain")->getMesh();
    ::Mesh* edged = scenetest::named<SG::Mesh>(*root, "edged")->getMesh();
    ::Mesh* bump = scenetest::named<SG::Mesh>(*root, "bump")->getMesh();
    ASSERT_TRUE(plain && edged && bump);
    EXPECT_EQ(dynamic_cast<::EdgeMesh*>(plain), nullptr);
    auto* withEdges = dynamic_cast<::EdgeMesh*>(edged);
    ASSERT_NE(withEdges, nullptr);
    EXPECT_GT(withEdges->edges.getCount(), 0);
    EXPECT_EQ(scenetest::named<SG::EdgeMesh>(*root, "edges")->getMesh(), edged);
    EXPECT_TRUE(bump->hasFlag(MESH_TANGENTS));
    EXPECT_NE(bump, plain);
    EXPECT_EQ(scenetest::named<SG::Mesh>(*root, "again")->getMesh(), plain);
    EXPECT_EQ(MeshMgr::instance->meshCount(), 3 + 2) << "square.msh and edges.msh of the fixture";
}

TEST_F(MeshNodeTest, WrittenMeshNodesReadBack)
{
    const std::string text = "Mesh {\nName \"m\"\nTwoPassBlending yes\nGlowShader \"glow\"\nGlowShells 2\nGlowSize {\n" +
                             scenetest::constantEnvelope(0.5f) +
                             "}\nZoom yes\nZoomCount {\n" + scenetest::constantEnvelope(2.0f) +
                             "}\nType STATIC\nObject \"square.msh\"\n}\n"
                             "EdgeMesh {\nName \"e\"\nObject \"edges.msh\"\nParticles yes\nParticleColor 1 0 0 1\n}\n";
    auto root = parse(text);
    ASSERT_TRUE(root);
    std::string once = scenetest::written(*root);
    EXPECT_NE(once.find("\tMesh {\n\t\tType MESH STATIC\n\t\tObject \"square.msh\"\n"), std::string::npos) << once;
    EXPECT_NE(once.find("\tEdgeMesh {\n"), std::string::npos) << "the edge mesh writes its block head";
    auto again = std::unique_ptr<SG::Group>(scenetest::parse(once));
    ASSERT_TRUE(again) << once;
    EXPECT_EQ(scenetest::written(*again), once);
    SG::EdgeMesh* edges = dynamic_cast<SG::EdgeMesh*>(again->find("e"));
    ASSERT_NE(edges, nullptr);
    EXPECT_TRUE(edges->particles);
    EXPECT_NE(edges->getMesh(), nullptr);

    // The type line follows the mesh's flags.
    const struct {
        uint16_t flags;
        const char* line;
    } types[] = {{MESH_TANGENTS | MESH_EDGES, "Type BUMPMAP_EDGEMESH DYNAMIC"},
                 {MESH_EDGES, "Type EDGEMESH DYNAMIC"},
                 {MESH_TANGENTS | MESH_STATIC, "Type BUMPMAP STATIC"},
                 {0, "Type MESH DYNAMIC"}};
    for (const auto& t : types) {
        std::unique_ptr<::Mesh> mesh(squareMesh("t.msh", 1.0f, 1));
        mesh->setFlags(t.flags);
        SG::Mesh node;
        node.setMesh(mesh.get());
        EXPECT_NE(scenetest::written(node).find(t.line), std::string::npos) << t.line;
    }
}

TEST_F(MeshNodeTest, LazyVerticesLagByTheirDistanceFromThePivot)
{
    // Moving along +X at 1 unit per second; a vertex 4 from the pivot shows
    // where the node was a second earlier (lag rate 0.25).
    std::unique_ptr<::Mesh> mesh(squareMesh("lazy", 4.0f, 1));
    SG::Mesh node;
    node.setLazyPoints(true);
    node.setMesh(mesh.get());
    node.setKeyframer(scenetest::keyframer("Channel 0\n" + scenetest::rampEnvelope(0, 0, 100, 100)));
    // Vertex 0 is at (−4, −4): √32 from the pivot.
    node.update(10.0f);
    float lag = std::sqrt(32.0f) * 0.25f;
    EXPECT_NEAR(mesh->vertices[0].position[0], -4.0f + (10.0f - lag) - 10.0f, 1e-4f);
    EXPECT_NEAR(mesh->vertices[0].position[1], -4.0f, 1e-4f);

    // A copy onto a smaller shared mesh never runs past it.
    std::unique_ptr<::Mesh> small(squareMesh("small", 1.0f, 1));
    std::unique_ptr<::Mesh> large(squareMesh("large", 1.0f, 4));
    SG::Mesh big;
    big.setLazyPoints(true);
    big.setMesh(large.get());
    EXPECT_EQ(big.lazyRest.getCount(), 25);
    big.setMesh(small.get());
    SG::Mesh copy;
    big.copyTo(copy);
    EXPECT_EQ(copy.lazyRest.getCount(), 4);
    copy.update(1.0f);
    big.update(1.0f);
}

TEST_F(MeshNodeTest, LazyPointsOfAnEdgeMeshCastFromEachTriangleAsItStands)
{
    // Three corners on the X axis, 1 and 2 either side of the pivot: no
    // area at rest, so the load gives them no edges. The node moves along
    // +Y and the far corner lags twice as far as the near one, so at 10 s
    // the corners span a triangle, which casts a point light's volume (its
    // near or its far cap, three points); at 0 s they are back in a line
    // and cast nothing.
    std::unique_ptr<EdgeMesh> line(scenetest::lineMesh("line"));
    EdgeMesh& mesh = *line;
    ASSERT_EQ(mesh.edgeTriangles.getCount(), 0);

    SG::Mesh node;
    node.setLazyPoints(true);
    node.setMesh(&mesh);
    node.setKeyframer(scenetest::keyframer("Channel 1\n" + scenetest::rampEnvelope(0, 0, 100, 100)));
    const Vector3 light(0.5f, 0.0f, 5.0f);
    for (float time : { 10.0f, 0.0f, 10.0f }) {
        SCOPED_TRACE(time);
        node.update(time);
        mesh.buildPointLightVolume(light, 10.0f);
        EXPECT_EQ(mesh.shadowCaps.getCount(), time > 0.0f ? 3 : 0);
    }
    EXPECT_NEAR(mesh.vertices[2].position[1], -0.5f, 1e-4f);
}

TEST_F(MeshNodeTest, BlendedPassPutsTheLocksBackAsTheyWere)
{
    auto root = parse("Mesh {\nTwoPassBlending yes\nObject \"square.msh\"\n}\n"
                      "Mesh {\nTwoPassBlending yes\nSurfaceBlending yes\nObject \"square.msh\"\n}\n");
    ASSERT_TRUE(root);
    for (bool locked : {false, true}) {
        BlendState::setLocked(locked);
        CullState::setLocked(locked);
        ZBufferState::setLocked(locked);
        for (ListNode* n = root->children.first; n; n = n->next) {
            SG::Mesh* mesh = static_cast<SG::Mesh*>(n->value);
            mesh->draw();
            mesh->drawBlendedPart(true);
            EXPECT_EQ(BlendState::isLocked(), locked);
            EXPECT_EQ(CullState::isLocked(), locked);
            EXPECT_EQ(ZBufferState::isLocked(), locked);
        }
    }
    ShaderMgr::resetStateLocks();
}

class MeshFrameTest : public MeshNodeTest {
protected:
    // The body under a DefaultLighting root seen from (0, 0, −5) along +Z.
    std::unique_ptr<SG::Scene> sceneOf(const std::string& body)
    {
        auto scene = std::make_unique<SG::Scene>();
        scene->setRoot(scenetest::parse("DefaultLighting {\nCamera {\nActive yes\nFOV 60\n" +
                                        scenetest::lwKeyframer(scenetest::lwChannel(2, -5)) + "}\n" + body + "}\n"));
        EXPECT_NE(scene->getRoot(), nullptr);
        return scene;
    }
    void frame(SG::Scene& scene, float time = 0.0f)
    {
        scene.update(time);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_LIGHTING);
        glEnable(GL_COLOR_MATERIAL);
        glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
        glDisable(GL_CULL_FACE);
        const float black[4] = {0, 0, 0, 1};
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, black);
        // As the application's default state has it: scaled shells keep unit normals.
        glEnable(GL_NORMALIZE);
        scene.render();
        glDisable(GL_NORMALIZE);
        glDisable(GL_LIGHTING);
    }
};

TEST_F(MeshFrameTest, LitMeshWithOneDirectionalLight)
{
    auto scene = sceneOf("DirectionalLight {\nDiffuse 1 1 1 1\nAmbient 0 0 0 1\nSpecular 0 0 0 1\n}\n"
                         "Mesh {\nObject \"square.msh\"\n}\n");
    frame(*scene);
    RGBA centre = readPixel(W / 2, H / 2);
    EXPECT_GT(centre.r, 150);
    EXPECT_NEAR(readPixel(5, 5).r, 0, 2) << "outside the square";
    // The light turned away: the square goes dark.
    auto away = sceneOf("DirectionalLight {\nDiffuse 1 1 1 1\nSpecular 0 0 0 1\n" +
                        scenetest::lwKeyframer(scenetest::lwChannel(3, 3.1415927f)) + "}\n"
                        "Mesh {\nObject \"square.msh\"\n}\n");
    frame(*away);
    frame(*away);
    EXPECT_LE(readPixel(W / 2, H / 2).r, 3);
}

TEST_F(MeshFrameTest, GlowShellsGrowOutwardAndFade)
{
    // Four shells of 1 + size·c round the square, coloured by the specular
    // light: red 0.75, 0.5, 0.25, 0 times the intensity.
    auto scene = sceneOf("DirectionalLight {\nDiffuse 0 0 0 1\nAmbient 0 0 0 1\nSpecular 1 1 1 1\n}\n"
                         "Mesh {\nObject \"square.msh\"\nGlowShader \"glow\"\nGlowShells 4\nGlowSize {\n" +
                         scenetest::constantEnvelope(1.0f) + "}\nGlowIntensity {\n" + scenetest::constantEnvelope(1.0f) +
                         "}\nGlowColor 1 0 0 1\n}\n");
    frame(*scene);
    // The square spans about ±44 pixels round the centre at this distance
    // (fov 60, 5 away, half 1); the first shell reaches 1.25 of it.
    int edge = int(GLTestContext::HEIGHT / 2 / std::tan(30.0 * 3.14159265 / 180.0) / 5.0);
    RGBA inFirstShell = readPixel(W / 2 + edge + 4, H / 2);
    EXPECT_GT(inFirstShell.r, 120) << "the first shell outside the square";
    EXPECT_LE(inFirstShell.g, 3);
    // Between the second and third shell only the third and the (black)
    // fourth are left: 0.25 of the colour, drawn by both passes of the root.
    EXPECT_NEAR(readPixel(W / 2 + edge * 16 / 10, H / 2).r, 128, 12);
    EXPECT_NEAR(readPixel(W / 2 + edge * 19 / 10, H / 2).r, 0, 3) << "the outermost shell is black";
    EXPECT_NEAR(readPixel(W / 2 + 2 * edge + 10, H / 2).r, 0, 3) << "beyond the outermost shell";

    // Without shells, nothing round the square.
    auto plain = sceneOf("DirectionalLight {\nDiffuse 0 0 0 1\nSpecular 1 1 1 1\n}\nMesh {\nObject \"square.msh\"\n}\n");
    frame(*plain);
    EXPECT_NEAR(readPixel(W / 2 + edge + 4, H / 2).r, 0, 3);
}

TEST_F(MeshFrameTest, ZoomTrailDrawsCopiesAtEarlierTimes)
{
    // The node moves along +X from −6 at 0 s; at 5 s it is at −1. A count of
    // 3.7 gives three copies from 3 s on (step 2/3 s), each moved by
    // position − P(t_k): to 1, 0.33 and −0.33. Unlit, the node is black; the
    // copies are added through the zoom shader in their white.
    auto trail = [&](bool zoom) {
        return sceneOf(std::string("Mesh {\nObject \"square.msh\"\nZoom ") + (zoom ? "yes" : "no") +
                       "\nZoomShader \"add\"\nZoomCount {\n" + scenetest::constantEnvelope(3.7f) + "}\nZoomTime {\n" +
                       scenetest::rampEnvelope(0, -2, 10, 8) + "}\n" +
                       scenetest::lwKeyframer("Channel 0\n" + scenetest::rampEnvelope(0, -6, 10, 4)) + "}\n");
    };
    int edge = int(GLTestContext::HEIGHT / 2 / std::tan(30.0 * 3.14159265 / 180.0) / 5.0);
    // World +X is to the left on the screen: world x = 1.5 lies only under the first copy.
    int onlyCopy = W / 2 - edge * 3 / 2;
    auto withTrail = trail(true);
    frame(*withTrail, 5.0f);
    EXPECT_GT(readPixel(onlyCopy, H / 2).r, 200);
    EXPECT_NEAR(readPixel(W / 2 + edge * 3 / 2, H / 2).r, 0, 3) << "the node itself, unlit";
    EXPECT_NEAR(readPixel(W / 2 - edge * 25 / 10, H / 2).r, 0, 3) << "no copy beyond the first";
    auto without = trail(false);
    frame(*without, 5.0f);
    EXPECT_NEAR(readPixel(onlyCopy, H / 2).r, 0, 3);
}

TEST_F(MeshFrameTest, EdgeMeshNodeDrawsWithPointSprites)
{
    auto scene = sceneOf("DirectionalLight {\nDiffuse 1 1 1 1\n}\n"
                         "EdgeMesh {\nObject \"edges.msh\"\nParticles yes\nParticleSize 4 4\nParticleColor 0 1 0 1\n}\n");
    frame(*scene);
    EXPECT_GT(readPixel(W / 2, H / 2).r, 100);
    EXPECT_TRUE(takeGLErrors().empty());
}

} // namespace
