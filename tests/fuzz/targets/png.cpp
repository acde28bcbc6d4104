// PNG pictures from memory, as 2-D and 1-D images.
#include "FuzzTarget.h"
#include "ImageFixtures.h"

#include "render/PngReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PngReader reader;
    fuzz::readPicture(reader, data, size);
    return 0;
}

namespace {
// This builds PNG bytes from a spec. The palette, the transparency and interlacing are left out
// unless given.
std::string png(int width, int height, int bitDepth, int colourType, const fixtures::Bytes& rows,
    const fixtures::Bytes& palette = {}, const fixtures::Bytes& transparency = {}, bool interlaced = false)
{
    fixtures::PngSpec spec;
    spec.width = width;
    spec.height = height;
    spec.bitDepth = bitDepth;
    spec.colourType = colourType;
    spec.rows = rows;
    spec.palette = palette;
    spec.transparency = transparency;
    spec.interlaced = interlaced;
    return fixtures::str(fixtures::png(spec));
}
}

// The row bytes fit each shape. The 3×1 RGBA seed uses 3 × 4 = 12 bytes. The 4×2 two-bit grey seed
// fits four pixels in one byte per row, giving two bytes. The palette seed has two 3-byte entries
// and one transparency value. The 1×1 grey-and-alpha seed at 16 bits uses 4 bytes.
std::vector<std::string> fuzzSeeds()
{
    // Colour types: 0 grey, 2 RGB, 3 palette, 4 grey + alpha, 6 RGBA.
    return {
        png(2, 2, 8, 2, fixtures::pattern(2, 2)),
        png(3, 1, 8, 6, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {}, {}, true),
        png(4, 2, 2, 0, {0x1b, 0xe4}),
        png(2, 1, 8, 3, {0, 1}, {255, 0, 0, 0, 255, 0}, {128}),
        png(1, 1, 16, 4, {0x12, 0x34, 0xff, 0x00}),
    };
}
