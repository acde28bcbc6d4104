/*
 * Draws text with the Font singleton over a synthetic glyph texture, then reads back window
 * pixels. The checks are that each character lands on its texture cell upright, that begin and end
 * restore GL state, and that load and release keep their counts. The fixture builds a 512 by 512
 * image of flat-coloured cells and registers it with ImageMgr under Font::TEXTURE_NAME, where load
 * finds it. Tests register the image before load. TearDown releases the font before clearing the
 * registry.
 */
#include "render/Font.h"

#include "render/Image2D.h"
#include "render/ImageMgr.h"
#include "render/PixelFormat.h"

#include "app/Extensions.h"
#include "support/GLTestContext.h"

namespace {

// Cell (column, row) of the synthetic font has this opaque colour.
uint32_t cellColour(int column, int row)
{
    // Red comes from the column and green from the row, each as index * 16 + 8, with blue 0x80 and
    // alpha 0xff. For example, column 15, row 2 gives red 248, green 40, blue 128, so every cell
    // differs in red or green.
    return uint32_t(column * 16 + 8) << 24 | uint32_t(row * 16 + 8) << 16 | 0x80ffu;
}

class FontTest : public GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        // Extension entry points are loaded only on the first test's setup, and later tests reuse
        // them.
        static bool loaded = false;
        if (!loaded) {
            initExtensions();
            loaded = true;
        }
        mgr.clear();
    }
    void TearDown() override
    {
        // The font holds a reference to the registered image, so its handle is dropped before the
        // registry is cleared.
        Font::instance->release();
        mgr.clear();
        GLTest::TearDown();
    }

    // A 512 by 512 picture of 16 by 16 flat cells, registered under the font's alias.
    Image2D* registerFont()
    {
        Image2D* image = new Image2D;
        image->allocate(512, 512, PF_RGBA);
        // Each cell is 512 / 32 = 16 per side, and each is 32 pixels square and one colour, so any
        // sample inside a cell gives that exact colour.
        for (int y = 0; y < 512; ++y)
            for (int x = 0; x < 512; ++x)
                image->setPixel(cellColour(x / 32, y / 32), x, y);
        ImageState state;
        // Nearest filtering and GL_REPLACE keep texels unmixed with neighbours or the vertex
        // colour, so readback matches within 1.
        state.setMagFilter(GL_NEAREST);
        state.setMinFilter(GL_NEAREST);
        state.setEnvMode(GL_REPLACE);
        image->setState(state);
        image->setName("data/fnt/font.tga");
        image->setAlias(Font::TEXTURE_NAME);
        mgr.addImage(image);
        return image;
    }

    // The window pixel under overlay point (x, y) of the 640 by 480 space.
    RGBA at(float x, float y)
    {
        // The font draws in a 640 by 480 space, so overlay coordinates are scaled to the test
        // window's pixels.
        return readPixel(int(x * GLTestContext::WIDTH / 640.0f), int(y * GLTestContext::HEIGHT / 480.0f));
    }

    void expectCell(float x, float y, int column, int row)
    {
        uint32_t c = cellColour(column, row);
        RGBA got = at(x, y);
        // A tolerance of 1 per channel allows for rounding in the framebuffer conversion.
        EXPECT_NEAR(got.r, int(c >> 24), 1) << "cell " << column << "," << row;
        EXPECT_NEAR(got.g, int((c >> 16) & 0xff), 1) << "cell " << column << "," << row;
        EXPECT_NEAR(got.b, int((c >> 8) & 0xff), 1) << "cell " << column << "," << row;
    }

    ImageMgr& mgr = *ImageMgr::instance;
    Font& font = *Font::instance;
};

TEST_F(FontTest, PrintedCharactersShowTheirCells)
{
    Image2D* image = registerFont();
    ASSERT_TRUE(font.load());
    // A second load returns false while a glyph image is already held.
    EXPECT_FALSE(font.load()) << "loads only while empty";
    EXPECT_EQ(image->refCount, 3) << "registry, handle, the lookup's surplus";

    font.begin();
    font.printf(100, 200, "!A%d", 0);
    font.end();

    // '!' is cell 0 (top-left); 'A' (65) is cell 32: column 0, row 2; '0' is cell 15.
    expectCell(100 + 8, 200 + 10, 0, 0);
    // Glyphs advance 15 units ('!' at 100, 'A' at 115, '0' at 130), so probing 8 right and 10 down
    // lands inside each glyph.
    expectCell(115 + 8, 200 + 10, 0, 2);
    expectCell(130 + 8, 200 + 10, 15, 0);
    // The glyph stands upright: its top edge shows the cell's first rows.
    expectCell(100 + 8, 200 + 19, 0, 0);
    // Six units above the line lies outside every glyph, so the cleared black background shows.
    RGBA outside = at(100 + 8, 200 - 6);
    EXPECT_EQ(outside.r, 0);
    EXPECT_EQ(outside.g, 0);

    // After end, depth writes and the modelview matrix mode must be as they were before begin.
    GLint depthMask = 0, mode = 0;
    glGetIntegerv(GL_DEPTH_WRITEMASK, &depthMask);
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(depthMask, GL_TRUE);
    EXPECT_EQ(mode, GL_MODELVIEW);
    EXPECT_FALSE(glIsEnabled(GL_BLEND)) << "the enable bits are restored";
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));

    EXPECT_TRUE(font.release());
    EXPECT_FALSE(font.isLoaded());
    // Release reports false once nothing is held.
    EXPECT_FALSE(font.release());
    EXPECT_EQ(mgr.imageCount(), 1) << "a found image stays until clear";
}

TEST_F(FontTest, WithoutTheGlyphImageNothingIsDrawnAndTheStateIsRestored)
{
    // With no registered image, load fails. Begin, printf, drawString and end must then draw
    // nothing, leave the projection matrix unchanged and raise no GL error.
    EXPECT_FALSE(font.load());
    GLdouble before[16], after[16];
    glGetDoublev(GL_PROJECTION_MATRIX, before);
    font.begin();
    font.printf(0, 0, "%s", "AAAA");
    font.drawString(0, 0, "AAAA");
    font.end();
    glGetDoublev(GL_PROJECTION_MATRIX, after);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(before[i], after[i]);
    RGBA pixel = at(20, 10);
    EXPECT_EQ(pixel.r, 0);
    EXPECT_EQ(pixel.g, 0);
    EXPECT_TRUE(takeGLErrors().empty());
}

} // namespace
