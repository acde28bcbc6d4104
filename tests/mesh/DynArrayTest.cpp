/*
 * Tests DynArray's capacity and element rules. A new array has no room, and add past the capacity
 * is dropped. reserve only grows, refuses sizes whose spare slot would overflow, and copies just
 * the live elements when it grows. Elements are constructed only when first reached by index or
 * add. Triangle elements show that growing keeps shader reference counts unchanged. A counting
 * element type checks that every construction is matched by one destruction.
 */
#include "mesh/DynArray.h"
#include "mesh/MeshFixtures.h"
#include "mesh/Triangle.h"
#include "render/Shader.h"
#include "render/ShaderMgr.h"

#include <gtest/gtest.h>

#include <climits>

TEST(DynArrayTest, CapacityRules)
{
    DynArray<int> fresh;
    fresh.add(1);
    // A fresh array has capacity 0, so even the first add is silently ignored.
    EXPECT_EQ(fresh.getCount(), 0) << "a new array accepts nothing";

    DynArray<int> array;
    ASSERT_TRUE(array.reserve(4));
    for (int i = 1; i <= 5; ++i)
        array.add(i * 10);
    // The fifth add finds no room and is dropped, leaving count at 4.
    EXPECT_EQ(array.getCount(), 4);
    EXPECT_EQ(array[3], 40);

    ASSERT_TRUE(array.reserve(8));
    // reserve returns false whenever the request is not larger than the current capacity,
    // including an equal one.
    EXPECT_FALSE(array.reserve(4)) << "never shrinks";
    EXPECT_FALSE(array.reserve(8));
    EXPECT_EQ(array.getCapacity(), 8);
    EXPECT_EQ(array.getCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(array[i], (i + 1) * 10);
    // One constructed element beyond the capacity.
    array[8] = 7;
    EXPECT_EQ(array.getCount(), 4);
}

TEST(DynArrayTest, RefusesCountsThatOverflowTheSpareElement)
{
    // INT_MAX is refused because capacity plus the spare element would overflow int; -1 and 0 are
    // not positive. Each refusal leaves no storage behind.
    for (int n : { INT_MAX, -1, 0 }) {
        DynArray<char> array;
        EXPECT_FALSE(array.reserve(n)) << n;
        EXPECT_EQ(array.getCapacity(), 0);
        EXPECT_EQ(array.data(), nullptr);
    }
}

TEST(DynArrayTest, GrowingKeepsTriangleShaderCounts)
{
    Ref a = registeredShader("dynarray.a");
    Ref b = registeredShader("dynarray.b");
    int countA = a.get()->refCount, countB = b.get()->refCount;
    {
        DynArray<Triangle> triangles;
        ASSERT_TRUE(triangles.reserve(4));
        for (int i = 0; i < 3; ++i) {
            Triangle triangle;
            triangle.vertexIndex[0] = i;
            triangle.setShader(i == 1 ? b : a);
            triangles.add(triangle);
        }
        // Triangles 0 and 2 use a and triangle 1 uses b, so a gains 2 references and b gains 1.
        int before[2] = { a.get()->refCount, b.get()->refCount };
        EXPECT_EQ(before[0], countA + 2);
        EXPECT_EQ(before[1], countB + 1);
        // Growing must move the triangles without a net change in references: copies gain as many
        // as the old elements give up.
        ASSERT_TRUE(triangles.reserve(8));
        EXPECT_EQ(a.get()->refCount, before[0]);
        EXPECT_EQ(b.get()->refCount, before[1]);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(triangles[i].vertexIndex[0], i);
        EXPECT_EQ(triangles[1].getShader(), b.get());
        // Slot 3 was never added, so it holds a default triangle with index -1 and no shader.
        EXPECT_EQ(triangles[3].vertexIndex[0], -1);
        EXPECT_EQ(triangles[3].getShader(), nullptr);
    }
    EXPECT_EQ(a.get()->refCount, countA);
    EXPECT_EQ(b.get()->refCount, countB);
    // Dropping the test's references and clearing the manager keeps the two registered shaders out
    // of later tests.
    a.reset();
    b.reset();
    ShaderMgr::instance->clear();
}

namespace {
// Counts the elements alive, and every construction.
struct Counted {
    // alive rises on each construction and falls on each destruction; made only rises.
    static int alive, made;
    Counted() : value(-1) { ++alive, ++made; }
    Counted(const Counted& other) : value(other.value) { ++alive, ++made; }
    Counted& operator=(const Counted&) = default;
    ~Counted() { --alive; }
    int value;
};
int Counted::alive = 0;
int Counted::made = 0;
}

TEST(DynArrayTest, ElementsAreMadeWhenFirstReached)
{
    Counted::alive = Counted::made = 0;
    {
        DynArray<Counted> array;
        // Reserving a million slots constructs none of them.
        ASSERT_TRUE(array.reserve(1000000));
        EXPECT_EQ(Counted::made, 0) << "a reserve makes no element until it is used";
        Counted element;
        element.value = 5;
        array.add(element);
        array.add(element);
        // Three constructions: the local element and one copy per add.
        EXPECT_EQ(Counted::made, 3);
        // In place by index: every element up to it is a default one.
        EXPECT_EQ(array[4].value, -1);
        array[4].value = 9;
        EXPECT_EQ(array[2].value, -1);
        // Index 1000000 equals the capacity, which is the spare slot past the end.
        EXPECT_EQ(array[1000000].value, -1) << "the spare element";
        array.add(element);
        EXPECT_EQ(array[2].value, 5) << "add writes over an element reached before";
        EXPECT_EQ(array[4].value, 9);
        EXPECT_EQ(array.getCount(), 3);

        // Growing copies the live elements only.
        const int before = Counted::made;
        ASSERT_TRUE(array.reserve(2000000));
        // The count is 3, so growing copies three elements; the default-valued slot 4 that held 9
        // is not carried over.
        EXPECT_EQ(Counted::made, before + 3);
        EXPECT_EQ(array[2].value, 5);
        EXPECT_EQ(array[4].value, -1) << "past the count, a new default element";
        array.resetCount();
        array.add(element);
        EXPECT_EQ(array[0].value, 5);
    }
    // Zero here means the arrays freed every element they made, including lazily made ones and the
    // spare.
    EXPECT_EQ(Counted::alive, 0) << "every element made is destroyed once";
}
