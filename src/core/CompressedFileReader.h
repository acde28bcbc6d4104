#pragma once

#include <string>

// Reads raw compressed bytes from one bzip2 or gzip file ("rb").
class CompressedFileReader {
public:
    CompressedFileReader() = default;
    ~CompressedFileReader(); // closes what is still open
    CompressedFileReader(const CompressedFileReader&) = delete;
    CompressedFileReader& operator=(const CompressedFileReader&) = delete;

    // False when a file of that kind is already open or it cannot be opened.
    bool open(const std::string& path, bool useBzip2);
    // Bytes read into the buffer: the length, fewer for the last chunk, 0
    // once the stream has ended. -1 when no file is open, and when the stream
    // is truncated or damaged (the bytes of that read are not delivered).
    int read(void* buffer, int length);
    // Closes the open files; false when nothing was open.
    bool close();

private:
    bool useBzip2 = false;
    void* bzip2File = nullptr; // BZFILE
    void* gzipFile = nullptr;  // gzFile
};
