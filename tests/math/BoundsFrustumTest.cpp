/*
 * Checks bounding boxes, bounding spheres and the six-plane frustum against cases worked out by
 * hand. All the frustum cases share one camera at the origin looking along +Z, with a square 90°
 * view from 1 to 10. Each side plane is therefore at 45°, and every expected value follows from
 * simple arithmetic. Most tests loop over labelled case tables and stream the label into any
 * failure message.
 */
#include "MathTestUtil.h"

#include "math/BoundingBox.h"
#include "math/BoundingSphere.h"
#include "math/EulerCamera.h"
#include "math/Frustum.h"

#include <cmath>

TEST(BoundingBoxTest, ExtendClearedBox)
{
    BoundingBox box;
    box.set(Vector3(5, 5, 5), Vector3(6, 6, 6));
    box.clear();
    // Clearing collapses the box to the origin rather than emptying it, so extend grows it from
    // (0, 0, 0): min x becomes −1 and max y becomes 2, while max x and both z bounds stay 0.
    box.extend(Vector3(-1, 2, 0));
    EXPECT_TRUE(vectorsNear(box.min, Vector3(-1, 0, 0), 0));
    EXPECT_TRUE(vectorsNear(box.max, Vector3(0, 2, 0), 0));
    box.extend(Vector3(3, -4, 1));
    EXPECT_TRUE(vectorsNear(box.min, Vector3(-1, -4, 0), 0));
    EXPECT_TRUE(vectorsNear(box.max, Vector3(3, 2, 1), 0));
}

TEST(BoundingBoxTest, Corners)
{
    BoundingBox box;
    box.set(Vector3(1, 2, 3), Vector3(4, 5, 6));
    Vector3 corners[8];
    box.getCorners(corners);
    // Bit 0 of the index picks max x, bit 1 max y and bit 2 max z; for example, index 5 (binary
    // 101) is (4, 2, 6).
    const Vector3 expected[8] = {{1, 2, 3}, {4, 2, 3}, {1, 5, 3}, {4, 5, 3},
                                 {1, 2, 6}, {4, 2, 6}, {1, 5, 6}, {4, 5, 6}};
    for (int i = 0; i < 8; ++i) {
        EXPECT_TRUE(vectorsNear(corners[i], expected[i], 0)) << i;
        EXPECT_TRUE(vectorsNear(box.getCorner(i), expected[i], 0)) << i;
    }
    // Indices outside 0..7 give the zero vector.
    EXPECT_TRUE(vectorsNear(box.getCorner(8), Vector3(0, 0, 0), 0));
    EXPECT_TRUE(vectorsNear(box.getCorner(-1), Vector3(0, 0, 0), 0));
}

TEST(BoundingBoxTest, MakeCubeKeepsMin)
{
    BoundingBox box;
    box.set(Vector3(0, 0, 0), Vector3(1, 4, 2));
    // Each max becomes min plus the longest side, here 4 along y.
    box.makeCube();
    EXPECT_TRUE(vectorsNear(box.min, Vector3(0, 0, 0), 0));
    EXPECT_TRUE(vectorsNear(box.max, Vector3(4, 4, 4), 0));
}

TEST(BoundingBoxTest, PlaneSlackIsQuarterOfSideSum)
{
    struct Case {
        const char* label;
        Vector3 min, max;
        Plane plane;
        bool inFront;
    };
    // The slack is the sum of the absolute side lengths divided by 4. A box counts as in front
    // only when the plane's value at its centre is strictly above minus the slack, so the −2.5
    // plane, which gives exactly −1.5 at x = 1, fails.
    const Case cases[] = {
        // Box 0..2: centre at x = 1, slack 1.5.
        {"behind x = 3", {0, 0, 0}, {2, 2, 2}, {1, 0, 0, -3}, false},
        {"within slack of x = 2.4", {0, 0, 0}, {2, 2, 2}, {1, 0, 0, -2.4f}, true},
        {"centre exactly at -slack", {0, 0, 0}, {2, 2, 2}, {1, 0, 0, -2.5f}, false},
        {"in front", {0, 0, 0}, {2, 2, 2}, {-1, 0, 0, 5}, true},
        // A flat rod along X, wholly below y = 1.9: the slack (2) does not
        // depend on the plane's normal, so it still counts as in front.
        {"slack ignores the normal", {0, 0, 0}, {8, 0, 0}, {0, 1, 0, -1.9f}, true},
        {"beyond the slack", {0, 0, 0}, {8, 0, 0}, {0, 1, 0, -2.1f}, false},
        // min and max swapped: the side lengths count by their size.
        {"reversed box", {2, 2, 2}, {0, 0, 0}, {1, 0, 0, -2.4f}, true},
    };
    for (const Case& c : cases) {
        BoundingBox box;
        box.set(c.min, c.max);
        EXPECT_EQ(box.inFrontOfPlane(c.plane), c.inFront) << c.label;
    }
}

TEST(BoundingSphereTest, IntersectsStrictly)
{
    BoundingSphere a, b;
    a.set(Vector3(0, 0, 0), 1);
    b.set(Vector3(2, 0, 0), 1);
    // Centres 2 apart with radii summing to 2 only touch, which does not count as intersecting; at
    // 1.9 apart the spheres overlap.
    EXPECT_FALSE(a.intersects(b));
    b.set(Vector3(1.9f, 0, 0), 1);
    EXPECT_TRUE(a.intersects(b));
    b.clear();
    EXPECT_TRUE(vectorsNear(b.center, Vector3(0, 0, 0), 0));
    EXPECT_EQ(b.radius, 0.0f);
}

namespace {

// At the origin looking along +Z, 90° field of view, square viewport,
// near 1, far 10: the side planes are at 45°.
EulerCamera knownCamera()
{
    EulerCamera camera;
    camera.fov = 90;
    camera.nearDistance = 1;
    camera.farDistance = 10;
    // The viewport keeps its 1 × 1 default, which makes the view square.
    camera.updateBasis();
    return camera;
}

void expectPlane(const Plane& got, float a, float b, float c, float d, const char* label)
{
    EXPECT_NEAR(got.a, a, TOLERANCE) << label;
    EXPECT_NEAR(got.b, b, TOLERANCE) << label;
    EXPECT_NEAR(got.c, c, TOLERANCE) << label;
    // d is allowed 1e-4 rather than TOLERANCE, because here it reaches 10 while the normal's
    // components stay within ±1.
    EXPECT_NEAR(got.d, d, 1e-4f) << label;
}

} // namespace

TEST(FrustumTest, PlanesOfAKnownCamera)
{
    Frustum frustum;
    frustum.fromCamera(knownCamera());
    // Normals point inwards: plane 0 is 0.707·(x + z), which is positive at (0, 0, 5), and the
    // near and far planes are z − 1 and 10 − z.
    const float h = std::sqrt(0.5f);
    expectPlane(frustum.planes[0], h, 0, h, 0, "-right side");
    expectPlane(frustum.planes[1], -h, 0, h, 0, "+right side");
    expectPlane(frustum.planes[2], 0, -h, h, 0, "top");
    expectPlane(frustum.planes[3], 0, h, h, 0, "bottom");
    expectPlane(frustum.planes[4], 0, 0, 1, -1, "near");
    expectPlane(frustum.planes[5], 0, 0, -1, 10, "far");
}

TEST(FrustumTest, PlanesAreInWorldSpace)
{
    // Heading π/2 looks along −X; moved to (5, 0, 0).
    EulerCamera camera = knownCamera();
    camera.setAngles(PI / 2, 0, 0);
    camera.setPosition(Vector3(5, 0, 0));
    camera.updateBasis();
    Frustum frustum;
    frustum.fromCamera(camera);
    // Looking along −X from x = 5, the near plane is −x + 4 (at x = 4) and the far plane is x + 5
    // (at x = −5), so (10, 0, 0) lies behind the near plane.
    expectPlane(frustum.planes[4], -1, 0, 0, 4, "near");
    expectPlane(frustum.planes[5], 1, 0, 0, 5, "far");
    EXPECT_TRUE(frustum.containsPoint(Vector3(0, 0, 0)));
    EXPECT_FALSE(frustum.containsPoint(Vector3(10, 0, 0)));
}

TEST(FrustumTest, HorizontalHalfAngleScalesTheAngle)
{
    // Aspect 2 with a 40° field of view: the horizontal half-angle is
    // 2·20° = 40°, not atan(2·tan 20°).
    Camera camera;
    camera.fov = 40;
    camera.viewportWidth = 2;
    camera.viewportHeight = 1;
    camera.nearDistance = 1;
    Vector3 corners[8];
    camera.getFrustumCorners(corners);
    // th is the tangent of the 40° horizontal half-angle and tv that of the 20° vertical one; the
    // near corners sit at z = nearDistance = 1.
    const float th = std::tan(40 * PI / 180), tv = std::tan(20 * PI / 180);
    EXPECT_TRUE(vectorsNear(corners[0], Vector3(th, -tv, 1)));
    EXPECT_TRUE(vectorsNear(corners[3], Vector3(-th, tv, 1)));
    // The far corners use the default farDistance of 1000, so x is about 839 and the tolerance is
    // widened to 0.05.
    EXPECT_TRUE(vectorsNear(corners[7], Vector3(-1000 * th, 1000 * tv, 1000), 0.05f));

    // A 0 × 0 viewport counts as square.
    camera.viewportWidth = 0;
    camera.viewportHeight = 0;
    camera.getFrustumCorners(corners);
    EXPECT_TRUE(vectorsNear(corners[0], Vector3(tv, -tv, 1)));
}

TEST(FrustumTest, Spheres)
{
    Frustum frustum;
    frustum.fromCamera(knownCamera());
    struct Case {
        const char* label;
        Vector3 center;
        float radius;
        bool contained;
    };
    const Case cases[] = {
        {"inside", {0, 0, 5}, 1, true},
        {"behind the camera", {0, 0, -3}, 1, false},
        {"straddling the near plane", {0, 0, 0.5f}, 1, true},
        {"straddling a side", {6, 0, 5}, 1, true},
        {"beside the side", {8, 0, 5}, 1, false},
        {"beyond far", {0, 0, 12}, 1, false},
        {"exactly radius behind far", {0, 0, 11}, 1, true},
    };
    // A sphere passes when its centre is at least −radius from every plane. Straddling a side
    // gives 0.707·(−6 + 5) ≈ −0.71 on plane 1, beside the side gives ≈ −2.12, and beyond far gives
    // 10 − 12 = −2, while 10 − 11 = −1 just passes.
    for (const Case& c : cases)
        EXPECT_EQ(frustum.containsSphere(c.center, c.radius), c.contained) << c.label;
}

TEST(FrustumTest, Boxes)
{
    Frustum frustum;
    frustum.fromCamera(knownCamera());
    struct Case {
        const char* label;
        Vector3 min, max;
        bool contained;
    };
    // The results agree with inFrontOfPlane's quarter-side-sum slack, which is 1.5 for these boxes
    // of side 2. The side-straddling centre (6, 0, 5) gives −0.71 on plane 1, while the outside
    // centre (10, 0, 5) gives about −3.54.
    const Case cases[] = {
        {"inside", {-1, -1, 4}, {1, 1, 6}, true},
        {"behind the camera", {-1, -1, -6}, {1, 1, -4}, false},
        {"straddling the far plane", {-1, -1, 9}, {1, 1, 11}, true},
        {"straddling a side", {5, -1, 4}, {7, 1, 6}, true},
        {"outside a side", {9, -1, 4}, {11, 1, 6}, false},
        {"beyond far", {-1, -1, 12}, {1, 1, 14}, false},
    };
    for (const Case& c : cases) {
        BoundingBox box;
        box.set(c.min, c.max);
        EXPECT_EQ(frustum.containsBox(box), c.contained) << c.label;
    }
}

TEST(FrustumTest, PointsAndClearedFrustum)
{
    Frustum frustum;
    frustum.fromCamera(knownCamera());
    // A point exactly on the near plane counts as inside; (3, 0, 2) gives 0.707·(−3 + 2) < 0 on
    // plane 1.
    EXPECT_TRUE(frustum.containsPoint(Vector3(0, 0, 1)));
    EXPECT_TRUE(frustum.containsPoint(Vector3(0.5f, 0.5f, 2)));
    EXPECT_FALSE(frustum.containsPoint(Vector3(0, 0, 0.5f)));
    EXPECT_FALSE(frustum.containsPoint(Vector3(3, 0, 2)));

    // All planes zero: every distance is 0.
    frustum.clear();
    EXPECT_TRUE(frustum.containsPoint(Vector3(100, -50, 3)));
    EXPECT_TRUE(frustum.containsSphere(Vector3(100, -50, 3), 0));
    BoundingBox box;
    box.set(Vector3(1, 1, 1), Vector3(1, 1, 2));
    // With every distance 0, the box with one side of 1 passes (0 > −0.25), while the zero-size
    // box has no slack and fails (0 > 0 is false).
    EXPECT_TRUE(frustum.containsBox(box));
    box.set(Vector3(1, 1, 1), Vector3(1, 1, 1));
    EXPECT_FALSE(frustum.containsBox(box));

    // A centre exactly one radius behind a plane still counts.
    frustum.planes[0] = Plane{1, 0, 0, 0};
    // The other five planes stay zero, so plane 0 alone decides.
    EXPECT_TRUE(frustum.containsSphere(Vector3(-2, 0, 0), 2));
    EXPECT_FALSE(frustum.containsSphere(Vector3(-2.001f, 0, 0), 2));
    // A point gets no margin, so x = −0.001 already fails.
    EXPECT_FALSE(frustum.containsPoint(Vector3(-0.001f, 0, 0)));
}
