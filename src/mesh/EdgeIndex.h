#pragma once

#include "mesh/DynArray.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct Edge;

// The edges of a list found by their two vertices, in either order, in
// constant time: an open-addressed table of edge ids, kept at most half
// full. Each edge joins two distinct vertices and no two edges join the
// same pair, so the edge found is the first in the list that has both.
class EdgeIndex {
public:
    // Sized for about `expectedEdges` edges of the list; grows past them.
    EdgeIndex(const DynArray<Edge>& edges, int expectedEdges);

    // The id of the edge joining a and b when there is one; otherwise
    // `newId` is recorded for that pair and returned, and the caller
    // appends that edge before the next call.
    int findOrAdd(int a, int b, int newId);

private:
    static constexpr int EMPTY = -1;
    std::size_t firstSlot(int a, int b) const;
    bool joins(int id, int a, int b) const;
    void grow();

    const DynArray<Edge>& edges;
    std::vector<int> slots;
    std::size_t mask = 0;
    int shift = 0;
    std::size_t used = 0;
};
