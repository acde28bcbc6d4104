#include "mesh/EdgeIndex.h"

#include "core/ProcessEntropy.h"
#include "mesh/EdgeMesh.h"

#include <algorithm>
#include <random>

namespace {
constexpr std::size_t SMALLEST_TABLE = 16;

// Simple tabulation: each of the key's eight bytes picks a word of a table
// of its own and the words are xored, which keeps a linear-probing table's
// expected cost per lookup constant on every set of keys. The words are
// drawn once per process from the system's entropy, not from the engine's
// seeded generator, whose sequence the show and the tests rely on.
struct PairTables {
    uint64_t word[8][256];
};

const PairTables& processTables()
{
    static const PairTables tables = [] {
        PairTables drawn;
        std::mt19937_64 draw(processEntropy());
        for (auto& table : drawn.word)
            for (uint64_t& word : table)
                word = draw();
        return drawn;
    }();
    return tables;
}
}

EdgeIndex::EdgeIndex(DynArray<Edge>& edges_, int expectedEdges)
    : edges(edges_), tables(processTables().word)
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
    const uint64_t key = (low << 32) | high;
    uint64_t mixed = 0;
    for (int byte = 0; byte < 8; ++byte)
        mixed ^= tables[byte][(key >> (8 * byte)) & 0xFF];
    return std::size_t(mixed >> shift);
}

bool EdgeIndex::joins(int id, int a, int b) const
{
    const Edge& edge = edges[id];
    return (edge.vertex[0] == a && edge.vertex[1] == b) || (edge.vertex[0] == b && edge.vertex[1] == a);
}

int EdgeIndex::findOrAppend(int a, int b)
{
    if (2 * (used + 1) > slots.size())
        grow();
    std::size_t slot = firstSlot(a, b);
    for (; ++probeCount, slots[slot] != EMPTY; slot = (slot + 1) & mask) {
        if (joins(slots[slot], a, b))
            return slots[slot];
    }
    const int id = edges.getCount();
    Edge edge(id);
    edge.vertex[0] = a;
    edge.vertex[1] = b;
    edges.add(edge);
    slots[slot] = id;
    ++used;
    return id;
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
        while (++probeCount, slots[slot] != EMPTY)
            slot = (slot + 1) & mask;
        slots[slot] = id;
    }
}
