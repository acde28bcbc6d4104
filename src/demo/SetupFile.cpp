/*
 * Reads the show's setup file line by line. Each line goes to the first key it holds, and that
 * line's quoted value is stored in the matching member. A failed open or a read error makes read
 * return false, though values read before the error stay set.
 */
#include "demo/SetupFile.h"

#include "core/Logger.h"
#include "platform/FileOpen.h"

#include <fstream>
#include <stdexcept>

namespace {

struct SetupKey {
    const char* key;
    std::string SetupFile::*value;
};

// Tested in this order; the first key a line holds takes its value.
const SetupKey setupKeys[] = {
    {"Title ", &SetupFile::title},
    {"Credits ", &SetupFile::credits},
    {"Music ", &SetupFile::music},
    {"Archive ", &SetupFile::archive},
};

} // namespace

bool SetupFile::read(const std::string& path)
{
    std::ifstream in;
    if (!platform::openInput(in, path, false))
        return false;
    try {
        parse(in);
    } catch (const std::runtime_error& error) {
        if (Logger::instance)
            Logger::instance->printf("%s: %s", path.c_str(), error.what());
        return false;
    }
    return true;
}

void SetupFile::parse(std::istream& in)
{
    // Reading ends once the stream fails after its last line; a line too long for readLine throws,
    // and read logs it.
    while (!in.fail() && !in.bad()) {
        std::string line = readLine(in);
        for (const SetupKey& entry : setupKeys) {
            if (contains(line, entry.key)) {
                this->*entry.value = quoted(line);
                break;
            }
        }
    }
}

std::string SetupFile::expandLineBreaks(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::string::size_type i = 0; i < text.size(); ++i) {
        // For example, the four characters A, backslash, n, B become three; a backslash at the end
        // or before any other character stays as it is.
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}
