#pragma once

#include "mesh/DynArray.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct Edge;

// The edges of a list found by their two vertices, in either order, in
// expected constant time: an open-addressed table of edge ids, kept at most
// half full, whose slot is the top bits of a hash of the pair drawn once per
// process, so that no file can choose edges that crowd a few slots. Each edge joins two distinct vertices and no two edges join the
// same pair, so the edge found is the first in the list that has both.
class EdgeIndex {
public:
    // Sized for about `expectedEdges` edges of the list; grows past them.
    EdgeIndex(DynArray<Edge>& edges, int expectedEdges);

    // The id of the edge joining a and b when there is one; otherwise the
    // edge (a, b) is appended to the list with the next id, which is
    // returned.
    int findOrAppend(int a, int b);

    // The slots looked at so far, by the lookups and by the growth.
    std::size_t probes() const { return probeCount; }

private:
    static constexpr int EMPTY = -1;
    std::size_t firstSlot(int a, int b) const;
    bool joins(int id, int a, int b) const;
    void grow();

    DynArray<Edge>& edges;
    const uint64_t (*tables)[256];
    std::vector<int> slots;
    std::size_t mask = 0;
    int shift = 0;
    std::size_t used = 0;
    std::size_t probeCount = 0;
};
