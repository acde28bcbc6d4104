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

// The block is parsed into a fresh tunnel, and a failed parse is a test failure. create returns
// the base type, hence the static_cast. The caller owns the result.
std::unique_ptr<TunnelEffect> loadTunnel(const std::string& block)
{
    TunnelEffectLoader loader;
    std::unique_ptr<TunnelEffect> tunnel(static_cast<TunnelEffect*>(loader.create()));
    std::istringstream in(block);
    EXPECT_TRUE(loader.parseBlock(in, tunnel.get()));
    return tunnel;
}

// Compares got element by element against the list and names the index on failure. got must hold
// at least as many floats as the list.
void expectFloats(const float* got, std::initializer_list<float> expected)
{
    int i = 0;
    for (float e : expected)
        EXPECT_FLOAT_EQ(got[i++], e) << "value " << i - 1;
}

class TunnelEffectTest : public GLTest {
protected:
    // The shared context is made current and extensions are loaded once, before any test of the
    // suite.
    static void SetUpTestSuite()
    {
        GLTestContext::get().makeCurrent();
        initExtensions();
    }
    void TearDown() override
    {
        // Any GL error left by a test fails that test.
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
    // Size with one value sets only around, so rings keeps 64.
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
    // Unlike the text loader, an unknown key here throws a fixed message without the line.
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
    // 64 around × 64 rings gives 4096 vertices.
    EXPECT_EQ(mesh->vertexCount(), 4096);
    // Neighbouring columns and rings are joined into two triangles each: 63 × 63 × 2 = 7938. The
    // last column is not joined back to the first.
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
    // u is column/around = 16/64 and v is ring/rings = 32/64.
    EXPECT_FLOAT_EQ(mesh->texCoords[0][32 * 64 + 16].u, 0.25f);
    EXPECT_FLOAT_EQ(mesh->texCoords[0][32 * 64 + 16].v, 0.5f);
    const Triangle& first = mesh->triangles[0];
    // The first quad joins vertex 0 and 1 on ring 0 with 64 and 65 on ring 1, split into (0, 64,
    // 65) and a second triangle ending 65, 1.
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
        // update and render are still called on a tunnel without a mesh.
        bad->update(1.0f);
        bad->render();
    }
    // release drops the mesh.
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
    // Going back from 5 s to 4 s also takes the smallest step, so the phase only grows.
    t->update(4.0f);
    EXPECT_FLOAT_EQ(t->tunnelParams[0], 0.1f + 2 * 0.0078125f);
    t->update(4.5f);
    // From 4 s to 4.5 s the step is 0.5, so phase 3 becomes 0.6 + 2/128 + 0.5.
    EXPECT_FLOAT_EQ(t->tunnelParams[3], 0.6f + 2 * 0.0078125f + 0.5f);

    // With speed 0 the phases stay, and the tube still moves with time.
    std::unique_ptr<TunnelEffect> still = loadTunnel("Speed 0\n}\n");
    ASSERT_TRUE(still->init());
    still->update(1.0f);
    const float x = still->getMesh()->vertices[100].position[0];
    still->update(2.0f);
    // Only the first four parameters are phases, and speed 0 keeps them.
    expectFloats(still->tunnelParams, {0.1f, 0.4f, 0.5f, 0.6f});
    // The vertices also depend on show time directly, so the tube changes without any phase step.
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
                // ASSERT stops the loop at the first bad vertex instead of reporting thousands.
                ASSERT_TRUE(std::isfinite(n[0]) && std::isfinite(n[1]) && std::isfinite(n[2])) << "vertex " << i;
                // The normal must keep unit length within 1e-4.
                ASSERT_NEAR(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 1.0f, 1e-4f) << "vertex " << i;
                ASSERT_TRUE(std::isfinite(mesh->vertices[i].position[0])) << "vertex " << i;
            }
        }
    }
}

// One vertex of the tube after an update at show time t, written out from
// the wave formulas: column i of A, ring j of R, the phases P after the step.
struct TunnelVertex {
    // The vertex is computed in double, so the float mesh can be compared to tolerances.
    double x, y, z, nx, ny, nz, u, v;
};

TunnelVertex waved(const TunnelEffect& e, int i, int j, double t, const double* P, double scrolled)
{
    const double pi2 = 2 * M_PI;
    const int A = e.around, R = e.rings;
    const float* L = e.linear;
    const float* C = e.circular;
    // The column fraction divides by A - 1, so the last column reaches a whole turn before phase 2
    // shifts it.
    const double a = -P[2] + double(i) / (A - 1);
    const double sa = std::sin(pi2 * a);
    const double ss = std::sin(pi2 * (i * L[1] / (A - 1)));
    // The ring fraction divides by R, unlike the column fraction, and is shifted by phase 3.
    const double D = -P[3] + double(j) / R;
    // The whole tube turns by 2π·cos²(t/8), plus two full turns over its length.
    const double twist = pi2 * std::cos(t * 0.125) * std::cos(t * 0.125) + j * 4 * M_PI / R;
    // H is the distance that drives the circular wave. It is 0 where both sa and D are 0.
    const double H = std::hypot(sa, D);
    const double w = H * C[1] + t * C[0];
    const double theta = twist + pi2 * a;
    const double alpha = ss + P[0] + t * L[0];
    const double beta = j * L[2] / R + P[1] + t * L[0];
    // The radius is 10, pushed in or out by twice the sum of the two linear waves and the circular
    // wave.
    const double radius = 10 - 2 * (L[3] * (std::sin(alpha) + std::sin(beta)) + C[2] * std::sin(w));
    // g divides by H, which is the 0 / 0 case the finite-normal test walks into.
    const double g = C[2] / H * C[1] * std::cos(w);
    // The normal before turning tilts a z of 1 by −0.2 times the slopes of the waves along column
    // and ring.
    double n[3] = {-0.2 * (L[3] * L[1] * std::cos(alpha) + g * sa), -0.2 * (L[3] * L[2] * std::cos(beta) + g * D), 1};
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (double& c : n)
        c /= length;
    const double v = -0.5 + double(j) / R;
    // The normal is turned by theta like the position. z is v × length, u divides by A (not A -
    // 1), and both texture coordinates scroll by the summed steps times phases 4 and 5.
    return {radius * std::cos(theta), radius * std::sin(theta), v * e.length,
        n[0] * std::cos(theta) + n[1] * std::sin(theta), n[1] * std::cos(theta) - n[0] * std::sin(theta), n[2],
        double(i) / A + scrolled * P[4], v + 0.5 + scrolled * P[5]};
}

TEST_F(TunnelEffectTest, EveryVertexFollowsTheWaves)
{
    // Size 16 12 gives 16 columns and 12 rings, so vertex (i, j) sits at j × 16 + i.
    std::unique_ptr<TunnelEffect> t = loadTunnel("Size 16 12\nLength 80\nSpeed 1.5\nLinear 3 2 5 0.7\n"
                                                 "Circular 4 6 0.3\nParams 0.1 0.2 0.3 0.15 0.5 0.25\n}\n");
    ASSERT_TRUE(t->init());
    // The first step is the smallest one, the second a quarter second.
    t->update(1.0f);
    t->update(1.25f);
    // The summed steps are the first, smallest step, 1/128, plus the quarter second from 1 s to
    // 1.25 s.
    const double steps = 0.0078125 + 0.25;
    // Phases 0 to 3 each grow by speed 1.5 times the summed steps. Phases 4 and 5 stay and only
    // scale the texture scroll.
    const double P[6] = {0.1 + 1.5 * steps, 0.2 + 1.5 * steps, 0.3 + 1.5 * steps, 0.15 + 1.5 * steps, 0.5, 0.25};
    const Mesh* mesh = t->getMesh();
    const struct {
        int i, j;
    } cases[] = {{0, 0}, {5, 3}, {11, 8}, {15, 11}, {7, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.i) + "," + std::to_string(c.j));
        const TunnelVertex due = waved(*t, c.i, c.j, 1.25, P, steps);
        const Vertex& got = mesh->vertices[c.j * 16 + c.i];
        EXPECT_NEAR(got.position[0], due.x, 1e-4);
        EXPECT_NEAR(got.position[1], due.y, 1e-4);
        EXPECT_NEAR(got.position[2], due.z, 1e-4);
        EXPECT_NEAR(got.normal[0], due.nx, 1e-5);
        EXPECT_NEAR(got.normal[1], due.ny, 1e-5);
        EXPECT_NEAR(got.normal[2], due.nz, 1e-5);
        const TexCoord& uv = mesh->texCoords[0][c.j * 16 + c.i];
        EXPECT_NEAR(uv.u, due.u, 1e-6);
        EXPECT_NEAR(uv.v, due.v, 1e-6);
    }
}

TEST_F(TunnelEffectTest, DrawsTheTubeAroundTheViewAndClearsDepth)
{
    std::unique_ptr<TunnelEffect> t = loadTunnel("Start 0\nEnd 10\n}\n");
    ASSERT_TRUE(t->init());
    t->update(1.0f);
    glMatrixMode(GL_PROJECTION);
    // A 90° view from inside the tube sees the walls fill every edge of the window.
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
    // The far opening lies beyond the walls, so the centre keeps the black clear colour.
    EXPECT_EQ(centre.r + centre.g + centre.b, 0);
    for (RGBA edge : {readPixel(2, H / 2), readPixel(W - 3, H / 2), readPixel(W / 2, 2), readPixel(W / 2, H - 3)}) {
        // Only red and green are checked: the walls take the white current colour.
        EXPECT_EQ(edge.r, 255);
        EXPECT_EQ(edge.g, 255);
    }
    float depth = 0;
    glReadPixels(2, H / 2, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    // Depth is 1.0 at a pixel where a wall was drawn, because render clears depth after drawing.
    EXPECT_EQ(depth, 1.0f);
    // The GL state is put back so later tests start from identity matrices without depth testing.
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
    // Size is written with both counts, around first.
    EXPECT_NE(written.find("\tSize\t32 16\n"), std::string::npos);
    EXPECT_NE(written.find("\tParams\t1 2 3 4 5 6\n"), std::string::npos);
}
