#include "core/FileBytes.h"

#include "core/DataArchive.h"
#include "platform/FileOpen.h"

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
    std::FILE* file = platform::openInputFile(path, true);
    if (!file)
        return false;
    // Read to the end rather than trusting a size: a folder opens but does not read.
    char chunk[65536];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        contents.insert(contents.end(), chunk, chunk + n);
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
