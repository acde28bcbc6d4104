#pragma once

#include "core/GzipStreamBuffer.h"

#include <istream>
#include <string>

// An input stream over a gzip file; failed when the file cannot be opened.
class GzipInputStream : public std::istream {
public:
    explicit GzipInputStream(const std::string& path, std::ios::openmode mode = std::ios::in);

    GzipStreamBuffer* rdbuf() { return &buffer; }

private:
    GzipStreamBuffer buffer;
};
