#pragma once

#include "core/ScriptReader.h"

#include <istream>
#include <string>

// The show's "setup.ini": one key a line, the value in double quotes, a later
// line overwriting an earlier one. Values are empty when absent.
class SetupFile : public ScriptReader {
public:
    // False when the file cannot be opened.
    bool read(const std::string& path);
    void parse(std::istream& in);

    // The text with every backslash-n pair turned into a line break.
    static std::string expandLineBreaks(const std::string& text);

    std::string title;
    std::string credits;
    std::string music;
    std::string archive;
};
