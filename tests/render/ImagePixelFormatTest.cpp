/*
 * Checks pixel packing and the pixel format table without a GL context, then checks that the TGA,
 * PNG and JPEG readers turn decoded pixels into each format. Packing writes a 32-bit value's low
 * bytes most significant first, for the format's byte count; BGR and BGRA have no packing and stay
 * zero. The reader tests start from one known pixel, then move to a 23 by 3 picture. For the wider
 * picture, tableBytes rebuilds the bytes expected per pixel, so whole files can be compared.
 */
#include "render/CubeMapImage.h"
#include "render/Image1D.h"
#include "render/Image2D.h"
#include "render/JpegReader.h"
#include "render/PixelFormat.h"
#include "render/PngReader.h"
#include "render/TgaReader.h"

#include "ImageFixtures.h"

#include <gtest/gtest.h>

#include <png.h>

#include <memory>

using fixtures::Bytes;

namespace {

TEST(PixelFormat, PackingWritesTheValueMostSignificantByteFirst)
{
    struct Row {
        int format;
        Bytes bytes; // of 0x11223344
    };
    const Row rows[] = {
        { PF_RED, { 0x44 } },
        { PF_GREEN, { 0x44 } },
        { PF_BLUE, { 0x44 } },
        { PF_ALPHA, { 0x44 } },
        { PF_LUMINANCE, { 0x44 } },
        { PF_INTENSITY, { 0x44 } },
        { PF_LUMINANCE_ALPHA, { 0x33, 0x44 } },
        { PF_RGB, { 0x22, 0x33, 0x44 } },
        { PF_RGBA, { 0x11, 0x22, 0x33, 0x44 } },
        { PF_BGRA, { 0, 0, 0, 0 } }, // nothing written
        { PF_BGR, { 0, 0, 0 } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(pixelFormatName(row.format));
        Image2D image;
        image.allocate(2, 2, row.format);
        ASSERT_EQ(image.getBytesPerPixel(), int(row.bytes.size()));
        image.setPixel(0x11223344u, 1, 1);
        // Pixel (1, 1) of a 2 by 2 image is index 3, so it starts at 3 times the byte count.
        const uint8_t* p = image.getPixels() + 3 * row.bytes.size();
        EXPECT_EQ(Bytes(p, p + row.bytes.size()), row.bytes);
        // The three earlier pixels must still be zero, which also shows that allocate zero-fills
        // the buffer.
        Bytes rest(image.getPixels(), image.getPixels() + 3 * row.bytes.size());
        EXPECT_EQ(rest, Bytes(rest.size(), 0)) << "only pixel (1, 1) is written";
        uint32_t back = 0;
        image.getPixel(back, 1, 1);
        if (row.format != PF_BGRA && row.format != PF_BGR) {
            // The mask keeps the low bytes that were stored; for 2 bytes, 0xffffffff >> 16 is
            // 0xffff, so 0x3344 is expected back.
            EXPECT_EQ(back, 0x11223344u & (0xffffffffu >> (32 - 8 * row.bytes.size())));
        }
    }
}

TEST(PixelFormat, TableOfSizesAndOpenGLFormats)
{
    EXPECT_EQ(pixelFormatGLInternalFormat(PF_RGB), GLenum(GL_RGB8));
    EXPECT_EQ(pixelFormatGLFormat(PF_RGB), GLenum(GL_RGB));
    EXPECT_EQ(pixelFormatGLInternalFormat(PF_RGBA), GLenum(GL_RGBA8));
    // 5 and PF_UNKNOWN both have no GL format and return 0.
    EXPECT_EQ(pixelFormatGLFormat(5), 0u);
    EXPECT_EQ(pixelFormatGLFormat(PF_UNKNOWN), 0u);
    // For depth, the byte count is the second argument, not a table value.
    EXPECT_EQ(pixelFormatBytes(PF_DEPTH_COMPONENT, 7), 7);
    EXPECT_EQ(pixelFormatBytes(PF_COMPRESSED_RGBA_DXT5, 0), 4);
    EXPECT_STREQ(pixelFormatName(PF_UNKNOWN), "UNKNOWN");

    Image1D oneD;
    oneD.allocate(3, PF_BGRA); // keeps the previous size, 0
    EXPECT_EQ(oneD.getBytesPerPixel(), 0);
    Image1D rgba;
    rgba.allocate(3, PF_RGBA);
    rgba.setPixel(0x01020304u, 2);
    // Pixel 2 at 4 bytes each starts at offset 8.
    EXPECT_EQ(Bytes(rgba.getPixels() + 8, rgba.getPixels() + 12), (Bytes { 1, 2, 3, 4 }));
}

TEST(PixelFormat, SetDataAndAllocateRefuseWhenABufferIsHeld)
{
    Image2D image;
    // A null buffer leaves the image with no pixels, so the next setData is still accepted.
    image.setData(2, 2, PF_RGB, nullptr);
    EXPECT_EQ(image.getPixels(), nullptr);
    uint8_t* first = new uint8_t[12]();
    image.setData(2, 2, PF_RGB, first);
    EXPECT_EQ(image.getPixels(), first);
    uint8_t* second = new uint8_t[4]();
    image.setData(1, 1, PF_RGBA, second); // refused: the caller keeps it
    EXPECT_EQ(image.getPixels(), first);
    EXPECT_EQ(image.getWidth(), 2);
    delete[] second;
    // allocate is refused too while a buffer is held, so the width stays 2.
    image.allocate(8, 8, PF_RGBA);
    EXPECT_EQ(image.getWidth(), 2);
}

TEST(PixelFormat, CubeFaceSetTwiceKeepsTheFirstButTakesTheFormat)
{
    Image2D first, second;
    first.allocate(1, 1, PF_RGB);
    second.allocate(1, 1, PF_RGBA);
    {
        CubeMapImage cube;
        EXPECT_TRUE(cube.setFace(0, Ref(&first)));
        // The slot already holds a face, so the second is refused and takes no reference, but the
        // cube's format still changes to the second face's.
        EXPECT_FALSE(cube.setFace(0, Ref(&second)));
        EXPECT_EQ(cube.getFace(0).get(), &first);
        EXPECT_EQ(cube.getFormat(), PF_RGBA);
        EXPECT_EQ(first.refCount, 1);
        EXPECT_EQ(second.refCount, 0);
        EXPECT_FALSE(cube.setFace(6, Ref(&first)));
    }
    // Destroying the cube drops the one reference it held on the first face.
    EXPECT_EQ(first.refCount, 0);
}

// One pixel R 0x11, G 0x22, B 0x33 (A 0x44 where the file has alpha), read
// in every format: the value each reader packs.
TEST(PixelFormat, ReadersPackEachFormatByTheChannelTable)
{
    Bytes tga32 = fixtures::tga(
        [] {
            fixtures::TgaHeader h;
            h.width = 1;
            h.height = 1;
            h.depth = 32;
            return h;
        }(),
        {}, { 0x33, 0x22, 0x11, 0x44 });
    Bytes tga24 = fixtures::tgaRgb(1, 1, { 0x11, 0x22, 0x33 });
    fixtures::PngSpec spec;
    spec.width = 1;
    spec.height = 1;
    spec.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    spec.rows = { 0x11, 0x22, 0x33, 0x44 };
    Bytes png = fixtures::png(spec);
    // A flat 8 by 8 JPEG; its decoded colour is whatever the library gives.
    Bytes flat;
    for (int i = 0; i < 64; ++i)
        flat.insert(flat.end(), { 0x11, 0x22, 0x33 });
    Bytes jpg = fixtures::jpeg(8, 8, flat, 100);
    int w, h;
    Bytes decoded = fixtures::decodeJpeg(jpg, w, h);
    // JPEG is lossy, so the expected JPEG values come from decoding the file, not from the bytes
    // that went in.
    uint32_t jr = decoded[0], jg = decoded[1], jb = decoded[2];

    TgaReader tga;
    PngReader pngReader;
    JpegReader jpeg;
    struct Row {
        int format;
        uint32_t tga32, tga24, png, jpeg;
    };
    // The table shows the mapping: luminance and intensity take blue; alpha falls back to red when
    // the file has none; LUMINANCE_ALPHA packs blue then alpha, except for JPEG, which packs red
    // then blue; RGBA fills alpha with 0xff when absent.
    const Row rows[] = {
        { PF_RED, 0x11, 0x11, 0x11, jr },
        { PF_GREEN, 0x22, 0x22, 0x22, jg },
        { PF_BLUE, 0x33, 0x33, 0x33, jb },
        { PF_LUMINANCE, 0x33, 0x33, 0x33, jb },
        { PF_INTENSITY, 0x33, 0x33, 0x33, jb },
        { PF_ALPHA, 0x44, 0x11, 0x44, jr },
        { PF_LUMINANCE_ALPHA, 0x3344, 0x3311, 0x3344, jr * 256 + jb },
        { PF_RGB, 0x112233, 0x112233, 0x112233, jr << 16 | jg << 8 | jb },
        { PF_RGBA, 0x11223344, 0x112233ff, 0x11223344, (jr << 24 | jg << 16 | jb << 8) + 255 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(pixelFormatName(row.format));
        struct Source {
            ImageReader& reader;
            const Bytes& file;
            uint32_t expected;
        };
        const Source sources[] = { { tga, tga32, row.tga32 }, { tga, tga24, row.tga24 },
            { pngReader, png, row.png }, { jpeg, jpg, row.jpeg } };
        for (const Source& s : sources) {
            std::unique_ptr<Image2D> image(s.reader.load2D(s.file.data(), s.file.size(), row.format));
            ASSERT_NE(image, nullptr);
            EXPECT_EQ(image->getFormat(), row.format);
            uint32_t value = 0;
            image->getPixel(value, 0, 0);
            EXPECT_EQ(value, s.expected) << s.reader.getExtension();
        }
    }
    // A format without a packing leaves the buffer zero.
    std::unique_ptr<Image2D> bgra(tga.load2D(tga32.data(), tga32.size(), PF_BGRA));
    ASSERT_NE(bgra, nullptr);
    EXPECT_EQ(Bytes(bgra->getPixels(), bgra->getPixels() + 4), Bytes(4, 0));
}

// The value of one decoded pixel in a format, packed, by the channel table.
Bytes tableBytes(int format, uint32_t r, uint32_t g, uint32_t b, int a, bool jpegOrder)
{
    // A negative a means the source has no alpha, so red stands in for alpha, and RGBA later uses
    // 255.
    uint32_t alphaOrRed = a >= 0 ? uint32_t(a) : r;
    switch (format) {
    case PF_RED: return { uint8_t(r) };
    case PF_GREEN: return { uint8_t(g) };
    case PF_BLUE:
    case PF_LUMINANCE:
    case PF_INTENSITY: return { uint8_t(b) };
    case PF_ALPHA: return { uint8_t(alphaOrRed) };
    case PF_LUMINANCE_ALPHA:
        // jpegOrder selects the JPEG reader's red-then-blue packing instead of blue then alpha.
        return jpegOrder ? Bytes { uint8_t(r), uint8_t(b) } : Bytes { uint8_t(b), uint8_t(alphaOrRed) };
    case PF_RGB: return { uint8_t(r), uint8_t(g), uint8_t(b) };
    case PF_RGBA: return { uint8_t(r), uint8_t(g), uint8_t(b), uint8_t(a >= 0 ? a : 255) };
    // BGR, BGRA and any other format give an empty result, which tells the caller to expect zeros.
    default: return {};
    }
}

// Every pixel of a picture wide enough for whole runs and a remainder, in
// every format the readers fill: rows top first, the table per pixel.
TEST(PixelFormat, ReadersConvertEveryPixelOfAWidePicture)
{
    const int w = 23, h = 3;
    Bytes rgb = fixtures::pattern(w, h);
    Bytes rgba;
    for (size_t i = 0; i < rgb.size(); i += 3)
        rgba.insert(rgba.end(), { rgb[i], rgb[i + 1], rgb[i + 2], uint8_t(i * 5) });
    fixtures::TgaHeader h32;
    h32.width = w;
    h32.height = h;
    h32.depth = 32;
    Bytes stored32; // blue, green, red, alpha, bottom row first
    for (int k = 0; k < h; ++k)
        for (int x = 0; x < w; ++x) {
            // TGA stores the bottom row first, so stored row k holds picture row h - 1 - k.
            const uint8_t* p = &rgba[(size_t(h - 1 - k) * w + x) * 4];
            stored32.insert(stored32.end(), { p[2], p[1], p[0], p[3] });
        }
    fixtures::PngSpec pngRgb;
    pngRgb.width = w;
    pngRgb.height = h;
    pngRgb.rows = rgb;
    fixtures::PngSpec pngRgba = pngRgb;
    pngRgba.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    pngRgba.rows = rgba;
    Bytes jpg = fixtures::jpeg(w, h, rgb, 100);
    int jw, jh;
    Bytes jpgDecoded = fixtures::decodeJpeg(jpg, jw, jh);

    TgaReader tga;
    PngReader png;
    JpegReader jpeg;
    struct Source {
        const char* name;
        ImageReader& reader;
        Bytes file;
        const Bytes& pixels; // as decoded, top row first
        bool alpha;
        bool jpegOrder;
    };
    const Source sources[] = {
        { "tga 24", tga, fixtures::tgaRgb(w, h, rgb), rgb, false, false },
        { "tga 32", tga, fixtures::tga(h32, {}, stored32), rgba, true, false },
        { "png rgb", png, fixtures::png(pngRgb), rgb, false, false },
        { "png rgba", png, fixtures::png(pngRgba), rgba, true, false },
        { "jpeg", jpeg, jpg, jpgDecoded, false, true },
    };
    const int formats[] = { PF_RED, PF_GREEN, PF_BLUE, PF_ALPHA, PF_LUMINANCE, PF_INTENSITY, PF_LUMINANCE_ALPHA,
        PF_RGB, PF_RGBA, PF_BGR, PF_BGRA };
    for (const Source& s : sources) {
        for (int format : formats) {
            SCOPED_TRACE(std::string(s.name) + " as " + pixelFormatName(format));
            Bytes expected;
            size_t step = s.alpha ? 4 : 3;
            for (size_t i = 0; i < size_t(w) * h; ++i) {
                const uint8_t* p = &s.pixels[i * step];
                Bytes one = tableBytes(format, p[0], p[1], p[2], s.alpha ? p[3] : -1, s.jpegOrder);
                expected.insert(expected.end(), one.begin(), one.end());
            }
            // Formats without a packing expect a zero buffer of the full size.
            if (expected.empty())
                expected.assign(size_t(w) * h * size_t(pixelFormatBytes(format, 0)), 0);
            std::unique_ptr<Image2D> image(s.reader.load2D(s.file.data(), s.file.size(), format));
            ASSERT_NE(image, nullptr);
            // Only as many bytes as expected are compared, starting at the buffer's beginning.
            EXPECT_EQ(Bytes(image->getPixels(), image->getPixels() + expected.size()), expected);
        }
    }
}

TEST(PixelFormat, CanReadComparesTheExtensionExactly)
{
    TgaReader tga;
    // The test expects an exact, case-sensitive match on the trailing "tga": "a.b.tga" and even
    // the bare "tga" pass, but "sky.TGA" and "skytga" do not.
    EXPECT_TRUE(tga.canRead("sky.tga"));
    EXPECT_TRUE(tga.canRead("a.b.tga"));
    EXPECT_FALSE(tga.canRead("sky.TGA"));
    EXPECT_FALSE(tga.canRead("tga.png"));
    EXPECT_TRUE(tga.canRead("tga"));
    EXPECT_FALSE(tga.canRead("skytga"));
}

} // namespace
