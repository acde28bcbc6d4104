/*
 * Tests that TgaReader turns TGA bytes, given as a buffer or as the same bytes written to a
 * temporary file, into RGB images. cases() builds a table in which each file comes with whether it
 * loads, its size, some expected pixels packed as 0xRRGGBB, and the message-box text expected on
 * stderr or none. The main test runs every case both ways and captures stderr around each single
 * load to match "MESSAGEBOX [TGA] " lines. Two shorter tests check that the one-dimensional loader
 * takes the first stored row, and that missing files or an empty buffer give null.
 */
#include "render/Image1D.h"
#include "render/Image2D.h"
#include "render/PixelFormat.h"
#include "render/TgaReader.h"

#include "ImageFixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

using fixtures::Bytes;
using fixtures::TgaHeader;

namespace {

// A probe into a decoded image: coordinates with y counted from the top, and the expected value
// packed as rgb() packs it.
struct Pixel {
    int x, y;
    uint32_t rgb;
};

// When loads is false, width, height and pixels stay zero or empty and only the message is
// checked.
struct TgaCase {
    const char* name;
    Bytes file;
    bool loads;
    int width, height;
    std::vector<Pixel> pixels; // read as RGB
    const char* message;       // expected message box text, or null for none
};

// Sets only the image type, bits per pixel and size; every other header field keeps the TgaHeader
// default.
TgaHeader header(uint8_t type, uint8_t depth, uint16_t w, uint16_t h)
{
    TgaHeader hd;
    hd.imageType = type;
    hd.depth = depth;
    hd.width = w;
    hd.height = h;
    return hd;
}

// Depth is fixed at 8 because each pixel is a palette index; the map type, entry count and entry
// width describe the palette that follows the header.
TgaHeader paletted(uint8_t type, uint16_t length, uint8_t bits, uint16_t w, uint16_t h)
{
    TgaHeader hd = header(type, 8, w, h);
    hd.colourMapType = 1;
    hd.paletteLength = length;
    hd.paletteBits = bits;
    return hd;
}

// Palette of n entries, stored blue, green, red: entry i is (i, 2i, 3i) in RGB.
Bytes palette(int n)
{
    Bytes p;
    for (int i = 0; i < n; ++i) {
        // Blue is written first, so entry i reads back as (i, 2i, 3i); uint8_t wraps, so entry 255
        // gives green 510 & 0xff = 254 and blue 765 & 0xff = 253.
        p.push_back(uint8_t(3 * i));
        p.push_back(uint8_t(2 * i));
        p.push_back(uint8_t(i));
    }
    return p;
}

// The first n bytes of a file.
Bytes cut(const Bytes& file, size_t n)
{
    // std::min keeps a cut longer than the file from reading past its end; cut(file, 100) of a
    // 60-byte file returns all 60 bytes.
    return Bytes(file.begin(), file.begin() + std::min(n, file.size()));
}

uint32_t rgb(int r, int g, int b)
{
    // For example, rgb(9, 8, 7) is 0x090807.
    return uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

std::vector<TgaCase> cases()
{
    std::vector<TgaCase> c;
    // 2x2, stored bottom row first: blue, green, red per pixel.
    Bytes raw24 = { 1, 2, 3, 4, 5, 6, /* top row: */ 7, 8, 9, 10, 11, 12 };
    // The last stored row lands at y = 0, so bytes 7, 8, 9 stored blue first become rgb(9, 8, 7)
    // at the top left.
    c.push_back({ "raw 24-bit, rows bottom-up", fixtures::tga(header(2, 24, 2, 2), {}, raw24), true, 2, 2,
        { { 0, 0, rgb(9, 8, 7) }, { 1, 0, rgb(12, 11, 10) }, { 0, 1, rgb(3, 2, 1) }, { 1, 1, rgb(6, 5, 4) } },
        nullptr });
    TgaHeader topLeft = header(2, 24, 2, 2);
    topLeft.descriptor = 0x20;
    // Descriptor 0x20 changes nothing here: the expected pixels are the same as in the bottom-up
    // case.
    c.push_back({ "top-left origin bit still read bottom-up", fixtures::tga(topLeft, {}, raw24), true, 2, 2,
        { { 0, 0, rgb(9, 8, 7) }, { 0, 1, rgb(3, 2, 1) } }, nullptr });
    TgaHeader withId = header(2, 24, 2, 2);
    withId.idLength = 5;
    // The expected pixel matches the layout without an id, so the five id bytes are never read as
    // pixels.
    c.push_back({ "id bytes skipped", fixtures::tga(withId, {}, raw24), true, 2, 2, { { 0, 1, rgb(3, 2, 1) } },
        nullptr });
    TgaHeader mapped = header(2, 24, 2, 2);
    mapped.colourMapType = 1;
    mapped.paletteLength = 2;
    mapped.paletteBits = 24;
    c.push_back({ "true colour with a colour map skips it", fixtures::tga(mapped, palette(2), raw24), true, 2, 2,
        { { 0, 1, rgb(3, 2, 1) } }, nullptr });
    // The fourth byte, 99, is dropped and does not show up in the RGB value.
    c.push_back({ "raw 32-bit", fixtures::tga(header(2, 32, 1, 1), {}, { 30, 20, 10, 99 }), true, 1, 1,
        { { 0, 0, rgb(10, 20, 30) } }, nullptr });
    // The two bytes are little-endian with 5 bits per channel, shifted left by 3: 0x7FFF has 31 in
    // each channel, giving 248, and 0x001F sets only blue.
    c.push_back({ "raw 16-bit 0x7FFF and 0x001F",
        fixtures::tga(header(2, 16, 2, 1), {}, { 0xff, 0x7f, 0x1f, 0x00 }), true, 2, 1,
        { { 0, 0, rgb(248, 248, 248) }, { 1, 0, rgb(0, 0, 248) } }, nullptr });
    // 0x81 is a run of 2 pixels. The value 0xFC00 has its top bit dropped, leaving 31 in red only,
    // which gives rgb(248, 0, 0).
    c.push_back({ "run-length 16-bit, top bit dropped",
        fixtures::tga(header(10, 16, 2, 1), {}, { 0x81, 0x00, 0xfc }), true, 2, 1,
        { { 0, 0, rgb(248, 0, 0) }, { 1, 0, rgb(248, 0, 0) } }, nullptr });
    // The low 7 bits plus 1 give 6 pixels, which fill the 3x2 image across both rows.
    c.push_back({ "run packet 0x85 repeats 6 pixels across rows",
        fixtures::tga(header(10, 24, 3, 2), {}, { 0x85, 1, 2, 3 }), true, 3, 2,
        { { 0, 0, rgb(3, 2, 1) }, { 2, 1, rgb(3, 2, 1) } }, nullptr });
    // The first three literal pixels fill the bottom stored row, which is y = 1.
    c.push_back({ "raw packet 0x05 copies 6 pixels",
        fixtures::tga(header(10, 24, 3, 2), {},
            { 0x05, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5, 6, 6, 6 }),
        true, 3, 2, { { 0, 1, rgb(1, 1, 1) }, { 2, 1, rgb(3, 3, 3) }, { 0, 0, rgb(4, 4, 4) }, { 2, 0, rgb(6, 6, 6) } },
        nullptr });
    // The run of 4 fills the bottom row and spills into (0,0); the raw packet of 2 then fills the
    // rest of the top row.
    c.push_back({ "32-bit packets crossing a row end",
        fixtures::tga(header(10, 32, 3, 2), {}, { 0x83, 9, 8, 7, 255, 0x01, 1, 2, 3, 255, 4, 5, 6, 255 }), true, 3,
        2, { { 0, 1, rgb(7, 8, 9) }, { 0, 0, rgb(7, 8, 9) }, { 1, 0, rgb(3, 2, 1) }, { 2, 0, rgb(6, 5, 4) } },
        nullptr });
    // 0xff asks for 128 pixels in a 2-pixel picture; the surplus is cut off and the load still
    // succeeds.
    c.push_back({ "packet running past the picture is cut",
        fixtures::tga(header(10, 24, 2, 1), {}, { 0xff, 1, 2, 3 }), true, 2, 1, { { 1, 0, rgb(3, 2, 1) } },
        nullptr });
    // Index 1 maps to entry 1, which is rgb(1, 2, 3); index 0 maps to black.
    c.push_back({ "8-bit colour-mapped, 2 entries",
        fixtures::tga(paletted(1, 2, 24, 2, 1), palette(2), { 1, 0 }), true, 2, 1,
        { { 0, 0, rgb(1, 2, 3) }, { 1, 0, rgb(0, 0, 0) } }, nullptr });
    c.push_back({ "8-bit colour-mapped, 256 entries",
        fixtures::tga(paletted(1, 256, 24, 2, 1), palette(256), { 255, 80 }), true, 2, 1,
        { { 0, 0, rgb(255, 510 & 0xff, 765 & 0xff) }, { 1, 0, rgb(80, 160, 240) } }, nullptr });
    // Type 9 is run-length colour-mapped: 0x81 repeats index 3 twice, then 0x00 carries one
    // literal index 2.
    c.push_back({ "8-bit colour-mapped run-length",
        fixtures::tga(paletted(9, 4, 24, 3, 1), palette(4), { 0x81, 3, 0x00, 2 }), true, 3, 1,
        { { 0, 0, rgb(3, 6, 9) }, { 1, 0, rgb(3, 6, 9) }, { 2, 0, rgb(2, 4, 6) } }, nullptr });
    // Greyscale types 3 and 11 load nothing and show no message.
    c.push_back({ "8-bit grey: no image, no message", fixtures::tga(header(3, 8, 2, 1), {}, { 1, 2 }), false, 0, 0,
        {}, nullptr });
    c.push_back({ "8-bit grey run-length: no image", fixtures::tga(header(11, 8, 2, 1), {}, { 0x81, 7 }), false, 0,
        0, {}, nullptr });
    c.push_back({ "16-bit grey: no image", fixtures::tga(header(3, 16, 1, 1), {}, { 1, 2 }), false, 0, 0, {},
        nullptr });
    c.push_back({ "32-bit palette refused", fixtures::tga(paletted(1, 1, 32, 1, 1), { 1, 2, 3, 4 }, { 0 }), false,
        0, 0, {}, "Only 24bit paletted images are supported." });
    c.push_back({ "colour-mapped type without a map", fixtures::tga(header(1, 8, 1, 1), {}, { 0 }), false, 0, 0, {},
        "Only 24bit paletted images are supported." });
    c.push_back({ "unknown image type", fixtures::tga(header(5, 24, 1, 1), {}, { 1, 2, 3 }), false, 0, 0, {},
        "Unsupported image type." });
    c.push_back({ "unknown depth", fixtures::tga(header(2, 15, 1, 1), {}, { 1, 2 }), false, 0, 0, {},
        "Unsupported image depth." });
    // Malformed files: refused without reading outside the bytes.
    c.push_back({ "truncated header", Bytes(10, 0), false, 0, 0, {}, nullptr });
    TgaHeader longId = header(2, 24, 1, 1);
    longId.idLength = 200;
    Bytes idPastEnd = fixtures::tga(longId, {}, { 1, 2, 3 });
    // Sixty bytes leave fewer than the 200 id bytes the header announces.
    idPastEnd.resize(60);
    c.push_back({ "id bytes past the end", idPastEnd, false, 0, 0, {}, nullptr });
    // A 2x2 24-bit picture needs 12 pixel bytes; only 11 are given.
    c.push_back({ "truncated raw pixels", fixtures::tga(header(2, 24, 2, 2), {}, Bytes(11, 1)), false, 0, 0, {},
        nullptr });
    // The run needs 3 colour bytes but gets 2.
    c.push_back({ "truncated run-length packet", fixtures::tga(header(10, 24, 4, 1), {}, { 0x83, 1, 2 }), false, 0,
        0, {}, nullptr });
    // The run covers 2 of the 4 pixels, then the data ends.
    c.push_back({ "run-length data ending early", fixtures::tga(header(10, 24, 4, 1), {}, { 0x81, 1, 2, 3 }), false,
        0, 0, {}, nullptr });
    // A palette of 256 three-byte entries needs 768 bytes; 30 are given.
    c.push_back({ "truncated palette", fixtures::tga(paletted(1, 256, 24, 1, 1), palette(10), {}), false, 0, 0, {},
        nullptr });
    // Index 2 is past a 2-entry palette.
    c.push_back({ "palette index past the palette", fixtures::tga(paletted(1, 2, 24, 2, 1), palette(2), { 0, 2 }),
        false, 0, 0, {}, nullptr });
    c.push_back({ "side above the bound", fixtures::tga(header(2, 24, 20000, 1), {}, Bytes(30, 0)), false, 0, 0, {},
        nullptr });
    c.push_back({ "zero width", fixtures::tga(header(2, 24, 0, 4), {}, {}), false, 0, 0, {}, nullptr });
    // Cut short after the header: the header alone decides the message, as
    // for a whole file; without one, a cut file is refused silently.
    const char* paletteMessage = "Only 24bit paletted images are supported.";
    TgaHeader unmappedId = header(1, 8, 1, 1);
    unmappedId.idLength = 200;
    // 40 bytes end inside the 200 id bytes, but the header alone already rules out this type, so
    // the message still appears.
    c.push_back({ "colour-mapped without a map, cut inside the id",
        cut(fixtures::tga(unmappedId, {}, { 0 }), 40), false, 0, 0, {}, paletteMessage });
    TgaHeader wideEntriesId = paletted(9, 2, 32, 1, 1);
    wideEntriesId.idLength = 255;
    // Nineteen bytes are the header plus one id byte; 32-bit entries are refused on the header
    // alone.
    c.push_back({ "run-length 32-bit palette, cut inside the id",
        cut(fixtures::tga(wideEntriesId, palette(2), { 0x80, 0 }), 19), false, 0, 0, {}, paletteMessage });
    c.push_back({ "colour-mapped without a map, header only", cut(fixtures::tga(header(1, 8, 4, 4), {}, {}), 18),
        false, 0, 0, {}, paletteMessage });
    c.push_back({ "16-bit palette, cut inside the palette",
        cut(fixtures::tga(paletted(1, 256, 16, 1, 1), Bytes(512, 0), { 0 }), 100), false, 0, 0, {},
        paletteMessage });
    TgaHeader unknownTypeId = header(5, 24, 1, 1);
    unknownTypeId.idLength = 100;
    c.push_back({ "unknown image type, cut inside the id", cut(fixtures::tga(unknownTypeId, {}, { 1, 2, 3 }), 30),
        false, 0, 0, {}, "Unsupported image type." });
    TgaHeader unknownDepthMapped = header(2, 15, 1, 1);
    unknownDepthMapped.colourMapType = 1;
    unknownDepthMapped.paletteLength = 256;
    unknownDepthMapped.paletteBits = 24;
    c.push_back({ "unknown depth, cut inside the colour map",
        cut(fixtures::tga(unknownDepthMapped, palette(256), { 1, 2 }), 50), false, 0, 0, {},
        "Unsupported image depth." });
    TgaHeader goodPaletteId = paletted(1, 2, 24, 2, 1);
    goodPaletteId.idLength = 50;
    // This header is acceptable, so the cut file is refused without a message.
    c.push_back({ "24-bit palette, cut inside the id", cut(fixtures::tga(goodPaletteId, palette(2), { 1, 0 }), 40),
        false, 0, 0, {}, nullptr });
    // Seventeen bytes hold no whole header, so the file is refused silently.
    c.push_back({ "header cut one byte short", cut(fixtures::tga(header(1, 8, 1, 1), {}, { 0 }), 17), false, 0, 0,
        {}, nullptr });
    return c;
}

class TgaReaderTest : public ::testing::Test {
protected:
    // The variable is set before every test, since each load in these tests may report through the
    // message box.
    void SetUp() override { setenv("DEMO_HEADLESS", "1", 1); }
    TgaReader reader;
    TempDir dir;
};

TEST_F(TgaReaderTest, DecodesEveryCaseFromFileAndBuffer)
{
    for (const TgaCase& c : cases()) {
        // The same bytes are written to case.tga on every pass, overwriting the last case, so both
        // paths decode identical input.
        for (bool fromFile : { false, true }) {
            SCOPED_TRACE(std::string(c.name) + (fromFile ? " (file)" : " (buffer)"));
            std::string path = dir.write("case.tga", fixtures::str(c.file));
            ::testing::internal::CaptureStderr();
            std::unique_ptr<Image2D> image(fromFile ? reader.load2D(path, PF_RGB)
                                                    : reader.load2D(c.file.data(), c.file.size(), PF_RGB));
            std::string err = ::testing::internal::GetCapturedStderr();
            if (c.message)
                EXPECT_NE(err.find(std::string("MESSAGEBOX [TGA] ") + c.message), std::string::npos) << err;
            else
                EXPECT_EQ(err.find("MESSAGEBOX"), std::string::npos) << err;
            // ASSERT stops the case on an unexpected result; refused cases go on to the next case.
            ASSERT_EQ(image != nullptr, c.loads);
            if (!image)
                continue;
            EXPECT_EQ(image->getWidth(), c.width);
            EXPECT_EQ(image->getHeight(), c.height);
            EXPECT_EQ(image->getFormat(), PF_RGB);
            for (const Pixel& p : c.pixels) {
                // A sentinel value makes a pixel the reader never wrote fail the comparison.
                uint32_t value = 0xdeadbeef;
                image->getPixel(value, p.x, p.y);
                EXPECT_EQ(value, p.rgb) << "pixel " << p.x << "," << p.y;
            }
        }
    }
}

TEST_F(TgaReaderTest, OneDimensionalTakesTheFirstStoredRow)
{
    // The bottom stored row is 1..6 as blue, green, red; the loader keeps it and stores each pixel
    // as 3, 2, 1 and 6, 5, 4.
    Bytes raw24 = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 };
    Bytes file = fixtures::tga(header(2, 24, 2, 2), {}, raw24);
    std::string path = dir.write("row.tga", fixtures::str(file));
    for (bool fromFile : { false, true }) {
        std::unique_ptr<Image1D> image(fromFile ? reader.load1D(path, PF_RGB)
                                                : reader.load1D(file.data(), file.size(), PF_RGB));
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->getWidth(), 2);
        const uint8_t expected[] = { 3, 2, 1, 6, 5, 4 };
        EXPECT_EQ(Bytes(image->getPixels(), image->getPixels() + 6), Bytes(expected, expected + 6));
    }
    // One byte short of the 12 pixel bytes, the one-dimensional load returns null.
    Bytes truncated(file.begin(), file.end() - 1);
    EXPECT_EQ(reader.load1D(truncated.data(), truncated.size(), PF_RGB), nullptr);
}

TEST_F(TgaReaderTest, MissingFileAndEmptyBufferFail)
{
    EXPECT_EQ(reader.load2D(dir.file("missing.tga"), PF_RGB), nullptr);
    EXPECT_EQ(reader.load2D(nullptr, 0, PF_RGB), nullptr);
    // The 3D loader also returns null for a missing file.
    EXPECT_EQ(reader.load3D(dir.file("missing.tga"), PF_RGB), nullptr);
}

} // namespace
