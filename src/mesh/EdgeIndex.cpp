#include "mesh/EdgeIndex.h"

#include "mesh/EdgeMesh.h"

#include <algorithm>

namespace {
constexpr std::size_t SMALLEST_TABLE = 16;
}

EdgeIndex::EdgeIndex(const DynArray<Edge>& edges_, int expectedEdges) : edges(edges_)
{
    std::size_t size = SMALLEST_TABLE;
    while (size < 2 * std::size_t(std::max(expectedEdges, 0)))
        size *= 2;
    slots.assign(size, EMPTY);
    mask = size - 1;
    shift = 64;
    for (std::size_t s = size; s > 1; s /= 2)
        --shift;
}

std::size_t EdgeIndex::firstSlot(int a, int b) const
{
    const uint64_t low = uint32_t(std::min(a, b)), high = uint32_t(std::max(a, b));
    const uint64_t mixed = ((low << 32) | high) * 0x9E3779B97F4A7C15ull;
    return std::size_t(mixed >> shift);
}

bool EdgeIndex::joins(int id, int a, int b) const
{
    const Edge& edge = edges[id];
    return (edge.vertex[0] == a && edge.vertex[1] == b) || (edge.vertex[0] == b && edge.vertex[1] == a);
}

int EdgeIndex::findOrAdd(int a, int b, int newId)
{
    if (2 * (used + 1) > slots.size())
        grow();
    std::size_t slot = firstSlot(a, b);
    for (; slots[slot] != EMPTY; slot = (slot + 1) & mask) {
        if (joins(slots[slot], a, b))
            return slots[slot];
    }
    slots[slot] = newId;
    ++used;
    return newId;
}

void EdgeIndex::grow()
{
    std::vector<int> old(2 * slots.size(), EMPTY);
    old.swap(slots);
    mask = slots.size() - 1;
    --shift;
    for (int id : old) {
        if (id == EMPTY)
            continue;
        const Edge& edge = edges[id];
        std::size_t slot = firstSlot(edge.vertex[0], edge.vertex[1]);
        while (slots[slot] != EMPTY)
            slot = (slot + 1) & mask;
        slots[slot] = id;
    }
}
