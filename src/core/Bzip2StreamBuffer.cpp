/*
 * Supplies the bzip2 file calls behind the compressed stream buffer's hooks, while the base class
 * does the buffering.
 */
#include "core/Bzip2StreamBuffer.h"

#include <bzlib.h>

Bzip2StreamBuffer::Bzip2StreamBuffer() = default;

Bzip2StreamBuffer::~Bzip2StreamBuffer()
{
    if (!isOpen)
        return;
    // Pending output is flushed here rather than in the base destructor, because writeFile only
    // reaches bzip2 while this object is still a Bzip2StreamBuffer.
    sync();
    BZ2_bzclose(file);
}

std::optional<std::string> Bzip2StreamBuffer::openModeString(std::ios::openmode mode)
{
    std::optional<std::string> text = baseModeString(mode);
    // For example, out|binary gives "wb" and then "wb9"; a mode the base cannot map stays empty,
    // so open fails.
    if (text && (mode & std::ios::out))
        *text += "9";
    return text;
}

Bzip2StreamBuffer* Bzip2StreamBuffer::open(const std::string& path, std::ios::openmode newMode)
{
    return openStream(path, newMode, openModeString(newMode)) ? this : nullptr;
}

bool Bzip2StreamBuffer::openFile(const char* path, const char* modeString)
{
    file = BZ2_bzopen(path, modeString);
    return file != nullptr;
}

int Bzip2StreamBuffer::readFile(char* data, int length)
{
    // The read that ends the stream still delivers its bytes; the next gives 0.
    return BZ2_bzread(file, data, length);
}

int Bzip2StreamBuffer::writeFile(const char* data, int length)
{
    return BZ2_bzwrite(file, const_cast<char*>(data), length);
}
