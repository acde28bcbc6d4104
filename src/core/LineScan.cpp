#include "core/LineScan.h"

#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {

// The C scanner's white space in the "C" locale.
inline bool isBlank(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

inline const char* skipBlanks(const char* p)
{
    while (isBlank(*p))
        ++p;
    return p;
}

inline bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

inline bool isHexDigit(char c)
{
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

enum class Directive { Skip, Float, Int, UShort, LongLong, Other };

// The directive after a '%'; length is how many characters it takes.
Directive directiveAt(const char* d, int& length)
{
    length = 1;
    switch (d[0]) {
    case '*':
        length = 2;
        return d[1] == 's' ? Directive::Skip : Directive::Other;
    case 'f':
        return Directive::Float;
    case 'd':
        return Directive::Int;
    case 'h':
        length = 2;
        return d[1] == 'u' ? Directive::UShort : Directive::Other;
    case 'l':
        length = 3;
        return d[1] == 'l' && d[2] == 'd' ? Directive::LongLong : Directive::Other;
    default:
        return Directive::Other;
    }
}

// A float as the C scanner reads it; the end of what it took, or null when
// it fails.
const char* readFloat(const char* p, const char* lineEnd, float& value)
{
    // Plain decimals through the fast converter (the same correctly rounded
    // result); hex floats, and values out of range, through strtof.
    const char* number = p + (*p == '+' || *p == '-');
    if (*number != '+' && *number != '-' && !(number[0] == '0' && (number[1] == 'x' || number[1] == 'X'))) {
        auto [end, error] = std::from_chars(p + (*p == '+'), lineEnd, value);
        if (error == std::errc() && *end != 'e' && *end != 'E')
            return end;
    }
    char* end = nullptr;
    value = std::strtof(p, &end);
    if (end == p)
        return nullptr;
    const bool hex = end - p >= 2 && (end[-1] == 'x' || end[-1] == 'X' || p[1] == 'x' || p[1] == 'X' || p[2] == 'x' ||
                                      p[2] == 'X');
    // The scanner takes "0x" as the start of a hex float and then fails.
    if ((*end == 'x' || *end == 'X') && end[-1] == '0' && end - p <= 2)
        return nullptr;
    // It keeps what it read of an exponent that never came.
    const char last = end[-1];
    const bool digits = (hex ? isHexDigit(last) : isDigit(last)) || last == '.';
    if (digits && (hex ? (*end == 'p' || *end == 'P') : (*end == 'e' || *end == 'E'))) {
        ++end;
        if (*end == '+' || *end == '-')
            ++end;
    }
    return end;
}

} // namespace

int scanLine(const std::string& line, const char* format, ...)
{
    va_list args, again;
    va_start(args, format);
    va_copy(again, args);

    const char* p = line.c_str();
    int stored = 0;
    bool ranOut = false;
    for (const char* f = format; *f; ++f) {
        if (isBlank(*f)) {
            p = skipBlanks(p);
            continue;
        }
        if (*f != '%') {
            if (*p == '\0') {
                ranOut = true;
                break;
            }
            if (*p != *f)
                break;
            ++p;
            continue;
        }
        int length = 0;
        const Directive directive = directiveAt(f + 1, length);
        if (directive == Directive::Other) {
            // Not one of ours: the C scanner reads the whole line again.
            va_end(args);
            int n = std::vsscanf(line.c_str(), format, again);
            va_end(again);
            return n;
        }
        f += length;
        p = skipBlanks(p);
        if (*p == '\0') {
            ranOut = true;
            break;
        }
        const char* end = nullptr;
        char* numberEnd = nullptr;
        switch (directive) {
        case Directive::Skip:
            while (*p && !isBlank(*p))
                ++p;
            continue;
        case Directive::Float: {
            float value = 0.0f;
            end = readFloat(p, line.c_str() + line.size(), value);
            if (end)
                *va_arg(args, float*) = value;
            break;
        }
        case Directive::Int: {
            long value = std::strtol(p, &numberEnd, 10);
            if (numberEnd != p)
                *va_arg(args, int*) = static_cast<int>(value), end = numberEnd;
            break;
        }
        case Directive::UShort: {
            unsigned long value = std::strtoul(p, &numberEnd, 10);
            if (numberEnd != p)
                *va_arg(args, unsigned short*) = static_cast<unsigned short>(value), end = numberEnd;
            break;
        }
        default: {
            long long value = std::strtoll(p, &numberEnd, 10);
            if (numberEnd != p)
                *va_arg(args, long long*) = value, end = numberEnd;
            break;
        }
        }
        if (!end)
            break;
        p = end;
        ++stored;
    }
    va_end(args);
    va_end(again);
    return ranOut && stored == 0 ? EOF : stored;
}
