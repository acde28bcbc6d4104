#pragma once

#include "core/Bzip2StreamBuffer.h"

#include <istream>
#include <string>

// An input stream over a bzip2 file; failed when the file cannot be opened.
class Bzip2InputStream : public std::istream {
public:
    explicit Bzip2InputStream(const std::string& path, std::ios::openmode mode = std::ios::in);

    Bzip2StreamBuffer* rdbuf() { return &buffer; }

private:
    Bzip2StreamBuffer buffer;
};
