#pragma once

#include <bzlib.h>

#include <string>

// The bytes compressed into one bzip2 stream (empty when the library fails).
inline std::string bzip2Compress(const std::string& bytes, int level = 9)
{
    std::string out(bytes.size() + bytes.size() / 100 + 600, '\0');
    unsigned length = unsigned(out.size());
    if (BZ2_bzBuffToBuffCompress(&out[0], &length, const_cast<char*>(bytes.data()), unsigned(bytes.size()), level, 0,
            0)
        != BZ_OK)
        return std::string();
    out.resize(length);
    return out;
}
