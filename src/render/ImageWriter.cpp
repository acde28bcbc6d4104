/*
 * Base writer that only keeps the file extension; the 1-D, 2-D and 3-D writes return false without
 * touching the path or the image.
 */
#include "render/ImageWriter.h"

ImageWriter::ImageWriter(const std::string& extension)
    : extension(extension)
{
}

ImageWriter::~ImageWriter() = default;

bool ImageWriter::write1D(const std::string&, const Image*)
{
    return false;
}

bool ImageWriter::write2D(const std::string&, const Image*)
{
    return false;
}

bool ImageWriter::write3D(const std::string&, const Image*)
{
    return false;
}
