#pragma once

// Names that all share one std::hash<std::string> value, and ordinary names
// of the same layout: shared by the tests and the benches. Header-only.
//
// The library's string hash (64-bit, fixed seed) folds each 8-byte block b
// into its state h as h' = (h ^ mix(b)) * M, where mix is a bijection. Over
// two blocks, any first block c1 and the second block
// c2 = mix^-1(mix(b2) ^ ((h ^ mix(b1)) * M) ^ ((h ^ mix(c1)) * M))
// leave the same state as (b1, b2). Each of n pairs chosen so from the
// state all earlier choices share gives 2^n names of one state, so of one
// hash. Blocks are drawn from letters, digits, '_' and '-', so the names fit any
// script line, binary field or NUL-terminated string.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace colliding {

constexpr uint64_t MUL = (uint64_t(0xc6a4a793) << 32) + 0x5bd1e995;
constexpr uint64_t SEED = 0xc70f6907;

// The inverse of MUL modulo 2^64, by Newton's steps.
constexpr uint64_t inverseMul()
{
    uint64_t x = MUL;
    for (int i = 0; i < 6; ++i)
        x *= 2 - MUL * x;
    return x;
}

inline uint64_t shiftMix(uint64_t v)
{
    return v ^ (v >> 47);
}

inline uint64_t mixBlock(uint64_t block)
{
    return shiftMix(block * MUL) * MUL;
}

inline uint64_t unmixBlock(uint64_t mixed)
{
    const uint64_t shifted = mixed * inverseMul();
    return shiftMix(shifted) * inverseMul(); // shiftMix is its own inverse for shifts >= 32
}

inline uint64_t blockOf(const char* bytes)
{
    uint64_t block;
    std::memcpy(&block, bytes, 8);
    return block;
}

constexpr char LETTERS[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_-";

inline bool plainByte(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '-';
}

inline uint64_t plainBlock(std::mt19937_64& draw)
{
    uint64_t bits = draw(), block = 0;
    for (int shift = 0; shift < 64; shift += 8, bits >>= 6)
        block |= uint64_t(static_cast<unsigned char>(LETTERS[bits & 63])) << shift;
    return block;
}

inline bool plainBlock(uint64_t block)
{
    for (int shift = 0; shift < 64; shift += 8) {
        if (!plainByte(static_cast<unsigned char>(block >> shift)))
            return false;
    }
    return true;
}

inline std::string bytesOf(uint64_t block)
{
    char bytes[8];
    std::memcpy(bytes, &block, 8);
    return std::string(bytes, 8);
}

// The state after the blocks of text, a multiple of 8 bytes long, for a
// name of `length` bytes in all.
inline uint64_t stateAfter(const std::string& text, std::size_t length)
{
    uint64_t h = SEED ^ (length * MUL);
    for (std::size_t at = 0; at + 8 <= text.size(); at += 8)
        h = (h ^ mixBlock(blockOf(text.data() + at))) * MUL;
    return h;
}

// Two 16-byte choices that take state h to one state.
struct Pair {
    std::string first, second;
};

inline Pair collidingPair(uint64_t h, std::mt19937_64& draw)
{
    const uint64_t b1 = plainBlock(draw), b2 = plainBlock(draw);
    const uint64_t after = ((h ^ mixBlock(b1)) * MUL) ^ mixBlock(b2);
    for (;;) {
        const uint64_t c1 = plainBlock(draw);
        const uint64_t c2 = unmixBlock(after ^ ((h ^ mixBlock(c1)) * MUL));
        if (c1 != b1 && plainBlock(c2))
            return {bytesOf(b1) + bytesOf(b2), bytesOf(c1) + bytesOf(c2)};
    }
}

// The layout of a set of names: a prefix of a multiple of 8 bytes, `pairs`
// 16-byte parts, and a suffix; every name is of one length.
struct Layout {
    std::string prefix = "Surface_";
    int pairs = 10;
    std::string suffix = "_s";

    std::size_t length() const { return prefix.size() + 16 * std::size_t(pairs) + suffix.size(); }
};

// The two choices of each pair, in the order of the name's parts.
using Choices = std::vector<Pair>;

// 2^pairs names, all of one std::hash<std::string> value.
inline Choices collidingChoices(const Layout& layout, uint64_t seed = 50)
{
    std::mt19937_64 draw(seed);
    Choices choices;
    std::string text = layout.prefix;
    for (int p = 0; p < layout.pairs; ++p) {
        choices.push_back(collidingPair(stateAfter(text, layout.length()), draw));
        text += choices.back().first;
    }
    return choices;
}

// As many choices, each pair two random parts: ordinary names of the layout.
inline Choices ordinaryChoices(const Layout& layout, uint64_t seed = 50)
{
    std::mt19937_64 draw(seed);
    Choices choices;
    for (int p = 0; p < layout.pairs; ++p) {
        Pair pair;
        pair.first = bytesOf(plainBlock(draw)) + bytesOf(plainBlock(draw));
        do
            pair.second = bytesOf(plainBlock(draw)) + bytesOf(plainBlock(draw));
        while (pair.second == pair.first);
        choices.push_back(pair);
    }
    return choices;
}

// Name i: pair p takes its second choice where bit p of i is set.
inline std::string nameOf(const Layout& layout, const Choices& choices, std::size_t i)
{
    std::string name = layout.prefix;
    for (std::size_t p = 0; p < choices.size(); ++p)
        name += (i >> p & 1) ? choices[p].second : choices[p].first;
    return name + layout.suffix;
}

inline std::vector<std::string> namesOf(const Layout& layout, const Choices& choices, std::size_t count)
{
    std::vector<std::string> names;
    names.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        names.push_back(nameOf(layout, choices, i));
    return names;
}

// `count` names (at most 2^pairs) of one std::hash value, or as many
// ordinary names of the same layout.
inline std::vector<std::string> collidingNames(const Layout& layout, std::size_t count)
{
    return namesOf(layout, collidingChoices(layout), count);
}

inline std::vector<std::string> ordinaryNames(const Layout& layout, std::size_t count)
{
    return namesOf(layout, ordinaryChoices(layout), count);
}

} // namespace colliding
