#include "render/TgaReader.h"

#include "platform/FileOpen.h"
#include "platform/MessageBox.h"
#include "render/Image1D.h"
#include "render/Image2D.h"

#include <cstdio>
#include <vector>

namespace {

void tgaMessage(const char* text)
{
    platform::messageBox(nullptr, text, "TGA", platform::MessageIcon::None);
}

// A decoded picture: depth 8, 24 or 32 bits, rows in stored order.
struct TgaPicture {
    int width = 0;
    int height = 0;
    int depth = 0;
    std::vector<uint8_t> data;
};

class TgaCursor {
public:
    TgaCursor(const uint8_t* data, size_t size)
        : data(data)
        , size(size)
    {
    }
    bool has(size_t n) const { return n <= size - pos; }
    const uint8_t* take(size_t n)
    {
        const uint8_t* p = data + pos;
        pos += n;
        return p;
    }
    bool skip(size_t n)
    {
        if (!has(n))
            return false;
        pos += n;
        return true;
    }

private:
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
};

uint16_t le16(const uint8_t* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}

// Reads `count` stored pixels of `bytes` bytes each, raw or run-length coded.
// Packets may cross rows; decoding stops at exactly `count` pixels. False
// when the data end first.
bool readPixels(TgaCursor& in, bool runLength, size_t count, int bytes, std::vector<uint8_t>& out)
{
    out.resize(count * size_t(bytes));
    uint8_t* dst = out.data();
    if (!runLength) {
        size_t n = count * size_t(bytes);
        if (!in.has(n))
            return false;
        const uint8_t* src = in.take(n);
        std::copy(src, src + n, dst);
        return true;
    }
    size_t done = 0;
    while (done < count) {
        if (!in.has(1))
            return false;
        uint8_t header = *in.take(1);
        size_t n = size_t(header & 127) + 1;
        if (n > count - done)
            n = count - done;
        if (header & 128) {
            if (!in.has(size_t(bytes)))
                return false;
            const uint8_t* value = in.take(size_t(bytes));
            for (size_t i = 0; i < n; ++i, dst += bytes)
                std::copy(value, value + bytes, dst);
        } else {
            size_t len = n * size_t(bytes);
            if (!in.has(len))
                return false;
            const uint8_t* src = in.take(len);
            std::copy(src, src + len, dst);
            dst += len;
        }
        done += n;
    }
    return true;
}

bool decodeTga(const uint8_t* buffer, size_t size, TgaPicture& picture)
{
    TgaCursor in(buffer, size);
    if (!in.has(18))
        return false;
    const uint8_t* header = in.take(18);
    int idLength = header[0];
    int colourMapType = header[1];
    int imageType = header[2];
    int paletteLength = le16(header + 5);
    int paletteEntryBits = header[7];
    int width = le16(header + 12);
    int height = le16(header + 14);
    int depth = header[16];
    if (!in.skip(size_t(idLength)))
        return false;

    bool colourMapped = imageType == 1 || imageType == 9;
    if (colourMapped && (colourMapType != 1 || paletteEntryBits != 24)) {
        tgaMessage("Only 24bit paletted images are supported.");
        return false;
    }
    std::vector<uint8_t> palette;
    if (colourMapType == 1) {
        size_t n = size_t(paletteLength) * 3;
        if (!in.has(n))
            return false;
        const uint8_t* p = in.take(n);
        palette.assign(p, p + n);
    }
    if (imageType != 1 && imageType != 2 && imageType != 3 && imageType != 9 && imageType != 10
        && imageType != 11) {
        tgaMessage("Unsupported image type.");
        return false;
    }
    if (depth != 8 && depth != 16 && depth != 24 && depth != 32) {
        tgaMessage("Unsupported image depth.");
        return false;
    }
    if (width <= 0 || height <= 0 || width > ImageReader::MAX_SIDE || height > ImageReader::MAX_SIDE)
        return false;

    size_t count = size_t(width) * size_t(height);
    bool runLength = imageType >= 9;
    picture.width = width;
    picture.height = height;

    if (depth == 8 && colourMapType == 1 && paletteEntryBits == 24) {
        std::vector<uint8_t> indices;
        if (!readPixels(in, imageType == 9, count, 1, indices))
            return false;
        picture.depth = 24;
        picture.data.resize(count * 3);
        for (size_t i = 0; i < count; ++i) {
            size_t index = indices[i];
            if (index >= size_t(paletteLength))
                return false; // index past the palette
            std::copy(&palette[index * 3], &palette[index * 3] + 3, &picture.data[i * 3]);
        }
        return true;
    }
    if (depth == 8) {
        if (imageType != 3 && imageType != 11)
            return false;
        picture.depth = 8;
        return readPixels(in, runLength, count, 1, picture.data);
    }
    if (depth == 16) {
        if (imageType != 2 && imageType != 10) {
            picture.depth = 16; // grey: not an image the loaders take
            return true;
        }
        std::vector<uint8_t> stored;
        if (!readPixels(in, runLength, count, 2, stored))
            return false;
        picture.depth = 24;
        picture.data.resize(count * 3);
        for (size_t i = 0; i < count; ++i) {
            unsigned v = le16(&stored[i * 2]);
            picture.data[i * 3 + 0] = uint8_t((v & 31) * 8);
            picture.data[i * 3 + 1] = uint8_t(((v >> 5) & 31) * 8);
            picture.data[i * 3 + 2] = uint8_t(((v >> 10) & 31) * 8);
        }
        return true;
    }
    picture.depth = depth;
    if (imageType != 2 && imageType != 10) {
        picture.data.assign(count * size_t(depth / 8), 0); // not decoded
        return true;
    }
    return readPixels(in, runLength, count, depth / 8, picture.data);
}

// Decodes a picture the loaders take: 24 or 32 bits.
bool decodeColour(const uint8_t* buffer, size_t size, TgaPicture& picture)
{
    if (!decodeTga(buffer, size, picture))
        return false;
    return picture.depth == 24 || picture.depth == 32;
}

bool readFile(const std::string& path, std::vector<uint8_t>& bytes)
{
    std::FILE* file = platform::openInputFile(path, true);
    if (!file)
        return false;
    uint8_t chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(file);
    return true;
}

uint32_t valueOf(const TgaPicture& picture, size_t index, int format)
{
    int bytes = picture.depth / 8;
    const uint8_t* p = &picture.data[index * size_t(bytes)];
    bool alpha = bytes == 4;
    uint32_t value = 0;
    ImageReader::pixelValue(format, p[2], p[1], p[0], alpha ? p[3] : 0, alpha, false, value);
    return value;
}

Image1D* makeImage1D(const TgaPicture& picture, int format)
{
    Image1D* image = new Image1D;
    image->allocate(picture.width, format);
    for (int x = 0; x < picture.width; ++x)
        image->setPixel(valueOf(picture, size_t(x), format), x);
    return image;
}

Image2D* makeImage2D(const TgaPicture& picture, int format)
{
    Image2D* image = new Image2D;
    image->allocate(picture.width, picture.height, format);
    uint32_t probe = 0;
    if (!ImageReader::pixelValue(format, 0, 0, 0, 0, false, false, probe))
        return image; // a format without a value: the buffer stays zero
    for (int k = 0; k < picture.height; ++k) {
        int y = picture.height - 1 - k; // stored bottom-up
        for (int x = 0; x < picture.width; ++x)
            image->setPixel(valueOf(picture, size_t(k) * size_t(picture.width) + size_t(x), format), x, y);
    }
    return image;
}

} // namespace

TgaReader::TgaReader()
    : ImageReader("tga")
{
}

TgaReader::~TgaReader() = default;

Image1D* TgaReader::load1D(const uint8_t* buffer, size_t size, int format)
{
    TgaPicture picture;
    if (!buffer || !decodeColour(buffer, size, picture))
        return nullptr;
    return makeImage1D(picture, format);
}

Image1D* TgaReader::load1D(const std::string& path, int format)
{
    std::vector<uint8_t> bytes;
    if (!readFile(path, bytes))
        return nullptr;
    return load1D(bytes.data(), bytes.size(), format);
}

Image2D* TgaReader::load2D(const uint8_t* buffer, size_t size, int format)
{
    TgaPicture picture;
    if (!buffer || !decodeColour(buffer, size, picture))
        return nullptr;
    return makeImage2D(picture, format);
}

Image2D* TgaReader::load2D(const std::string& path, int format)
{
    std::vector<uint8_t> bytes;
    if (!readFile(path, bytes))
        return nullptr;
    return load2D(bytes.data(), bytes.size(), format);
}
