#pragma once

#include <cstddef>

// The entries a lookup of every key of a hash table walks past, its own
// included: a bucket of n keys costs 1 + 2 + ... + n. n keys spread fairly
// cost about 1.5 n; n keys in one bucket cost n (n + 1) / 2.
template <class Table>
std::size_t probesToFindEach(const Table& table)
{
    std::size_t probes = 0;
    for (std::size_t b = 0; b < table.bucket_count(); ++b) {
        const std::size_t n = table.bucket_size(b);
        probes += n * (n + 1) / 2;
    }
    return probes;
}
