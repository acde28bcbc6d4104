// The text and text-fade kinds: their blocks, the text's writer, and the
// glyphs and cross-fades they leave on the window.
#include "EffectBlockTable.h"
#include "EffectKindGLFixture.h"
#include "anim/Envelope.h"
#include "effects/EffectScriptLoader.h"
#include "effects/EffectType.h"
#include "effects/TextEffect.h"
#include "effects/TextFadeEffect.h"
#include "render/Image2D.h"
#include "render/ImageMgr.h"
#include "render/ImageState.h"
#include "render/PixelFormat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <sstream>
#include <stdexcept>

namespace {

// An envelope block that neither loader can read. The Text loader refuses the whole block over it,
// while TextFade drops only the Alpha track and keeps reading.
const std::string broken = "{ Envelope\n2\nKey 0 0 3 0 0 0 0 0 0 0\n}\n";

// One row of the block table. It names the loader, the block text, the outcome expected from
// readBlockExpecting and the exception text for thrown rows. It also holds a check on the loaded
// effect, which is left null for rows that are refused or thrown.
struct TextCase {
    const char* title;
    bool fade; // TextFade, else Text
    std::string block;
    BlockOutcome outcome;
    const char* thrown;
    std::function<void(Effect&)> check;
};

// EXPECT_FLOAT_EQ compares within a few ULPs, so 0.5f and 0.75f, which are exact binary fractions,
// match the stored values.
void expectFour(const float* got, float a, float b, float c, float d)
{
    EXPECT_FLOAT_EQ(got[0], a);
    EXPECT_FLOAT_EQ(got[1], b);
    EXPECT_FLOAT_EQ(got[2], c);
    EXPECT_FLOAT_EQ(got[3], d);
}

// A reference dynamic_cast throws std::bad_cast on the wrong kind, so a mismatched row fails the
// test instead of reading a wrong object.
TextEffect& text(Effect& e)
{
    return dynamic_cast<TextEffect&>(e);
}
TextFadeEffect& fade(Effect& e)
{
    return dynamic_cast<TextFadeEffect&>(e);
}

const TextCase textCases[] = {
    {"text: defaults; without an alpha envelope it stays transparent", false, "}\n", BLOCK_READ, nullptr,
     [](Effect& e) {
         EXPECT_EQ(e.getTypeId(), EFFECT_TEXT);
         auto& t = text(e);
         // Even 3 s into the show, alpha stays 0 because no track drives it.
         e.update(3.0f);
         EXPECT_EQ(t.alpha, 0.0f);
         expectFour(t.color, 1, 1, 1, 1);
         EXPECT_EQ(t.fontSizeX, 32.0f);
         EXPECT_EQ(t.fontSizeY, 32.0f);
         EXPECT_EQ(t.scaleX, 1.0f);
         EXPECT_EQ(t.fontScaleY, 1.0f);
         EXPECT_TRUE(t.message.empty());
         // init fails because no font picture was named.
         EXPECT_FALSE(t.init()); // no font
     }},
    {"text: every key, longer keys first", false,
     "Message \"HELLO WORLD\"\nFontSize 16 24\nColor 1 0.5\nAlpha {\n" + ramp + "}\nPositionX {\n" + ramp +
         "}\nPositionY {\n" + ramp + "}\nFontRotation {\n" + constant(90) + "}\nRotation {\n" + constant(45) +
         "}\nFontScaleX {\n" + constant(2) + "}\nFontScaleY {\n" + constant(3) + "}\nScaleX {\n" + constant(4) +
         "}\nScaleY {\n" + constant(5) + "}\n}\n",
     BLOCK_READ, nullptr,
     [](Effect& e) {
         auto& t = text(e);
         EXPECT_EQ(t.message, "HELLO WORLD");
         EXPECT_EQ(t.fontSizeX, 16.0f);
         EXPECT_EQ(t.fontSizeY, 24.0f);
         // Only two colour values were given, so green takes 0.5 and blue and alpha keep their
         // defaults of 1.
         expectFour(t.color, 1, 0.5f, 1, 1);
         // Every track key in the block attached a track, so none of the TRACK_COUNT slots is
         // null.
         for (int i = 0; i < TextEffect::TRACK_COUNT; ++i)
             EXPECT_NE(t.getTrack(i), nullptr) << TextEffect::trackKeys[i];
         // At 5 s the ramp gives 0.5, and each constant envelope gives its own value whatever the
         // time.
         e.update(5.0f);
         EXPECT_FLOAT_EQ(t.alpha, 0.5f);
         EXPECT_FLOAT_EQ(t.positionX, 0.5f);
         EXPECT_FLOAT_EQ(t.fontRotation, 90);
         EXPECT_FLOAT_EQ(t.rotation, 45);
         EXPECT_FLOAT_EQ(t.fontScaleX, 2);
         EXPECT_FLOAT_EQ(t.fontScaleY, 3);
         EXPECT_FLOAT_EQ(t.scaleX, 4);
         EXPECT_FLOAT_EQ(t.scaleY, 5);
     }},
    {"text: a message holding a common key is taken by it", false, "Message \"The End \"\n}\n", BLOCK_READ, nullptr,
     [](Effect& e) { EXPECT_TRUE(text(e).message.empty()); }},
    {"text: a missing font is no error", false, "Font \"nowhere\"\n}\n", BLOCK_READ, nullptr,
     [](Effect& e) { EXPECT_TRUE(text(e).getFont().isNull()); }},
    {"text: a broken envelope gives the block up", false, "Alpha {\n" + broken + "}\n}\n", BLOCK_REFUSED, nullptr,
     nullptr},
    {"text: an unknown line throws with the line alone", false, "Size 3\n}\n", BLOCK_THROWN, "Size 3", nullptr},

    {"fade: defaults", true, "}\n", BLOCK_READ, nullptr,
     [](Effect& e) {
         EXPECT_EQ(e.getTypeId(), EFFECT_TEXT_FADE);
         auto& f = fade(e);
         // The picture rectangles are stored as corner fractions (x0 y0 x1 y1) of a 0..1 picture.
         // The screen rectangle is stored in 640 by 480 overlay units.
         expectFour(f.textRect, 0, 0, 1, 1);
         expectFour(f.blurRect, 0, 0, 1, 1);
         expectFour(f.screenRect, 0, 0, 640, 480);
         e.update(1.0f);
         // Without an alpha track, fade stays 1, unlike Text, whose alpha stays 0.
         EXPECT_EQ(f.fade, 1.0f);
         std::ostringstream out;
         EXPECT_TRUE(e.write(out, 0));
         // The stored fractions are written back as x y width height in pixels of a 256 picture,
         // so 0 0 1 1 becomes 0 0 256 256.
         EXPECT_EQ(out.str(), "TextFade {\n\tName\t\"\"\n\tStart\t0\n\tEnd\t0\n\tLayer\t0\n\tDrawMode\tNORMAL\n"
                              "\tTextRect\t0 0 256 256\n\tBlurRect\t0 0 256 256\n\tScreenRect\t0 0 640 480\n}\n");
     }},
    {"fade: rectangles in picture pixels and overlay units", true,
     "TextRect 0 128 256 64\nBlurRect 64 0 128\nScreenRect 100 200 300 50\nAlpha { \n" + ramp + "}\n}\n", BLOCK_READ,
     nullptr,
     [](Effect& e) {
         auto& f = fade(e);
         // TextRect 0 128 256 64 gives x0 = 0/256 = 0, y0 = 128/256 = 0.5, x1 = 256/256 = 1 and y1
         // = (128 + 64)/256 = 0.75.
         expectFour(f.textRect, 0, 0.5f, 1, 0.75f);
         expectFour(f.blurRect, 0.25f, 0, 0.75f, 1); // height kept
         // The screen rectangle is only turned into corners, with no scaling: 100 + 300 = 400 and
         // 200 + 50 = 250.
         expectFour(f.screenRect, 100, 200, 400, 250);
         e.update(5.0f);
         EXPECT_FLOAT_EQ(f.fade, 0.5f);
     }},
    {"fade: \"Alpha {\" without the trailing blank", true, "Alpha {\n" + ramp + "}\nImage \"x\"\n}\n", BLOCK_READ, nullptr,
     [](Effect& e) { EXPECT_NE(fade(e).getAlphaTrack(), nullptr); }},
    {"fade: a broken envelope is dropped silently", true, "Alpha {\n" + broken + "}\nTextRect 0 0 1 1\n}\n", BLOCK_READ,
     nullptr, [](Effect& e) { EXPECT_EQ(fade(e).getAlphaTrack(), nullptr); }},
    {"fade: an unknown line is refused silently", true, "Color 1 1 1\n}\n", BLOCK_REFUSED, nullptr, nullptr},
};

TEST(TextEffectTest, BlocksOfBothKinds)
{
    for (const TextCase& c : textCases) {
        SCOPED_TRACE(c.title);
        // The static_cast gives both arms of the conditional the common base type EffectLoader.
        std::unique_ptr<EffectLoader> loader(c.fade ? static_cast<EffectLoader*>(new TextFadeEffectLoader)
                                                    : new TextEffectLoader);
        std::unique_ptr<Effect> effect(loader->create());
        // The check runs only when readBlockExpecting returns true and the row has one.
        if (readBlockExpecting(*loader, *effect, c.block, c.outcome, c.thrown) && c.check)
            c.check(*effect);
        // release is called on every effect, including refused and thrown ones, before the
        // unique_ptr deletes it.
        effect->release();
    }
}

TEST(TextEffectTest, AnAlphaBlockWithoutTheBlankNoLongerEndsTheScript)
{
    // EffectMgr is a shared singleton. It is cleared first so that the count covers only this
    // script, and cleared again at the end for later tests.
    EffectMgr::instance->clear();
    EffectScriptLoader loader;
    std::istringstream script("TextFade {\n\tAlpha {\n" + ramp + "\t}\n}\nTextFade {\n\tName \"after\"\n}\n");
    // The second TextFade block must still be parsed after the Alpha block that lacks the trailing
    // blank. The test counts it among the pending effects.
    EXPECT_TRUE(loader.parse(script));
    int count = 0;
    for (ListNode* node = EffectMgr::instance->getPending().first; node; node = node->next)
        ++count;
    EXPECT_EQ(count, 2);
    EffectMgr::instance->clear();
}

TEST(TextEffectTest, WrittenTextReadsBackUnchanged)
{
    TextEffectLoader loader;
    const std::string written = blockWrittenAndReadBack(loader, "Name \"t\"\nStart 2\nEnd 4\nMessage \"GO\"\n"
        "FontSize 20 30\nColor 1 0 0 0.5\nFontRotation {\n" + constant(10) + "}\nScaleY {\n" + ramp + "}\n}\n");
    // rfind with position 0 only matches at the start, so this checks for a prefix.
    EXPECT_EQ(written.rfind("Text {\n", 0), 0u);
    // Message, FontSize and Color are written in this order before any track.
    EXPECT_NE(written.find("\tMessage\t\"GO\"\n\tFontSize\t20 30\n\tColor\t1 0 0 0.5\n\tFontRotation {\n"),
              std::string::npos)
        << written;
    // Tracks are written in key order, so FontRotation comes before ScaleY even when both are set.
    EXPECT_LT(written.find("FontRotation {"), written.find("ScaleY {"));
}

TEST(TextEffectTest, WrittenTextFadeReadsBackUnchanged)
{
    TextFadeEffectLoader loader;
    const std::string written = blockWrittenAndReadBack(loader, "Name \"f\"\nStart 1\nEnd 5\nTextRect 0 128 256 64\n"
        "BlurRect 64 0 128 32\nScreenRect 100 200 300 50\nAlpha { \n" + ramp + "}\n}\n");
    // The common keys Name, Start and End open the block in this order.
    EXPECT_EQ(written.rfind("TextFade {\n\tName\t\"f\"\n\tStart\t1\n\tEnd\t5\n", 0), 0u) << written;
    // The rectangles come back in the picture pixels they were read in. "Alpha { " with its
    // trailing blank is written as "Alpha {", with the envelope nested one tab deeper.
    EXPECT_NE(written.find("\tDrawMode\tNORMAL\n\tTextRect\t0 128 256 64\n\tBlurRect\t64 0 128 32\n"
                           "\tScreenRect\t100 200 300 50\n\tAlpha {\n\t\t{ Envelope\n"),
              std::string::npos)
        << written;
    EXPECT_NE(written.find("\t}\n}\n"), std::string::npos) << written;
}

// Cells are 1/16 = 0.0625 of the picture, 16 per row, counted from '!'. For example, 'A' is 32
// places after '!', which is row 2 (t0 = 0.125), column 0. '0' is 15 places after '!', the last
// column (s0 = 0.9375).
TEST(TextEffectTest, GlyphCells)
{
    struct Case {
        char c;
        float s0, t0, s1, t1;
    } cases[] = {
        {'!', 0, 0, 0.0625f, 0.0625f},
        {'0', 0.9375f, 0, 1, 0.0625f},
        {'A', 0, 0.125f, 0.0625f, 0.1875f},
        {' ', -0.0625f, 0, 0, 0.0625f}, // below '!': a negative column
    };
    for (const Case& c : cases) {
        float w[4];
        // glyphCell writes s0 t0 s1 t1 into the four floats.
        TextEffect::glyphCell(c.c, w);
        SCOPED_TRACE(c.c);
        expectFour(w, c.s0, c.t0, c.s1, c.t1);
    }
}

// A font picture with 'A' red and 'B' green, every other cell transparent;
// and a 256 by 256 picture, blurred text blue on the left, sharp red on the right.
class TextGLTest : public ImageEffectGLTest {
protected:
    void SetUp() override
    {
        ImageEffectGLTest::SetUp();
        // The trailing () zero-fills the picture, so every cell but the two painted ones is
        // transparent black.
        uint8_t* glyphs = new uint8_t[512 * 512 * 4]();
        for (int y = 64; y < 96; ++y)
            for (int x = 0; x < 64; ++x) {
                uint8_t* p = glyphs + (y * 512 + x) * 4;
                // A 512 picture has cells of 32 pixels, so row 2 spans y 64 to 96. There, x below
                // 32 is the cell of 'A' and is painted red, and the next cell, 'B', is painted
                // green.
                p[x < 32 ? 0 : 1] = 255;
                p[3] = 255;
            }
        addPicture("glyphs", "glyphs", 512, 512, glyphs);
        uint8_t* words = new uint8_t[256 * 256 * 4];
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                uint8_t* p = words + (y * 256 + x) * 4;
                // The left half (x < 128) is blue and the right half is red, both opaque.
                const uint8_t pixel[4] = {uint8_t(x < 128 ? 0 : 255), 0, uint8_t(x < 128 ? 255 : 0), 255};
                std::memcpy(p, pixel, 4);
            }
        addPicture("words", "words", 256, 256, words);
    }
};

TEST_F(TextGLTest, GlyphsAtTheirPlacesFadingByTheEnvelope)
{
    // Four cells of 64 centred on (320, 240): glyph centres at x 192, 256,
    // (320, the blank), 384, all at y 208.
    const std::string block = "Start 0\nEnd 10\nFont \"glyphs\"\nMessage \"AB A\"\nFontSize 64 64\n"
                              "PositionX {\n" + constant(320) + "}\nPositionY {\n" + constant(240) + "}\n";
    add(TextEffectLoader(), block + "Alpha {\n" + ramp + "}\n}\n");
    // At 10 s the ramp gives full alpha, so each glyph shows its pure colour.
    frame(10.0f);
    expectAt(192, 208, {255, 0, 0, 255});
    expectAt(256, 208, {0, 255, 0, 255});
    // The blank's cell is transparent, so the black clear colour shows through.
    expectAt(320, 208, {0, 0, 0, 255});
    expectAt(384, 208, {255, 0, 0, 255});
    // At y 260 the point lies below the row of glyphs, so it stays black.
    expectAt(192, 260, {0, 0, 0, 255});
    // The window is cleared again so the 5 s frame is not read over the 10 s one.
    clearTo(0, 0, 0);
    frame(5.0f);
    // At 5 s alpha is 0.5 over black, so 255 × 0.5 shows as 128.
    expectAt(192, 208, {128, 0, 0, 255});
    expectAt(256, 208, {0, 128, 0, 255});
    // The first text effect is removed so the second frame draws only the effect without alpha.
    mgr->clear();

    // Without an alpha envelope the text is drawn fully transparent.
    clearTo(0, 0, 0);
    add(TextEffectLoader(), block + "}\n");
    frame(5.0f);
    expectAt(192, 208, {0, 0, 0, 255});
}

TEST_F(TextGLTest, TextFadeCrossFadesBlurredToSharp)
{
    // 0 at 0 s to 2 at 20 s.
    const std::string twice = "{ Envelope\n2\nKey 0 0 3 0 0 0 0 0 0 0\nKey 2 20 3 0 0 0 0 0 0 0\nBehaviors 1 1\n}\n";
    // BlurRect takes the blue left half and TextRect the red right half of the words picture.
    Effect* effect = add(TextFadeEffectLoader(), "Start 0\nEnd 20\nImage \"words\"\nBlurRect 0 0 128 256\n"
                                                 "TextRect 128 0 128 256\nAlpha {\n" + twice + "}\n}\n");
    // The picture is written back by its alias.
    std::ostringstream written;
    // The written block ends ScreenRect, then Image under its alias, then the Alpha track.
    EXPECT_TRUE(effect->write(written, 0));
    EXPECT_NE(written.str().find("\tScreenRect\t0 0 640 480\n\tImage\t\"words\"\n\tAlpha {\n"), std::string::npos)
        << written.str();
    struct Step {
        float time;
        RGBA expected;
    } steps[] = {
        {0.0f, {0, 0, 0, 255}},
        {5.0f, {0, 0, 128, 255}},
        {15.0f, {128, 0, 64, 255}},
        {20.0f, {255, 0, 0, 255}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.time);
        // Each step clears first, so no earlier frame's pixels remain in the read-back.
        clearTo(0, 0, 0);
        frame(s.time);
        expectAt(320, 240, s.expected);
    }
}

} // namespace
