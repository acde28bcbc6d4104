#include "core/NameHash.h"

#include "core/ProcessEntropy.h"

#include <cstring>

namespace {
constexpr uint64_t PRIME = (uint64_t(1) << 61) - 1;

uint64_t reduce(unsigned __int128 value)
{
    uint64_t folded = uint64_t(value & PRIME) + uint64_t(value >> 61);
    folded = (folded & PRIME) + (folded >> 61);
    return folded >= PRIME ? folded - PRIME : folded;
}

struct Point {
    uint64_t x;    // where the polynomial is taken, 1 < x < PRIME
    uint64_t key;  // xored in before the finaliser
};

const Point& processPoint()
{
    static const Point point = [] {
        uint64_t seed = processEntropy();
        Point drawn;
        drawn.x = 2 + seed % (PRIME - 3);
        drawn.key = processEntropy();
        return drawn;
    }();
    return point;
}
}

std::size_t NameHash::operator()(std::string_view name) const
{
    const Point& point = processPoint();
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(name.data());
    const std::size_t size = name.size();
    // Horner's rule over 32-bit words, each below the prime; the length
    // first so that names differing only in trailing zero bytes differ.
    uint64_t h = size;
    std::size_t at = 0;
    for (; at + 4 <= size; at += 4) {
        uint32_t word;
        std::memcpy(&word, bytes + at, 4);
        h = reduce((unsigned __int128)h * point.x + word);
    }
    uint32_t tail = 0;
    for (std::size_t shift = 0; at < size; ++at, shift += 8)
        tail |= uint32_t(bytes[at]) << shift;
    h = reduce((unsigned __int128)h * point.x + tail);
    // A bijective finaliser: names whose polynomials differ by a pattern
    // (a lattice of small steps, as in numbered names) still land on
    // unrelated buckets, whatever bits the table takes.
    h ^= point.key;
    h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9ull;
    h = (h ^ (h >> 27)) * 0x94D049BB133111EBull;
    return std::size_t(h ^ (h >> 31));
}
