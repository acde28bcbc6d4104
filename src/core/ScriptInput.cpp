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
    counted += static_cast<int>(std::count(scanned, egptr(), '\n'));
    buffer[0] = egptr() > eback() ? egptr()[-1] : '\0';
    std::streamsize want = static_cast<std::streamsize>(std::min<std::uint64_t>(left, SIZE));
    std::streamsize n = source && want > 0 ? source->sgetn(buffer + 1, want) : 0;
    n = std::max<std::streamsize>(n, 0);
    setg(buffer, buffer + 1, buffer + 1 + n);
    scanned = buffer + 1;
    if (n == 0)
        return traits_type::eof();
    left -= static_cast<std::uint64_t>(n);
    taken += static_cast<std::uint64_t>(n);
    budget.charge(static_cast<std::uint64_t>(n));
    return traits_type::to_int_type(*gptr());
}
