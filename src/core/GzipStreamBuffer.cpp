/*
 * Carries out the gzip-specific steps of CompressedStreamBuffer through zlib's gz functions:
 * opening with the shared mode string, the raw reads and writes, and closing. close flushes the
 * put area through sync before it ends the stream.
 */
#include "core/GzipStreamBuffer.h"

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
    return openStream(path, newMode, openModeString(newMode)) ? this : nullptr;
}

bool GzipStreamBuffer::openFile(const char* path, const char* modeString)
{
    file = gzopen(path, modeString);
    return file != nullptr;
}

GzipStreamBuffer* GzipStreamBuffer::close()
{
    if (!isOpen)
        return nullptr;
    // Every step runs even after an earlier failure, and ok keeps the first failure.
    bool ok = sync() == 0;
    // Z_FINISH ends the gzip stream, and only a file opened for output has one to end.
    if (mode & std::ios::out)
        ok = gzflush(file, Z_FINISH) == Z_OK && ok;
    ok = gzclose(file) == Z_OK && ok;
    file = nullptr;
    isOpen = false;
    // The areas are emptied so that none points into a closed file's buffer.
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
