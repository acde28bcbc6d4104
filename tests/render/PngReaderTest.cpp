/*
 * Checks PngReader on PNGs built from PngSpec: palettes with and without transparency, 2-bit grey,
 * grey with alpha, 16-bit channels and interlacing. Each case must decode to RGBA, top row first,
 * from a buffer and from a file. A 1D load takes the top row of plain and interlaced pictures.
 * Damaged or oversized files give null from every entry point. The fixture gives each test a fresh
 * reader and TempDir.
 */
#include "render/Image1D.h"
#include "render/Image2D.h"
#include "render/PixelFormat.h"
#include "render/PngReader.h"

#include "ImageFixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <png.h>

#include <memory>

using fixtures::Bytes;
using fixtures::PngSpec;

namespace {

struct PngCase {
    const char* name;
    PngSpec spec;
    Bytes expectedRgba; // top row first, 4 bytes per pixel
};

// Palette, transparency and interlacing keep PngSpec's defaults; callers set them afterwards.
PngSpec spec(int w, int h, int depth, int type, Bytes rows)
{
    PngSpec s;
    s.width = w;
    s.height = h;
    s.bitDepth = depth;
    s.colourType = type;
    s.rows = rows;
    return s;
}

std::vector<PngCase> cases()
{
    std::vector<PngCase> c;
    PngSpec pal = spec(3, 1, 8, PNG_COLOR_TYPE_PALETTE, { 0, 1, 2 });
    pal.palette = { 10, 20, 30, 40, 50, 60, 70, 80, 90 };
    // Two transparency entries for three palette entries: entry 0 gets alpha 0, entry 1 gets 128,
    // entry 2 gets 255.
    pal.transparency = { 0, 128 }; // entry 2 stays opaque
    c.push_back({ "palette with transparency", pal, { 10, 20, 30, 0, 40, 50, 60, 128, 70, 80, 90, 255 } });
    // 0x10 holds two 4-bit indices, high nibble first: pixel 0 is entry 1 (4, 5, 6) and pixel 1 is
    // entry 0 (1, 2, 3).
    PngSpec pal4 = spec(2, 1, 4, PNG_COLOR_TYPE_PALETTE, { 0x10 });
    pal4.palette = { 1, 2, 3, 4, 5, 6 };
    c.push_back({ "4-bit palette without transparency", pal4, { 4, 5, 6, 255, 1, 2, 3, 255 } });
    // 2-bit grey: the four levels 0..3 in one byte.
    c.push_back({ "2-bit grey", spec(4, 1, 2, PNG_COLOR_TYPE_GRAY, { 0x1b }),
        { 0, 0, 0, 255, 85, 85, 85, 255, 170, 170, 170, 255, 255, 255, 255, 255 } });
    // Grey is copied into red, green and blue, and alpha is kept.
    c.push_back({ "grey with alpha", spec(1, 2, 8, PNG_COLOR_TYPE_GRAY_ALPHA, { 7, 200, 9, 100 }),
        { 7, 7, 7, 200, 9, 9, 9, 100 } });
    // 16-bit channels keep their high bytes.
    c.push_back({ "16-bit RGB", spec(1, 1, 16, PNG_COLOR_TYPE_RGB, { 0x12, 0xff, 0x34, 0x00, 0x56, 0x80 }),
        { 0x12, 0x34, 0x56, 255 } });
    c.push_back({ "16-bit RGBA",
        spec(1, 1, 16, PNG_COLOR_TYPE_RGB_ALPHA, { 1, 0, 2, 0, 3, 0, 4, 0 }), { 1, 2, 3, 4 } });
    // Interlaced: 9 by 9 so every pass has pixels.
    PngSpec inter = spec(9, 9, 8, PNG_COLOR_TYPE_RGB, fixtures::pattern(9, 9));
    inter.interlaced = true;
    Bytes interRgba;
    // The expected RGBA is the RGB pattern with 255 appended after every third byte.
    for (size_t i = 0; i < inter.rows.size(); i += 3) {
        interRgba.insert(interRgba.end(), inter.rows.begin() + long(i), inter.rows.begin() + long(i) + 3);
        interRgba.push_back(255);
    }
    c.push_back({ "interlaced", inter, interRgba });
    return c;
}

class PngReaderTest : public ::testing::Test {
protected:
    PngReader reader;
    TempDir dir;
};

TEST_F(PngReaderTest, DecodesEveryCaseFromFileAndBuffer)
{
    for (const PngCase& c : cases()) {
        Bytes file = fixtures::png(c.spec);
        std::string path = dir.write("case.png", fixtures::str(file));
        for (bool fromFile : { false, true }) {
            SCOPED_TRACE(std::string(c.name) + (fromFile ? " (file)" : " (buffer)"));
            std::unique_ptr<Image2D> image(fromFile ? reader.load2D(path, PF_RGBA)
                                                    : reader.load2D(file.data(), file.size(), PF_RGBA));
            ASSERT_NE(image, nullptr);
            EXPECT_EQ(image->getWidth(), c.spec.width);
            EXPECT_EQ(image->getHeight(), c.spec.height);
            const uint8_t* px = image->getPixels();
            EXPECT_EQ(Bytes(px, px + c.expectedRgba.size()), c.expectedRgba);
        }
    }
}

TEST_F(PngReaderTest, OneDimensionalTakesTheTopRow)
{
    for (bool interlaced : { false, true }) {
        // 9 by 4 RGB, so the top row is 9 * 3 = 27 bytes, with and without interlacing.
        PngSpec s = spec(9, 4, 8, PNG_COLOR_TYPE_RGB, fixtures::pattern(9, 4));
        s.interlaced = interlaced;
        Bytes file = fixtures::png(s);
        std::unique_ptr<Image1D> image(reader.load1D(file.data(), file.size(), PF_RGB));
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->getWidth(), 9);
        EXPECT_EQ(Bytes(image->getPixels(), image->getPixels() + 27), Bytes(s.rows.begin(), s.rows.begin() + 27));
    }
}

TEST_F(PngReaderTest, MalformedFilesFail)
{
    Bytes good = fixtures::png(spec(16, 16, 8, PNG_COLOR_TYPE_RGB, fixtures::pattern(16, 16)));
    struct Bad {
        const char* name;
        Bytes bytes;
    };
    Bytes badSignature = good;
    badSignature[1] = 'Q';
    Bytes badCrc = good;
    // Byte 30 lies in the IHDR chunk's CRC (8 signature bytes, 8 length and type bytes, 13 data
    // bytes), so the stored checksum no longer matches.
    badCrc[30] ^= 0x55; // inside the IHDR chunk
    std::vector<Bad> bad = {
        { "empty", {} },
        { "signature only", Bytes(good.begin(), good.begin() + 8) },
        { "truncated header", Bytes(good.begin(), good.begin() + 20) },
        { "truncated data", Bytes(good.begin(), good.begin() + long(good.size()) - 20) },
        { "bad signature", badSignature },
        { "damaged header", badCrc },
        { "side above the bound", fixtures::png(spec(20000, 1, 1, PNG_COLOR_TYPE_GRAY, {})) },
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        std::string path = dir.write("bad.png", fixtures::str(b.bytes));
        EXPECT_EQ(reader.load2D(b.bytes.data(), b.bytes.size(), PF_RGB), nullptr);
        EXPECT_EQ(reader.load1D(b.bytes.data(), b.bytes.size(), PF_RGB), nullptr);
        EXPECT_EQ(reader.load2D(path, PF_RGB), nullptr);
    }
    // A file that does not exist must give null as well.
    EXPECT_EQ(reader.load2D(dir.file("missing.png"), PF_RGB), nullptr);
}

} // namespace
