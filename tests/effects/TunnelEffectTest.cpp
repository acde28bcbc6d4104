// The Tunnel effect: keys, the tube mesh it builds, the per-frame waves
// (finite normals everywhere), and a read-back of the drawn tube.
#include "app/Extensions.h"
#include "EffectBlockTable.h"
#include "core/ScriptReader.h"
#include "effects/TunnelEffect.h"
#include "mesh/Mesh.h"
#include "mesh/MeshBatch.h"
#include "support/GLTestContext.h"

#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

std::unique_ptr<TunnelEffect> loadTunnel(const std::string& block)
{
    TunnelEffectLoader loader;
    std::unique_ptr<TunnelEffect> tunnel(static_cast<TunnelEffect*>(loader.create()));
    std::istringstream in(block);
    EXPECT_TRUE(loader.parseBlock(in, tunnel.get()));
    return tunnel;
}

void expectFloats(const float* got, std::initializer_list<float> expected)
{
    int i = 0;
    for (float e : expected)
        EXPECT_FLOAT_EQ(got[i++], e) << "value " << i - 1;
}

class TunnelEffectTest : public GLTest {
protected:
    static void SetUpTestSuite()
    {
        GLTestContext::get().makeCurrent();
        initExtensions();
    }
    void TearDown() override
    {
        EXPECT_TRUE(takeGLErrors().empty());
        GLTest::TearDown();
    }
};

} // namespace

TEST_F(TunnelEffectTest, KeysAndDefaults)
{
    std::unique_ptr<TunnelEffect> plain = loadTunnel("}\n");
    EXPECT_EQ(plain->getTypeId(), 17);
    EXPECT_EQ(plain->around, 64);
    EXPECT_EQ(plain->rings, 64);
    EXPECT_EQ(plain->length, 100);
    EXPECT_EQ(plain->speed, 1);
    expectFloats(plain->linear, {60, 4, 27, 0.5f});
    expectFloats(plain->circular, {35, 11, 0.5f});
    expectFloats(plain->tunnelParams, {0.1f, 0.4f, 0.5f, 0.6f, 0, 0});

    // Values missing from a line leave their fields; Circular reads a
    // fourth value and drops it.
    std::unique_ptr<TunnelEffect> t = loadTunnel(
        "Size 12\nLength 50\nSpeed 2\nLinear 1 2\nCircular 7 8 9 10\nParams 1 2 3 4 5 6\nShader \"none\"\n}\n");
    EXPECT_EQ(t->around, 12);
    EXPECT_EQ(t->rings, 64);
    EXPECT_EQ(t->length, 50);
    EXPECT_EQ(t->speed, 2);
    expectFloats(t->linear, {1, 2, 27, 0.5f});
    expectFloats(t->circular, {7, 8, 9});
    expectFloats(t->tunnelParams, {1, 2, 3, 4, 5, 6});
    EXPECT_FALSE(t->getShader());  // no such shader: none held

    TunnelEffectLoader loader;
    std::unique_ptr<Effect> effect(loader.create());
    std::istringstream in("Radius 3\n}\n");
    try {
        loader.parseBlock(in, effect.get());
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "TunnelEffect unknown token");
    }
}

TEST_F(TunnelEffectTest, InitBuildsTheTubeAtItsDefaults)
{
    std::unique_ptr<TunnelEffect> t = loadTunnel("}\n");
    ASSERT_TRUE(t->init());
    const Mesh* mesh = t->getMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->vertexCount(), 4096);
    EXPECT_EQ(mesh->triangleCount(), 7938);
    EXPECT_EQ(mesh->getFlags(), MESH_NORMALS | MESH_TEXCOORDS0);
    ASSERT_EQ(mesh->batchCount(), 1);
    EXPECT_EQ(mesh->batch(0)->count, 7938 * 3);

    // Ring 32, column 16: a quarter turn, half way along.
    const Vertex& v = mesh->vertices[32 * 64 + 16];
    EXPECT_NEAR(v.position[0], 0.0f, 1e-5f);
    EXPECT_NEAR(v.position[1], 10.0f, 1e-5f);
    EXPECT_NEAR(v.position[2], 0.0f, 1e-5f);
    EXPECT_EQ(v.normal[1], 1.0f);
    EXPECT_EQ(v.colour[3], 63);  // 0.5² × 255, truncated
    EXPECT_FLOAT_EQ(mesh->texCoords[0][32 * 64 + 16].u, 0.25f);
    EXPECT_FLOAT_EQ(mesh->texCoords[0][32 * 64 + 16].v, 0.5f);
    const Triangle& first = mesh->triangles[0];
    EXPECT_EQ(first.vertexIndex[0], 0);
    EXPECT_EQ(first.vertexIndex[1], 64);
    EXPECT_EQ(first.vertexIndex[2], 65);
    const Triangle& second = mesh->triangles[1];
    EXPECT_EQ(second.vertexIndex[1], 65);
    EXPECT_EQ(second.vertexIndex[2], 1);

    // Too small or too big: no mesh.
    for (const char* size : {"Size 9 64\n}\n", "Size 64 9\n}\n", "Size 5000 5000\n}\n", "Size -1 99999999\n}\n"}) {
        SCOPED_TRACE(size);
        std::unique_ptr<TunnelEffect> bad = loadTunnel(size);
        EXPECT_FALSE(bad->init());
        EXPECT_EQ(bad->getMesh(), nullptr);
        bad->update(1.0f);
        bad->render();
    }
    t->release();
    EXPECT_EQ(t->getMesh(), nullptr);
}

TEST_F(TunnelEffectTest, PhasesStepForwardOnlyAndNormalsStayFinite)
{
    std::unique_ptr<TunnelEffect> t = loadTunnel("}\n");
    ASSERT_TRUE(t->init());
    // The first update, and a step backwards, use the smallest step.
    t->update(5.0f);
    EXPECT_FLOAT_EQ(t->tunnelParams[0], 0.1f + 0.0078125f);
    t->update(4.0f);
    EXPECT_FLOAT_EQ(t->tunnelParams[0], 0.1f + 2 * 0.0078125f);
    t->update(4.5f);
    EXPECT_FLOAT_EQ(t->tunnelParams[3], 0.6f + 2 * 0.0078125f + 0.5f);

    // With speed 0 the phases stay, and the tube still moves with time.
    std::unique_ptr<TunnelEffect> still = loadTunnel("Speed 0\n}\n");
    ASSERT_TRUE(still->init());
    still->update(1.0f);
    const float x = still->getMesh()->vertices[100].position[0];
    still->update(2.0f);
    expectFloats(still->tunnelParams, {0.1f, 0.4f, 0.5f, 0.6f});
    EXPECT_NE(still->getMesh()->vertices[100].position[0], x);

    // The wave's centre on a vertex (sine and distance both 0) gave 0 / 0.
    for (const char* block : {"Speed 0\nParams 0 0 0 0 0 0\n}\n", "Speed 0\nParams 0 0 0 0 0 0\nCircular 35 0 0.5\n}\n",
             "Params 0.3 0.2 0.25 0.5 0.1 0.2\n}\n"}) {
        SCOPED_TRACE(block);
        std::unique_ptr<TunnelEffect> w = loadTunnel(block);
        ASSERT_TRUE(w->init());
        for (float time : {1.0f, 7.25f}) {
            w->update(time);
            const Mesh* mesh = w->getMesh();
            for (int i = 0; i < mesh->vertexCount(); ++i) {
                const float* n = mesh->vertices[i].normal;
                ASSERT_TRUE(std::isfinite(n[0]) && std::isfinite(n[1]) && std::isfinite(n[2])) << "vertex " << i;
                ASSERT_NEAR(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 1.0f, 1e-4f) << "vertex " << i;
                ASSERT_TRUE(std::isfinite(mesh->vertices[i].position[0])) << "vertex " << i;
            }
        }
    }
}

TEST_F(TunnelEffectTest, DrawsTheTubeAroundTheViewAndClearsDepth)
{
    std::unique_ptr<TunnelEffect> t = loadTunnel("Start 0\nEnd 10\n}\n");
    ASSERT_TRUE(t->init());
    t->update(1.0f);
    glMatrixMode(GL_PROJECTION);
    gluPerspective(90.0, 1.0, 0.1, 200.0);
    glMatrixMode(GL_MODELVIEW);
    glEnable(GL_DEPTH_TEST);
    glColor4f(1, 1, 1, 1);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    t->render();
    // Looking down the tube from its middle: walls around, the far opening in the centre.
    const int W = GLTestContext::WIDTH, H = GLTestContext::HEIGHT;
    RGBA centre = readPixel(W / 2, H / 2);
    EXPECT_EQ(centre.r + centre.g + centre.b, 0);
    for (RGBA edge : {readPixel(2, H / 2), readPixel(W - 3, H / 2), readPixel(W / 2, 2), readPixel(W / 2, H - 3)}) {
        EXPECT_EQ(edge.r, 255);
        EXPECT_EQ(edge.g, 255);
    }
    float depth = 0;
    glReadPixels(2, H / 2, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    EXPECT_EQ(depth, 1.0f);
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
}

TEST_F(TunnelEffectTest, WrittenBlockReadsBack)
{
    std::unique_ptr<TunnelEffect> t = loadTunnel("Name \"tube\"\nStart 1\nEnd 2\nSize 32 16\nLength 80\nSpeed 0.5\n"
                                                 "Linear 1 2 3 4\nCircular 5 6 7\nParams 1 2 3 4 5 6\n}\n");
    TunnelEffectLoader loader;
    const std::string written = writtenAndReadBack(loader, *t);
    EXPECT_EQ(written.rfind("Tunnel {\n", 0), 0u);
    EXPECT_NE(written.find("\tSize\t32 16\n"), std::string::npos);
    EXPECT_NE(written.find("\tParams\t1 2 3 4 5 6\n"), std::string::npos);
}
