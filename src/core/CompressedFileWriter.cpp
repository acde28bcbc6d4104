/*
 * Opens a bzip2 or gzip file for writing at compression level 9 and writes raw bytes through the
 * chosen library. Each kind has its own handle, and close ends and shuts both.
 */
#include "core/CompressedFileWriter.h"

#include "platform/FileOpen.h"

#include <bzlib.h>
#include <zlib.h>

CompressedFileWriter::~CompressedFileWriter()
{
    close();
}

bool CompressedFileWriter::open(const std::string& path, bool bzip2)
{
    // Only a second open of the same kind is refused. Opening the other kind keeps the first
    // handle open and switches later writes to the new one.
    if (bzip2 ? bzip2File != nullptr : gzipFile != nullptr)
        return false;
    useBzip2 = bzip2;
    std::string resolved = platform::resolvePath(path);
    if (useBzip2) {
        bzip2File = BZ2_bzopen(resolved.c_str(), "wb9");
        return bzip2File != nullptr;
    }
    gzipFile = gzopen(resolved.c_str(), "wb9");
    return gzipFile != nullptr;
}

int CompressedFileWriter::write(const void* data, int length)
{
    if (useBzip2) {
        if (!bzip2File)
            return -1;
        // Any count other than the full length, including a negative error, is reported as 0.
        return BZ2_bzwrite(bzip2File, const_cast<void*>(data), length) == length ? length : 0;
    }
    if (!gzipFile)
        return -1;
    // gzwrite's own count is passed through unchanged.
    return gzwrite(static_cast<gzFile>(gzipFile), data, static_cast<unsigned>(length));
}

bool CompressedFileWriter::close()
{
    if (!bzip2File && !gzipFile)
        return false;
    if (bzip2File) {
        // bzip2 is flushed before closing.
        BZ2_bzflush(bzip2File);
        BZ2_bzclose(bzip2File);
        bzip2File = nullptr;
    }
    if (gzipFile) {
        // Z_FINISH completes the deflate stream before gzclose.
        gzflush(static_cast<gzFile>(gzipFile), Z_FINISH);
        gzclose(static_cast<gzFile>(gzipFile));
        gzipFile = nullptr;
    }
    return true;
}
