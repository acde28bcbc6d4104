#pragma once

#include <cstdint>
#include <streambuf>

class IncludeBudget;

// The stream buffer a script is read through: it takes at most `limit` bytes
// from its source (a regular file's size; no limit for a stream that
// decompresses), charges what it takes to the load's IncludeBudget, which
// throws once a load reads past what it may (the reading stream passes the
// error on when its exceptions include badbit), and counts the line feeds
// that the readers have taken, so that a loader can say on which line it is.
// The count follows the read position as it moves, so each character is
// looked at once. One character of the previous chunk is kept in front of
// each new one for putback.
class ScriptInput : public std::streambuf {
public:
    static constexpr std::uint64_t NO_LIMIT = ~std::uint64_t(0);

    ScriptInput(std::streambuf* source, IncludeBudget& budget, std::uint64_t limit = NO_LIMIT);

    // Line feeds before the read position.
    int lines();
    // Bytes before the read position.
    std::uint64_t position() const;

protected:
    int_type underflow() override;

private:
    static constexpr int SIZE = 4096;
    std::streambuf* source;
    IncludeBudget& budget;
    std::uint64_t left;
    std::uint64_t taken = 0;
    char buffer[SIZE + 1] = {};
    char* scanned = buffer + 1; // counted up to here
    int counted = 0;
};
