#pragma once

#include "core/NameHash.h"

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

// What one script load may read through its "Include " lines, bounded by
// what its sources hold. Every read of a script, the top-level one and first
// reads included, costs READ_COST and the bytes it takes, and a load may
// spend CONTENT_FACTOR times the bytes its sources hold plus ALLOWANCE.
// A source holds its stored bytes once, however often and under whatever
// name it is read: a disk file its size, known by device and inode; an
// archive entry the range of the archive file its data takes, so entries
// that share data, or whose data overlap, hold those bytes once. An empty
// script holds nothing.
//
// One script may also read a source it read before again for at most
// REPEAT_ALLOWANCE bytes in all: a small script included again and again is
// read as often as it is named, a large one is not read over and over from
// one place. The including script and the source are each known as above.
//
// A read whose size is known is refused before it starts when it would pass
// either bound; one whose size is not (a script that decompresses as it is
// read) is stopped where its bytes pass it. A refusal logs the figures and
// throws std::runtime_error ("PARSE ERROR! <script> includes read more than
// the scripts hold: <name>", "... includes read one script again too often:
// <name>").
//
// The loader of the top-level script owns the budget and its nested loaders
// share it; every read, the top-level one too, holds a Read while it lasts.
class IncludeBudget {
public:
    static constexpr std::uint64_t READ_COST = 4096;
    static constexpr std::uint64_t CONTENT_FACTOR = 4;
    static constexpr std::uint64_t ALLOWANCE = std::uint64_t(32) << 20;
    static constexpr std::uint64_t REPEAT_ALLOWANCE = std::uint64_t(4) << 20;

    // The bytes a read takes them from: [begin, begin + length) of the file
    // `space` names (empty: a stream the caller opened, which holds nothing
    // known). `size`, when `sized`, is what the read will take.
    struct Source {
        std::string space;
        std::uint64_t begin = 0;
        std::uint64_t length = 0;
        std::uint64_t size = 0;
        bool sized = false;
    };
    // A disk file by its device and inode (FileIdentity::key) and size;
    // sized: it is read as it is stored.
    static Source diskFile(const std::string& key, std::uint64_t bytes, bool sized);
    // An archive entry by where its data lie in the archive file.
    static Source archiveEntry(const std::string& archiveKey, std::uint64_t dataOffset, std::uint64_t storedSize,
                               std::uint64_t size);

    // Who reads: the kind ("Shader script"), the name as the script wrote
    // it, and the include line ("a.shader line 3"; empty at the top).
    struct Reader {
        const char* script;
        std::string name;
        std::string where;
    };

    // Logs "<script> include "<name>" at <where> refused: <why>" (no "at"
    // part at the top).
    static void logRefusal(const Reader& reader, const std::string& why);

    // Refuses an include of a script that it is read from, or one nested
    // deeper than maxDepth: logs it and throws std::runtime_error ("PARSE
    // ERROR! <script> includes itself: <name>", "... includes nested too
    // deeply: <name>").
    static void checkNesting(const Reader& reader, bool includesItself, int depth, int maxDepth);

    class Read {
    public:
        // A Read made while none is open starts a new load.
        Read(IncludeBudget& budget, const Source& source, const Reader& reader);
        ~Read();
        Read(const Read&) = delete;
        Read& operator=(const Read&) = delete;

    private:
        IncludeBudget& budget;
    };

    // Bytes that the innermost read took.
    void charge(std::uint64_t bytes);

    // The load's figures so far: what its reads cost, what its sources hold.
    std::uint64_t spent() const { return spentBytes; }
    std::uint64_t held() const { return heldBytes; }

private:
    struct OpenRead {
        Reader reader;
        // Where its bytes lie ("" for a stream of unknown origin).
        std::string source;
        std::uint64_t expected;
        std::uint64_t taken;
        // What its including script read of this source again, counting
        // this read; null for a first read.
        std::uint64_t* readAgain;
    };
    // Adds [begin, end) to what the space's reads covered; the bytes new to it.
    std::uint64_t cover(const std::string& space, std::uint64_t begin, std::uint64_t end);
    // Adds `bytes` to what the load spent, `sourceBytes` of them the
    // source's own, and refuses the read past either bound.
    void spend(std::uint64_t bytes, std::uint64_t sourceBytes, const OpenRead& read);

    std::vector<OpenRead> openReads;
    // Per source file: the ranges read, as begin -> end, apart and in order.
    std::unordered_map<std::string, std::map<std::uint64_t, std::uint64_t>, NameHash, NameEqual> covered;
    // Per including script and source read from it: the bytes read again.
    std::unordered_map<std::string, std::uint64_t, NameHash, NameEqual> againOf;
    std::uint64_t spentBytes = 0;
    std::uint64_t heldBytes = 0;
};
