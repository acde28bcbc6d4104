/*
 * Tests the script reader's static helpers. readLine drops leading blanks, blank lines and
 * comments, reads tabs as blanks and enforces a length limit. contains and quoted inspect a single
 * line, and skipBlock reads past the next closing brace. The table-driven cases carry a name that
 * is printed on failure, so the report shows which rule broke.
 */
#include "core/ScriptReader.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Calls readLine until the stream is at its end. An empty result with eof set marks the end, not a
// line, so "" gives no lines while "Key 1 ;tail" still yields "Key 1 ".
std::vector<std::string> allLines(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> lines;
    while (!in.eof()) {
        std::string line = ScriptReader::readLine(in);
        // A last line without a line feed also sets eof, but it is kept because it is not empty.
        if (line.empty() && in.eof())
            break;
        lines.push_back(line);
    }
    return lines;
}

// One input text, the lines it must split into, and a name printed when they differ.
struct LineCase {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
};

} // namespace

TEST(ScriptReaderTest, ReadLineCases)
{
    // The last two cases probe the limit: a line of exactly MAX_LINE_LENGTH characters is still
    // accepted, and a 200000-character comment is discarded without counting toward it.
    const LineCase cases[] = {
        {"leading blanks and blank lines skipped", "  \t\n\n  Name \"Box\"   ; comment\nNext", {"Name \"Box\"   ", "Next"}},
        {"TAB read as a blank", "Start\t1.0\n", {"Start 1.0"}},
        {"comment-only line is empty, not the next line", "; only a comment\nName \"A\"\n", {"", "Name \"A\""}},
        {"CR LF keeps the carriage return", "Name \"A\"\r\nEnd\r\n", {"Name \"A\"\r", "End\r"}},
        {"no final line feed", "First\nLast", {"First", "Last"}},
        {"comment at end of stream", "Key 1 ;tail", {"Key 1 "}},
        {"empty stream", "", {}},
        {"only white space", " \t\r\n\n ", {}},
        {"the longest line", std::string(ScriptReader::MAX_LINE_LENGTH, 'x') + "\nNext",
         {std::string(ScriptReader::MAX_LINE_LENGTH, 'x'), "Next"}},
        {"a comment longer than a line may be", "Key ;" + std::string(200000, '-') + "\nNext", {"Key ", "Next"}},
    };
    for (const LineCase& c : cases)
        EXPECT_EQ(allLines(c.text), c.lines) << c.name;
}

TEST(ScriptReaderTest, ALineLongerThanTheLimitIsAnError)
{
    // NULs, as a device of zeros gives them, are characters of a line too.
    for (char c : {'x', '\0'}) {
        // The first line is read normally; only the second line, one character past the accepted
        // length, must throw.
        std::istringstream in("Key\n" + std::string(ScriptReader::MAX_LINE_LENGTH + 1, c) + "\n");
        EXPECT_EQ(ScriptReader::readLine(in), "Key");
        try {
            ScriptReader::readLine(in);
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& error) {
            // Position 0 requires the message to begin with this text; whatever follows it is not
            // checked.
            EXPECT_EQ(std::string(error.what()).find("PARSE ERROR! Script line longer than 65536 characters: "), 0u);
        }
    }
}

// contains is case-sensitive and matches anywhere in the line, so "MyName" holds "Name ", while
// "Name" lacks the trailing blank the key needs.
TEST(ScriptReaderTest, ContainsIsSubstringTest)
{
    EXPECT_TRUE(ScriptReader::contains("MyName \"x\"", "Name "));
    EXPECT_TRUE(ScriptReader::contains("Visible {", "Visible {"));
    EXPECT_FALSE(ScriptReader::contains("name \"x\"", "Name "));
    EXPECT_FALSE(ScriptReader::contains("Name", "Name "));
}

TEST(ScriptReaderTest, ContainsAgreesWithFind)
{
    // The key at the start, cut short there, later, twice, as the whole line,
    // longer than it, and empty.
    const char* const lines[] = {"", "K", "Key 1 2", "Ke", "KeKey 3", "Kex Key", "Key", "  Key ", "}"};
    // The empty key is found in every line, even the empty one, because find returns 0 for it;
    // keys longer than the line are never found.
    const char* const keys[] = {"", "K", "Key ", "Key", "Ke", "}", "Key 1 2 3"};
    for (const char* line : lines) {
        for (const char* key : keys) {
            EXPECT_EQ(ScriptReader::contains(line, key), std::string(line).find(key) != std::string::npos)
                << '"' << line << "\" / \"" << key << '"';
        }
    }
}

// quoted takes the text from the first double quote to the last, so inner quotes stay. With only
// one quote it runs to the end of the line, a carriage return after the closing quote is dropped,
// and a line without quotes gives "".
TEST(ScriptReaderTest, QuotedCases)
{
    struct {
        const char* line;
        const char* expected;
    } cases[] = {
        {"Name \"Box\"", "Box"},
        {"no quotes here", ""},
        {"Name \"open to the end", "open to the end"},
        {"Text \"a \"b\" c\"", "a \"b\" c"},
        {"Name \"Box\"\r", "Box"},
        {"\"\"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScriptReader::quoted(c.line), c.expected) << c.line;
}

// skipBlock stops right after the '}', so readLine then returns the rest of that line with its
// leading blank skipped. It returns false when the stream ends without a brace.
TEST(ScriptReaderTest, SkipBlockStopsAfterBrace)
{
    std::istringstream in("Key 1\n  Other } rest\nNext\n");
    EXPECT_TRUE(ScriptReader::skipBlock(in));
    EXPECT_EQ(ScriptReader::readLine(in), "rest");
    EXPECT_EQ(ScriptReader::readLine(in), "Next");

    std::istringstream unterminated("Key 1\nno brace");
    EXPECT_FALSE(ScriptReader::skipBlock(unterminated));

    // The last line read without a line feed leaves the stream at its end.
    std::istringstream ended("Key 1");
    EXPECT_EQ(ScriptReader::readLine(ended), "Key 1");
    EXPECT_FALSE(ScriptReader::skipBlock(ended));
    std::istringstream empty("");
    EXPECT_FALSE(ScriptReader::skipBlock(empty));
}
