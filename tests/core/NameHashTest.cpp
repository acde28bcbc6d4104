#include "core/NameHash.h"
#include "names/CollidingNames.h"
#include "support/BucketProbes.h"

#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <vector>

TEST(NameHashTest, OneNameOneHashWhateverItsType)
{
    const NameHash hash;
    const std::string name = "Surface.01";
    EXPECT_EQ(hash(name), hash(std::string_view(name)));
    EXPECT_EQ(hash(name), hash(name.c_str()));
    EXPECT_EQ(hash(name), hash(std::string("Surface.01")));
    // Trailing zero bytes and the empty name are names of their own.
    const std::string zeros[] = {std::string(), std::string(1, '\0'), std::string(4, '\0'), std::string(5, '\0')};
    std::unordered_set<std::size_t> seen;
    for (const std::string& z : zeros)
        seen.insert(hash(z));
    EXPECT_EQ(seen.size(), 4u);
}

TEST(NameHashTest, NamesOfOneLayoutSpreadOverTheBuckets)
{
    // 65,536 names differing in two bytes, into as many buckets: a fair hash
    // leaves no bucket with more than a handful.
    const NameHash hash;
    constexpr std::size_t count = 1 << 16;
    std::vector<int> bucket(count, 0);
    std::string name = "shader/xx/name";
    for (std::size_t i = 0; i < count; ++i) {
        name[7] = char(i & 0xFF);
        name[8] = char(i >> 8);
        ++bucket[hash(name) % count];
    }
    int fullest = 0;
    for (int n : bucket)
        fullest = std::max(fullest, n);
    EXPECT_LE(fullest, 12);
}

TEST(NameHashTest, NamesOfOneLibraryHashSpreadLikeOrdinaryNames)
{
    // 4,096 names of one std::hash value, and as many ordinary names of the
    // same length and layout.
    colliding::Layout layout;
    layout.pairs = 12;
    const std::size_t count = std::size_t(1) << layout.pairs;
    const std::vector<std::string> crafted = colliding::collidingNames(layout, count);
    const std::vector<std::string> ordinary = colliding::ordinaryNames(layout, count);

    // The fixture is the attack: distinct names, one library hash, so the
    // library's own table keeps them all in one bucket.
    std::unordered_set<std::size_t> libraryHashes;
    for (const std::string& name : crafted)
        libraryHashes.insert(std::hash<std::string>()(name));
    EXPECT_EQ(libraryHashes.size(), 1u);
    const std::unordered_set<std::string> library(crafted.begin(), crafted.end());
    EXPECT_EQ(library.size(), count);
    EXPECT_EQ(probesToFindEach(library), count * (count + 1) / 2);

    NameMap<int> craftedTable, ordinaryTable;
    for (std::size_t i = 0; i < count; ++i) {
        craftedTable.emplace(crafted[i], int(i));
        ordinaryTable.emplace(ordinary[i], int(i));
    }
    EXPECT_LE(probesToFindEach(craftedTable), 2 * probesToFindEach(ordinaryTable));
    EXPECT_LE(probesToFindEach(craftedTable), 2 * count);
    for (std::size_t i = 0; i < count; ++i)
        ASSERT_EQ(craftedTable.at(crafted[i]), int(i));
}
