/*
 * Keeps the figures for one script load. A Read is made for each script read; it records how many
 * bytes of its source are new, merging byte ranges per file or archive, and spends READ_COST plus
 * the expected size before the read begins. charge adds bytes past that expected size as they
 * arrive. The stack of open Reads shows which script includes the current one, so repeated reads
 * of one source from one includer are counted apart. Every refusal logs the figures and throws.
 */
#include "core/IncludeBudget.h"

#include "core/Logger.h"

#include <algorithm>
#include <stdexcept>

IncludeBudget::Source IncludeBudget::diskFile(const std::string& key, std::uint64_t bytes, bool sized)
{
    Source source;
    source.space = "file " + key;
    source.length = bytes;
    // An unsized file expects nothing up front, so its bytes are spent only as charge reports
    // them.
    source.size = sized ? bytes : 0;
    source.sized = sized;
    return source;
}

IncludeBudget::Source IncludeBudget::archiveEntry(const std::string& archiveKey, std::uint64_t dataOffset,
                                                  std::uint64_t storedSize, std::uint64_t size)
{
    Source source;
    source.space = "archive " + archiveKey;
    source.begin = dataOffset;
    source.length = storedSize;
    source.size = size;
    source.sized = true;
    return source;
}

std::uint64_t IncludeBudget::cover(const std::string& space, std::uint64_t begin, std::uint64_t end)
{
    // A stream of unknown origin, or an empty range, holds nothing.
    if (space.empty() || begin >= end)
        return 0;
    std::map<std::uint64_t, std::uint64_t>& ranges = covered[space];
    std::uint64_t fresh = end - begin;
    // Merge every range that touches [begin, end) into it.
    auto it = ranges.upper_bound(begin);
    // upper_bound finds the first range that starts after begin; the one before it joins too when
    // its end reaches begin, since touching ranges merge.
    if (it != ranges.begin() && std::prev(it)->second >= begin)
        --it;
    while (it != ranges.end() && it->first <= end) {
        // For ranges [0,10) and [20,30), covering [5,25) starts with fresh 20. [0,10) overlaps by
        // 5, leaving 15 and widening the range to [0,25). [20,30) overlaps by 5, leaving 10 and
        // widening it to [0,30). The result is [0,30) and 10 new bytes, which are [10,20).
        std::uint64_t overlap = std::min(end, it->second) - std::max(begin, it->first);
        // min stops fresh from wrapping below zero.
        fresh -= std::min(fresh, overlap);
        begin = std::min(begin, it->first);
        end = std::max(end, it->second);
        it = ranges.erase(it);
    }
    ranges.emplace(begin, end);
    return fresh;
}

void IncludeBudget::logRefusal(const Reader& reader, const std::string& why)
{
    if (!Logger::instance)
        return;
    std::string at = reader.where.empty() ? std::string() : " at " + reader.where;
    Logger::instance->printf("%s include \"%s\"%s refused: %s", reader.script, reader.name.c_str(), at.c_str(),
                             why.c_str());
}

void IncludeBudget::checkNesting(const Reader& reader, bool includesItself, int depth, int maxDepth)
{
    // Self-inclusion is checked before depth.
    const char* refusal = includesItself ? "includes itself" : depth > maxDepth ? "includes nested too deeply" : nullptr;
    if (!refusal)
        return;
    logRefusal(reader, std::string("the script ") + refusal);
    throw std::runtime_error(std::string("PARSE ERROR! ") + reader.script + " " + refusal + ": " + reader.name);
}

void IncludeBudget::spend(std::uint64_t bytes, std::uint64_t sourceBytes, const OpenRead& read)
{
    const Reader& reader = read.reader;
    spentBytes += bytes;
    // readAgain is set only when this includer has read this source before.
    if (read.readAgain) {
        *read.readAgain += sourceBytes;
        if (*read.readAgain > REPEAT_ALLOWANCE) {
            logRefusal(reader, "the including script would read this script again for "
                                   + std::to_string(*read.readAgain) + " bytes in all, more than "
                                   + std::to_string(REPEAT_ALLOWANCE));
            throw std::runtime_error(std::string("PARSE ERROR! ") + reader.script
                                     + " includes read one script again too often: " + reader.name);
        }
    }
    // For example, sources holding 1 MiB allow 4 MiB plus 32 MiB, 36 MiB in all.
    std::uint64_t allowed = CONTENT_FACTOR * heldBytes + ALLOWANCE;
    if (spentBytes <= allowed)
        return;
    logRefusal(reader, "the load would read " + std::to_string(spentBytes) + " bytes, more than "
                           + std::to_string(CONTENT_FACTOR) + " times the " + std::to_string(heldBytes)
                           + " bytes its scripts hold and " + std::to_string(ALLOWANCE) + " more");
    throw std::runtime_error(std::string("PARSE ERROR! ") + reader.script
                             + " includes read more than the scripts hold: " + reader.name);
}

IncludeBudget::Read::Read(IncludeBudget& budget, const Source& source, const Reader& reader)
    : budget(budget)
{
    // The first Read with none open resets all figures and starts a new load.
    if (budget.openReads.empty()) {
        budget.covered.clear();
        budget.againOf.clear();
        budget.spentBytes = 0;
        budget.heldBytes = 0;
    }
    // Caps the end at the largest value instead of letting begin + length wrap.
    std::uint64_t end = source.begin + std::min(source.length, ~std::uint64_t(0) - source.begin);
    budget.heldBytes += budget.cover(source.space, source.begin, end);
    OpenRead read{reader, std::string(), source.sized ? source.size : 0, 0, nullptr};
    if (!source.space.empty()) {
        read.source = source.space + " at " + std::to_string(source.begin);
        const std::string includer = budget.openReads.empty() ? std::string() : budget.openReads.back().source;
        // The key pairs the including read's source (empty at the top level) with this one.
        // try_emplace fails only for a pair seen before, and then the counter is shared. Pointers
        // to unordered_map values stay valid when the map grows.
        auto pair = budget.againOf.try_emplace(includer + "\n" + read.source, 0);
        if (!pair.second)
            read.readAgain = &pair.first->second;
    }
    // Halving the cap keeps READ_COST + expected from wrapping.
    const std::uint64_t expected = std::min(read.expected, ~std::uint64_t(0) / 2);
    // Spent before the push: a refusal throws from the constructor, so no destructor runs and
    // openReads is left as it was.
    budget.spend(READ_COST + expected, expected, read);
    budget.openReads.push_back(std::move(read));
}

IncludeBudget::Read::~Read()
{
    // Reads nest, so the one ending is always the innermost.
    budget.openReads.pop_back();
}

void IncludeBudget::charge(std::uint64_t bytes)
{
    // Bytes read while no Read is open are not counted.
    if (openReads.empty())
        return;
    OpenRead& read = openReads.back();
    // Bytes up to the expected size were spent when the read began.
    std::uint64_t before = std::max(read.taken, read.expected);
    read.taken += bytes;
    if (read.taken > before)
        spend(read.taken - before, read.taken - before, read);
}
