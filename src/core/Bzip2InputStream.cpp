/*
 * The istream base gets a null buffer because the member buffer is built after it; the constructor
 * then attaches the buffer and sets failbit if opening fails.
 */
#include "core/Bzip2InputStream.h"

Bzip2InputStream::Bzip2InputStream(const std::string& path, std::ios::openmode mode)
    : std::istream(nullptr)
{
    std::istream::rdbuf(&buffer);
    if (!buffer.open(path, mode | std::ios::in))
        setstate(std::ios::failbit);
}
