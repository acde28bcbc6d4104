#pragma once

#include <istream>
#include <string>

// Base of every text-script reader: logical lines without comments, with
// TABs read as blanks, and the small tests every loader uses on them.
class ScriptReader {
public:
    virtual ~ScriptReader();

    static std::string readLine(std::istream& in);
    static bool contains(const std::string& line, const std::string& key);
    static bool contains(const std::string& line, const char* key);
    static std::string quoted(const std::string& line);
    static bool skipBlock(std::istream& in);
};
