#include "core/CompressedFileReader.h"

#include "platform/FileOpen.h"

#include <bzlib.h>
#include <zlib.h>

CompressedFileReader::~CompressedFileReader()
{
    close();
}

bool CompressedFileReader::open(const std::string& path, bool bzip2)
{
    if (bzip2 ? bzip2File != nullptr : gzipFile != nullptr)
        return false;
    useBzip2 = bzip2;
    std::string resolved = platform::resolvePath(path);
    if (useBzip2) {
        bzip2File = BZ2_bzopen(resolved.c_str(), "rb");
        return bzip2File != nullptr;
    }
    gzipFile = gzopen(resolved.c_str(), "rb");
    return gzipFile != nullptr;
}

int CompressedFileReader::read(void* buffer, int length)
{
    if (useBzip2) {
        if (!bzip2File)
            return -1;
        // The library's count, also for the read that ends the stream; -1
        // for a stream that is cut short or damaged.
        int n = BZ2_bzread(bzip2File, buffer, length);
        return n < 0 ? -1 : n;
    }
    if (!gzipFile)
        return -1;
    gzFile file = static_cast<gzFile>(gzipFile);
    int n = gzread(file, buffer, static_cast<unsigned>(length));
    if (n < 0)
        return -1;
    if (n < length) {
        // A short read is the end of the stream, or the file ended before it.
        int error = Z_OK;
        gzerror(file, &error);
        if (error != Z_OK)
            return -1;
    }
    return n;
}

bool CompressedFileReader::close()
{
    if (!bzip2File && !gzipFile)
        return false;
    if (bzip2File) {
        BZ2_bzclose(bzip2File);
        bzip2File = nullptr;
    }
    if (gzipFile) {
        gzclose(static_cast<gzFile>(gzipFile));
        gzipFile = nullptr;
    }
    return true;
}
