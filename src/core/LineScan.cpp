#include "core/LineScan.h"

#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cstdint>

namespace {

// What the scanning loops ask of a character, one lookup each: the C
// scanner's white space in the "C" locale, the end of the line, a sign, and
// the letters that can go on after a number's digits (exponents, "0x").
enum CharClass : unsigned char { BLANK = 1, LINE_END = 2, SIGN = 4, NUMBER_LETTER = 8 };

struct CharClasses {
    unsigned char of[256] = {};
};

constexpr CharClasses makeCharClasses()
{
    CharClasses classes;
    for (int c = '\t'; c <= '\r'; ++c)
        classes.of[c] = BLANK;
    classes.of[int(' ')] = BLANK;
    classes.of[0] = LINE_END;
    classes.of[int('+')] = classes.of[int('-')] = SIGN;
    for (char c : {'e', 'E', 'p', 'P', 'x', 'X'})
        classes.of[int(c)] = NUMBER_LETTER;
    return classes;
}

constexpr CharClasses CHAR_CLASSES = makeCharClasses();

inline bool isClass(char c, unsigned char classes)
{
    return (CHAR_CLASSES.of[static_cast<unsigned char>(c)] & classes) != 0;
}

inline bool isBlank(char c)
{
    return isClass(c, BLANK);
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

// The value of a digit that stands alone (a blank or the line's end after
// it), which every conversion reads as itself; -1 for anything else.
inline int loneDigit(const char* p)
{
    return isDigit(p[0]) && isClass(p[1], BLANK | LINE_END) ? p[0] - '0' : -1;
}

// Exact powers of ten in float: 10^10 = 2^10 * 5^10 still has a 24-bit mantissa.
constexpr float POWERS_OF_TEN[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
constexpr int MOST_FRACTION_DIGITS = 10;
constexpr uint32_t EXACT_FLOAT_INTEGER = uint32_t(1) << 24;

// The common short decimal ("0", "-12", "0.45") without a conversion call:
// digits, at most one '.', no exponent, at most 10 digits after the '.', and
// all digits together an integer m below 2^24. Then m and 10^k are exact
// floats and their one division rounds as the converter does (its result
// is the correctly rounded value of the text). False for anything else,
// which takes the full path.
bool readShortDecimal(const char* p, const char*& end, float& value)
{
    const bool negative = *p == '-';
    const char* q = p + isClass(*p, SIGN);
    const char* digits = q;
    uint32_t m = 0;
    for (; isDigit(*q); ++q) {
        m = m * 10 + uint32_t(*q - '0');
        if (m >= EXACT_FLOAT_INTEGER)
            return false;
    }
    bool any = q != digits;
    int fraction = 0;  // digits after the '.'
    if (*q == '.') {
        const char* first = ++q;
        for (; isDigit(*q); ++q) {
            m = m * 10 + uint32_t(*q - '0');
            if (m >= EXACT_FLOAT_INTEGER || q - first >= MOST_FRACTION_DIGITS)
                return false;
        }
        fraction = int(q - first);
        any = any || fraction > 0;
    }
    // A letter that could go on the number (an exponent, "0x") takes the full path.
    if (!any || isClass(*q, NUMBER_LETTER))
        return false;
    const float magnitude = fraction > 0 ? float(m) / POWERS_OF_TEN[fraction] : float(m);
    value = negative ? -magnitude : magnitude;
    end = q;
    return true;
}

// readFloat for what readShortDecimal leaves; kept out of the scanning
// loop, whose common numbers need none of its buffers.
__attribute__((noinline)) const char* readLongFloat(const char* p, float& value)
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

// A float as the C scanner reads it: the end of what it took, or null when
// it fails.
inline const char* readFloat(const char* p, float& value)
{
    // One digit on its own, the most common number of all ("Key 0 0 0").
    const int digit = loneDigit(p);
    if (digit >= 0) {
        value = float(digit);
        return p + 1;
    }
    const char* shortEnd = nullptr;
    if (readShortDecimal(p, shortEnd, value))
        return shortEnd;
    return readLongFloat(p, value);
}

// Up to 9 digits, with a '-' or '+' when `sign`: what strtol and strtoul
// make of them, without the call. False for anything longer or else.
inline bool readShortInteger(const char* p, bool sign, const char*& end, long& value)
{
    // One digit on its own: a count, a channel, a shape or a behaviour.
    const int digit = loneDigit(p);
    if (digit >= 0) {
        value = digit;
        end = p + 1;
        return true;
    }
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

// An integer directive at p into the next argument: the end of what it
// took, or null (the argument left alone) when nothing converts.
const char* readInteger(Directive directive, const char* p, va_list& args)
{
    const char* end = nullptr;
    char* numberEnd = nullptr;
    switch (directive) {
    case Directive::Int: {
        long value = 0;
        if (!readShortInteger(p, true, end, value)) {
            value = std::strtol(p, &numberEnd, 10);
            end = numberEnd != p ? numberEnd : nullptr;
        }
        if (end)
            *va_arg(args, int*) = static_cast<int>(value);
        return end;
    }
    case Directive::UShort: {
        long value = 0;
        if (!readShortInteger(p, false, end, value)) {
            value = long(std::strtoul(p, &numberEnd, 10));
            end = numberEnd != p ? numberEnd : nullptr;
        }
        if (end)
            *va_arg(args, unsigned short*) = static_cast<unsigned short>(value);
        return end;
    }
    default: {
        long long value = std::strtoll(p, &numberEnd, 10);
        if (numberEnd == p)
            return nullptr;
        *va_arg(args, long long*) = value;
        return numberEnd;
    }
    }
}

} // namespace

int scanLine(const std::string& line, const char* format, ...)
{
    va_list args;
    va_start(args, format);

    const char* p = line.c_str();
    int stored = 0;
    bool ranOut = false;
    for (const char* f = format; *f; ++f) {
        if (*f != '%') {
            // Each directive skips the blanks before it itself.
            if (isBlank(*f)) {
                if (f[1] != '%')
                    p = skipBlanks(p);
                continue;
            }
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
            // Not one of ours: the C scanner reads the whole line again, from
            // the first argument on (a copy made up front would cost every call).
            va_end(args);
            va_start(args, format);
            int n = std::vsscanf(line.c_str(), format, args);
            va_end(args);
            return n;
        }
        f += length;
        p = skipBlanks(p);
        if (*p == '\0') {
            ranOut = true;
            break;
        }
        const char* end = nullptr;
        // The floats first: most of the directives the scripts use.
        if (directive == Directive::Float) {
            float value = 0.0f;
            end = readFloat(p, value);
            if (!end)
                break;
            *va_arg(args, float*) = value;
        } else if (directive == Directive::Skip) {
            while (!isClass(*p, BLANK | LINE_END))
                ++p;
            continue;
        } else {
            end = readInteger(directive, p, args);
            if (!end)
                break;
        }
        p = end;
        ++stored;
    }
    va_end(args);
    return ranOut && stored == 0 ? EOF : stored;
}
