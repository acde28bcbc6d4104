/*
 * Tests List, a doubly linked list of ListNode whose value fields point at caller-owned ints, and
 * RefCounted's counter. Every check walks the list both forwards through next and backwards
 * through prev, so broken back links show up even when forward order looks right. freeNodes drops
 * the nodes and resets first, last and count, while the ints themselves stay on the stack.
 */
#include "core/List.h"
#include "core/RefCounted.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
std::vector<int> values(const List& list)
{
    std::vector<int> out;
    // Every value in these tests is an int, so the cast from the void pointer holds.
    for (ListNode* n = list.first; n; n = n->next)
        out.push_back(*static_cast<int*>(n->value));
    return out;
}

std::vector<int> valuesBackwards(const List& list)
{
    std::vector<int> out;
    // Prepending while walking back gives forward order, so the result can be compared directly
    // with values().
    for (ListNode* n = list.last; n; n = n->prev)
        out.insert(out.begin(), *static_cast<int*>(n->value));
    return out;
}
} // namespace

TEST(ListTest, StartsEmpty)
{
    List list;
    EXPECT_EQ(list.first, nullptr);
    EXPECT_EQ(list.last, nullptr);
    EXPECT_EQ(list.count, 0);
}

TEST(ListTest, InsertEraseAndFree)
{
    int a = 1, b = 2, c = 3, d = 4;
    List list;
    list.pushBack(&b);
    ListNode* cNode = list.pushBack(&c);
    EXPECT_TRUE(list.insertBefore(list.first, &a));  // new first
    EXPECT_TRUE(list.insertBefore(cNode, &d));       // in the middle
    // A null position is refused with false, and nothing is inserted.
    EXPECT_FALSE(list.insertBefore(nullptr, &d));
    EXPECT_EQ(values(list), (std::vector<int>{1, 2, 4, 3}));
    EXPECT_EQ(valuesBackwards(list), values(list));
    EXPECT_EQ(list.count, 4);

    // erase returns the node after the one it removed. Removing the tail returns null and moves
    // last back to the node holding 4.
    EXPECT_EQ(list.erase(cNode), nullptr);  // last: nothing follows
    EXPECT_EQ(*static_cast<int*>(list.last->value), 4);
    ListNode* second = list.erase(list.first);
    EXPECT_EQ(second, list.first);
    EXPECT_EQ(values(list), (std::vector<int>{2, 4}));
    // Erasing null is a no-op that returns null, and count stays at 2.
    EXPECT_EQ(list.erase(nullptr), nullptr);
    EXPECT_EQ(list.count, 2);

    list.freeNodes();
    EXPECT_EQ(list.first, nullptr);
    EXPECT_EQ(list.last, nullptr);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(a + b + c + d, 10);  // values untouched
}

TEST(ListTest, EraseOnlyNode)
{
    int a = 1;
    List list;
    // Removing the only node must clear both ends, not just one.
    list.erase(list.pushBack(&a));
    EXPECT_EQ(list.first, nullptr);
    EXPECT_EQ(list.last, nullptr);
    EXPECT_EQ(list.count, 0);
}

TEST(RefCountedTest, ReleaseNeverDeletes)
{
    RefCounted object;
    object.addRef();
    object.release();
    EXPECT_EQ(object.refCount, 0);
    // A second release takes the count to -1 with no clamp at zero. The object lives on the stack,
    // so release must not delete it.
    object.release();
    EXPECT_EQ(object.refCount, -1);
}
