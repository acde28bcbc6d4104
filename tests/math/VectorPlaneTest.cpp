/*
 * Checks Vector3 arithmetic and Plane construction: cross products, subtraction, length, distance,
 * in-place normalize, the zero vector's behaviour, the normal direction set by winding order and
 * the all-zero plane from collinear points.
 */
#include "MathTestUtil.h"

#include "math/Plane.h"

TEST(Vector3Test, Operations)
{
    Vector3 fresh;
    EXPECT_TRUE(vectorsNear(fresh, Vector3(0, 0, 0), 0));
    EXPECT_TRUE(vectorsNear(Vector3(1, 0, 0).cross(Vector3(0, 1, 0)), Vector3(0, 0, 1), 0));
    // Worked: (3·7 − 4·6, 4·5 − 2·7, 2·6 − 3·5) = (-3, 6, -3).
    EXPECT_TRUE(vectorsNear(Vector3(2, 3, 4).cross(Vector3(5, 6, 7)), Vector3(-3, 6, -3), 0));
    EXPECT_TRUE(vectorsNear(Vector3(5, 6, 7).subtract(Vector3(1, 2, 3)), Vector3(4, 4, 4), 0));
    EXPECT_FLOAT_EQ(Vector3(3, 4, 12).length(), 13.0f);
    EXPECT_FLOAT_EQ(Vector3(1, 1, 1).distance(Vector3(4, 5, 1)), 5.0f);
    Vector3 v(0, 3, 4);
    // normalize works in place and returns the same object.
    EXPECT_EQ(&v.normalize(), &v);
    EXPECT_TRUE(vectorsNear(v, Vector3(0, 0.6f, 0.8f)));
}

TEST(Vector3Test, ZeroVectorStaysZero)
{
    Vector3 zero;
    EXPECT_EQ(zero.length(), 0.0f);
    zero.normalize();
    EXPECT_TRUE(vectorsNear(zero, Vector3(0, 0, 0), 0));
    // Normalizing a zero length must not divide through to NaN.
    EXPECT_FALSE(std::isnan(zero.x));
}

TEST(PlaneTest, FromPointsFollowsTheRightHandRule)
{
    Plane plane;
    // Counter-clockwise seen from +Z, lying at z = 2.
    plane.fromPoints(Vector3(0, 0, 2), Vector3(3, 0, 2), Vector3(0, 5, 2));
    EXPECT_FLOAT_EQ(plane.a, 0.0f);
    EXPECT_FLOAT_EQ(plane.b, 0.0f);
    EXPECT_FLOAT_EQ(plane.c, 1.0f);
    EXPECT_FLOAT_EQ(plane.d, -2.0f);
    // Signed distance a·x + b·y + c·z + d = 5 − 2 = 3 for a point three units above the plane.
    EXPECT_FLOAT_EQ(plane.distance(Vector3(7, -1, 5)), 3.0f);
    // The other winding flips the normal.
    plane.fromPoints(Vector3(0, 0, 2), Vector3(0, 5, 2), Vector3(3, 0, 2));
    EXPECT_FLOAT_EQ(plane.c, -1.0f);
    EXPECT_FLOAT_EQ(plane.distance(Vector3(7, -1, 5)), -3.0f);
}

TEST(PlaneTest, CollinearPointsGiveZeroPlane)
{
    Plane plane;
    // The three points lie on one line, so the cross product of the sides is zero and every
    // coefficient, d included, is expected to be zero.
    plane.fromPoints(Vector3(1, 1, 1), Vector3(2, 2, 2), Vector3(4, 4, 4));
    EXPECT_EQ(plane.a, 0.0f);
    EXPECT_EQ(plane.b, 0.0f);
    EXPECT_EQ(plane.c, 0.0f);
    EXPECT_EQ(plane.d, 0.0f);
}
