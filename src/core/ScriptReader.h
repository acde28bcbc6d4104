#pragma once

#include <cstring>
#include <istream>
#include <string>

// Base of every text-script reader: logical lines without comments, with
// TABs read as blanks, and the small tests every loader uses on them.
class ScriptReader {
public:
    // The longest line that readLine takes (its comment aside).
    static constexpr std::size_t MAX_LINE_LENGTH = 65536;

    virtual ~ScriptReader();

    // Throws std::runtime_error for a line longer than MAX_LINE_LENGTH.
    static std::string readLine(std::istream& in);
    // Inline, so that a literal key's length is known where it is tested.
    static bool contains(const std::string& line, const std::string& key)
    {
        return line.find(key) != std::string::npos;
    }
    static bool contains(const std::string& line, const char* key)
    {
        // Inline, so that for a literal key both lengths below are constants.
        std::size_t n = std::strlen(key);
        if (n == 0)
            return true;
        if (line.size() < n)
            return false;
        const char* at = line.data();
        // Most keys that a line holds start it.
        if (at[0] == key[0] && std::memcmp(at + 1, key + 1, n - 1) == 0)
            return true;
        const char* last = at + (line.size() - n);
        while (at <= last) {
            at = static_cast<const char*>(std::memchr(at, key[0], std::size_t(last - at) + 1));
            if (!at)
                return false;
            if (std::memcmp(at + 1, key + 1, n - 1) == 0)
                return true;
            ++at;
        }
        return false;
    }
    static std::string quoted(const std::string& line);
    static bool skipBlock(std::istream& in);
};
