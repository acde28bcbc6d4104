#include "core/NameHash.h"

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
