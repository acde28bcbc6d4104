/*
 * Makes a uniquely named folder under ./tmp for each TempDir, writes files into it and removes it
 * whole on destruction. It also reads whole files and splits text into lines.
 */
#include "support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

TempDir::TempDir()
{
    // Shared by every TempDir in the process; together with the process id it yields names such as
    // t1234_0, t1234_1.
    static int serial = 0;
    fs::path base = fs::current_path() / "tmp";
    fs::create_directories(base);
    for (;;) {
        fs::path candidate = base / ("t" + std::to_string(::getpid()) + "_" + std::to_string(serial++));
        // create_directory returns false when the name already exists, so the loop tries the next
        // serial.
        if (fs::create_directory(candidate)) {
            dir = candidate.string();
            break;
        }
    }
}

TempDir::~TempDir()
{
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::error_code ignored;
    fs::remove_all(dir, ignored);
}

std::string TempDir::write(const std::string& name, const std::string& bytes) const
{
    fs::path path = fs::path(dir) / name;
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return path.string();
}

std::string readWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> result;
    std::istringstream in(text);
    std::string line;
    // getline drops each '\n'; a last line without one is still kept, and a trailing '\n' adds no
    // empty line.
    while (std::getline(in, line))
        result.push_back(line);
    return result;
}
