// The diffusion kind: its block and writer, the warped grid, and a known
// picture moved by the grid's offset on the window.
#include "EffectBlockTable.h"
#include "EffectKindGLFixture.h"
#include "effects/DiffusionEffect.h"
#include "effects/EffectType.h"
#include "render/DrawMode.h"
#include "render/Image.h"
#include "render/ImageMgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <utility>

namespace {

// An envelope block that the reader rejects. It checks that a bad track is dropped while the keys
// after it still apply.
const std::string broken = "{ Envelope\n2\nKey 0 0 3 0 0 0 0 0 0 0\n}\n";

// One block case has the block text to read, the outcome expected, the exception message when it
// throws, and a check run on the effect when it reads.
struct DiffusionCase {
    const char* title;
    std::string block;
    BlockOutcome outcome;
    const char* thrown;
    std::function<void(DiffusionEffect&)> check;
};

void expectFour(const float* got, float a, float b, float c, float d)
{
    EXPECT_FLOAT_EQ(got[0], a);
    EXPECT_FLOAT_EQ(got[1], b);
    EXPECT_FLOAT_EQ(got[2], c);
    EXPECT_FLOAT_EQ(got[3], d);
}

TEST(DiffusionEffectTest, Blocks)
{
    // Each block ends with "}" and is read into a freshly created effect. The check sees the
    // fields as read, and some checks also call init and update.
    const DiffusionCase cases[] = {
        {"defaults", "}\n", BLOCK_READ, nullptr,
         [](DiffusionEffect& d) {
             EXPECT_EQ(d.getTypeId(), EFFECT_DIFFUSION);
             EXPECT_EQ(d.resolution, 10);
             // The default deformType of 0 is DEFORM_1, because words map to their number less
             // one.
             EXPECT_EQ(d.deformType, 0); // DEFORM_1
             expectFour(d.color, 0.9f, 0.9f, 0.9f, 0.9f);
             EXPECT_EQ(d.scaleX, 1.0f);
             expectFour(d.texRect, 0, 0, 1, 1);
         }},
        {"every key", "DeformType DEFORM_7\nResolution 16\nColor 1 0.5\nScale 2\nTexRect 0.25 0.5\nAlpha {\n" + ramp +
                          "}\nScaleX {\n" + ramp + "}\nScaleY {\n" + ramp + "}\n}\n",
         BLOCK_READ, nullptr,
         [](DiffusionEffect& d) {
             // DEFORM_7 is stored as 6. The same rule makes DEFORM_10 9 and sends DEFORM_0 to
             // DEFORM_NONE.
             EXPECT_EQ(d.deformType, 6);
             EXPECT_EQ(d.resolution, 16);
             // Color with two values sets only red and green. Blue and alpha keep their 0.9
             // defaults.
             expectFour(d.color, 1, 0.5f, 0.9f, 0.9f);
             // Scale with one value sets scaleX only, and scaleY keeps its default of 1.
             EXPECT_EQ(d.scaleX, 2.0f);
             EXPECT_EQ(d.scaleY, 1.0f);
             expectFour(d.texRect, 0.25f, 0.5f, 1, 1); // missing values take 0 0 1 1 by position
             for (int i = 0; i < DiffusionEffect::TRACK_COUNT; ++i)
                 EXPECT_NE(d.getTrack(i), nullptr) << i;
             d.init();
             d.update(5.0f);
             // After init, update at time 5 lets the Alpha and ScaleX tracks overwrite color[3]
             // and scaleX with the ramp's value there.
             EXPECT_FLOAT_EQ(d.color[3], 0.5f);
             EXPECT_FLOAT_EQ(d.scaleX, 0.5f);
         }},
        {"DEFORM_10 is the tenth, DEFORM_0 none, an unknown word none", "DeformType DEFORM_10\n}\n", BLOCK_READ,
         nullptr, [](DiffusionEffect& d) { EXPECT_EQ(d.deformType, 9); }},
        {"DEFORM_0", "DeformType DEFORM_0\n}\n", BLOCK_READ, nullptr,
         [](DiffusionEffect& d) { EXPECT_EQ(d.deformType, DiffusionEffect::DEFORM_NONE); }},
        {"an unknown word", "DeformType TWIRL\n}\n", BLOCK_READ, nullptr,
         [](DiffusionEffect& d) { EXPECT_EQ(d.deformType, DiffusionEffect::DEFORM_NONE); }},
        {"a resolution without its number is 10", "Resolution 5\nResolution x\n}\n", BLOCK_READ, nullptr,
         [](DiffusionEffect& d) { EXPECT_EQ(d.resolution, 10); }},
        {"a broken envelope is logged and dropped", "ScaleX {\n" + broken + "}\nScale 3 4\n}\n", BLOCK_READ, nullptr,
         [](DiffusionEffect& d) {
             // The broken ScaleX envelope leaves track 1 empty. The Scale line after it is still
             // read, which sets scaleY to 4.
             EXPECT_EQ(d.getTrack(1), nullptr);
             EXPECT_EQ(d.scaleY, 4.0f);
         }},
        {"no quads: no grid", "Resolution 0\n}\n", BLOCK_READ, nullptr,
         [](DiffusionEffect& d) {
             EXPECT_EQ(d.resolution, 0);
             d.init();
             // Zero quads give no grid, so every gridPoint is null.
             EXPECT_EQ(d.gridPoint(0, 0), nullptr);
         }},
        {"negative: no grid", "Resolution -4\n}\n", BLOCK_READ, nullptr,
         [](DiffusionEffect& d) {
             EXPECT_EQ(d.resolution, -4);
             d.init();
             EXPECT_EQ(d.gridPoint(0, 0), nullptr);
         }},
        {"(N + 1) squared past any size: clamped at init", "Resolution 2000000000\n}\n", BLOCK_READ, nullptr,
         [](DiffusionEffect& d) {
             // The resolution is clamped in init, not when it is read. The last point is (256,
             // 256), because a side of N quads has N + 1 points.
             d.init();
             EXPECT_EQ(d.resolution, DiffusionEffect::MAX_RESOLUTION);
             EXPECT_NE(d.gridPoint(256, 256), nullptr);
         }},
        {"one above the most: clamped", "Resolution 257\n}\n", BLOCK_READ, nullptr,
         [](DiffusionEffect& d) {
             d.init();
             EXPECT_EQ(d.resolution, 256);
         }},
        {"the most kept", "Resolution 256\n}\n", BLOCK_READ, nullptr,
         [](DiffusionEffect& d) {
             d.init();
             EXPECT_EQ(d.resolution, 256);
         }},
        {"unknown line", "Speed 2\n}\n", BLOCK_THROWN, "DiffusionEffect: unknown token", nullptr},
    };
    // Each case uses a new loader and effect. The check runs only when readBlockExpecting reports
    // that the block was read as expected.
    for (const DiffusionCase& c : cases) {
        SCOPED_TRACE(c.title);
        DiffusionEffectLoader loader;
        std::unique_ptr<Effect> effect(loader.create());
        if (readBlockExpecting(loader, *effect, c.block, c.outcome, c.thrown) && c.check)
            c.check(static_cast<DiffusionEffect&>(*effect));
        effect->release();
    }
}

TEST(DiffusionEffectTest, WrittenBlockReadsBackUnchanged)
{
    DiffusionEffectLoader loader;
    const std::string written = blockWrittenAndReadBack(loader, "Name \"d\"\nDeformType DEFORM_0\nResolution 12\n"
        "Color 1 1 1 0.5\nScale 2 3\nTexRect 0 0 0.5 0.5\nScaleY {\n" + ramp + "}\n}\n");
    // The writer puts a tab before each key and between key and value. The keys must come in this
    // order, with the ScaleY track opened after them.
    EXPECT_NE(written.find("\tDeformType\tDEFORM_0\n\tResolution\t12\n\tColor\t1 1 1 0.5\n\tScale\t2 3\n"
                           "\tTexRect\t0 0 0.5 0.5\n\tScaleY {\n"),
              std::string::npos)
        << written;
}

TEST(DiffusionEffectTest, GridPoints)
{
    // N = 10: 11 by 11 points, h = 5, m = 5.5.
    struct Case {
        const char* title;
        int type;
        float kx, ky;
        int i, j;
        float s, t;
    } cases[] = {
        {"none", DiffusionEffect::DEFORM_NONE, 3, 3, 4, 7, 0.4f, 0.7f},
        {"DEFORM_1 shifts by a hundredth of the scale", 0, 2, 3, 0, 10, 0.02f, 1.03f},
        {"DEFORM_2 spreads from m", 1, 1, 2, 0, 0, -0.0055f, -0.011f},
        {"DEFORM_7 squeezes about the centre", 6, 1, 1, 0, 5, 0.5f - 0.5f * std::cos(5 * 0.06981317f), 0.5f},
        {"DEFORM_10 at the centre point", 9, 1, 1, 5, 5, 0.5f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        DiffusionEffect effect;
        effect.deformType = c.type;
        effect.scaleX = c.kx;
        effect.scaleY = c.ky;
        effect.init();
        // The grid runs from 0 to N on each side, so (10, 10) is the last point and (11, 0) falls
        // outside.
        ASSERT_NE(effect.gridPoint(10, 10), nullptr);
        EXPECT_EQ(effect.gridPoint(11, 0), nullptr);
        EXPECT_NEAR(effect.gridPoint(c.i, c.j)[0], c.s, 1e-5f);
        EXPECT_NEAR(effect.gridPoint(c.i, c.j)[1], c.t, 1e-5f);
    }
    // Without scale envelopes the grid stays as init made it.
    DiffusionEffect fixed;
    fixed.init();
    fixed.scaleX = 50;
    fixed.update(1.0f);
    EXPECT_FLOAT_EQ(fixed.gridPoint(0, 0)[0], 0.01f);
}

// Each warp's (s, t) at a grid point, written out from its formula: s and t
// start as i / (M - 1), j / (M - 1); a centred warp works on them less 0.5.
struct WarpInput {
    // M is the number of points a side, N + 1. h is M / 2 in integer division, and m is M × 0.5,
    // so M = 11 gives h = 5 and m = 5.5.
    double i, j, M, h, m, kx, ky;
};
struct Warped {
    double s, t;
};

// Moves s and t so the centre is at 0, applies step to them, then moves the result back by 0.5.
Warped centred(const WarpInput& p, Warped (*step)(const WarpInput&, double, double))
{
    Warped w = step(p, p.i / (p.M - 1) - 0.5, p.j / (p.M - 1) - 0.5);
    return {w.s + 0.5, w.t + 0.5};
}

// Scales each centred coordinate by a cosine of its row's or column's distance from h, taken in
// grid steps and multiplied by that axis's scale.
Warped deform7(const WarpInput& p, double s, double t)
{
    return {s * std::cos((p.i - p.h) * p.kx * 0.06981317), t * std::cos((p.j - p.h) * p.ky * 0.06981317)};
}

// Each lambda restates one warp in double precision. The effect's grid, read from a parsed block,
// must match it once it is mapped into the TexRect window.
TEST(DiffusionEffectTest, EveryWarpFollowsItsFormula)
{
    const struct {
        const char* word;
        Warped (*warp)(const WarpInput&);
    } warps[] = {
        {"DEFORM_0", [](const WarpInput& p) { return Warped{p.i / (p.M - 1), p.j / (p.M - 1)}; }},
        {"DEFORM_1",
         [](const WarpInput& p) { return Warped{p.i / (p.M - 1) + p.kx * 0.01, p.j / (p.M - 1) + p.ky * 0.01}; }},
        {"DEFORM_2",
         [](const WarpInput& p) {
             return Warped{p.i / (p.M - 1) + (p.i - p.m) * p.kx * 0.001, p.j / (p.M - 1) + (p.j - p.m) * p.ky * 0.001};
         }},
        {"DEFORM_3",
         [](const WarpInput& p) {
             return Warped{std::cos((p.i + p.j - p.M) * 0.06283186) * p.kx * (p.i / (p.M - 1)),
                 std::cos((p.i - p.j) * 0.03141593) * p.ky * (p.j / (p.M - 1))};
         }},
        {"DEFORM_4",
         [](const WarpInput& p) {
             const double s = p.i / (p.M - 1) + (p.i - p.m) * 0.003 - 0.5;
             const double t = p.j / (p.M - 1) + (p.j - p.m) * 0.003 - 0.5;
             const double c = std::cos((p.i - p.h + 1) * 0.09817477), n = std::sin((p.j - p.h + 1) * 0.09817477);
             return Warped{(c * s - n * t) * p.kx + 0.5, (c * t + n * s) * p.ky + 0.5};
         }},
        {"DEFORM_5",
         [](const WarpInput& p) {
             return centred(p, [](const WarpInput& p, double s, double t) {
                 const double r = std::sqrt((p.i - p.m) * (p.i - p.m) + (p.j - p.m) * (p.j - p.m));
                 // c is rounded to float precision before use, while n stays double.
                 const double c = float(std::cos(r * p.kx * 0.049087387)), n = std::sin(r * p.ky * 0.049087387);
                 return Warped{c * s - n * t, n * s + c * t};
             });
         }},
        {"DEFORM_6",
         [](const WarpInput& p) {
             return centred(p, [](const WarpInput& p, double s, double t) {
                 const double c = std::cos((p.j - p.h) * 0.06981317);
                 return deform7(p, std::cos((p.i + p.j - p.M) * 0.06981317) * p.kx * s, p.ky * t * c * c * c);
             });
         }},
        {"DEFORM_7", [](const WarpInput& p) { return centred(p, deform7); }},
        {"DEFORM_8",
         [](const WarpInput& p) {
             return centred(p, [](const WarpInput& p, double s, double t) {
                 const double r = std::sqrt((p.i - p.m) * (p.i - p.m) + (p.j - p.m) * (p.j - p.m)) * 0.024543693;
                 const double c = float(std::cos(r)), n = std::sin(r);
                 return Warped{c * s + n * t + std::cos(p.j - p.h) * p.kx * 0.03225,
                     n * s + c * t + std::cos(p.i - p.h) * p.ky * 0.03225};
             });
         }},
        {"DEFORM_9",
         [](const WarpInput& p) {
             return centred(p, [](const WarpInput& p, double s, double t) {
                 const double c = std::cos(p.j - p.h), n = std::sin(p.i - p.h);
                 return Warped{s + p.kx * (c * s + n * t), t + p.ky * (n * s + c * t)};
             });
         }},
        {"DEFORM_10",
         [](const WarpInput& p) {
             return centred(p, [](const WarpInput& p, double s, double t) {
                 const double c = std::cos(p.i - p.h), n = std::sin(p.j - p.h);
                 return Warped{s + p.kx * (c * s + n * t), t + p.ky * (n * s + c * t)};
             });
         }},
    };
    // Points off the centre and off the diagonal, distinct scales, an odd
    // and an even side, and a texture window, so that every term counts.
    const struct {
        int resolution;
        int i, j;
    } points[] = {{10, 2, 7}, {10, 9, 4}, {13, 3, 12}, {13, 11, 1}};
    const float kx = 0.7f, ky = 1.9f;
    const float window[4] = {0.1f, 0.2f, 0.85f, 0.6f};
    for (const auto& w : warps) {
        for (const auto& at : points) {
            SCOPED_TRACE(std::string(w.word) + " N " + std::to_string(at.resolution) + " at " + std::to_string(at.i) +
                         "," + std::to_string(at.j));
            DiffusionEffectLoader loader;
            std::unique_ptr<Effect> effect(loader.create());
            std::istringstream in(std::string("DeformType ") + w.word + "\nResolution " +
                                  std::to_string(at.resolution) + "\nScale 0.7 1.9\nTexRect 0.1 0.2 0.85 0.6\n}\n");
            ASSERT_TRUE(loader.parseBlock(in, effect.get()));
            auto& d = static_cast<DiffusionEffect&>(*effect);
            d.init();
            const int M = at.resolution + 1;
            // The formulas get integer h and half-point m exactly as WarpInput describes.
            const Warped due = w.warp({double(at.i), double(at.j), double(M), double(M / 2), M * 0.5, kx, ky});
            const float* got = d.gridPoint(at.i, at.j);
            ASSERT_NE(got, nullptr);
            // The warped s is mapped into the window's x range. For example, s = 0.5 gives 0.1 +
            // 0.75 × 0.5 = 0.475, and t is mapped the same way into the y range.
            EXPECT_NEAR(got[0], window[0] + (window[2] - window[0]) * due.s, 2e-6);
            EXPECT_NEAR(got[1], window[1] + (window[3] - window[1]) * due.t, 2e-6);
            effect->release();
        }
    }
}

// No DeformType in the second block means the default DEFORM_1. Scale 10 adds 10 × 0.01 = 0.1 to
// every texture coordinate, so the edge sampled at 0.5 is drawn at 0.4 of the viewport.
TEST_F(ImageEffectGLTest, DiffusionMovesThePictureByTheGridOffset)
{
    // "four" over the viewport: t = 0 at the bottom, so red and green are
    // the lower half. With no warp the colour edges lie at the middle; a
    // DEFORM_1 shift of 0.1 moves them a tenth of the viewport left and down.
    add(DiffusionEffectLoader(), "Start 0\nEnd 10\nImage \"four\"\nDeformType DEFORM_0\nColor 1 1 1 1\n}\n");
    frame(1.0f);
    expectPixel(int(W * 0.45f), int(H * 0.45f), {255, 0, 0, 255});
    expectPixel(int(W * 0.55f), int(H * 0.45f), {0, 255, 0, 255});
    expectPixel(int(W * 0.45f), int(H * 0.55f), {0, 0, 255, 255});
    expectPixel(int(W * 0.55f), int(H * 0.55f), {255, 255, 255, 255});
    mgr->clear();

    clearTo(0, 0, 0);
    add(DiffusionEffectLoader(), "Start 0\nEnd 10\nImage \"four\"\nResolution 20\nScale 10 10\nColor 1 1 1 1\n}\n");
    frame(1.0f);
    expectPixel(int(W * 0.35f), int(H * 0.35f), {255, 0, 0, 255});
    expectPixel(int(W * 0.45f), int(H * 0.35f), {0, 255, 0, 255});
    expectPixel(int(W * 0.35f), int(H * 0.45f), {0, 0, 255, 255});
    expectPixel(int(W * 0.45f), int(H * 0.45f), {255, 255, 255, 255});
    mgr->clear();

    // No quads: nothing drawn.
    clearTo(0, 0, 0);
    // With Resolution 0 there are no quads, so the centre keeps the black clear colour.
    add(DiffusionEffectLoader(), "Start 0\nEnd 10\nImage \"four\"\nResolution 0\nColor 1 1 1 1\n}\n");
    frame(1.0f);
    expectPixel(W / 2, H / 2, {0, 0, 0, 255});
}

// The grid as the effect's render steps give it, written bare: the overlay
// state, the draw mode and colour, the picture on unit 0, then one
// glBegin(GL_QUADS) whose quad (i, j) has the corners (i, j), (i + 1, j),
// (i + 1, j + 1), (i, j + 1), each with its grid point as texture coordinate
// and (i / N, j / N) as vertex.
void drawPlainGrid(DiffusionEffect& effect)
{
    // The enable bits are restored by glPopAttrib. The depth mask is not one of them, so it is
    // turned back on by hand at the end.
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // This projection maps the vertex (i / N, j / N) straight to that fraction of the viewport.
    glOrtho(0, 1, 0, 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    setBlendMode(static_cast<DrawMode>(effect.getDrawMode()));
    glColor4fv(effect.color);
    Image* picture = effect.getImage().as<Image>();
    picture->bind(GL_TEXTURE0_ARB);
    const int N = effect.resolution;
    // The corners are in counter-clockwise order from the lower left.
    static const int corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    glBegin(GL_QUADS);
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j)
            for (const auto& corner : corners) {
                const int ci = i + corner[0], cj = j + corner[1];
                glTexCoord2fv(effect.gridPoint(ci, cj));
                // For example, with N = 2 the quad (1, 0) has the vertices (0.5, 0), (1, 0), (1,
                // 0.5) and (0.5, 0.5).
                glVertex2f(float(ci) / float(N), float(cj) / float(N));
            }
    glEnd();
    picture->unbind(GL_TEXTURE0_ARB);
    // Undoes the blend state set by setBlendMode, before the matrices are popped.
    effect.endDrawMode();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glDepthMask(GL_TRUE);
    glPopAttrib();
}

// A size by size picture of smooth ramps under a fine checker, so that both
// filtering and the coordinates' rounding show.
uint8_t* finePicture(int size, int bytesPerPixel)
{
    // The buffer is allocated with new[] and handed to the caller, which passes it to setData.
    uint8_t* pixels = new uint8_t[size_t(size) * size_t(size) * size_t(bytesPerPixel)];
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            uint8_t* p = pixels + (y * size + x) * bytesPerPixel;
            // Red and green are ramps: with size 64, x = 63 gives 63 × 255 / 64 = 251. Blue is 20
            // or 230 by the parity of x ^ y, and alpha is 128 or 228 in stripes.
            const uint8_t values[4] = {uint8_t(x * 255 / size), uint8_t(y * 255 / size),
                uint8_t(((x ^ y) & 1) ? 230 : 20), uint8_t(128 + ((x / 2 + y / 3) % 2) * 100)};
            for (int k = 0; k < bytesPerPixel; ++k)
                p[k] = bytesPerPixel == 1 ? values[2] : values[k];
        }
    return pixels;
}

// GL state the grid is drawn under besides the effect's own.
enum class Surroundings { PLAIN, FOG, OUTLINED, FRONT_OUTLINED, POINTS, TEXTURE_MATRIX, SECOND_UNIT, COLOUR_SUM };

// Sets the surroundings (undone by resetSurroundings);
// secondTexture is unit 1's picture.
void setSurroundings(Surroundings kind, GLuint secondTexture)
{
    // Each kind sets only its own state. resetSurroundings undoes all of them whatever kind was
    // set.
    switch (kind) {
    case Surroundings::PLAIN:
        break;
    case Surroundings::FOG: {
        const GLfloat fogColour[4] = {0.9f, 0.2f, 0.1f, 1};
        glFogfv(GL_FOG_COLOR, fogColour);
        glFogf(GL_FOG_DENSITY, 0.8f);
        glEnable(GL_FOG);
        break;
    }
    case Surroundings::OUTLINED:
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        break;
    case Surroundings::FRONT_OUTLINED:
        glPolygonMode(GL_FRONT, GL_LINE);
        break;
    case Surroundings::POINTS:
        glPolygonMode(GL_FRONT_AND_BACK, GL_POINT);
        break;
    case Surroundings::TEXTURE_MATRIX:
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        glTranslatef(0.13f, -0.07f, 0.0f);
        glRotatef(17.0f, 0, 0, 1);
        glScalef(1.3f, 0.8f, 1.0f);
        glMatrixMode(GL_MODELVIEW);
        break;
    case Surroundings::SECOND_UNIT:
        glActiveTextureARB(GL_TEXTURE1_ARB);
        glBindTexture(GL_TEXTURE_2D, secondTexture);
        glEnable(GL_TEXTURE_2D);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        // The grid supplies only unit 0's coordinates, so this current coordinate is used for
        // every vertex, and unit 1 samples one fixed texel throughout.
        glMultiTexCoord2fARB(GL_TEXTURE1_ARB, 0.6f, 0.3f);
        glActiveTextureARB(GL_TEXTURE0_ARB);
        break;
    case Surroundings::COLOUR_SUM:
        glEnable(GL_COLOR_SUM_EXT);
        glSecondaryColor3fEXT(0.25f, 0.1f, 0.3f);
        break;
    }
}

void resetSurroundings()
{
    glDisable(GL_FOG);
    glDisable(GL_COLOR_SUM_EXT);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    // Matrix stacks are not part of the attribute stack, so the texture matrix has to be reset
    // here.
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glActiveTextureARB(GL_TEXTURE1_ARB);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTextureARB(GL_TEXTURE0_ARB);
}

// The effect's frame gives exactly the pixels of its grid drawn as plain
// quads: every warp, folding, half transparent over a background; pictures
// sampled nearest, linear and mipmapped, of every kind of texel, and those
// drawn through other texture modes; grids of one quad to the most; in the
// window and in viewports of 640 by 480 and 1000 by 700; under fog, polygons
// drawn as lines, a texture matrix, a second textured unit and a secondary
// colour. An animated grid is drawn at a first time and compared at a later
// one, whose texture coordinates are new.
TEST_F(ImageEffectGLTest, DiffusionDrawsThePixelsOfItsQuadsOneByOne)
{
    // The largest value is 15 × 16 = 240, so no channel of the 16 by 16 pattern wraps.
    uint8_t* pixels = new uint8_t[16 * 16 * 4];
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            uint8_t* p = pixels + (y * 16 + x) * 4;
            p[0] = uint8_t(x * 16);
            p[1] = uint8_t(y * 16);
            p[2] = uint8_t((x ^ y) * 16);
            p[3] = 255;
        }
    addPicture("pattern", "pattern", 16, 16, pixels);
    struct Picture {
        const char* alias;
        int size, format, bytesPerPixel;
        GLenum minFilter, magFilter, envMode;
        int envmapMode;
    };
    const Picture pictures[] = {
        {"smooth", 64, PF_RGBA, 4, GL_LINEAR, GL_LINEAR, GL_MODULATE, ImageState::NONE},
        {"large", 512, PF_RGBA, 4, GL_LINEAR, GL_LINEAR, GL_MODULATE, ImageState::NONE},
        {"nearest", 512, PF_RGBA, 4, GL_NEAREST, GL_NEAREST, GL_MODULATE, ImageState::NONE},
        {"mipmapped", 256, PF_RGBA, 4, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_MODULATE, ImageState::NONE},
        {"rgb", 32, PF_RGB, 3, GL_LINEAR, GL_LINEAR, GL_MODULATE, ImageState::NONE},
        {"grey", 32, PF_LUMINANCE, 1, GL_LINEAR, GL_LINEAR, GL_MODULATE, ImageState::NONE},
        {"two filters", 32, PF_LUMINANCE, 1, GL_LINEAR, GL_NEAREST, GL_MODULATE, ImageState::NONE},
        {"alpha", 32, PF_ALPHA, 1, GL_LINEAR, GL_LINEAR, GL_MODULATE, ImageState::NONE},
        {"replaced", 32, PF_RGB, 3, GL_LINEAR, GL_LINEAR, GL_REPLACE, ImageState::NONE},
        {"decal", 32, PF_RGBA, 4, GL_LINEAR, GL_LINEAR, GL_DECAL, ImageState::NONE},
        {"sphere", 32, PF_RGBA, 4, GL_LINEAR, GL_LINEAR, GL_MODULATE, ImageState::SPHERE},
    };
    for (const Picture& p : pictures) {
        Image2D* picture = new Image2D;
        picture->setName(p.alias);
        picture->setAlias(p.alias);
        picture->setData(p.size, p.size, p.format, finePicture(p.size, p.bytesPerPixel));
        ImageState state;
        state.setMinFilter(p.minFilter);
        state.setMagFilter(p.magFilter);
        state.setEnvMode(p.envMode);
        state.setEnvmapMode(p.envmapMode);
        picture->setState(state);
        // The alias is what a block's Image key names, so each picture must register.
        ASSERT_TRUE(ImageMgr::instance->addImage(picture));
    }
    GLuint secondTexture = 0;
    glGenTextures(1, &secondTexture);
    glBindTexture(GL_TEXTURE_2D, secondTexture);
    const uint8_t second[4 * 4] = {255, 128, 64, 255, 32, 255, 128, 255, 200, 100, 255, 255, 90, 160, 220, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, second);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);

    const std::string swirl = "DeformType DEFORM_5\nResolution 37\nScale 9 7\nColor 1 0.9 0.8 0.6\n";
    const std::string ripple = "DeformType DEFORM_8\nResolution 64\nScale 3 2\n";
    const std::string animated =
        "ScaleX {\n{ Envelope\n2\nKey 1 0 3 0 0 0 0 0 0 0\nKey 12 4 3 0 0 0 0 0 0 0\nBehaviors 1 1\n}\n}\n";
    struct Case {
        std::string title;
        const char* picture;
        std::string lines;
        int width = W, height = H; // the viewport
        Surroundings surroundings = Surroundings::PLAIN;
        // Each time is cleared, updated and rendered in turn. Only the last frame is left to
        // compare.
        std::vector<float> times = {1.0f}; // the last one is compared
    };
    std::vector<Case> cases = {
        {"normal", "pattern", swirl + "DrawMode NORMAL\n"},
        {"additive", "pattern", swirl + "DrawMode ADDITIVE\n"},
        {"multiply", "smooth", swirl + "DrawMode MULTIPLY\n"},
        {"animated scale", "pattern", swirl + animated, W, H, Surroundings::PLAIN, {1.0f, 3.0f}},
        {"animated scale, linear", "smooth", swirl + animated, W, H, Surroundings::PLAIN, {1.0f, 3.0f}},
        {"no warp", "smooth", "DeformType DEFORM_0\nResolution 10\n"},
        {"one quad", "smooth", "DeformType DEFORM_5\nResolution 1\nScale 3 3\n"},
        {"two quads a side", "smooth", "DeformType DEFORM_3\nResolution 2\nScale 5 4\n"},
        {"the most quads, minified", "smooth", "DeformType DEFORM_5\nResolution 256\nScale 3 3\n"},
        {"a window of the picture", "smooth", swirl + "TexRect 0.2 0.7 0.9 0.1\n"},
        {"shrunk", "smooth", swirl + "TexRect -2 -1 3 4\n"},
        {"mipmapped", "mipmapped", "DeformType DEFORM_5\nResolution 256\nScale 3 3\n"},
        {"rgb", "rgb", swirl},
        {"luminance", "grey", swirl},
        {"one filter up close, another far", "two filters", swirl},
        {"alpha texels", "alpha", swirl},
        {"replaced", "replaced", swirl},
        {"decal", "decal", swirl},
        {"generated coordinates", "sphere", swirl},
        {"fog", "smooth", swirl, W, H, Surroundings::FOG},
        {"linear, 640 by 480", "large", ripple, 640, 480},
        {"linear, 1000 by 700", "large", ripple, 1000, 700},
        {"polygons as lines", "large", ripple, 640, 480, Surroundings::OUTLINED},
        {"polygons as lines, nearest", "nearest", swirl, 640, 480, Surroundings::OUTLINED},
        {"front faces as lines", "nearest", swirl, 640, 480, Surroundings::FRONT_OUTLINED},
        {"polygons as points", "large", ripple, 640, 480, Surroundings::POINTS},
        {"a texture matrix", "large", ripple, 640, 480, Surroundings::TEXTURE_MATRIX},
        {"a second textured unit", "large", ripple, 640, 480, Surroundings::SECOND_UNIT},
        {"a secondary colour", "large", ripple, 640, 480, Surroundings::COLOUR_SUM},
    };
    for (int type = 1; type <= 10; ++type)
        cases.push_back({"every warp", "smooth",
            "DeformType DEFORM_" + std::to_string(type) + "\nResolution 24\nScale 2.5 -1.5\nColor 1 1 1 0.7\n"});
    // Nearest texels over every warp and none, in both viewports.
    for (int type = 0; type <= 10; ++type)
        for (const auto& size : {std::pair{640, 480}, std::pair{1000, 700}})
            cases.push_back({"nearest", "nearest",
                "DeformType DEFORM_" + std::to_string(type) + "\nResolution 128\nScale 2.5 -1.5\n", size.first,
                size.second});

    // Draws into a render target of the viewport's size, or the window at its own.
    std::map<std::pair<int, int>, PBufferImage*> surfaces;
    // Keeps one render target per size, reusing it across cases. Each drawing clears to the same
    // background, runs draw and reads back the pixels, and the window is restored at W by H.
    auto drawnIn = [&](int width, int height, const std::function<void()>& draw) {
        PBufferImage* target = nullptr;
        if (width != W || height != H) {
            // A reference into the map, so a newly made target is stored for later cases of the
            // same size.
            PBufferImage*& made = surfaces[{width, height}];
            if (!made)
                made = makeTarget(("surface " + std::to_string(width)).c_str(), width, height);
            target = made;
            // On failure an empty vector is returned.
            if (!target || !target->beginRender(width, height)) {
                ADD_FAILURE() << "no render target of " << width << " by " << height;
                return std::vector<RGBA>();
            }
        }
        clearTo(0.2f, 0.1f, 0.3f);
        draw();
        std::vector<RGBA> drawn = readPixels(0, 0, width, height);
        if (target)
            target->endRender(W, H);
        return drawn;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title + " " + c.picture + " " + std::to_string(c.width) + " by " + std::to_string(c.height) +
                     "\n" + c.lines);
        DiffusionEffect* effect = static_cast<DiffusionEffect*>(
            add(DiffusionEffectLoader(), "Start 0\nEnd 10\nImage \"" + std::string(c.picture) + "\"\n" + c.lines + "}\n"));
        // Pushing all attributes undoes the effect's and the surroundings' state at glPopAttrib.
        // resetSurroundings then covers the texture matrix, which the attribute stack does not
        // hold.
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        setSurroundings(c.surroundings, secondTexture);
        const std::vector<RGBA> drawn = drawnIn(c.width, c.height, [&] {
            for (float time : c.times) {
                clearTo(0.2f, 0.1f, 0.3f);
                effect->update(time);
                effect->render();
            }
        });
        // The plain grid is drawn after the effect's last update. In animated cases it therefore
        // uses the later time's texture coordinates.
        const std::vector<RGBA> plain = drawnIn(c.width, c.height, [&] { drawPlainGrid(*effect); });
        glPopAttrib();
        resetSurroundings();

        ASSERT_EQ(drawn.size(), plain.size());
        size_t differing = 0, first = 0;
        for (size_t k = 0; k < drawn.size(); ++k)
            if (std::memcmp(&drawn[k], &plain[k], sizeof(RGBA)) != 0 && differing++ == 0)
                first = k;
        if (differing) {
            const RGBA a = drawn[first], b = plain[first];
            // The index is turned back into (x, y) with the viewport width, because the rows are
            // read contiguously.
            ADD_FAILURE() << differing << " of " << drawn.size() << " pixels differ, the first at ("
                          << first % size_t(c.width) << ", " << first / size_t(c.width) << "): " << int(a.r) << " "
                          << int(a.g) << " " << int(a.b) << " " << int(a.a) << " where the quads give " << int(b.r)
                          << " " << int(b.g) << " " << int(b.b) << " " << int(b.a);
        }
        // Removes this case's effect before the next case adds its own.
        mgr->clear();
    }
    glDeleteTextures(1, &secondTexture);
}

} // namespace
