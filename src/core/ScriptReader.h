#pragma once

#include <istream>
#include <string>

// Base of every text-script reader: logical lines without comments, with
// TABs read as blanks, and the small tests every loader uses on them.
class ScriptReader {
public:
    virtual ~ScriptReader();

    static std::string readLine(std::istream& in);
    // Inline, so that a literal key's length is known where it is tested.
    static bool contains(const std::string& line, const std::string& key)
    {
        return line.find(key) != std::string::npos;
    }
    static bool contains(const std::string& line, const char* key) { return line.find(key) != std::string::npos; }
    static std::string quoted(const std::string& line);
    static bool skipBlock(std::istream& in);
};
