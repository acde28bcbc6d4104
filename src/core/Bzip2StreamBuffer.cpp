#include "core/Bzip2StreamBuffer.h"

#include "platform/FileOpen.h"

#include <bzlib.h>

Bzip2StreamBuffer::Bzip2StreamBuffer() = default;

Bzip2StreamBuffer::~Bzip2StreamBuffer()
{
    if (!isOpen)
        return;
    sync();
    BZ2_bzclose(file);
}

std::optional<std::string> Bzip2StreamBuffer::openModeString(std::ios::openmode mode)
{
    std::optional<std::string> text = baseModeString(mode);
    if (text && (mode & std::ios::out))
        *text += "9";
    return text;
}

Bzip2StreamBuffer* Bzip2StreamBuffer::open(const std::string& path, std::ios::openmode newMode)
{
    if (isOpen)
        return nullptr;
    if ((newMode & std::ios::in) && (newMode & std::ios::out))
        return nullptr;
    std::optional<std::string> modeString = openModeString(newMode);
    if (!modeString)
        return nullptr;
    file = BZ2_bzopen(platform::resolvePath(path).c_str(), modeString->c_str());
    if (!file)
        return nullptr;
    mode = newMode;
    isOpen = true;
    resetAreas();
    return this;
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
