#include "core/MemoryBuffer.h"

MemoryBuffer::MemoryBuffer(const char* data, std::size_t size)
{
    // The get area is never written through: the buffer has no put area.
    char* begin = const_cast<char*>(data);
    setg(begin, begin, begin + size);
}
