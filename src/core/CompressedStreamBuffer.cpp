/*
 * Implements a streambuf over a compressed file whose bytes move through the subclass hooks
 * openFile, readFile and writeFile. openStream fixes the single direction, and resetAreas points
 * the get area, and for output the put area, at the buffer. underflow refills from readFile, while
 * overflow and sync drain the put area through writeFile. setbuf swaps buffers; with size zero,
 * input falls back to the one-char single area and output goes straight to writeFile.
 */
#include "core/CompressedStreamBuffer.h"

#include "platform/FileOpen.h"

#include <climits>

CompressedStreamBuffer::CompressedStreamBuffer()
    : buffer(new char[BUFFER_SIZE])
    , bufferSize(BUFFER_SIZE)
{
    resetAreas();
}

CompressedStreamBuffer::~CompressedStreamBuffer()
{
    if (ownsBuffer)
        delete[] buffer;
}

std::optional<std::string> CompressedStreamBuffer::baseModeString(std::ios::openmode mode)
{
    using std::ios;
    struct ModeWord {
        ios::openmode mode;
        const char* text;
    };
    static const ModeWord words[] = {
        {ios::in, "r"},
        {ios::out, "w"},
        {ios::out | ios::trunc, "w"},
        {ios::out | ios::app, "a"},
    };
    // Only the direction, trunc and app bits choose the word. out|trunc|binary gives "wb", while
    // in|out matches no entry and yields nullopt.
    ios::openmode asked = mode & (ios::in | ios::out | ios::trunc | ios::app);
    for (const ModeWord& word : words) {
        if (word.mode == asked)
            return std::string(word.text) + ((mode & ios::binary) ? "b" : "");
    }
    return std::nullopt;
}

bool CompressedStreamBuffer::openStream(const std::string& path, std::ios::openmode newMode,
    const std::optional<std::string>& modeString)
{
    if (isOpen)
        return false;
    // Read-write is refused because one area serves only one direction.
    if ((newMode & std::ios::in) && (newMode & std::ios::out))
        return false;
    if (!modeString || !openFile(platform::resolvePath(path).c_str(), modeString->c_str()))
        return false;
    mode = newMode;
    isOpen = true;
    // The areas are reset after mode is stored because resetAreas reads forOutput.
    resetAreas();
    return true;
}

void CompressedStreamBuffer::resetAreas()
{
    char* area = bufferSize > 0 ? buffer : &single;
    setg(area, area, area);
    // With no buffer, the put area stays null, so every character goes through overflow to
    // writeFile unbuffered.
    if (forOutput() && bufferSize > 0)
        setp(buffer, buffer + bufferSize);
    else
        setp(nullptr, nullptr);
}

CompressedStreamBuffer::int_type CompressedStreamBuffer::underflow()
{
    if (gptr() < egptr())
        return traits_type::to_int_type(*gptr());
    if (!forInput())
        return traits_type::eof();
    char* area = bufferSize > 0 ? buffer : &single;
    int n = readFile(area, bufferSize > 0 ? bufferSize : 1);
    // Both end of stream (0) and a read error (negative) become eof with an empty get area.
    if (n <= 0) {
        setg(area, area, area);
        return traits_type::eof();
    }
    setg(area, area, area + n);
    return traits_type::to_int_type(*gptr());
}

CompressedStreamBuffer::int_type CompressedStreamBuffer::overflow(int_type c)
{
    if (!forOutput())
        return traits_type::eof();
    int pending = static_cast<int>(pptr() - pbase());
    if (pending > 0) {
        int written = writeFile(pbase(), pending);
        // On a failed or short write, the put area is left as it is and eof is returned.
        if (written != pending)
            return traits_type::eof();
        // Moves pptr back to pbase, emptying the put area.
        pbump(-pending);
    }
    // The overflowing character is written directly rather than stored in the buffer; eof only
    // asks for a drain.
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        char ch = traits_type::to_char_type(c);
        if (writeFile(&ch, 1) != 1)
            return traits_type::eof();
    }
    return traits_type::not_eof(c);
}

int CompressedStreamBuffer::sync()
{
    if (!forOutput())
        return 0;
    // Draining through overflow(eof) writes the pending bytes only; -1 reports a failed write.
    return traits_type::eq_int_type(overflow(traits_type::eof()), traits_type::eof()) ? -1 : 0;
}

std::streamsize CompressedStreamBuffer::showmanyc()
{
    if (!forInput())
        return -1;
    return egptr() - gptr();
}

std::streambuf* CompressedStreamBuffer::setbuf(char* data, std::streamsize size)
{
    // Pending output is written out before the old buffer is freed or dropped.
    if (sync() != 0)
        return nullptr;
    if (ownsBuffer)
        delete[] buffer;
    if (!data || size <= 0) {
        buffer = nullptr;
        bufferSize = 0;
        ownsBuffer = true;
    } else {
        buffer = data;
        // A size above INT_MAX is clamped because the hooks take int lengths.
        bufferSize = size > INT_MAX ? INT_MAX : static_cast<int>(size);
        ownsBuffer = false;
    }
    resetAreas();
    return this;
}
