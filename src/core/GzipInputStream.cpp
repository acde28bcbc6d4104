/*
 * Builds the istream without a buffer, because the member buffer is not yet constructed when the
 * base is, then attaches that buffer and opens it for input; a failed open sets failbit.
 */
#include "core/GzipInputStream.h"

GzipInputStream::GzipInputStream(const std::string& path, std::ios::openmode mode)
    : std::istream(nullptr)
{
    std::istream::rdbuf(&buffer);
    if (!buffer.open(path, mode | std::ios::in))
        setstate(std::ios::failbit);
}
