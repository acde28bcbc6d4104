/*
 * Reads a script one line at a time: leading blanks are skipped, tabs become spaces, everything
 * from ';' to the line feed is dropped, and a line past MAX_LINE_LENGTH throws.
 */
#include "core/ScriptReader.h"

#include <stdexcept>

ScriptReader::~ScriptReader() = default;

namespace {
bool isBlank(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
}

std::string ScriptReader::readLine(std::istream& in)
{
    std::string line;
    int c = in.get();
    while (c != std::char_traits<char>::eof() && c != '\0' && isBlank(c))
        c = in.get();
    if (c == std::char_traits<char>::eof())
        return line;
    // The first non-blank goes back so the loop reads it as part of the line; a leading ';' yields
    // an empty line.
    in.putback(static_cast<char>(c));

    while (true) {
        c = in.get();
        if (c == std::char_traits<char>::eof() || c == '\n')
            break;
        if (c == '\t') {
            line += ' ';
        } else if (c == ';') {
            int d;
            do {
                d = in.get();
            } while (d != std::char_traits<char>::eof() && d != '\n');
            break;
        } else {
            line += static_cast<char>(c);
        }
        if (line.size() > MAX_LINE_LENGTH)
            throw std::runtime_error("PARSE ERROR! Script line longer than " + std::to_string(MAX_LINE_LENGTH)
                                     + " characters: " + line.substr(0, 40));
    }
    // Reading to the end sets failbit alongside eofbit; the line itself is good.
    if (in.eof())
        in.clear(std::ios::eofbit);
    return line;
}

std::string ScriptReader::quoted(const std::string& line)
{
    std::string::size_type first = line.find('"');
    if (first == std::string::npos)
        return std::string();
    std::string::size_type last = line.rfind('"');
    // A lone quote gives everything after it: for Name "abc the result is abc.
    if (last == first)
        return line.substr(first + 1);
    return line.substr(first + 1, last - first - 1);
}

bool ScriptReader::skipBlock(std::istream& in)
{
    // A stream already at its end (eof without fail) holds no brace either.
    while (in.good()) {
        // Reads raw characters, not lines, so a '}' inside a ';' comment also ends the block.
        if (in.get() == '}')
            return !in.fail() && !in.bad();
    }
    return false;
}
