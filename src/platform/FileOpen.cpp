#include "platform/FileOpen.h"

#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace platform {

namespace {

std::string lowered(std::string name)
{
    for (char& c : name)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return name;
}

bool exists(const std::string& path)
{
    std::error_code ignored;
    return fs::exists(fs::path(path), ignored);
}

// A folder's entries by their lowered names. When a folder holds several
// that differ only in case, the first in sorted order is taken: the exact
// name was already looked for by the caller.
struct FolderIndex {
    struct stat seen {};
    bool settled = false; // made clearly after the folder last changed
    // (lowered name, name), sorted, so that a lowered name's first entry is
    // the one taken.
    std::vector<std::pair<std::string, std::string>> names;

    const std::string* find(const std::string& lowerName) const
    {
        auto at = std::lower_bound(names.begin(), names.end(), lowerName,
                                   [](const std::pair<std::string, std::string>& entry, const std::string& key) {
                                       return entry.first < key;
                                   });
        return at != names.end() && at->first == lowerName ? &at->second : nullptr;
    }
};

bool sameFolder(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_mtim.tv_sec == b.st_mtim.tv_sec
        && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec && a.st_ctim.tv_sec == b.st_ctim.tv_sec
        && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

void indexFolder(const fs::path& folder, const struct stat& seen, FolderIndex& index)
{
    index.names.clear();
    index.seen = seen;
    // A change within the file system's clock tick leaves the times as they
    // were: until the index is a second younger than them, a miss looks again.
    std::timespec now{};
    std::timespec_get(&now, TIME_UTC);
    index.settled = now.tv_sec > seen.st_mtim.tv_sec + 1 && now.tv_sec > seen.st_ctim.tv_sec + 1;
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error)
        return;
    for (const fs::directory_entry& entry : it) {
        std::string candidate = entry.path().filename().string();
        index.names.emplace_back(lowered(candidate), candidate);
    }
    std::sort(index.names.begin(), index.names.end());
}

// The entry of the folder that equals name ignoring case, or empty.
std::string findIgnoringCase(const std::string& folder, const std::string& name)
{
    static std::mutex guard;
    static std::map<std::string, FolderIndex> folders;
    fs::path path = folder.empty() ? fs::path(".") : fs::path(folder);
    struct stat seen;
    if (::stat(path.c_str(), &seen) != 0 || !S_ISDIR(seen.st_mode))
        return std::string();
    std::lock_guard<std::mutex> lock(guard);
    FolderIndex& index = folders[folder];
    bool fresh = !sameFolder(index.seen, seen);
    if (fresh)
        indexFolder(path, seen, index);
    std::string key = lowered(name);
    const std::string* found = index.find(key);
    if (!found && !fresh && !index.settled) {
        indexFolder(path, seen, index);
        found = index.find(key);
    }
    return found ? *found : std::string();
}

} // namespace

std::string resolvePath(const std::string& path)
{
    std::string slashed = path;
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    if (slashed.empty() || exists(slashed))
        return slashed;

    // Walk the components; "resolved" is the folder found so far, with its
    // trailing '/' (empty for a relative path).
    std::string resolved;
    std::string::size_type pos = 0;
    if (slashed[0] == '/') {
        resolved = "/";
        pos = 1;
    }
    bool found = true;
    while (pos <= slashed.size()) {
        std::string::size_type end = slashed.find('/', pos);
        if (end == std::string::npos)
            end = slashed.size();
        std::string name = slashed.substr(pos, end - pos);
        bool last = end == slashed.size();
        pos = end + 1;
        if (name.empty()) {
            if (!last)
                continue; // "a//b"
            break;
        }
        if (found && name != "." && name != ".." && !exists(resolved + name)) {
            std::string match = findIgnoringCase(resolved, name);
            if (match.empty())
                found = false;
            else
                name = match;
        }
        resolved += name;
        if (!last)
            resolved += '/';
    }
    return resolved;
}

bool openInput(std::ifstream& in, const std::string& path, bool binary)
{
    std::ios::openmode mode = std::ios::in;
    if (binary)
        mode |= std::ios::binary;
    in.open(resolvePath(path), mode);
    return in.is_open();
}

std::FILE* openInputFile(const std::string& path, bool binary)
{
    return std::fopen(resolvePath(path).c_str(), binary ? "rb" : "r");
}

bool identifyFile(const std::string& path, FileIdentity& identity)
{
    struct stat info;
    if (::stat(resolvePath(path).c_str(), &info) != 0)
        return false;
    identity.key = std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
    identity.size = static_cast<std::uint64_t>(info.st_size);
    identity.regular = S_ISREG(info.st_mode);
    return true;
}

} // namespace platform
