/*
 * Refills the buffer from the source in chunks capped by the remaining limit, charging each to the
 * budget; lines() counts line feeds lazily from scanned up to the read pointer, and underflow
 * counts the rest of a chunk before overwriting it.
 */
#include "core/ScriptInput.h"

#include "core/IncludeBudget.h"

#include <algorithm>

ScriptInput::ScriptInput(std::streambuf* source, IncludeBudget& budget, std::uint64_t limit)
    : source(source), budget(budget), left(limit)
{
    setg(buffer, buffer + 1, buffer + 1);
}

int ScriptInput::lines()
{
    char* at = gptr();
    // Putback can move the read pointer before scanned, so the line feeds passed back over are
    // taken off again.
    if (at >= scanned)
        counted += static_cast<int>(std::count(scanned, at, '\n'));
    else
        counted -= static_cast<int>(std::count(at, scanned, '\n'));
    scanned = at;
    return counted;
}

std::uint64_t ScriptInput::position() const
{
    return taken - static_cast<std::uint64_t>(egptr() - gptr());
}

ScriptInput::int_type ScriptInput::underflow()
{
    if (gptr() < egptr())
        return traits_type::to_int_type(*gptr());
    // Line feeds not yet counted in the old chunk are counted now, before it is overwritten.
    counted += static_cast<int>(std::count(scanned, egptr(), '\n'));
    buffer[0] = egptr() > eback() ? egptr()[-1] : '\0';
    std::streamsize want = static_cast<std::streamsize>(std::min<std::uint64_t>(left, SIZE));
    std::streamsize n = 0;
    if (source && want > 0) {
        // What the source holds now, or what one read of it brings: a pipe
        // gives its lines as they are written, not once a chunk is full.
        std::streamsize ready = source->in_avail();
        if (ready <= 0 && source->sgetc() != traits_type::eof())
            ready = source->in_avail();
        if (ready > 0)
            n = std::max<std::streamsize>(source->sgetn(buffer + 1, std::min(want, ready)), 0);
    }
    setg(buffer, buffer + 1, buffer + 1 + n);
    scanned = buffer + 1;
    if (n == 0)
        return traits_type::eof();
    left -= static_cast<std::uint64_t>(n);
    taken += static_cast<std::uint64_t>(n);
    // Charged after the counters are updated, so if the budget throws these bytes already count as
    // taken.
    budget.charge(static_cast<std::uint64_t>(n));
    return traits_type::to_int_type(*gptr());
}
