/*
 * Builds the include fan-out cases and writes each case's chain of scripts, putting script numbers
 * where a name pattern has '#'.
 */
#include "support/IncludeFanOut.h"

namespace {

std::string numbered(std::string pattern, int number)
{
    // Only the first '#' is replaced, e.g. "fan#.txt" with 3 gives "fan3.txt".
    return pattern.replace(pattern.find('#'), 1, std::to_string(number));
}

} // namespace

std::vector<IncludeFanOut> IncludeFanOut::cases(const std::string& folder, const std::string& ending)
{
    const std::string name = "fan#." + ending;
    std::string upper;
    // ASCII upper-casing of the ending, used by the third spelling, which differs only in case.
    for (char c : ending)
        upper += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return {
        {"two lines", 2, name, {folder + name}, false},
        {"three lines", 3, name, {folder + name}, false},
        {"one file spelled three ways", 3, name, {folder + name, folder + "./FAN#." + ending, folder + "sub/../fan#." + upper},
         false},
        {"archive entries", 2, name, {name}, true},
    };
}

std::vector<std::pair<std::string, std::string>> IncludeFanOut::scripts(const std::string& leaf) const
{
    std::vector<std::pair<std::string, std::string>> result;
    for (int i = 0; i < FILES; ++i) {
        std::string text;
        // The last script gets no include lines; script i names script i + 1, and line j takes
        // spelling j modulo the spelling count.
        for (int j = 0; i + 1 < FILES && j < lines; ++j)
            text += "Include \"" + numbered(spellings[std::size_t(j) % spellings.size()], i + 1) + "\"\n";
        // Every script but the last holds PADDING bytes, however its lines are spelled.
        text = ";" + std::string(PADDING - 2 - text.size(), '-') + "\n" + text;
        // The file takes its own number i, while the includes inside it name i + 1.
        result.emplace_back(numbered(fileName, i), i + 1 < FILES ? text : text + leaf);
    }
    return result;
}
