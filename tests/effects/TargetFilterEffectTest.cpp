// The glow and blur kinds: their blocks, writers and what they leave on the
// window after a frame over a source target holding a bright square.
#include "EffectBlockTable.h"
#include "EffectKindGLFixture.h"
#include "effects/BlurEffect.h"
#include "effects/EffectType.h"
#include "effects/GlowEffect.h"
#include "render/ShaderLoader.h"
#include "render/ShaderMgr.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

namespace {

struct FilterCase {
    const char* title;
    bool glow;
    std::string block;
    const char* thrown; // the exception's text, or null
    float color[4];
    const char* src;
    const char* dst;
};

TEST(TargetFilterEffectTest, BlocksOfBothKinds)
{
    const FilterCase cases[] = {
        {"glow defaults", true, "}\n", nullptr, {1, 1, 1, 1}, "", ""},
        {"blur every key", false, "Src \"a b\"\nDst \"tmp\"\nColor 0.5 0.25 0 0.75\n}\n", nullptr,
         {0.5f, 0.25f, 0, 0.75f}, "a b", "tmp"},
        {"one colour value, the rest 1", true, "Color 0.5\n}\n", nullptr, {0.5f, 1, 1, 1}, "", ""},
        {"a later short Color line", false, "Color 0 0 0 0\nColor 0.25 0.5\n}\n", nullptr, {0.25f, 0.5f, 1, 1}, "",
         ""},
        {"a common key first", true, "Name \"Src x\"\n}\n", nullptr, {1, 1, 1, 1}, "", ""},
        {"glow unknown line", true, "Source \"a\"\n}\n", "GlowEffect unknown token: Source \"a\"", {}, "", ""},
        {"blur unknown line", false, "Radius 3\n}\n", "BlurEffect unknown token: Radius 3", {}, "", ""},
    };
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.title);
        std::unique_ptr<EffectLoader> loader(c.glow ? static_cast<EffectLoader*>(new GlowEffectLoader)
                                                    : new BlurEffectLoader);
        std::unique_ptr<Effect> effect(loader->create());
        EXPECT_EQ(effect->getTypeId(), c.glow ? EFFECT_GLOW : EFFECT_BLUR);
        if (!readBlockExpecting(*loader, *effect, c.block, c.thrown ? BLOCK_THROWN : BLOCK_READ, c.thrown))
            continue;
        auto& filter = static_cast<TargetFilterEffect&>(*effect);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(filter.color[i], c.color[i]) << i;
        EXPECT_EQ(filter.getSrcName(), c.src);
        EXPECT_EQ(filter.getDstName(), c.dst);
        EXPECT_EQ(filter.getSrc(), nullptr); // no such target
        EXPECT_FALSE(filter.init());
    }
}

TEST(TargetFilterEffectTest, WrittenBlocksReadBackUnchanged)
{
    for (bool glow : {true, false}) {
        std::unique_ptr<EffectLoader> loader(glow ? static_cast<EffectLoader*>(new GlowEffectLoader)
                                                  : new BlurEffectLoader);
        std::unique_ptr<Effect> effect(loader->create());
        std::istringstream in("Name \"f\"\nStart 1\nEnd 2.5\nSrc \"scene\"\nDst \"tmp\"\nColor 0.5 1 0.25 1\n}\n");
        ASSERT_TRUE(loader->parseBlock(in, effect.get()));
        const std::string written = writtenAndReadBack(*loader, *effect);
        EXPECT_EQ(written.rfind(glow ? "Glow {\n" : "Blur {\n", 0), 0u) << written;
        EXPECT_NE(written.find("\tSrc\t\"scene\"\n\tDst\t\"tmp\"\n\tColor\t0.5 1 0.25 1\n}\n"), std::string::npos)
            << written;
    }
}

// The show's own glow program and shader.
const std::string glowScript = std::string(DEMO_SOURCE_DIR) + "/show/data/shader/glow.shader";

class TargetFilterGLTest : public EffectKindGLTest {
protected:
    void SetUp() override
    {
        EffectKindGLTest::SetUp();
        src = makeTarget("src", 64, 64);
        tmp = makeTarget("tmp", 64, 64);
        if (!src || !tmp)
            GTEST_SKIP() << "no render targets here";
    }
    void TearDown() override
    {
        mgr->clear();
        ShaderMgr::instance->clear();
        EffectKindGLTest::TearDown();
    }
    void loadGlowShader()
    {
        if (!GL_ARB_fragment_program_Flag)
            GTEST_SKIP() << "the driver has no ARB fragment programs";
        ShaderLoader loader;
        ASSERT_TRUE(loader.load(glowScript, nullptr));
        ASSERT_TRUE(ShaderMgr::instance->findShader("GlowingShader"));
    }
    // The source: black with a white square over texels 24..40 (window
    // pixels 96..160), the scratch target grey.
    void fillTargets()
    {
        tmp->beginRender(64, 64);
        glClearColor(0.5f, 0.5f, 0.5f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        tmp->endRender(W, H);
        src->beginRender(64, 64);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glScissor(24, 24, 16, 16);
        glEnable(GL_SCISSOR_TEST);
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
        src->endRender(W, H);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    int red(int x, int y) { return readPixel(x, y).r; }

    PBufferImage* src = nullptr;
    PBufferImage* tmp = nullptr;
};

TEST_F(TargetFilterGLTest, GlowBrightensAroundABrightShape)
{
    loadGlowShader();
    add(GlowEffectLoader(), "Start 0\nEnd 10\nSrc \"src\"\nDst \"tmp\"\n}\n");
    fillTargets();
    frame(1.0f);
    expectPixel(128, 128, {255, 255, 255, 255});
    // Beside the square the blur adds light; far away it stays black.
    EXPECT_GT(red(166, 128), 20);
    EXPECT_GT(red(128, 90), 20);
    expectPixel(240, 240, {0, 0, 0, 255});
    expectPixel(20, 128, {0, 0, 0, 255});
    // The shader is looked up once and held.
    EXPECT_FALSE(static_cast<GlowEffect*>(mgr->getActive().first->value)->getGlowShader().isNull());
}

// A "GlowingShader" whose program adds tap k's offsets, scaled, to the red
// and green of what it reads, and 0.125 of bias to both; blue becomes half
// of what it reads plus a quarter of the primary colour's blue, so that each
// pass's colour counts half as much as the next one's. Over a source of a
// flat grey g0 the four passes leave g0 + the sums in the source, and the
// window, which holds the plain copy, g0 more where the source is added on.
void loadTapProbe(int k, float scaleX, float scaleY)
{
    std::ostringstream script;
    script << "Program {\n\tType\tFRAGMENT\n\tName\t\"probe" << k << "\"\n\t!!ARBfp1.0\n"
           << "\tPARAM\tscale = {" << scaleX << ", " << scaleY << ", 0, 0};\n"
           << "\tPARAM\tbias = {0.125, 0.125, 0, 0};\n\tPARAM\thalf = {0.5, 0.5, 0.5, 0.5};\n"
           << "\tPARAM\tquarter = {0.25, 0.25, 0.25, 0.25};\n"
           << "\tTEMP\tc, q;\n\tTEX\tc, fragment.texcoord[0], texture[0], 2D;\n"
           << "\tMAD\tc, program.local[" << k << "], scale, c;\n\tADD\tc, c, bias;\n"
           << "\tMUL\tq, fragment.color, quarter;\n\tMAD\tc.z, c, half, q;\n"
           << "\tMOV\tresult.color, c;\n\tEND\n}\n"
           << "Shader {\n\tName\t\"GlowingShader\"\n\tLighting\tno\n\tFragment {\n\t\tEnable\tyes\n"
           << "\t\tName\t\"probe" << k << "\"\n\t}\n}\n";
    std::istringstream in(script.str());
    ShaderLoader loader;
    ASSERT_TRUE(loader.parse(in));
    ASSERT_TRUE(ShaderMgr::instance->findShader("GlowingShader"));
}

TEST_F(TargetFilterGLTest, GlowTapsSpreadsColourAndAddedBlur)
{
    if (!GL_ARB_fragment_program_Flag)
        GTEST_SKIP() << "the driver has no ARB fragment programs";
    // A viewport twice as wide as high: the step is three of its pixels,
    // 3 / 256 across and 3 / 128 up, times 1 and then 1.128.
    const int viewWidth = W, viewHeight = H / 2;
    const float offsets[8] = {-4, -3, -2, -1, 1, 2, 3, 4};
    const float dx = 3.0f / viewWidth, dy = 3.0f / viewHeight, spread = 1.0f + 1.128f;
    const float scaleX = 3.0f, scaleY = 1.5f;
    const float g0 = 13 / 255.0f;
    for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE(k);
        loadTapProbe(k, scaleX, scaleY);
        add(GlowEffectLoader(), "Start 0\nEnd 10\nSrc \"src\"\nDst \"tmp\"\nColor 1 1 0 1\n}\n");
        src->beginRender(64, 64);
        glClearColor(g0, g0, g0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        src->endRender(viewWidth, viewHeight);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        frame(1.0f);
        // Red and green: the x and y taps of both spreads; blue: the colour
        // (blue 0) in the first pass only, white in the three others.
        const float r = g0 + 0.5f + scaleX * offsets[k] * dx * spread;
        const float g = g0 + 0.5f + scaleY * offsets[k] * dy * spread;
        const float b = g0 / 16 + 0.25f * (0.0f / 8 + 1.0f / 4 + 1.0f / 2 + 1.0f);
        expectPixel(W / 2, H / 4, {uint8_t((g0 + r) * 255 + 0.5f), uint8_t((g0 + g) * 255 + 0.5f),
                                      uint8_t((g0 + b) * 255 + 0.5f), 255}, 3);
        // The blurred picture was added on, and the blend stays so.
        GLint blendSrc = 0, blendDst = 0;
        glGetIntegerv(GL_BLEND_SRC, &blendSrc);
        glGetIntegerv(GL_BLEND_DST, &blendDst);
        EXPECT_EQ(blendSrc, GL_ONE);
        EXPECT_EQ(blendDst, GL_ONE);
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        mgr->clear(); // the targets too
        mgr->addRenderTarget(src);
        mgr->addRenderTarget(tmp);
        ShaderMgr::instance->clear();
    }
    glViewport(0, 0, W, H);
}

TEST_F(TargetFilterGLTest, GlowWithoutItsShaderLeavesThePlainCopy)
{
    add(GlowEffectLoader(), "Start 0\nEnd 10\nSrc \"src\"\nDst \"tmp\"\n}\n");
    fillTargets();
    frame(1.0f);
    expectPixel(128, 128, {255, 255, 255, 255});
    expectPixel(166, 128, {0, 0, 0, 255});
    expectPixel(128, 90, {0, 0, 0, 255});
}

TEST_F(TargetFilterGLTest, BlurSmearsOutwardFromTheCentre)
{
    add(BlurEffectLoader(), "Start 0\nEnd 10\nSrc \"src\"\nDst \"tmp\"\nColor 1 0 0 1\n}\n");
    fillTargets();
    frame(1.0f);
    // The square itself, with the red of the tinted blur added.
    expectPixel(128, 128, {255, 255, 255, 255});
    // The zoom blur smears outward, so light lands outside the square along
    // the rays from the centre, in red only; the far corner stays black.
    RGBA beside = readPixel(180, 180);
    EXPECT_GT(beside.r, 10);
    EXPECT_EQ(beside.g, 0);
    RGBA further = readPixel(200, 200);
    EXPECT_GT(further.r, 0);
    EXPECT_LT(further.r, beside.r);
    expectPixel(128, 8, {0, 0, 0, 255}, 2);
}

TEST_F(TargetFilterGLTest, EmptyViewportDrawsNothing)
{
    add(BlurEffectLoader(), "Start 0\nEnd 10\nSrc \"src\"\nDst \"tmp\"\n}\n");
    add(GlowEffectLoader(), "Start 0\nEnd 10\nSrc \"src\"\nDst \"tmp\"\n}\n");
    fillTargets();
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glViewport(0, 0, 0, 0);
    frame(1.0f);
    glViewport(0, 0, W, H);
    expectPixel(128, 128, {0, 0, 255, 255});
    // The targets were left alone.
    src->beginRender(64, 64);
    expectPixel(32, 32, {255, 255, 255, 255});
    expectPixel(4, 4, {0, 0, 0, 255});
    src->endRender(W, H);
}

TEST_F(TargetFilterGLTest, BlurBeginsEachTargetWithItsOwnSize)
{
    // A scratch target smaller than 512: every pass must cover it whole, so
    // the blurred picture keeps the square at the centre of the window.
    add(BlurEffectLoader(), "Start 0\nEnd 10\nSrc \"src\"\nDst \"tmp\"\nColor 0 0 0 0\n}\n");
    fillTargets();
    frame(1.0f);
    // After eight passes the source holds the zoom blur of the square,
    // still centred: its middle white, its far corners dark.
    src->beginRender(64, 64);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    RGBA middle = readPixel(32, 32);
    RGBA corner = readPixel(2, 2);
    RGBA otherCorner = readPixel(61, 61);
    src->endRender(W, H);
    EXPECT_GT(middle.r, 200);
    EXPECT_LT(corner.r, 40);
    EXPECT_NEAR(corner.r, otherCorner.r, 3);
    EXPECT_EQ(viewport[2], 64);
}

} // namespace
