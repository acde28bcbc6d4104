/*
 * Exposes caller-owned bytes as an input-only get area and lets seeks move the read pointer within
 * it.
 */
#include "core/MemoryBuffer.h"

MemoryBuffer::MemoryBuffer(const char* data, std::size_t size)
{
    // The get area is never written through: the buffer has no put area.
    char* begin = const_cast<char*>(data);
    setg(begin, begin, begin + size);
}

MemoryBuffer::pos_type MemoryBuffer::seekoff(off_type offset, std::ios_base::seekdir way, std::ios_base::openmode which)
{
    if (!(which & std::ios_base::in))
        return pos_type(off_type(-1));
    // With 10 bytes and the pointer at 4, seeking -3 from cur targets 1; a target past either end
    // returns -1 and leaves the position unchanged.
    off_type base = way == std::ios_base::beg ? 0 : way == std::ios_base::cur ? gptr() - eback() : egptr() - eback();
    off_type target = base + offset;
    if (target < 0 || target > egptr() - eback())
        return pos_type(off_type(-1));
    setg(eback(), eback() + target, egptr());
    return pos_type(target);
}

MemoryBuffer::pos_type MemoryBuffer::seekpos(pos_type position, std::ios_base::openmode which)
{
    return seekoff(off_type(position), std::ios_base::beg, which);
}
