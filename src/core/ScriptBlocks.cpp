/*
 * Walks nested blocks by counting braces over whole lines from ScriptReader, which has already
 * dropped comments.
 */
#include "core/ScriptBlocks.h"

#include "core/ScriptReader.h"

namespace {

int braceBalance(const std::string& line)
{
    int balance = 0;
    for (char c : line) {
        if (c == '{')
            ++balance;
        else if (c == '}')
            --balance;
    }
    return balance;
}

} // namespace

bool nextLine(std::istream& in, std::string& line)
{
    while (!in.fail()) {
        line = ScriptReader::readLine(in);
        if (!line.empty())
            return true;
        if (in.fail())
            return false;
    }
    return false;
}

void skipNestedBlock(const std::string& head, std::istream& in)
{
    // A head without '{' skips nothing; braces within one line cancel out, as in "{ }".
    int depth = braceBalance(head);
    std::string line;
    while (depth > 0 && nextLine(in, line))
        depth += braceBalance(line);
}
