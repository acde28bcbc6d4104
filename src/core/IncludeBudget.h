#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

// What one script load may read through its "Include " lines, bounded by
// what its scripts hold. Each read of a script costs READ_COST and the bytes
// it takes. A read of a source that the load has read before (the same
// archive entry, or the same disk file however its name is spelled) is a
// repeat, and repeats may cost at most REPEAT_FACTOR times what the first
// reads cost, plus REPEAT_FLOOR. So a script included by several others is
// read each time, while scripts that name the next one twice, level after
// level, stop long before the last is read 2^depth times.
//
// The loader of the top-level script owns the budget and its nested loaders
// share it; every read, the top-level one too, holds a Read while it lasts.
class IncludeBudget {
public:
    static constexpr std::uint64_t READ_COST = 4096;
    static constexpr std::uint64_t REPEAT_FACTOR = 4;
    static constexpr std::uint64_t REPEAT_FLOOR = std::uint64_t(1) << 20;

    // The key of a read source: an archive entry, or the disk file a path
    // reaches (empty when there is none; bytes, when given, gets its size).
    static std::string archiveEntry(const std::string& name);
    static std::string diskFile(const std::string& path, std::uint64_t* bytes = nullptr);

    // One read of a script; the bytes charged while it is the innermost read
    // are its own. A Read made while none is open starts a new load. A repeat
    // past the budget logs the figures and throws std::runtime_error
    // ("PARSE ERROR! <script> includes read the same scripts too often: <name>").
    class Read {
    public:
        // source: a key from above, or empty for a stream the caller opened.
        Read(IncludeBudget& budget, const std::string& source, const char* script, const std::string& name);
        ~Read();
        Read(const Read&) = delete;
        Read& operator=(const Read&) = delete;

    private:
        IncludeBudget& budget;
    };

    // Bytes that the innermost read took.
    void charge(std::uint64_t bytes);

private:
    std::unordered_set<std::string> sources;
    std::vector<bool> openReads; // per open read, innermost last: a repeat?
    std::uint64_t firstCost = 0;
    std::uint64_t repeatCost = 0;
};
