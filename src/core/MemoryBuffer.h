#pragma once

#include <cstddef>
#include <ios>
#include <streambuf>

// A read-only stream buffer over bytes held elsewhere; the bytes must
// outlive it. For reading a script from memory:
//     MemoryBuffer memory(bytes.data(), bytes.size());
//     std::istream in(&memory);
// The read position can be told and set (tellg, seekg).
class MemoryBuffer : public std::streambuf {
public:
    MemoryBuffer(const char* data, std::size_t size);

protected:
    pos_type seekoff(off_type offset, std::ios_base::seekdir way, std::ios_base::openmode which) override;
    pos_type seekpos(pos_type position, std::ios_base::openmode which) override;
};
