#include "core/GzipStreamBuffer.h"

#include "platform/FileOpen.h"

GzipStreamBuffer::GzipStreamBuffer() = default;

GzipStreamBuffer::~GzipStreamBuffer()
{
    close();
}

std::optional<std::string> GzipStreamBuffer::openModeString(std::ios::openmode mode)
{
    return baseModeString(mode);
}

GzipStreamBuffer* GzipStreamBuffer::open(const std::string& path, std::ios::openmode newMode)
{
    if (isOpen)
        return nullptr;
    if ((newMode & std::ios::in) && (newMode & std::ios::out))
        return nullptr;
    std::optional<std::string> modeString = openModeString(newMode);
    if (!modeString)
        return nullptr;
    file = gzopen(platform::resolvePath(path).c_str(), modeString->c_str());
    if (!file)
        return nullptr;
    mode = newMode;
    isOpen = true;
    resetAreas();
    return this;
}

GzipStreamBuffer* GzipStreamBuffer::close()
{
    if (!isOpen)
        return nullptr;
    bool ok = sync() == 0;
    if (mode & std::ios::out)
        ok = gzflush(file, Z_FINISH) == Z_OK && ok;
    ok = gzclose(file) == Z_OK && ok;
    file = nullptr;
    isOpen = false;
    resetAreas();
    return ok ? this : nullptr;
}

int GzipStreamBuffer::readFile(char* data, int length)
{
    return gzread(file, data, static_cast<unsigned>(length));
}

int GzipStreamBuffer::writeFile(const char* data, int length)
{
    return gzwrite(file, data, static_cast<unsigned>(length));
}
