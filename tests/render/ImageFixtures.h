#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Picture files made by the tests: TGA bytes by hand, PNG and JPEG through
// the libraries' own writers.
namespace fixtures {

using Bytes = std::vector<uint8_t>;

struct TgaHeader {
    uint8_t idLength = 0;
    uint8_t colourMapType = 0;
    uint8_t imageType = 2;
    uint16_t paletteLength = 0;
    uint8_t paletteBits = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t depth = 24;
    uint8_t descriptor = 0;
};

// Header, id bytes (idLength of 'i'), palette bytes and pixel bytes as given.
Bytes tga(const TgaHeader& header, const Bytes& palette, const Bytes& data);
// A raw 24-bit picture from rows of RGB pixels, top row first (stored bottom-up).
Bytes tgaRgb(int width, int height, const Bytes& rgbTopDown);

struct PngSpec {
    int width = 0;
    int height = 0;
    int bitDepth = 8;
    int colourType = 2; // PNG_COLOR_TYPE_RGB
    bool interlaced = false;
    Bytes palette;      // RGB triples
    Bytes transparency; // tRNS entries for a palette
    Bytes rows;         // packed rows in PNG layout, top first
};
Bytes png(const PngSpec& spec);

// An RGB JPEG, rows top first; baseline or progressive.
Bytes jpeg(int width, int height, const Bytes& rgb, int quality = 95, bool progressive = false);
// Where the scan data of a JPEG begin: just after its first scan header; 0 without one.
size_t jpegScanStart(const Bytes& file);
// The library's own decode of a JPEG into RGB rows.
Bytes decodeJpeg(const Bytes& file, int& width, int& height);

// A test picture: a w x h RGB gradient with every pixel distinct enough.
Bytes pattern(int width, int height);

std::string str(const Bytes& bytes);

} // namespace fixtures
