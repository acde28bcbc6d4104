#pragma once

#include <cstdint>
#include <string>

// The characters a script line holds, one bit each (characters 64 apart
// share a bit): a key whose first character's bit is clear is not in the
// line, so a run of key tests searches the line only for the keys that may be.
class LineChars {
public:
    explicit LineChars(const std::string& line)
    {
        for (char c : line)
            bits |= bitOf(c);
    }
    // False only when the key cannot be in the line.
    bool mayHold(const char* key) const { return key[0] == '\0' || (bits & bitOf(key[0])) != 0; }

private:
    static uint64_t bitOf(char c) { return uint64_t(1) << (static_cast<unsigned char>(c) & 63); }

    uint64_t bits = 0;
};
