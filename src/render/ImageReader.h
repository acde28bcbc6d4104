#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class Image;
class Image1D;
class Image2D;

// Decodes a picture into a new image of the asked PixelFormat. Each reader
// decodes from memory; the file loaders read the file's bytes and decode
// those. New images belong to the caller and have no name yet; the buffer
// stays the caller's. Every failure gives null.
class ImageReader {
public:
    explicit ImageReader(const std::string& extension);
    virtual ~ImageReader();

    virtual Image1D* load1D(const uint8_t* buffer, size_t size, int format);
    virtual Image1D* load1D(const std::string& path, int format);
    virtual Image2D* load2D(const uint8_t* buffer, size_t size, int format);
    virtual Image2D* load2D(const std::string& path, int format);
    virtual Image* load3D(const uint8_t* buffer, size_t size, int format);
    virtual Image* load3D(const std::string& path, int format);

    // The text after the last '.' (the whole name without one) equals the extension.
    bool canRead(const std::string& fileName) const;
    const std::string& getExtension() const { return extension; }

    // Largest side a reader accepts.
    static constexpr int MAX_SIDE = 16384;

    // Channel order of the 8-bit rows a decoder produces.
    enum RowLayout { BGR, BGRA, RGB, RGBA };

    // Writes one decoded row of `width` pixels into a row of an image of the
    // format, each pixel by the channel table (a picture without alpha reads
    // as alpha 255, and as red where the alpha itself is asked for). The
    // JPEG order packs LUMINANCE_ALPHA as red, blue instead of blue, alpha.
    // Formats without a value write nothing.
    static void convertRow(const uint8_t* row, RowLayout layout, int width, int format, bool jpegOrder,
        uint8_t* out);
    // Whether the format takes a value from a decoded pixel.
    static bool formatTakesPixels(int format);

    // New images whose buffers the decode fills row by row: left uncleared
    // when every byte will be written, zero-filled when the format takes no
    // pixels. Callers have checked the size against the data.
    static Image2D* newImage2D(int width, int height, int format);
    static Image1D* newImage1D(int width, int format);

protected:
    std::string extension;
};
