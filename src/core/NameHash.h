#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

// The hash of names that a file chooses (shaders, surfaces, archive entries):
// a polynomial over the name's 4-byte words modulo 2^61 - 1 at a point drawn
// once per process, so two distinct names of n bytes collide with a chance
// of about n / 2^63 whatever names a file picks. The standard library's
// string hash has no seed: a file can choose thousands of names of one hash.
struct NameHash {
    using is_transparent = void;

    std::size_t operator()(std::string_view name) const;
    std::size_t operator()(const std::string& name) const { return (*this)(std::string_view(name)); }
    std::size_t operator()(const char* name) const { return (*this)(std::string_view(name)); }
};

// Equality that goes with NameHash for lookups by string_view or char*.
struct NameEqual {
    using is_transparent = void;

    bool operator()(std::string_view a, std::string_view b) const { return a == b; }
};

// Tables keyed by names that a file chooses.
template <class Value>
using NameMap = std::unordered_map<std::string, Value, NameHash, NameEqual>;
