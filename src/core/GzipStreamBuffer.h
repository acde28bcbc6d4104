#pragma once

#include "core/CompressedStreamBuffer.h"

#include <zlib.h>

// A stream buffer over one gzip file.
class GzipStreamBuffer : public CompressedStreamBuffer {
public:
    GzipStreamBuffer();
    ~GzipStreamBuffer() override;

    // Null when a file is already open, when input and output are both asked
    // for, when the mode has no mode string, or when the file cannot be opened.
    GzipStreamBuffer* open(const std::string& path, std::ios::openmode mode);
    // Writes what is pending, ends the gzip stream and closes the file; null
    // when nothing was open, or when the write or the close failed (a
    // truncated input file fails at its close).
    GzipStreamBuffer* close();

    static std::optional<std::string> openModeString(std::ios::openmode mode);

protected:
    bool openFile(const char* path, const char* modeString) override;
    int readFile(char* data, int length) override;
    int writeFile(const char* data, int length) override;

private:
    gzFile file = nullptr;
};
