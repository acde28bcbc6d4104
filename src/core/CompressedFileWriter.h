#pragma once

#include <string>

// Writes raw compressed bytes to one bzip2 or gzip file ("wb9").
class CompressedFileWriter {
public:
    CompressedFileWriter() = default;
    ~CompressedFileWriter(); // closes what is still open
    CompressedFileWriter(const CompressedFileWriter&) = delete;
    CompressedFileWriter& operator=(const CompressedFileWriter&) = delete;

    // False when a file of that kind is already open or it cannot be opened.
    bool open(const std::string& path, bool useBzip2);
    // Bytes written: bzip2 gives the length, or 0 on an error; gzip gives the
    // library's count (0 on an error). -1 when no file is open.
    int write(const void* data, int length);
    // Ends and closes the open files; false when nothing was open.
    bool close();

private:
    bool useBzip2 = false;
    void* bzip2File = nullptr; // BZFILE
    void* gzipFile = nullptr;  // gzFile
};
