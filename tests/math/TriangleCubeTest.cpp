/*
 * Checks triangleMeetsUnitCube against a table of triangles around a cube centred on the origin
 * with half-size 0.5. It covers containment, crossing, covering and near misses beyond a face, an
 * edge or a corner, and one case that touches a face exactly, which must count as meeting.
 */
#include "math/TriangleCube.h"

#include <gtest/gtest.h>

TEST(TriangleCubeTest, DecidesWhetherATriangleMeetsTheUnitCube)
{
    struct Case {
        const char* what;
        Vector3 a, b, c;
        bool meets;
    } cases[] = {
        {"inside", {0, 0, 0}, {0.1f, 0, 0}, {0, 0.1f, 0}, true},
        {"one vertex inside", {0.4f, 0.4f, 0.4f}, {3, 0, 0}, {0, 3, 0}, true},
        {"beyond one face", {0.6f, 0, 0}, {2, 0, 0}, {0.6f, 1, 0}, false},
        {"on a face", {0.5f, -2, -2}, {0.5f, 2, -2}, {0.5f, 0, 2}, true},
        {"edge through the cube", {-2, 0, 0}, {2, 0.1f, 0}, {2, 3, 3}, true},
        {"past an edge", {0.9f, 0.9f, -2}, {0.9f, 0.9f, 2}, {3, 3, 0}, false},
        {"past a corner", {0.9f, 0.9f, 0.9f}, {1.9f, 0.5f, 0.7f}, {0.5f, 1.9f, 0.7f}, false},
        {"covering the cube", {-10, -10, 0}, {10, -10, 0}, {0, 10, 0}, true},
        {"tilted plane through the centre", {-5, -5, 10}, {5, -5, -10}, {0, 8, 0}, true},
        {"big triangle off to the side", {-10, -10, 3}, {10, -10, 3}, {0, 10, 3}, false},
    };
    // The case name is printed on failure to identify which row differs.
    for (const Case& c : cases)
        EXPECT_EQ(triangleMeetsUnitCube(c.a, c.b, c.c), c.meets) << c.what;
}
