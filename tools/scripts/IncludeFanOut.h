#pragma once

#include <string>
#include <utility>
#include <vector>

// An include fan-out of FILES scripts, fan0 to fan15: each but the last
// names the next on `lines` include lines, spelled in turn as `spellings`
// give ('#': the next one's number); the last holds a leaf. Read in full,
// the last script is read lines^(FILES - 1) times. Each script opens with a
// comment that makes it PADDING bytes long (the last, PADDING and its leaf),
// so that what the scripts hold weighs in what a load may read, the same
// for every spelling: counted once per file, however it is spelled.
struct IncludeFanOut {
    static constexpr int FILES = 16;
    static constexpr int PADDING = 8192;

    // The fan-outs that both script loaders are tried with, for scripts
    // named fan#.<ending>: two and three lines, one file spelled three ways
    // (folder, case, "./", "..") on disk, and archive entries. Disk includes
    // name the scripts in `folder` (ending in '/', or empty).
    static std::vector<IncludeFanOut> cases(const std::string& folder, const std::string& ending);

    // (file name, text) pairs, file names without the folder.
    std::vector<std::pair<std::string, std::string>> scripts(const std::string& leaf) const;

    std::string what;
    int lines;
    std::string fileName; // '#': the script's number
    std::vector<std::string> spellings;
    bool fromArchive;
};

namespace includefanout {

inline std::string numbered(std::string pattern, int number)
{
    return pattern.replace(pattern.find('#'), 1, std::to_string(number));
}

} // namespace includefanout

inline std::vector<IncludeFanOut> IncludeFanOut::cases(const std::string& folder, const std::string& ending)
{
    const std::string name = "fan#." + ending;
    std::string upper;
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

inline std::vector<std::pair<std::string, std::string>> IncludeFanOut::scripts(const std::string& leaf) const
{
    std::vector<std::pair<std::string, std::string>> result;
    for (int i = 0; i < FILES; ++i) {
        std::string text;
        for (int j = 0; i + 1 < FILES && j < lines; ++j)
            text += "Include \"" + includefanout::numbered(spellings[std::size_t(j) % spellings.size()], i + 1) + "\"\n";
        // Every script but the last holds PADDING bytes, however its lines are spelled.
        text = ";" + std::string(PADDING - 2 - text.size(), '-') + "\n" + text;
        result.emplace_back(includefanout::numbered(fileName, i), i + 1 < FILES ? text : text + leaf);
    }
    return result;
}
