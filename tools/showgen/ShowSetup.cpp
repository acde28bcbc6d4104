/*
 * Reads and writes the four quoted string keys of a show's setup.ini. Both directions use one
 * table that maps each key text to a ShowSetup member pointer.
 */
#include "ShowSetup.h"

#include "core/ScriptReader.h"

#include <fstream>

namespace {

struct Key {
    const char* key;
    std::string ShowSetup::*field;
};
// Each key text ends in a space. The same string therefore serves for matching in read and as the
// written prefix in write.
const Key KEYS[] = {
    {"Title ", &ShowSetup::title},
    {"Credits ", &ShowSetup::credits},
    {"Music ", &ShowSetup::music},
    {"Archive ", &ShowSetup::archive},
};

} // namespace

bool ShowSetup::read(const std::string& path)
{
    std::ifstream in(path);
    if (!in)
        return false;
    // The first table key found in a line wins. A later line with the same key overwrites an
    // earlier one, and keys absent from the file leave their fields unchanged.
    while (in) {
        std::string line = ScriptReader::readLine(in);
        for (const Key& k : KEYS)
            if (ScriptReader::contains(line, k.key)) {
                this->*k.field = ScriptReader::quoted(line);
                break;
            }
    }
    // Returns true once the file opens, whatever its lines contain.
    return true;
}

bool ShowSetup::write(const std::string& path) const
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (const Key& k : KEYS)
        if (!(this->*k.field).empty())
            out << k.key << '"' << this->*k.field << "\"\n";
    out.close();
    // Closing flushes the stream first, so the final state reflects every write.
    return static_cast<bool>(out);
}
