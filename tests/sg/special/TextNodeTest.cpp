// The Text node: its line counts, block, writer, and glyphs read back from
// the window.
#include "sg/SceneTestSupport.h"

#include "render/ImageMgr.h"
#include "render/PixelFormat.h"
#include "sg/special/Text.h"
#include "support/GLTestContext.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace {

const int W = GLTestContext::WIDTH;
const int H = GLTestContext::HEIGHT;

std::unique_ptr<SG::Group> parse(const std::string& body)
{
    return std::unique_ptr<SG::Group>(scenetest::parse("DefaultLighting {\n" + body + "}\n"));
}

SG::Text* firstText(SG::Group& root)
{
    for (ListNode* node = root.children.first; node; node = node->next)
        if (SG::Text* text = dynamic_cast<SG::Text*>(static_cast<SG::Group*>(node->value)))
            return text;
    return nullptr;
}

TEST(TextNodeTest, LineCountsLeaveOutALastLineWithoutLineFeed)
{
    struct Case {
        const char* message;
        float lines, longest;
    } cases[] = {
        {"AB\nCDE", 1, 2},
        {"ABC", 0, 0},
        {"A\nBCD\n", 2, 3},
        {"", 0, 0},
    };
    for (const Case& c : cases) {
        SG::Text text;
        text.setMessage(c.message);
        EXPECT_EQ(text.lineCount, c.lines) << c.message;
        EXPECT_EQ(text.longestLine, c.longest) << c.message;
    }
}

class TextBlockTest : public ::testing::Test {
protected:
    void SetUp() override { scenetest::addPicture("glyphs", 2, 2, PF_RGBA, new uint8_t[16]()); }
    void TearDown() override { ImageMgr::instance->clear(); }
};

TEST_F(TextBlockTest, KeysAndDefaults)
{
    auto root = parse("Text {\nName \"t\"\nMessage {[\n  Hello ; a comment\nwide\tworld\n]}\nFontSize 16\n"
                      "FontColor 1 0.5 0.25 0.75\nDrawMode ADDITIVE\nFont \"glyphs\"\nAlpha {\n" +
                      scenetest::constantEnvelope(0.5f) + "}\n}\n");
    ASSERT_TRUE(root);
    SG::Text* text = firstText(*root);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->getMessage(), "Hello \nwide world");
    EXPECT_EQ(text->fontWidth, 16.0f);
    EXPECT_EQ(text->fontHeight, 32.0f) << "a missing size is 32";
    EXPECT_EQ(text->fontColor[1], 0.5f);
    EXPECT_EQ(text->drawMode, ADDITIVE);
    EXPECT_TRUE(text->getFont());
    EXPECT_TRUE(text->getForceVisible());
    root->update(0.0f);
    EXPECT_EQ(text->fade, 0.5f);
    EXPECT_EQ(text->fontColor[3], 0.5f);

    // A name no picture has leaves the node without a font.
    auto lost = parse("Text {\nMessage {[\nA\n]}\nFont \"nowhere\"\n}\n");
    EXPECT_FALSE(firstText(*lost)->getFont());
    // A line of no key: the reader gives the node up.
    auto dropped = parse("Text {\nMessage {[\nA\n]}\nUnknown 1\n}\n");
    ASSERT_TRUE(dropped);
    EXPECT_EQ(firstText(*dropped), nullptr);
}

TEST_F(TextBlockTest, BrokenEnvelopesThrow)
{
    struct Case {
        const char* key;
        const char* message;
    } cases[] = {
        {"Alpha {", "unable to load alpha envelope"},
        {"FontScaleX {", "unable to load font scale x envelope"},
        {"FontScaleY {", "unable to load fotn scale y envelope"},
        {"FontKerningX {", "unable to load font kerning x envelope"},
        {"FontKerningY {", "unable to load font kerning yenvelope"},
        {"FontRotation {", "unable to load font rotation envelope"},
    };
    for (const Case& c : cases) {
        try {
            parse(std::string("Text {\n") + c.key + "\n{ Envelope\n1\nBogus\n}\n}\n}\n");
            ADD_FAILURE() << c.key << ": no throw";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST_F(TextBlockTest, WrittenBlocksReadBack)
{
    std::string envelopes;
    for (const char* key : {"Alpha", "FontScaleX", "FontScaleY", "FontRotation", "FontKerningX", "FontKerningY"})
        envelopes += std::string(key) + " {\n" + scenetest::rampEnvelope(0, 1, 2, 3) + "}\n";
    auto root = parse("Text {\nName \"t\"\nMessage {[\nTwo lines\nof text\n]}\n" + envelopes +
                      "FontSize 24 40\nFontColor 0.5 0.25 1 1\nDrawMode INVERT\nFont \"glyphs\"\n" +
                      scenetest::lwKeyframer(scenetest::lwChannel(0, 320)) + "}\n");
    ASSERT_TRUE(root);
    std::string once = scenetest::written(*root);
    auto again = std::unique_ptr<SG::Group>(scenetest::parse(once));
    ASSERT_TRUE(again);
    EXPECT_EQ(scenetest::written(*again), once);
    SG::Text* text = firstText(*again);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->getMessage(), "Two lines\nof text");
    EXPECT_EQ(text->fontWidth, 24.0f);
    EXPECT_EQ(text->drawMode, INVERT);
    EXPECT_TRUE(text->fontKerningYEnvelope);
    EXPECT_TRUE(text->getFont());
    EXPECT_TRUE(text->getKeyframer());
}

// A glyph picture green everywhere but the cell of 'A', red; text drawn
// over the 256 by 256 window (overlay units × 0.4 across, × 0.533 up).
class TextGLTest : public GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        uint8_t* glyphs = new uint8_t[512 * 512 * 4];
        for (int y = 0; y < 512; ++y)
            for (int x = 0; x < 512; ++x) {
                uint8_t* p = glyphs + (y * 512 + x) * 4;
                bool a = y >= 64 && y < 96 && x < 32;
                p[0] = a ? 255 : 0;
                p[1] = a ? 0 : 255;
                p[2] = 0;
                p[3] = 255;
            }
        scenetest::addPicture("glyphs", 512, 512, PF_RGBA, glyphs);
    }
    void TearDown() override
    {
        root.reset(); // scenes go before the images, as at shutdown
        ImageMgr::instance->clear();
        EXPECT_TRUE(takeGLErrors().empty());
        GLTest::TearDown();
    }
    // The text block's frame at time 0, drawn as a lighting root draws it.
    void frame(const std::string& keys)
    {
        root = parse("Text {\nFont \"glyphs\"\n" + keys + "}\n");
        ASSERT_TRUE(root);
        ASSERT_TRUE(firstText(*root));
        root->update(0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        firstText(*root)->draw();
    }
    RGBA at(float x, float y) { return readPixel(int(x * W / 640.0f), int(y * H / 480.0f)); }
    std::unique_ptr<SG::Group> root;
};

const std::string centre = scenetest::lwKeyframer(scenetest::lwChannel(0, 320) + scenetest::lwChannel(1, 240));

TEST_F(TextGLTest, GlyphsAtTheirPlacesRotatedByTheGivenDegrees)
{
    // One line without a line feed starts at the node's origin: a bar of
    // 128 by 24 centred on (320, 240).
    frame("Message {[\nA\n]}\nFontSize 128 24\n" + centre);
    EXPECT_GT(at(320, 240).r, 200);
    EXPECT_GT(at(370, 240).r, 200);
    EXPECT_LT(at(320, 290).r, 5);

    // FontRotation in degrees turns every glyph about its centre.
    frame("Message {[\nA\n]}\nFontSize 128 24\nFontRotation {\n" + scenetest::constantEnvelope(90) + "}\n" + centre);
    EXPECT_GT(at(320, 290).r, 200);
    EXPECT_LT(at(370, 240).r, 5);

    // The keyframer's bank turns the block; radians become degrees.
    frame("Message {[\nA\n]}\nFontSize 128 24\n" +
          scenetest::lwKeyframer(scenetest::lwChannel(0, 320) + scenetest::lwChannel(1, 240) +
                                 scenetest::lwChannel(5, -1.5707963f)));
    EXPECT_GT(at(320, 290).r, 200);
    EXPECT_LT(at(370, 240).r, 5);
}

TEST_F(TextGLTest, LinesAndBlanks)
{
    // "A A", a line feed, "AA": one counted line of three, glyphs 64 wide.
    // The pen starts at x = -32·3 and y = +32 around (320, 240).
    frame("Message {[\nA A\nAA\n]}\nFontSize 64 64\n" + centre);
    EXPECT_GT(at(320 - 96, 240 + 32).r, 200);
    EXPECT_GT(at(320 + 32, 240 + 32).r, 200);
    EXPECT_GT(at(320 - 32, 240 - 32).r, 200);
    // Blanks and line feeds have no cell: nothing where they stand.
    RGBA blank = at(320 - 32, 240 + 32);
    EXPECT_LT(blank.r + blank.g, 5);
    RGBA feed = at(320 + 96, 240 + 32);
    EXPECT_LT(feed.r + feed.g, 5);

    // Without a keyframer the text sits at the overlay's origin, unturned.
    frame("Message {[\nA\n]}\nFontSize 64 64\n");
    EXPECT_GT(at(10, 10).r, 200);
    EXPECT_LT(at(10, 40).r, 5);
}

TEST_F(TextGLTest, AlphaIsTheFadeTwice)
{
    frame("Message {[\nA\n]}\nFontSize 64 64\nAlpha {\n" + scenetest::constantEnvelope(0.5f) + "}\n" + centre);
    EXPECT_NEAR(at(320, 240).r, 64, 3);
}

} // namespace
