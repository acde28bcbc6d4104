/*
 * Gathers the line helpers that the render-state blocks share: reading lines, reading numbers
 * after the first word, and looking up word tables in order. Each kind's parse feeds its lines
 * through readBlock and these readers, and its write turns values back into words with wordFor.
 */
#include "render/StateReader.h"
#include "core/KeyNumbers.h"
#include "core/LineScan.h"

#include <GL/gl.h>

#include <stdexcept>

// findWord takes the first contained word, so order matters. NOTEQUAL and GEQUAL come before
// EQUAL, which both of them contain, so a "GEQUAL" line is not read as EQUAL.
const StateWord StateReader::comparisonWords[8] = {
    {"NEVER", GL_NEVER},
    {"LESS", GL_LESS},
    {"LEQUAL", GL_LEQUAL},
    {"GREATER", GL_GREATER},
    {"GEQUAL", GL_GEQUAL},
    {"NOTEQUAL", GL_NOTEQUAL},
    {"EQUAL", GL_EQUAL},
    {"ALWAYS", GL_ALWAYS},
};

bool StateReader::nextLine(std::istream& in, std::string& line)
{
    if (!in.good())
        return false;
    line = readLine(in);
    // An empty line still counts while the stream is good; false comes only when the read hit the
    // end with nothing read.
    return !(line.empty() && !in.good());
}

bool StateReader::yesNo(const std::string& line)
{
    // Any line holding "yes" anywhere is true; everything else, a missing value included, is
    // false.
    return contains(line, "yes");
}

void StateReader::readFloat(const std::string& line, float& value)
{
    readKeyFloats(line, &value, 1);
}

void StateReader::readFloats(const std::string& line, float values[4])
{
    readKeyFloats(line, values, 4);
}

void StateReader::readInt(const std::string& line, int& value)
{
    scanLine(line, "%*s %d", &value);
}

void StateReader::readUnsigned(const std::string& line, unsigned& value)
{
    int read = 0;
    // The number is read as int and cast, so a script value of -1 becomes the all-ones unsigned
    // value, 4294967295 for 32 bits.
    if (scanLine(line, "%*s %d", &read) == 1)
        value = static_cast<unsigned>(read);
}

std::string StateReader::lastWord(const std::string& line)
{
    // For example, "Mask 255   " trims to "Mask 255" and gives "255"; an all-blank line gives an
    // empty string.
    std::string::size_type end = line.find_last_not_of(' ');
    if (end == std::string::npos)
        return std::string();
    std::string trimmed = line.substr(0, end + 1);
    std::string::size_type blank = trimmed.rfind(' ');
    return blank == std::string::npos ? trimmed : trimmed.substr(blank + 1);
}

bool StateReader::findWord(const std::string& text, const StateWord* table, int count, int& value)
{
    for (int i = 0; i < count; ++i) {
        if (contains(text, table[i].word)) {
            value = table[i].value;
            return true;
        }
    }
    return false;
}

const char* StateReader::wordFor(int value, const StateWord* table, int count)
{
    for (int i = 0; i < count; ++i) {
        if (table[i].value == value)
            return table[i].word;
    }
    return nullptr;
}

void StateReader::readComparison(const std::string& line, GLenum& function)
{
    readWord(line, comparisonWords, function);
}

const char* StateReader::comparisonWord(GLenum function)
{
    const char* word = wordFor(static_cast<int>(function), comparisonWords);
    // A value missing from the table is written as ALWAYS.
    return word ? word : "ALWAYS";
}

void StateReader::endOrThrow(const std::string& line, const char* message)
{
    // A "}" anywhere in the line ends the block; any other line throws.
    if (!contains(line, "}"))
        throw std::runtime_error(message);
}
