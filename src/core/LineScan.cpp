#include "core/LineScan.h"

#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

inline char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Takes the letters of word (lower case) at p in any case; false at the
// first that differs.
bool takeWord(const char*& p, const char* word)
{
    for (; *word; ++word, ++p)
        if (lower(*p) != *word)
            return false;
    return true;
}

// What the C scanner takes as a float before converting it: a sign, then
// "nan", "inf" or "infinity", or digits with one '.' and one exponent whose
// marker follows a digit ("0x" numbers take hex digits and 'p'). The end of
// it, or null when the scanner fails before the conversion.
const char* floatText(const char* p)
{
    const bool sign = *p == '+' || *p == '-';
    const char* q = p + sign;
    if (lower(*q) == 'n')
        return takeWord(q, "nan") ? q : nullptr;
    if (lower(*q) == 'i') {
        if (!takeWord(q, "inf"))
            return nullptr;
        // Once past "inf", an 'i' commits it to "infinity".
        if (lower(*q) == 'i' && !takeWord(q, "inity"))
            return nullptr;
        return q;
    }
    bool hex = false, digit = false, dot = false, exponent = false;
    char marker = 'e';
    if (*q == '0') {
        ++q;
        if (lower(*q) == 'x') {
            ++q;
            hex = true;
            marker = 'p';
        } else {
            digit = true;
        }
    }
    for (;; ++q) {
        const char c = *q;
        if (isDigit(c) || (hex && !exponent && isHexDigit(c)))
            digit = true;
        else if (exponent && lower(q[-1]) == marker && (c == '+' || c == '-'))
            continue;
        else if (digit && !exponent && lower(c) == marker)
            exponent = dot = true;
        else if (!dot && c == '.')
            dot = true;
        else
            break;
    }
    if (q - p == (hex ? 2 : 0) + sign)
        return nullptr;
    return q;
}

// A float as the C scanner reads it: the end of what it took, or null when
// it fails.
const char* readFloat(const char* p, float& value)
{
    const char* end = floatText(p);
    if (!end)
        return nullptr;
    // The text is converted as the scanner does: it fails only when none of
    // it converts; what is left unconverted is taken all the same ("1e",
    // "0x."). Plain decimals through the fast converter (the same correctly
    // rounded result); the rest, and values out of range, through strtof.
    const char* digits = p + (*p == '+' || *p == '-');
    if (isDigit(*digits) || *digits == '.') {
        auto [converted, error] = std::from_chars(p + (*p == '+'), end, value);
        if (error == std::errc() && converted == end)
            return end;
    }
    char small[64];
    std::string large;
    const size_t length = size_t(end - p);
    char* text = small;
    if (length >= sizeof small) {
        large.assign(p, length);
        text = &large[0];
    } else {
        std::memcpy(small, p, length);
        small[length] = '\0';
    }
    char* converted = nullptr;
    value = std::strtof(text, &converted);
    return converted == text ? nullptr : end;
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
            end = readFloat(p, value);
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
