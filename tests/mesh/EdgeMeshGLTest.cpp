/*
 * Draws a cube's shadow volume over a wall three ways, through the ATI separate-stencil path, the
 * EXT two-sided-stencil path and two passes, and checks that they darken the same pixels. The
 * route is forced by overwriting the two extension flags that initExtensions sets. SetUpTestSuite
 * records the real flags once, and TearDown restores them and requires an empty GL error queue.
 * The two-pass image is first checked at fixed probe pixels, then each stencil route must match it
 * in red and blue everywhere.
 */
#include "app/Extensions.h"
#include "mesh/EdgeMesh.h"
#include "mesh/MeshFixtures.h"
#include "support/GLTestContext.h"

#include <GL/gl.h>

namespace {
constexpr int W = GLTestContext::WIDTH;
constexpr int H = GLTestContext::HEIGHT;

// A perspective projection with the far plane at infinity, nudged so that
// points at infinity stay just inside the depth range.
void loadInfiniteProjection()
{
    const float epsilon = 1e-4f, nearPlane = 1.0f;
    // Column-major, so m[10] = ε − 1, m[11] = -1 and m[14] = n(ε − 2). A point at z = -n gives
    // depth -1. A point at infinity (w = 0) gives clip z = (ε − 1)z over clip w = -z, which is
    // depth 1 − ε, just inside the far limit.
    const float m[16] = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, epsilon - 1.0f, -1, 0, 0, nearPlane * (epsilon - 2.0f), 0 };
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(m);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// Corners are counter-clockwise seen from +z, so under GL_CCW with back-face culling the quad
// faces the camera looking down -z.
void quad(float x0, float y0, float x1, float y1, float z)
{
    glBegin(GL_QUADS);
    glVertex3f(x0, y0, z);
    glVertex3f(x1, y0, z);
    glVertex3f(x1, y1, z);
    glVertex3f(x0, y1, z);
    glEnd();
}

enum class Route { SeparateStencil, TwoSidedStencil, TwoPasses };
}

class EdgeMeshGLTest : public GLTest {
protected:
    static void SetUpTestSuite()
    {
        GLTestContext::get().makeCurrent();
        initExtensions();
        separate = GL_ATI_separate_stencil_Flag;
        twoSided = GL_EXT_stencil_two_side_Flag;
    }
    void TearDown() override
    {
        GL_ATI_separate_stencil_Flag = separate;
        GL_EXT_stencil_two_side_Flag = twoSided;
        EXPECT_TRUE(takeGLErrors().empty());
        GLTest::TearDown();
    }

    // A grey wall at z = -10, a white cube at z = -5 and a point light at
    // z = -2 between the camera and the cube: the shadow on the wall reaches
    // |x|, |y| < 4, the cube covers |x|, |y| < 2.5 of the wall's view.
    std::vector<RGBA> renderShadowed(Route route)
    {
        // Exactly one flag is set per stencil route; TwoPasses clears both.
        GL_ATI_separate_stencil_Flag = route == Route::SeparateStencil;
        GL_EXT_stencil_two_side_Flag = route == Route::TwoSidedStencil;
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        loadInfiniteProjection();
        glDisable(GL_LIGHTING);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(GL_CCW);
        glColor3f(0.5f, 0.5f, 0.5f);
        // A wall far wider than the view, so every pixel behind the cube has a surface to shade.
        quad(-40, -40, 40, 40, -10.0f);

        EdgeMesh mesh;
        fillCube(mesh);
        mesh.buildEdges();
        mesh.buildBatches();
        glTranslatef(0.0f, 0.0f, -5.0f);
        glColor3f(1, 1, 1);
        mesh.enableArrays();
        mesh.draw(false);
        mesh.disableArrays();
        // Given in the mesh's translated frame, so the light sits at z = -2 in eye space, between
        // the camera and the cube.
        mesh.buildPointLightVolume(Vector3(0.0f, 0.0f, 3.0f), 1000.0f);
        mesh.renderShadowVolume();
        // renderShadowVolume must leave both stencil tests off, or the full-screen quad below
        // would be stencilled twice.
        EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
        EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST_TWO_SIDE_EXT));

        // Shadow colour: every nonzero stencil value darkens.
        glLoadIdentity();
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_STENCIL_TEST);
        glStencilFunc(GL_NOTEQUAL, 0, ~0u);
        // A blue of 0.25 stores as 64 of 255, the value the shadowed probes expect.
        glColor3f(0, 0, 0.25f);
        quad(-1, -1, 1, 1, 0);
        glDisable(GL_STENCIL_TEST);
        glDisable(GL_CULL_FACE);
        return readPixels(0, 0, W, H);
    }

    // The extension flags as initExtensions found them, restored after each test.
    static unsigned char separate, twoSided;
};

unsigned char EdgeMeshGLTest::separate = 0;
unsigned char EdgeMeshGLTest::twoSided = 0;

TEST_F(EdgeMeshGLTest, EveryStencilRouteDarkensTheSamePixels)
{
    // Both extensions are required, since the test compares every route.
    ASSERT_TRUE(separate) << "the route needs GL_ATI_separate_stencil";
    ASSERT_TRUE(twoSided) << "the route needs GL_EXT_stencil_two_side";
    GLint stencilBits = 0;
    glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
    // At least 8 stencil bits, so volume counts do not wrap.
    ASSERT_GE(stencilBits, 8);

    std::vector<RGBA> reference = renderShadowed(Route::TwoPasses);
    // Row-major from the bottom row, as readPixels returns it.
    auto at = [&](const std::vector<RGBA>& image, int x, int y) { return image[size_t(y * W + x)]; };
    // Wall in shadow beside the cube, lit wall further out, the cube itself.
    struct Probe {
        int x, y;
        RGBA colour;
    } probes[] = {
        { 170, 128, { 0, 0, 64, 255 } },
        { 86, 128, { 0, 0, 64, 255 } },
        { 128, 170, { 0, 0, 64, 255 } },
        { 215, 128, { 128, 128, 128, 255 } },
        { 128, 30, { 128, 128, 128, 255 } },
    };
    for (const Probe& probe : probes) {
        RGBA got = at(reference, probe.x, probe.y);
        EXPECT_NEAR(got.r, probe.colour.r, 2) << probe.x << "," << probe.y;
        EXPECT_NEAR(got.b, probe.colour.b, 2) << probe.x << "," << probe.y;
    }
    for (Route route : { Route::SeparateStencil, Route::TwoSidedStencil }) {
        std::vector<RGBA> image = renderShadowed(route);
        int differing = 0;
        for (size_t i = 0; i < image.size(); ++i)
            differing += image[i].r != reference[i].r || image[i].b != reference[i].b;
        EXPECT_EQ(differing, 0) << "route " << int(route);
    }
}
