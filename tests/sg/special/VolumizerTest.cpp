// The volumizer: its block, the link pass and shells read back from the
// window, drawn by a vertex program of the test's own.
#include "sg/SceneTestSupport.h"

#include "app/Extensions.h"
#include "mesh/Mesh.h"
#include "mesh/MeshMgr.h"
#include "render/BlendState.h"
#include "render/CameraMgr.h"
#include "render/ShaderLoader.h"
#include "render/ShaderMgr.h"
#include "sg/Scene.h"
#include "sg/lighting/Light.h"
#include "sg/special/Volumizer.h"
#include "support/GLTestContext.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

const int W = GLTestContext::WIDTH;
const int H = GLTestContext::HEIGHT;
// Pixels per unit at the quad's distance (5) with a field of view of 60°.
const float PIXELS_PER_UNIT = H / (2.0f * 5.0f * std::tan(3.14159265f / 6.0f));

// Each vertex pushed out along its normal by local 0, in the vertex colour.
const char* const scaleAlongNormal = "!!ARBvp1.0\n"
                                     "PARAM mvp[4] = { state.matrix.mvp };\n"
                                     "PARAM scale = program.local[0];\n"
                                     "TEMP p;\n"
                                     "MAD p.xyz, vertex.normal, scale, vertex.position;\n"
                                     "MOV p.w, vertex.position.w;\n"
                                     "DP4 result.position.x, mvp[0], p;\n"
                                     "DP4 result.position.y, mvp[1], p;\n"
                                     "DP4 result.position.z, mvp[2], p;\n"
                                     "DP4 result.position.w, mvp[3], p;\n"
                                     "MOV result.color, vertex.color;\n"
                                     "END\n";

// A red square of half 0.5 in the XY plane with normals pointing out from its
// centre along the diagonals; with flags 0 it has no normals and no colours.
::Mesh* squareMesh(const std::string& name, uint16_t flags)
{
    ::Mesh* mesh = new ::Mesh;
    mesh->setName(name);
    mesh->setFlags(flags);
    mesh->allocate(4, 2);
    const float corners[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    for (const auto& c : corners) {
        Vertex v;
        v.position[0] = c[0];
        v.position[1] = c[1];
        v.normal[0] = c[0] * std::sqrt(2.0f);
        v.normal[1] = c[1] * std::sqrt(2.0f);
        v.colour[0] = 255;
        v.colour[3] = 255;
        mesh->addVertex(v);
    }
    for (int t = 0; t < 2; ++t) {
        Triangle triangle;
        triangle.vertexIndex[0] = 0;
        triangle.vertexIndex[1] = t ? 2 : 1;
        triangle.vertexIndex[2] = t ? 3 : 2;
        mesh->addTriangle(triangle);
    }
    mesh->computeBounds();
    mesh->computeFacePlanes();
    mesh->buildBatches();
    return mesh;
}

std::string volumizer(const std::string& volume, float density)
{
    return "Volumizer {\nName \"shells\"\nEmitter \"core\"\nVolume \"" + volume +
           "\"\nShader \"shell\"\nColor 0 0 1 1\nLength {\n" + scenetest::constantEnvelope(1.5f) +
           "}\nStrength {\n" + scenetest::constantEnvelope(1.0f) + "}\nDensity {\n" +
           scenetest::constantEnvelope(density) + "}\n}\n";
}

class VolumizerTest : public scenetest::SceneGLTest {
protected:
    void SetUp() override
    {
        SceneGLTest::SetUp();
        core = squareMesh("core.msh", MESH_NEW | MESH_NORMALS | MESH_COLOURS);
        addMesh(core);
        bare = squareMesh("bare.msh", MESH_NEW);
        addMesh(bare);
        std::istringstream shaders("Shader {\nName \"shell\"\nLighting no\nBlend {\nEnable yes\nSrc SRC_ALPHA\nDst ONE\n}\n}\n");
        ShaderLoader loader;
        loader.parse(shaders);
        ASSERT_TRUE(GL_ARB_vertex_program_Flag);
        ShaderMgr::instance->addVertexProgram(SG::Volumizer::PROGRAM, scaleAlongNormal);
    }
    void TearDown() override
    {
        scene.setRoot(nullptr);
        ShaderMgr::instance->clear();
        glDisable(GL_BLEND);
        SceneGLTest::TearDown();
    }
    // The square and the volumizer seen by a camera at (0, 0, −5) looking along +Z.
    void load(const std::string& body)
    {
        scene.setRoot(scenetest::parse("DefaultLighting {\nCamera {\nName \"eye\"\nActive yes\nFOV 60\n" +
                                       scenetest::lwKeyframer(scenetest::lwChannel(2, -5)) + "}\n" +
                                       "Mesh {\nName \"core\"\nObject \"core.msh\"\n}\n"
                                       "Mesh {\nName \"bare\"\nObject \"bare.msh\"\nEnable no\n}\n"
                                       "Group {\nName \"group\"\n}\n" +
                                       body + "}\n"));
        ASSERT_NE(scene.getRoot(), nullptr);
    }
    SG::Volumizer* node() { return dynamic_cast<SG::Volumizer*>(scene.getRoot()->find("shells")); }
    // The shells lie in the square's plane: no depth test between them.
    void frame()
    {
        scene.update(0.0f);
        glDisable(GL_DEPTH_TEST);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        scene.render();
    }
    // The pixel at x units from the centre along the horizontal axis.
    RGBA at(float x) { return readPixel(W / 2 + int(std::lround(x * PIXELS_PER_UNIT)), H / 2); }

    SG::Scene scene;
    ::Mesh* core = nullptr;
    ::Mesh* bare = nullptr;
};

TEST_F(VolumizerTest, ShellsBrightenAroundTheMesh)
{
    load(volumizer("core", 3.7f));
    ASSERT_NE(node(), nullptr);
    uint16_t flags = core->getFlags();
    frame();
    // Three shells at half-widths 0.85, 1.21 and 1.56 with alphas 2/3, 1/3, 0.
    RGBA inside = at(0.2f);
    EXPECT_GT(inside.r, 250); // the square itself
    EXPECT_NEAR(inside.b, 255, 3);
    EXPECT_NEAR(at(0.7f).b, 255, 3);
    EXPECT_EQ(at(0.7f).r, 0);
    EXPECT_NEAR(at(1.0f).b, 85, 3);
    EXPECT_EQ(at(1.4f).b, 0);
    EXPECT_EQ(at(2.0f).b, 0);
    EXPECT_EQ(core->getFlags(), flags);

    // Below one shell nothing is drawn.
    SG::Volumizer* shells = node();
    shells->setDensityEnvelope(nullptr);
    shells->density = 0.9f;
    frame();
    EXPECT_EQ(at(0.7f).b, 0);
}

TEST_F(VolumizerTest, TheBlendLockIsLeftAsItWasFound)
{
    load(volumizer("core", 2.0f));
    for (bool locked : {true, false}) {
        BlendState::setLocked(locked);
        frame();
        EXPECT_EQ(BlendState::isLocked(), locked);
    }
    BlendState::setLocked(false);
}

TEST_F(VolumizerTest, AMeshWithoutNormalsOrTextureDrawsFromItsOwnStreams)
{
    load(volumizer("bare", 3.0f));
    uint16_t flags = bare->getFlags();
    frame(); // the old flags would read normals and texture coordinates from null
    EXPECT_EQ(bare->getFlags(), flags);
    EXPECT_GT(at(0.2f).b, 0);
}

TEST_F(VolumizerTest, OnlyAMeshNodeIsAVolume)
{
    scenetest::LogCapture log;
    load(volumizer("group", 3.0f));
    EXPECT_EQ(node()->volume, nullptr);
    EXPECT_NE(node()->emitter, nullptr);
    EXPECT_NE(log.text().find("\"group\" is not a mesh node"), std::string::npos);
    frame();
    EXPECT_EQ(at(1.0f).b, 0);
    load(volumizer("missing", 3.0f));
    EXPECT_EQ(node()->volume, nullptr);
}

TEST_F(VolumizerTest, BlockRoundTripAndErrors)
{
    load(volumizer("core", 3.7f));
    std::string once = scenetest::written(*node());
    for (const char* line : {"Emitter \"core\"", "Volume \"core\"", "Shader \"shell\"", "Color 0 0 1 1", "Length {",
                             "Strength {", "Density {"})
        EXPECT_NE(once.find(line), std::string::npos) << line;
    load(once);
    EXPECT_EQ(scenetest::written(*node()), once);
    // Unresolved names are left out.
    load("Volumizer {\nName \"shells\"\nEmitter \"nobody\"\nVolume \"nothing\"\n}\n");
    std::string unresolved = scenetest::written(*node());
    EXPECT_EQ(unresolved.find("Emitter"), std::string::npos);
    EXPECT_EQ(unresolved.find("Volume "), std::string::npos);

    struct Case {
        const char* body;
        const char* error;
    };
    const Case cases[] = {
        {"Volumizer {\nShader \"none\"\n}\n", "unable to find shader: none"},
        {"Volumizer {\nLength {\nno envelope\n}\n}\n", "unable to load volume length envelope"},
        {"Volumizer {\nStrength {\n}\n}\n", "unable to load volume strength envelope"},
        {"Volumizer {\nDensity {\n}\n}\n", "unable to load volume density envelop"},
    };
    for (const Case& c : cases) {
        std::string error;
        try {
            load(c.body);
        } catch (const std::runtime_error& e) {
            error = e.what();
        }
        EXPECT_EQ(error, c.error) << c.body;
    }
    // A line no key takes and without "}" leaves the block unaccepted.
    load("Volumizer {\nName \"shells\"\nSparkle 3\n}\n");
    EXPECT_EQ(node(), nullptr);
}

} // namespace
