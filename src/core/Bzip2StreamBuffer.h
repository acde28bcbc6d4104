#pragma once

#include "core/CompressedStreamBuffer.h"

// A stream buffer over one bzip2 file. The file is closed with the buffer.
class Bzip2StreamBuffer : public CompressedStreamBuffer {
public:
    Bzip2StreamBuffer();
    ~Bzip2StreamBuffer() override;

    // As the gzip buffer's open.
    Bzip2StreamBuffer* open(const std::string& path, std::ios::openmode mode);

    // As the gzip buffer's, with "9" (the highest compression) appended
    // whenever output is asked for.
    static std::optional<std::string> openModeString(std::ios::openmode mode);

protected:
    bool openFile(const char* path, const char* modeString) override;
    int readFile(char* data, int length) override;
    int writeFile(const char* data, int length) override;

private:
    void* file = nullptr; // BZFILE
};
