#include "core/FileBytes.h"

#include "core/DataArchive.h"
#include "platform/FileOpen.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <memory>

bool FileBytes::readEntry(DataArchive* archive, const std::string& entry)
{
    contents.clear();
    char* data = nullptr;
    std::size_t size = 0;
    if (!archive || !archive->readFile(entry, data, size))
        return false;
    std::unique_ptr<char[]> owned(data);
    contents.assign(owned.get(), owned.get() + size);
    return true;
}

bool FileBytes::readFile(const std::string& path)
{
    contents.clear();
    // Looked at before it is opened: opening a pipe waits for a writer.
    platform::FileIdentity identity;
    if (!platform::identifyFile(path, identity) || !identity.regular)
        return false;
    std::FILE* file = platform::openInputFile(path, true);
    if (!file)
        return false;
    // A plain file, read up to the size it had when it was opened: a folder,
    // a device or a pipe holds no file's bytes, and may never end.
    struct stat info;
    if (::fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) {
        std::fclose(file);
        return false;
    }
    std::uint64_t left = static_cast<std::uint64_t>(info.st_size);
    char chunk[65536];
    std::size_t n;
    while (left > 0 && (n = std::fread(chunk, 1, std::min<std::uint64_t>(left, sizeof chunk), file)) > 0) {
        contents.insert(contents.end(), chunk, chunk + n);
        left -= n;
    }
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed)
        contents.clear();
    return !failed;
}

bool FileBytes::read(DataArchive* archive, const std::string& name)
{
    return readEntry(archive, name) || readFile(name);
}
