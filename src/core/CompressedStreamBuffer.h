#pragma once

#include <ios>
#include <optional>
#include <streambuf>
#include <string>

// What the gzip and bzip2 stream buffers share: a character buffer of 512
// bytes (or the caller's, through setbuf) over one compressed file that is
// open for either input or output, never both.
class CompressedStreamBuffer : public std::streambuf {
public:
    static constexpr int BUFFER_SIZE = 512;

    ~CompressedStreamBuffer() override;
    CompressedStreamBuffer(const CompressedStreamBuffer&) = delete;
    CompressedStreamBuffer& operator=(const CompressedStreamBuffer&) = delete;

    bool is_open() const { return isOpen; }

protected:
    CompressedStreamBuffer();

    // "r", "w" or "a" for input, output (with or without truncation) or
    // output with append, then "b" for binary; none for anything else.
    static std::optional<std::string> baseModeString(std::ios::openmode mode);

    // The file's own reads and writes: bytes read (0 or less at the end or on
    // an error), and bytes written (fewer than asked on an error).
    virtual int readFile(char* data, int length) = 0;
    virtual int writeFile(const char* data, int length) = 0;

    // The checks both kinds make before a file opens (none open yet, not
    // input and output at once, a mode string), then openFile with the
    // file's resolved path; true when the file is open for the mode.
    bool openStream(const std::string& path, std::ios::openmode mode,
        const std::optional<std::string>& modeString);
    // The file's own open with a resolved path and a mode string.
    virtual bool openFile(const char* path, const char* modeString) = 0;

    // Empties the get and put areas over the current buffer.
    void resetAreas();

    int_type overflow(int_type c) override;
    int_type underflow() override;
    std::streamsize showmanyc() override;
    std::streambuf* setbuf(char* data, std::streamsize size) override;
    // Writes what is pending; a buffer with nothing to write (one open for
    // input, or closed) syncs successfully.
    int sync() override;

    std::ios::openmode mode = std::ios::openmode();
    bool isOpen = false;

private:
    bool forInput() const { return isOpen && (mode & std::ios::in); }
    bool forOutput() const { return isOpen && (mode & std::ios::out); }

    char* buffer = nullptr;
    int bufferSize = 0;
    bool ownsBuffer = true;
    char single = 0; // the get area while unbuffered
};
