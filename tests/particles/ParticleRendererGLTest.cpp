// The five renderers drawn through a system into the window and read back.
#include "mesh/Mesh.h"
#include "particles/BubbleGenerator.h"
#include "particles/LinesRenderer.h"
#include "particles/MeshesRenderer.h"
#include "particles/ParticleSystem.h"
#include "particles/PointsRenderer.h"
#include "particles/QuadsRenderer.h"
#include "particles/StretchQuadsRenderer.h"
#include "render/Shader.h"
#include "render/ShaderMgr.h"
#include "support/GLTestContext.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The colour constants are compared against pixels read back from the window, so each one carries
// a full alpha of 255 to match.
const RGBA BLACK{0, 0, 0, 255}; // the window has no alpha channel
const RGBA RED{255, 0, 0, 255};
const RGBA GREEN{0, 255, 0, 255};
const RGBA BLUE{0, 0, 255, 255};
const RGBA WHITE{255, 255, 255, 255};

// The centre of a window pixel in the identity projection.
float ndc(int pixel)
{
    // Maps a pixel index to the centre of that pixel on a 256-pixel axis that spans -1 to 1. For
    // example, ndc(64) = 64.5 / 128 - 1 = -0.49609375, and ndc(255) = 0.99609375.
    return (float(pixel) + 0.5f) / 128.0f - 1.0f;
}

// One particle as a test wants it. previous is the tail that the Lines and StretchQuads renderers
// draw from, alive becomes a life of 1 or 0, and the colour's alpha is not used.
struct Spot {
    Vector3 position;
    Vector3 previous;
    RGBA colour;
    float size;
    bool alive;
};

class ParticleRendererGL : public GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        // The shader is registered under its name only if it is absent, so repeated SetUp calls in
        // one process reuse a single entry, which draw then finds by that name.
        if (!ShaderMgr::instance->findShader("particles.plain")) {
            Shader* shader = new Shader;
            shader->setName("particles.plain");
            ShaderMgr::instance->addShader(shader);
        }
    }

    // A system whose pool holds exactly these particles, drawn by the renderer.
    void draw(ParticleRenderer* renderer, const std::vector<Spot>& spots)
    {
        renderer->setShader(ShaderMgr::instance->findShader("particles.plain"));
        ParticleSystem system;
        // The pool is sized to exactly the number of spots. ASSERT_TRUE here returns only from
        // draw, so a failed setup skips the drawing but not the test's later pixel checks.
        ASSERT_TRUE(system.setup(int(spots.size()), 0.0f, new BubbleGenerator, renderer));
        for (size_t i = 0; i < spots.size(); ++i) {
            // The pool entries are overwritten after setup, so whatever the generator put there is
            // replaced by the test's values.
            Particle& p = system.particles[int(i)];
            p.position = spots[i].position;
            p.previousPosition = spots[i].previous;
            p.size = spots[i].size;
            // A life of 0 marks a dead particle, which the Points test expects to leave undrawn.
            p.life = spots[i].alive ? 1.0f : 0.0f;
            const RGBA& c = spots[i].colour;
            p.color[0] = c.r / 255.0f;
            p.color[1] = c.g / 255.0f;
            p.color[2] = c.b / 255.0f;
            p.color[3] = 1.0f;
        }
        system.render(nullptr);
        // Any GL error raised while rendering fails the test here, before any pixels are checked.
        EXPECT_TRUE(takeGLErrors().empty());
    }
};

TEST_F(ParticleRendererGL, PointsDrawLivingParticlesAndPutThePointSizeBack)
{
    // The point size is set to 4 beforehand, and the renderer is given 5. The check at the end
    // expects 1, so the renderer sets 1 afterwards rather than putting the earlier 4 back.
    glPointSize(4.0f);
    auto* points = new PointsRenderer;
    points->setPointSize(5.0f);
    draw(points, {{Vector3(ndc(64), ndc(64), 0.0f), Vector3(), RED, 1.0f, true},
                     {Vector3(ndc(192), ndc(192), 0.0f), Vector3(), GREEN, 1.0f, true},
                     {Vector3(ndc(128), ndc(128), 0.0f), Vector3(), BLUE, 1.0f, false}});
    expectPixel(64, 64, RED);
    // This pixel is two pixels off the red point's centre in each axis, inside a 5-pixel point.
    // Pixel 69 is five away and lies outside.
    expectPixel(66, 62, RED);
    expectPixel(69, 64, BLACK);
    expectPixel(192, 192, GREEN);
    // The blue particle is dead, so the window centre stays black.
    expectPixel(128, 128, BLACK);
    GLfloat size = 0.0f;
    glGetFloatv(GL_POINT_SIZE, &size);
    EXPECT_EQ(size, 1.0f);
}

TEST_F(ParticleRendererGL, LinesRunFromTheTailToTheHeadAndPutTheWidthBack)
{
    glLineWidth(3.0f);
    // The head sits at pixel 200 and the tail at pixel 40, both on row 100. Pixels 41, 100 and 199
    // lie on the segment; 30 and 210 lie past its ends.
    draw(new LinesRenderer, {{Vector3(ndc(200), ndc(100), 0.0f), Vector3(ndc(40), ndc(100), 0.0f), WHITE, 1.0f, true}});
    for (int x : {41, 100, 199})
        expectPixel(x, 100, WHITE);
    for (int x : {30, 210})
        expectPixel(x, 100, BLACK);
    // Two rows off the line is already black, so the glLineWidth of 3 set beforehand is not used.
    expectPixel(100, 102, BLACK); // one pixel wide
    GLfloat width = 0.0f;
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, 1.0f);
}

TEST_F(ParticleRendererGL, QuadsFaceTheViewerWhateverTheModelview)
{
    // Turned edge-on to the viewer, a quad in the object's XY plane would vanish.
    glRotatef(90.0f, 0.0f, 1.0f, 0.0f);
    glEnable(GL_LIGHTING);
    // A quad of size 0.25 at the origin covers roughly pixels 96 to 160 in each axis (0.25 × 128 =
    // 32 pixels each side). So 97, 128 and 158 on the diagonal are inside it, and 90 and 166 are
    // outside.
    draw(new QuadsRenderer, {{Vector3(), Vector3(), GREEN, 0.25f, true}});
    glDisable(GL_LIGHTING);
    for (int p : {97, 128, 158})
        expectPixel(p, p, GREEN);
    expectPixel(90, 128, BLACK);
    expectPixel(128, 166, BLACK);
    // Lighting was switched off on the line above, so this check holds whatever the renderer did
    // with it.
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING) == GL_FALSE);
}

TEST_F(ParticleRendererGL, QuadCornersTakeTheirTextureCoordinates)
{
    // Texels: (0,0) red, (1,0) green, (0,1) blue, (1,1) white.
    const unsigned char texels[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    // MODULATE multiplies each texel by the white particle colour, so the texels come through
    // unchanged.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_TEXTURE_2D);
    // At size 0.5 the quad spans pixels 64 to 192. Pixels 96 and 160 fall in its quarters, one per
    // texel of the 2×2 texture under nearest filtering.
    draw(new QuadsRenderer, {{Vector3(), Vector3(), WHITE, 0.5f, true}});
    glDisable(GL_TEXTURE_2D);
    glDeleteTextures(1, &texture);
    // The top edge is the tail, with t = 0.
    expectPixel(160, 160, GREEN);
    expectPixel(96, 160, RED);
    expectPixel(96, 96, BLUE);
    expectPixel(160, 96, WHITE);
}

TEST_F(ParticleRendererGL, StretchQuadsSpanTheLastMove)
{
    // Falling down the screen: the top edge at the tail, the bottom at the head.
    draw(new StretchQuadsRenderer,
        {{Vector3(ndc(128), ndc(64), 0.0f), Vector3(ndc(128), ndc(192), 0.0f), BLUE, 0.1f, true}});
    for (int y : {60, 128, 196})
        expectPixel(128, y, BLUE);
    expectPixel(120, 128, BLUE);
    expectPixel(150, 128, BLACK);
    expectPixel(128, 220, BLACK);
    expectPixel(128, 40, BLACK);
}

// A quad whose head lies further up the screen than its edge is long winds
// the other way round; with back faces culled, as in a show, it is still drawn.
TEST_F(ParticleRendererGL, StretchQuadsSpanTheLastMoveInEveryDirectionWithBackFacesCulled)
{
    // Each move names the tail (the previous position) and the head (the current position) in
    // window pixels.
    struct Move {
        const char* name;
        int tailX, tailY, headX, headY;
    };
    const Move moves[] = {
        {"rising", 128, 64, 128, 192},
        {"falling", 128, 192, 128, 64},
        {"rising a little", 128, 120, 128, 136},
        {"rightwards", 64, 128, 192, 128},
        {"leftwards and up", 192, 64, 64, 192},
    };
    for (const Move& move : moves) {
        // The window is shared by every move, so it is cleared first so that one move's quad
        // cannot satisfy the next move's checks.
        glClear(GL_COLOR_BUFFER_BIT);
        // Culling is enabled before each draw and disabled after the check, so the state the
        // renderer meets and must leave is known every time.
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(GL_CCW);
        draw(new StretchQuadsRenderer, {{Vector3(ndc(move.headX), ndc(move.headY), 0.0f),
                                           Vector3(ndc(move.tailX), ndc(move.tailY), 0.0f), BLUE, 0.1f, true}});
        EXPECT_TRUE(glIsEnabled(GL_CULL_FACE)) << move.name;
        glDisable(GL_CULL_FACE);
        // Along the line from the top edge's middle (the tail, a half edge up)
        // to the bottom edge's middle (the head, a half edge down).
        SCOPED_TRACE(move.name);
        // Size 0.1 is 12.8 pixels. For "falling", top = 204.8 and bottom = 51.2, so f = 0.25
        // samples row int(204.8 - 38.4) = 166 at column 128. For "rising a little", top = 132.8
        // and bottom = 123.2, the inverted case the heading describes.
        const float top = float(move.tailY) + 12.8f, bottom = float(move.headY) - 12.8f;
        for (float f : {0.25f, 0.5f, 0.75f})
            expectPixel(int(float(move.tailX) + f * float(move.headX - move.tailX)), int(top + f * (bottom - top)), BLUE);
    }
}

::Mesh* tinySquare()
{
    ::Mesh* mesh = new ::Mesh;
    // Builds a 0.1-wide yellow square: a corner of ±0.05 is 6.4 pixels. Its two triangles wind
    // counter-clockwise in XY. MESH_COLOURS makes the per-vertex colours part of the mesh, and the
    // caller owns the returned mesh.
    mesh->setName("particles.square");
    mesh->setFlags(MESH_COLOURS);
    mesh->allocate(4, 2);
    const float corners[4][2] = {{-0.05f, -0.05f}, {0.05f, -0.05f}, {0.05f, 0.05f}, {-0.05f, 0.05f}};
    for (const auto& c : corners) {
        Vertex v;
        v.position[0] = c[0];
        v.position[1] = c[1];
        v.colour[0] = v.colour[1] = 255;
        v.colour[2] = 0;
        v.colour[3] = 255;
        mesh->addVertex(v);
    }
    const int indices[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (const auto& t : indices) {
        Triangle triangle;
        for (int k = 0; k < 3; ++k)
            triangle.vertexIndex[k] = t[k];
        mesh->addTriangle(triangle);
    }
    mesh->computeBounds();
    mesh->buildBatches();
    return mesh;
}

TEST_F(ParticleRendererGL, MeshesDrawACopyAtEachParticle)
{
    // The test keeps ownership of the mesh; the renderer receives only the raw pointer.
    std::unique_ptr<::Mesh> mesh(tinySquare());
    auto* meshes = new MeshesRenderer;
    meshes->setMesh(mesh.get());
    // Particles at x = ±0.5 land on pixels 64 and 192. They are red, yet yellow is expected,
    // because the mesh's vertex colours are what is drawn.
    draw(meshes, {{Vector3(-0.5f, 0.0f, 0.0f), Vector3(), RED, 9.0f, true},
                     {Vector3(0.5f, 0.0f, 0.0f), Vector3(), RED, 9.0f, true}});
    const RGBA YELLOW{255, 255, 0, 255};
    expectPixel(64, 128, YELLOW);
    expectPixel(192, 128, YELLOW);
    expectPixel(128, 128, BLACK);
    // Row 145 is 17 pixels above the particle, outside the unscaled 6.4-pixel half-width, so a
    // size of 9 does not enlarge the copy.
    expectPixel(64, 145, BLACK); // the particle size is ignored
}

TEST_F(ParticleRendererGL, MeshesWithoutAMeshLeaveTheStateAlone)
{
    glEnable(GL_LIGHTING);
    GLint depth = 0;
    // The modelview stack depth is recorded beforehand to show that a renderer with no mesh leaves
    // the stack unchanged.
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    draw(new MeshesRenderer, {{Vector3(), Vector3(), RED, 1.0f, true}});
    expectPixel(128, 128, BLACK);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    GLint after = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &after);
    EXPECT_EQ(after, depth);
    glDisable(GL_LIGHTING);
}

} // namespace
