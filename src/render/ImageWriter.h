/*
 * Declares the writer base: the extension given at construction is stored and read back through
 * getExtension, and the three virtual writes can be overridden by derived writers.
 */
#pragma once

#include <string>

class Image;

// Writer objects of the picture formats; they write nothing.
class ImageWriter {
public:
    explicit ImageWriter(const std::string& extension);
    virtual ~ImageWriter();

    virtual bool write1D(const std::string& path, const Image* image);
    virtual bool write2D(const std::string& path, const Image* image);
    virtual bool write3D(const std::string& path, const Image* image);

    const std::string& getExtension() const { return extension; }

protected:
    std::string extension;
};
