#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class Image;
class Image1D;
class Image2D;

// Decodes a picture file or a memory buffer into a new image of the asked
// PixelFormat. New images belong to the caller and have no name yet; the
// buffer stays the caller's. Every failure gives null.
class ImageReader {
public:
    explicit ImageReader(const std::string& extension);
    virtual ~ImageReader();

    virtual Image1D* load1D(const uint8_t* buffer, size_t size, int format);
    virtual Image1D* load1D(const std::string& path, int format) = 0;
    virtual Image2D* load2D(const uint8_t* buffer, size_t size, int format);
    virtual Image2D* load2D(const std::string& path, int format) = 0;
    virtual Image* load3D(const uint8_t* buffer, size_t size, int format);
    virtual Image* load3D(const std::string& path, int format);

    // The text after the last '.' (the whole name without one) equals the extension.
    bool canRead(const std::string& fileName) const;
    const std::string& getExtension() const { return extension; }

    // Largest side a reader accepts.
    static constexpr int MAX_SIDE = 16384;

    // The 32-bit value of a decoded pixel for a format; false when the
    // format takes no value. The JPEG order packs LUMINANCE_ALPHA as R, B.
    static bool pixelValue(int format, uint8_t r, uint8_t g, uint8_t b, uint8_t a,
        bool hasAlpha, bool jpegOrder, uint32_t& value);

protected:
    std::string extension;
};
