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
