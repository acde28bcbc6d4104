#include "core/LineChars.h"
#include "core/ScriptReader.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The filter may pass a key the line lacks, never rule out one it holds:
// every key in one of these lines passes, and so does each of its suffixes.
const std::string LINES[] = {
    "",
    "}",
    "Name \"group1\"",
    "  Group {",
    "KeyframerLW {",
    "Name \"A\"\r",
    "Value\xff\x80\xc0@ 1",
    std::string("Nul\0Name", 8),
    "ForceVisible yes",
    "{ Envelope",
};

const char* const KEYS[] = {
    "", "Name ", "Group {", "{", "}", "Keyframer {", "KeyframerLW {", "Enable {", "\xff", "\x80", "@", "\r", "yes",
};

TEST(LineChars, NeverRulesOutAKeyTheLineHolds)
{
    for (const std::string& line : LINES) {
        const LineChars chars(line);
        for (std::size_t from = 0; from < line.size(); ++from) {
            const std::string tail = line.substr(from);
            SCOPED_TRACE(line + " / " + tail);
            EXPECT_TRUE(chars.mayHold(tail.c_str()));
        }
        for (const char* key : KEYS) {
            SCOPED_TRACE(line + " / " + key);
            if (ScriptReader::contains(line, key)) {
                EXPECT_TRUE(chars.mayHold(key));
            }
        }
    }
}

TEST(LineChars, RulesOutKeysWhoseFirstCharacterIsMissing)
{
    EXPECT_FALSE(LineChars("}").mayHold("Name "));
    EXPECT_FALSE(LineChars("Group {").mayHold("Keyframer {"));
    EXPECT_FALSE(LineChars("").mayHold("}"));
    EXPECT_TRUE(LineChars("").mayHold(""));
    // 'N' and 0x0e share a bit: a false pass, which the search then settles.
    EXPECT_TRUE(LineChars("\x0e").mayHold("Name "));
}

} // namespace
