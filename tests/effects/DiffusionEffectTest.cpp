// The diffusion kind: its block and writer, the warped grid, and a known
// picture moved by the grid's offset on the window.
#include "EffectBlockTable.h"
#include "EffectKindGLFixture.h"
#include "effects/DiffusionEffect.h"
#include "effects/EffectOverlay.h"
#include "effects/EffectType.h"
#include "render/DrawMode.h"
#include "render/Image.h"
#include "render/ImageMgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace {

const std::string broken = "{ Envelope\n2\nKey 0 0 3 0 0 0 0 0 0 0\n}\n";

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
    const DiffusionCase cases[] = {
        {"defaults", "}\n", BLOCK_READ, nullptr,
         [](DiffusionEffect& d) {
             EXPECT_EQ(d.getTypeId(), EFFECT_DIFFUSION);
             EXPECT_EQ(d.resolution, 10);
             EXPECT_EQ(d.deformType, 0); // DEFORM_1
             expectFour(d.color, 0.9f, 0.9f, 0.9f, 0.9f);
             EXPECT_EQ(d.scaleX, 1.0f);
             expectFour(d.texRect, 0, 0, 1, 1);
         }},
        {"every key", "DeformType DEFORM_7\nResolution 16\nColor 1 0.5\nScale 2\nTexRect 0.25 0.5\nAlpha {\n" + ramp +
                          "}\nScaleX {\n" + ramp + "}\nScaleY {\n" + ramp + "}\n}\n",
         BLOCK_READ, nullptr,
         [](DiffusionEffect& d) {
             EXPECT_EQ(d.deformType, 6);
             EXPECT_EQ(d.resolution, 16);
             expectFour(d.color, 1, 0.5f, 0.9f, 0.9f);
             EXPECT_EQ(d.scaleX, 2.0f);
             EXPECT_EQ(d.scaleY, 1.0f);
             expectFour(d.texRect, 0.25f, 0.5f, 1, 1); // missing values take 0 0 1 1 by position
             for (int i = 0; i < DiffusionEffect::TRACK_COUNT; ++i)
                 EXPECT_NE(d.getTrack(i), nullptr) << i;
             d.init();
             d.update(5.0f);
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
             EXPECT_EQ(d.getTrack(1), nullptr);
             EXPECT_EQ(d.scaleY, 4.0f);
         }},
        {"no quads: no grid", "Resolution 0\n}\n", BLOCK_READ, nullptr,
         [](DiffusionEffect& d) {
             EXPECT_EQ(d.resolution, 0);
             d.init();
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
    double i, j, M, h, m, kx, ky;
};
struct Warped {
    double s, t;
};

Warped centred(const WarpInput& p, Warped (*step)(const WarpInput&, double, double))
{
    Warped w = step(p, p.i / (p.M - 1) - 0.5, p.j / (p.M - 1) - 0.5);
    return {w.s + 0.5, w.t + 0.5};
}

Warped deform7(const WarpInput& p, double s, double t)
{
    return {s * std::cos((p.i - p.h) * p.kx * 0.06981317), t * std::cos((p.j - p.h) * p.ky * 0.06981317)};
}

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
            const Warped due = w.warp({double(at.i), double(at.j), double(M), double(M / 2), M * 0.5, kx, ky});
            const float* got = d.gridPoint(at.i, at.j);
            ASSERT_NE(got, nullptr);
            EXPECT_NEAR(got[0], window[0] + (window[2] - window[0]) * due.s, 2e-6);
            EXPECT_NEAR(got[1], window[1] + (window[3] - window[1]) * due.t, 2e-6);
            effect->release();
        }
    }
}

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
    add(DiffusionEffectLoader(), "Start 0\nEnd 10\nImage \"four\"\nResolution 0\nColor 1 1 1 1\n}\n");
    frame(1.0f);
    expectPixel(W / 2, H / 2, {0, 0, 0, 255});
}

// The grid as GL draws it quad by quad, corner by corner, from the effect's
// grid points.
void drawQuadByQuad(DiffusionEffect& effect)
{
    beginEffectOverlay({0, 1, 0, 1, -1, 1}, OVERLAY_KEEP_CULL);
    setBlendMode(static_cast<DrawMode>(effect.getDrawMode()));
    glColor4fv(effect.color);
    Image* picture = effect.getImage().as<Image>();
    picture->bind(GL_TEXTURE0_ARB);
    const int N = effect.resolution;
    static const int corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    glBegin(GL_QUADS);
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j)
            for (const auto& corner : corners) {
                const int ci = i + corner[0], cj = j + corner[1];
                glTexCoord2fv(effect.gridPoint(ci, cj));
                glVertex2f(float(ci) * (1.0f / float(N)), float(cj) * (1.0f / float(N)));
            }
    glEnd();
    picture->unbind(GL_TEXTURE0_ARB);
    effect.endDrawMode();
    endEffectOverlay(OVERLAY_KEEP_CULL);
}

// A size by size picture of smooth ramps under a fine checker, so that both
// filtering and the coordinates' rounding show.
uint8_t* finePicture(int size, int bytesPerPixel)
{
    uint8_t* pixels = new uint8_t[size_t(size) * size_t(size) * size_t(bytesPerPixel)];
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            uint8_t* p = pixels + (y * size + x) * bytesPerPixel;
            const uint8_t values[4] = {uint8_t(x * 255 / size), uint8_t(y * 255 / size),
                uint8_t(((x ^ y) & 1) ? 230 : 20), uint8_t(128 + ((x / 2 + y / 3) % 2) * 100)};
            for (int k = 0; k < bytesPerPixel; ++k)
                p[k] = bytesPerPixel == 1 ? values[2] : values[k];
        }
    return pixels;
}

// The grid drawn in one call, or per pixel where the picture allows, gives
// the pixels of the grid drawn quad by quad: every warp, folding, half
// transparent over a background; pictures sampled nearest, linear and
// mipmapped, of every kind of texel, and those drawn through other texture
// modes; grids of one quad to the most. An animated grid is drawn at a first
// time and compared at a later one, whose texture coordinates are new.
// Linear filtering of coordinates that differ in their last bits may move a
// channel by one step.
TEST_F(ImageEffectGLTest, DiffusionDrawsThePixelsOfItsQuadsOneByOne)
{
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
        ASSERT_TRUE(ImageMgr::instance->addImage(picture));
    }
    const std::string swirl = "DeformType DEFORM_5\nResolution 37\nScale 9 7\nColor 1 0.9 0.8 0.6\n";
    const std::string animated =
        "ScaleX {\n{ Envelope\n2\nKey 1 0 3 0 0 0 0 0 0 0\nKey 12 4 3 0 0 0 0 0 0 0\nBehaviors 1 1\n}\n}\n";
    struct Case {
        const char* title;
        const char* picture;
        std::string lines;
        std::vector<float> times; // the last one is compared
        bool perPixel; // drawn as one quad
        bool fog = false;
    };
    std::vector<Case> cases = {
        {"normal", "pattern", swirl + "DrawMode NORMAL\n", {1.0f}, true},
        {"additive", "pattern", swirl + "DrawMode ADDITIVE\n", {1.0f}, true},
        {"multiply", "smooth", swirl + "DrawMode MULTIPLY\n", {1.0f}, true},
        {"animated scale", "pattern", swirl + animated, {1.0f, 3.0f}, true},
        {"animated scale, linear", "smooth", swirl + animated, {1.0f, 3.0f}, true},
        {"no warp", "smooth", "DeformType DEFORM_0\nResolution 10\n", {1.0f}, true},
        {"one quad", "smooth", "DeformType DEFORM_5\nResolution 1\nScale 3 3\n", {1.0f}, true},
        {"two quads a side", "smooth", "DeformType DEFORM_3\nResolution 2\nScale 5 4\n", {1.0f}, true},
        {"the most quads, minified", "smooth", "DeformType DEFORM_5\nResolution 256\nScale 3 3\n", {1.0f}, true},
        {"a window of the picture", "smooth", swirl + "TexRect 0.2 0.7 0.9 0.1\n", {1.0f}, true},
        {"shrunk", "smooth", swirl + "TexRect -2 -1 3 4\n", {1.0f}, true},
        {"mipmapped", "mipmapped", "DeformType DEFORM_5\nResolution 256\nScale 3 3\n", {1.0f}, false},
        {"rgb", "rgb", swirl, {1.0f}, true},
        {"luminance", "grey", swirl, {1.0f}, true},
        {"one filter up close, another far", "two filters", swirl, {1.0f}, false},
        {"fog", "smooth", swirl, {1.0f}, false, true},
        {"alpha texels", "alpha", swirl, {1.0f}, false},
        {"replaced", "replaced", swirl, {1.0f}, false},
        {"decal", "decal", swirl, {1.0f}, false},
        {"generated coordinates", "sphere", swirl, {1.0f}, false},
    };
    for (int type = 1; type <= 10; ++type)
        cases.push_back({"every warp", "smooth",
            "DeformType DEFORM_" + std::to_string(type) + "\nResolution 24\nScale 2.5 -1.5\nColor 1 1 1 0.7\n",
            {1.0f}, true});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.title) + " " + c.picture + " " + c.lines);
        DiffusionEffect* effect = static_cast<DiffusionEffect*>(
            add(DiffusionEffectLoader(), "Start 0\nEnd 10\nImage \"" + std::string(c.picture) + "\"\n" + c.lines + "}\n"));
        const GLfloat fogColour[4] = {0.9f, 0.2f, 0.1f, 1};
        glFogfv(GL_FOG_COLOR, fogColour);
        glFogf(GL_FOG_DENSITY, 0.8f);
        if (c.fog)
            glEnable(GL_FOG);
        for (float time : c.times) {
            clearTo(0.2f, 0.1f, 0.3f);
            frame(time);
        }
        const std::vector<RGBA> drawn = readPixels(0, 0, W, H);
        EXPECT_EQ(effect->drewPerPixel(), c.perPixel);
        clearTo(0.2f, 0.1f, 0.3f);
        drawQuadByQuad(*effect);
        glDisable(GL_FOG);
        const std::vector<RGBA> quadByQuad = readPixels(0, 0, W, H);

        int differing = 0, largest = 0;
        for (size_t k = 0; k < drawn.size(); ++k) {
            const uint8_t* a = &drawn[k].r;
            const uint8_t* b = &quadByQuad[k].r;
            int most = 0;
            for (int channel = 0; channel < 3; ++channel)
                most = std::max(most, std::abs(int(a[channel]) - int(b[channel])));
            differing += most != 0;
            largest = std::max(largest, most);
        }
        EXPECT_LE(largest, 1);
        EXPECT_LE(differing, W * H / 200);
        mgr->clear();
    }
}

} // namespace
