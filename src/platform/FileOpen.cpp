#include "platform/FileOpen.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace platform {

namespace {

bool equalsIgnoringCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::string::size_type i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

bool exists(const std::string& path)
{
    std::error_code ignored;
    return fs::exists(fs::path(path), ignored);
}

// The entry of the folder that equals name ignoring case, or empty. When a
// folder holds several (names that differ only in case), the first in sorted
// order is taken: the exact name was already looked for by the caller.
std::string findIgnoringCase(const std::string& folder, const std::string& name)
{
    std::vector<std::string> matches;
    std::error_code error;
    fs::directory_iterator it(folder.empty() ? fs::path(".") : fs::path(folder), error);
    if (error)
        return std::string();
    for (const fs::directory_entry& entry : it) {
        std::string candidate = entry.path().filename().string();
        if (equalsIgnoringCase(candidate, name))
            matches.push_back(candidate);
    }
    if (matches.empty())
        return std::string();
    return *std::min_element(matches.begin(), matches.end());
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
    return true;
}

} // namespace platform
