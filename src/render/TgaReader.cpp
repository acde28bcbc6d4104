#include "render/TgaReader.h"

#include "platform/MessageBox.h"
#include "render/Image1D.h"
#include "render/Image2D.h"
#include "render/PixelFormat.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

void tgaMessage(const char* text)
{
    platform::messageBox(nullptr, text, "TGA", platform::MessageIcon::None);
}

class TgaCursor {
public:
    TgaCursor(const uint8_t* data, size_t size)
        : data(data)
        , size(size)
    {
    }
    bool has(size_t n) const { return n <= size - pos; }
    size_t left() const { return size - pos; }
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

// How the stored pixels become 24- or 32-bit rows.
enum class Stored {
    Direct,   // 24 or 32 bits as stored
    Rgb555,   // 16 bits, expanded to 24
    Palette,  // 8-bit indices into the 24-bit palette
    Zero,     // not decoded: every pixel 0
};

// A picture the loaders take, ready to be read row by row in stored order.
struct TgaLayout {
    int width = 0;
    int height = 0;
    int storedBytes = 0;  // bytes of one stored pixel
    int decodedBytes = 0; // 3 or 4
    bool runLength = false;
    Stored stored = Stored::Direct;
    const uint8_t* palette = nullptr;
    size_t paletteLength = 0;
};

// Reads the header and checks that the bytes present can hold the pixels.
// False for every picture the loaders refuse; the messages are the reader's.
// The header alone decides the messages, in the decoder's order (palette,
// image type, depth), so a file cut short after its header gets the same
// message as a whole one; then come the id bytes, the palette and the pixels.
bool readLayout(TgaCursor& in, TgaLayout& layout)
{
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

    bool colourMapped = imageType == 1 || imageType == 9;
    if (colourMapped && (colourMapType != 1 || paletteEntryBits != 24)) {
        tgaMessage("Only 24bit paletted images are supported.");
        return false;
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

    if (!in.skip(size_t(idLength)))
        return false;
    if (colourMapType == 1) {
        size_t n = size_t(paletteLength) * 3;
        if (!in.has(n))
            return false;
        layout.palette = in.take(n);
        layout.paletteLength = size_t(paletteLength);
    }
    if (width <= 0 || height <= 0 || width > ImageReader::MAX_SIDE || height > ImageReader::MAX_SIDE)
        return false;

    bool trueColour = imageType == 2 || imageType == 10;
    layout.width = width;
    layout.height = height;
    layout.runLength = imageType >= 9;
    if (depth == 8 && colourMapType == 1 && paletteEntryBits == 24) {
        layout.stored = Stored::Palette;
        layout.storedBytes = 1;
        layout.decodedBytes = 3;
        layout.runLength = imageType == 9;
    } else if (depth == 8) {
        return false; // grey: not a picture the loaders take
    } else if (depth == 16) {
        if (!trueColour)
            return false; // grey
        layout.stored = Stored::Rgb555;
        layout.storedBytes = 2;
        layout.decodedBytes = 3;
    } else {
        layout.stored = trueColour ? Stored::Direct : Stored::Zero;
        layout.storedBytes = depth / 8;
        layout.decodedBytes = depth / 8;
    }

    // Raw data hold every pixel; a run-length packet byte stands for at most 128.
    size_t count = size_t(width) * size_t(height);
    if (layout.runLength ? count > in.left() * 128 : count * size_t(layout.storedBytes) > in.left())
        return false;
    return true;
}

// Gives the rows in stored order as 24- or 32-bit blue, green, red (, alpha).
class TgaRows {
public:
    TgaRows(TgaCursor& in, const TgaLayout& layout)
        : in(in)
        , layout(layout)
        , width(size_t(layout.width))
    {
        if (layout.runLength || layout.stored != Stored::Direct)
            stored.resize(width * size_t(layout.storedBytes));
        if (layout.stored != Stored::Direct)
            decoded.assign(width * size_t(layout.decodedBytes), 0);
    }

    // The next row; null when the data end first or hold a bad index.
    const uint8_t* next()
    {
        if (layout.stored == Stored::Zero)
            return decoded.data();
        const uint8_t* row = readStored();
        if (!row || layout.stored == Stored::Direct)
            return row;
        uint8_t* out = decoded.data();
        if (layout.stored == Stored::Rgb555) {
            for (size_t x = 0; x < width; ++x, out += 3) {
                unsigned v = le16(row + 2 * x);
                out[0] = uint8_t((v & 31) * 8);
                out[1] = uint8_t(((v >> 5) & 31) * 8);
                out[2] = uint8_t(((v >> 10) & 31) * 8);
            }
        } else {
            for (size_t x = 0; x < width; ++x, out += 3) {
                size_t index = row[x];
                if (index >= layout.paletteLength)
                    return nullptr; // index past the palette
                std::memcpy(out, layout.palette + index * 3, 3);
            }
        }
        return decoded.data();
    }

private:
    // One row of stored pixels: in place for raw data, else unpacked.
    // Run-length packets run across row ends.
    const uint8_t* readStored()
    {
        size_t bytes = size_t(layout.storedBytes);
        if (!layout.runLength) {
            if (!in.has(width * bytes))
                return nullptr;
            return in.take(width * bytes);
        }
        size_t x = 0;
        while (x < width) {
            if (runLeft == 0) {
                if (!in.has(1))
                    return nullptr;
                uint8_t header = *in.take(1);
                runLeft = size_t(header & 127) + 1;
                repeat = (header & 128) != 0;
                if (repeat) {
                    if (!in.has(bytes))
                        return nullptr;
                    value = in.take(bytes);
                }
            }
            size_t n = runLeft < width - x ? runLeft : width - x;
            uint8_t* out = stored.data() + x * bytes;
            if (repeat) {
                for (size_t i = 0; i < n; ++i, out += bytes)
                    std::memcpy(out, value, bytes);
            } else {
                if (!in.has(n * bytes))
                    return nullptr;
                std::memcpy(out, in.take(n * bytes), n * bytes);
            }
            runLeft -= n;
            x += n;
        }
        return stored.data();
    }

    TgaCursor& in;
    const TgaLayout& layout;
    size_t width;
    std::vector<uint8_t> stored;
    std::vector<uint8_t> decoded;
    size_t runLeft = 0;
    bool repeat = false;
    const uint8_t* value = nullptr;
};

ImageReader::RowLayout rowLayout(const TgaLayout& layout)
{
    return layout.decodedBytes == 4 ? ImageReader::BGRA : ImageReader::BGR;
}

} // namespace

TgaReader::TgaReader()
    : ImageReader("tga")
{
}

TgaReader::~TgaReader() = default;

Image1D* TgaReader::load1D(const uint8_t* buffer, size_t size, int format)
{
    if (!buffer)
        return nullptr;
    TgaCursor in(buffer, size);
    TgaLayout layout;
    if (!readLayout(in, layout))
        return nullptr;
    TgaRows rows(in, layout);
    std::unique_ptr<Image1D> image(newImage1D(layout.width, format));
    // The first stored row; the rest must decode too.
    for (int k = 0; k < layout.height; ++k) {
        const uint8_t* row = rows.next();
        if (!row)
            return nullptr;
        if (k == 0)
            convertRow(row, rowLayout(layout), layout.width, format, false, image->getPixels());
    }
    return image.release();
}

Image2D* TgaReader::load2D(const uint8_t* buffer, size_t size, int format)
{
    if (!buffer)
        return nullptr;
    TgaCursor in(buffer, size);
    TgaLayout layout;
    if (!readLayout(in, layout))
        return nullptr;
    TgaRows rows(in, layout);
    std::unique_ptr<Image2D> image(newImage2D(layout.width, layout.height, format));
    bool takesPixels = formatTakesPixels(format);
    size_t rowBytes = size_t(layout.width) * size_t(image->getBytesPerPixel());
    for (int k = 0; k < layout.height; ++k) {
        const uint8_t* row = rows.next();
        if (!row)
            return nullptr;
        if (takesPixels) {
            // Stored bottom-up.
            uint8_t* out = image->getPixels() + size_t(layout.height - 1 - k) * rowBytes;
            convertRow(row, rowLayout(layout), layout.width, format, false, out);
        }
    }
    return image.release();
}
