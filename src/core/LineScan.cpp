#include "core/LineScan.h"

#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cstdint>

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

// Exact powers of ten in float: 10^10 = 2^10 * 5^10 still has a 24-bit mantissa.
constexpr float POWERS_OF_TEN[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
constexpr int MOST_FRACTION_DIGITS = 10;
constexpr uint64_t EXACT_FLOAT_INTEGER = uint64_t(1) << 24;

// The common short decimal ("0", "-12", "0.45") without a conversion call:
// digits, at most one '.', no exponent, at most 10 digits after the '.', and
// all digits together an integer m below 2^24. Then m and 10^k are exact
// floats and their one division rounds as the converter does (its result
// is the correctly rounded value of the text). False for anything else,
// which takes the full path.
bool readShortDecimal(const char* p, const char*& end, float& value)
{
    const bool negative = *p == '-';
    const char* q = p + (*p == '-' || *p == '+');
    uint64_t m = 0;
    int digits = 0, fraction = -1;  // digits after the '.', -1 without one
    for (;; ++q) {
        if (isDigit(*q)) {
            m = m * 10 + uint64_t(*q - '0');
            ++digits;
            if (fraction >= 0)
                ++fraction;
            if (m >= EXACT_FLOAT_INTEGER || fraction > MOST_FRACTION_DIGITS)
                return false;
        } else if (*q == '.' && fraction < 0) {
            fraction = 0;
        } else {
            break;
        }
    }
    // A letter that could go on the number (an exponent, "0x") takes the full path.
    if (digits == 0 || lower(*q) == 'e' || lower(*q) == 'x' || lower(*q) == 'p')
        return false;
    const float magnitude = fraction > 0 ? float(m) / POWERS_OF_TEN[fraction] : float(m);
    value = negative ? -magnitude : magnitude;
    end = q;
    return true;
}

// A float as the C scanner reads it: the end of what it took, or null when
// it fails.
const char* readFloat(const char* p, float& value)
{
    const char* shortEnd = nullptr;
    if (readShortDecimal(p, shortEnd, value))
        return shortEnd;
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

// Up to 9 digits, with a '-' or '+' when `sign`: what strtol and strtoul
// make of them, without the call. False for anything longer or else.
bool readShortInteger(const char* p, bool sign, const char*& end, long& value)
{
    const bool negative = *p == '-';
    const char* q = p + (sign && (*p == '-' || *p == '+'));
    long n = 0;
    const char* digits = q;
    while (isDigit(*q) && q - digits < 9)
        n = n * 10 + (*q++ - '0');
    if (q == digits || isDigit(*q))
        return false;
    value = negative ? -n : n;
    end = q;
    return true;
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
            long value = 0;
            if (!readShortInteger(p, true, end, value)) {
                value = std::strtol(p, &numberEnd, 10);
                end = numberEnd != p ? numberEnd : nullptr;
            }
            if (end)
                *va_arg(args, int*) = static_cast<int>(value);
            break;
        }
        case Directive::UShort: {
            long value = 0;
            if (!readShortInteger(p, false, end, value)) {
                value = long(std::strtoul(p, &numberEnd, 10));
                end = numberEnd != p ? numberEnd : nullptr;
            }
            if (end)
                *va_arg(args, unsigned short*) = static_cast<unsigned short>(value);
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
