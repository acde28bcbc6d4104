// TGA pictures from memory, as 2-D and 1-D images.
#include "FuzzTarget.h"
#include "ImageFixtures.h"

#include "render/TgaReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TgaReader reader;
    fuzz::readPicture(reader, data, size);
    return 0;
}

namespace {
// Only the type, size and depth are set here, and the other header fields keep their defaults. The
// palette and RLE seeds below set more.
fixtures::TgaHeader header(uint8_t type, uint16_t width, uint16_t height, uint8_t depth)
{
    fixtures::TgaHeader h;
    h.imageType = type;
    h.width = width;
    h.height = height;
    h.depth = depth;
    return h;
}
}

std::vector<std::string> fuzzSeeds()
{
    // This is a colour-mapped 2×2 picture. Its two 24-bit palette entries take six bytes, and its
    // four pixels take one index byte each.
    fixtures::TgaHeader palette = header(1, 2, 2, 8);
    palette.colourMapType = 1;
    palette.paletteLength = 2;
    palette.paletteBits = 24;
    fixtures::TgaHeader rle = header(10, 4, 1, 32);
    rle.descriptor = 0x28;
    // There are five seeds: 2×2 RGB, the palette picture, 3×1 uncompressed grey, the 4×1 32-bit
    // RLE picture, and 3×1 RLE grey.
    return {
        fixtures::str(fixtures::tgaRgb(2, 2, fixtures::pattern(2, 2))),
        fixtures::str(fixtures::tga(palette, {255, 0, 0, 0, 0, 255}, {0, 1, 1, 0})),
        fixtures::str(fixtures::tga(header(3, 3, 1, 8), {}, {10, 128, 250})),
        fixtures::str(fixtures::tga(rle, {}, {0x82, 1, 2, 3, 4, 0x00, 9, 9, 9, 9})),
        fixtures::str(fixtures::tga(header(11, 3, 1, 8), {}, {0x81, 7, 0x00, 200})),
    };
}
