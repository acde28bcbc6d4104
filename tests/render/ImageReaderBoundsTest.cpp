// Tiny files whose headers claim huge pictures: each reader refuses them
// without sizing memory by the claim.
#include "render/Image2D.h"
#include "render/ImageReader.h"
#include "render/JpegReader.h"
#include "render/PixelFormat.h"
#include "render/PngReader.h"
#include "render/TgaReader.h"

#include "ImageFixtures.h"
#include "support/PeakMemory.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdlib>
#include <memory>

using fixtures::Bytes;
using fixtures::TgaHeader;

namespace {

// Each side of the claimed pictures; at 4 bytes a pixel, 16384 by 16384 would need 1 GiB.
constexpr uint16_t HUGE_SIDE = 16384;
// The allowed peak growth is 64 MiB, a sixteenth of what one huge claim would need at 4 bytes a
// pixel.
constexpr long BOUND_KIB = 64 * 1024;

TgaHeader hugeTga(uint8_t type, uint8_t depth)
{
    TgaHeader h;
    h.imageType = type;
    h.depth = depth;
    h.width = HUGE_SIDE;
    h.height = HUGE_SIDE;
    return h;
}

// Writes most significant byte first, as PNG lengths and CRCs are stored: 1 becomes 00 00 00 01.
void putBig32(Bytes& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(v >> shift));
}

// The length counts only the data, while the CRC covers type and data, so both go into one buffer
// first; a 13-byte IHDR becomes 4 + 4 + 13 + 4 = 25 bytes.
void putChunk(Bytes& out, const char* type, const Bytes& data)
{
    putBig32(out, uint32_t(data.size()));
    Bytes typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    out.insert(out.end(), typed.begin(), typed.end());
    putBig32(out, uint32_t(crc32(0, typed.data(), uInt(typed.size()))));
}

// Signature, a 1 by 1 RGB header and the start of a text chunk whose length
// field claims 1 GiB: 49 bytes.
Bytes pngWithHugeTextChunk()
{
    Bytes out = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    Bytes ihdr;
    putBig32(ihdr, 1);
    putBig32(ihdr, 1);
    // Bit depth 8 and colour type 2 (RGB), with compression, filter and interlace methods all 0.
    ihdr.insert(ihdr.end(), { 8, 2, 0, 0, 0 });
    putChunk(out, "IHDR", ihdr);
    // The next chunk's length claims 1 << 30 bytes, but only 8 data bytes follow and no CRC: 8 +
    // 25 + 4 + 12 = 49 bytes in all.
    putBig32(out, 1u << 30);
    out.insert(out.end(), { 'z', 'T', 'X', 't', 'k', 0, 0, 0x78, 0x9c, 1, 2, 3 });
    return out;
}

// A real JPEG's headers with the frame claiming 16384 by 16384, the scan
// header, and the end-of-image marker straight after it: no scan data.
Bytes jpegWithoutScanData(bool progressive)
{
    Bytes file = fixtures::jpeg(16, 16, fixtures::pattern(16, 16), 95, progressive);
    // Bytes i+5..i+8 are height and width after marker, length and precision; i + 9 < size keeps
    // i+8 in range. Every baseline or progressive frame marker found is patched.
    for (size_t i = 0; i + 9 < file.size(); ++i) {
        if (file[i] == 0xff && (file[i + 1] == 0xc0 || file[i + 1] == 0xc2)) {
            file[i + 5] = file[i + 7] = uint8_t(HUGE_SIDE >> 8);
            file[i + 6] = file[i + 8] = uint8_t(HUGE_SIDE & 0xff);
        }
    }
    // Keeps the bytes before the scan data, then ends the file at once.
    Bytes out(file.begin(), file.begin() + long(fixtures::jpegScanStart(file)));
    out.insert(out.end(), { 0xff, 0xd9 });
    return out;
}

TEST(ImageReaderBounds, TinyFilesClaimingHugePicturesFailWithoutSizingMemoryByTheClaim)
{
    setenv("DEMO_HEADLESS", "1", 1);
    TgaReader tga;
    PngReader png;
    JpegReader jpeg;
    // Colour-mapped with 8-bit indices and a one-entry 24-bit palette; the palette bytes go in the
    // second fixture argument and no index bytes follow.
    TgaHeader paletted = hugeTga(1, 8);
    paletted.colourMapType = 1;
    paletted.paletteLength = 1;
    paletted.paletteBits = 24;
    struct Case {
        const char* name;
        ImageReader& reader;
        Bytes file;
    };
    const Case cases[] = {
        { "TGA raw 32-bit, header alone", tga, fixtures::tga(hugeTga(2, 32), {}, { 0 }) },
        { "TGA run-length 24-bit, a few packets", tga,
            fixtures::tga(hugeTga(10, 24), {}, { 0xff, 1, 2, 3, 0xff, 1, 2, 3 }) },
        { "TGA colour-mapped, no indices", tga, fixtures::tga(paletted, { 1, 2, 3 }, {}) },
        { "TGA raw type not decoded", tga, fixtures::tga(hugeTga(3, 32), {}, { 0 }) },
        { "TGA run-length type not decoded", tga, fixtures::tga(hugeTga(11, 24), {}, { 0x80 }) },
        { "PNG text chunk claiming 1 GiB", png, pngWithHugeTextChunk() },
        { "JPEG headers without scan data", jpeg, jpegWithoutScanData(false) },
        { "progressive JPEG headers without scan data", jpeg, jpegWithoutScanData(true) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Keeping every file under 1000 bytes means large growth can only come from sizing memory
        // by the header.
        ASSERT_LT(c.file.size(), 1000u);
        // An image coming back aborts inside the lambda, so a load that wrongly succeeds reports
        // the same negative growth as a crash.
        long growth = peakGrowthKiB([&] {
            std::unique_ptr<Image2D> image(c.reader.load2D(c.file.data(), c.file.size(), PF_RGBA));
            if (image)
                std::abort();
        });
        if (growth < 0)
            ADD_FAILURE() << "the load gave an image or crashed";
        else
            EXPECT_LT(growth, BOUND_KIB) << growth << " KiB";
    }
}

} // namespace
