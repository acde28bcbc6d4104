#pragma once

#include <cstddef>
#include <streambuf>

// A read-only stream buffer over bytes held elsewhere; the bytes must
// outlive it. For reading a script from memory:
//     MemoryBuffer memory(bytes.data(), bytes.size());
//     std::istream in(&memory);
class MemoryBuffer : public std::streambuf {
public:
    MemoryBuffer(const char* data, std::size_t size);
};
