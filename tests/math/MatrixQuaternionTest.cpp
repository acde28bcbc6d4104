/*
 * Checks the Matrix4 rotation builders against the hand-written rotations, which shows that some
 * produce the standard form and others the negated-angle form. It then covers product order and
 * aliasing, inversion and its pivot threshold, the basis builders, and angle readback with inputs
 * just past ±1, plus a few Matrix3 operations. The quaternion tests cover conversion to and from
 * matrices, half turns included, as well as axis–angle, product, normalisation and slerp.
 * Rotations are compared up to sign with sameRotation.
 */
#include "MathTestUtil.h"

#include "math/Matrix3.h"

#include <cmath>
#include <vector>

namespace {

Matrix4 identity()
{
    Matrix4 m;
    return m.setIdentity();
}

struct BuilderCase {
    const char* label;
    Matrix4 built;
    Matrix4 expected;
};

// Every rotation builder against the hand-written rotations: the usual form
// for fromEulerZYX and fromAxisAngle, the negative-angle form for the rest.
std::vector<BuilderCase> builderCases()
{
    // Each case holds its own Matrix4, so reusing one m for every builder leaves earlier cases
    // unchanged.
    std::vector<BuilderCase> cases;
    // The ±π/2 angles expose a flipped sign in the sine elements, and π checks the cosine diagonal
    // of −1.
    const float angles[] = {PI / 2, -PI / 2, PI};
    for (float a : angles) {
        Matrix4 m;
        cases.push_back({"makeRotationX", m.makeRotationX(a), standardRx(-a)});
        cases.push_back({"makeRotationY", m.makeRotationY(a), standardRy(-a)});
        cases.push_back({"makeRotationZ", m.makeRotationZ(a), standardRz(-a)});
        // fromEulerZYX takes the z angle first and the x angle last.
        cases.push_back({"fromEulerZYX x", m.fromEulerZYX(0, 0, a), standardRx(a)});
        cases.push_back({"fromEulerZYX y", m.fromEulerZYX(0, a, 0), standardRy(a)});
        cases.push_back({"fromEulerZYX z", m.fromEulerZYX(a, 0, 0), standardRz(a)});
        cases.push_back({"fromEulerXYZ x", m.fromEulerXYZ(a, 0, 0), standardRx(-a)});
        cases.push_back({"fromEulerXYZ y", m.fromEulerXYZ(0, a, 0), standardRy(-a)});
        cases.push_back({"fromEulerXYZ z", m.fromEulerXYZ(0, 0, a), standardRz(-a)});
        cases.push_back({"fromAxisAngle x", m.fromAxisAngle(Vector3(1, 0, 0), a), standardRx(a)});
        cases.push_back({"fromAxisAngle y", m.fromAxisAngle(Vector3(0, 1, 0), a), standardRy(a)});
        cases.push_back({"fromAxisAngle z", m.fromAxisAngle(Vector3(0, 0, 1), a), standardRz(a)});
        // Heading turns about Y, pitch about X and bank about Z, each by the negated angle.
        cases.push_back({"fromHeadingPitchBank h", m.fromHeadingPitchBank(a, 0, 0), standardRy(-a)});
        cases.push_back({"fromHeadingPitchBank p", m.fromHeadingPitchBank(0, a, 0), standardRx(-a)});
        cases.push_back({"fromHeadingPitchBank b", m.fromHeadingPitchBank(0, 0, a), standardRz(-a)});
    }
    Matrix4 m;
    cases.push_back({"identity", m.setIdentity(), standardRx(0)});
    // The composites fix the order: fromEulerZYX(z, y, x) is Rz·Ry·Rx, while fromEulerXYZ and
    // fromHeadingPitchBank are Rx·Ry·Rz and Ry·Rx·Rz with every angle negated.
    cases.push_back({"fromEulerZYX composite", m.fromEulerZYX(0.3f, -0.7f, 1.1f),
                     standardRz(0.3f).multiply(standardRy(-0.7f)).multiply(standardRx(1.1f))});
    cases.push_back({"fromEulerXYZ composite", m.fromEulerXYZ(0.3f, -0.7f, 1.1f),
                     standardRx(-0.3f).multiply(standardRy(0.7f)).multiply(standardRz(-1.1f))});
    cases.push_back({"fromHeadingPitchBank composite", m.fromHeadingPitchBank(0.3f, -0.7f, 1.1f),
                     standardRy(-0.3f).multiply(standardRx(0.7f)).multiply(standardRz(-1.1f))});
    // A diagonal axis: a third of a turn about (1, 1, 1) cycles x → y → z.
    const float third = 1.0f / std::sqrt(3.0f);
    Matrix4 cycle;
    // The rows are (0, 0, 1), (1, 0, 0) and (0, 1, 0), so (1, 0, 0) goes to (0, 1, 0).
    cycle.set(0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1);
    cases.push_back({"fromAxisAngle diagonal", m.fromAxisAngle(Vector3(third, third, third), 2 * PI / 3),
                     cycle});
    return cases;
}

} // namespace

TEST(Matrix4Test, RotationBuildersHaveTheirSignForm)
{
    for (const BuilderCase& c : builderCases())
        EXPECT_TRUE(matricesNear(c.built, c.expected)) << c.label;
}

TEST(Matrix4Test, SignFormsSeenOnAPoint)
{
    Matrix4 m;
    // makeRotationX(π/2) sends +Y to −Z, the reverse of the +Z that fromEulerZYX gives.
    EXPECT_TRUE(vectorsNear(m.makeRotationX(PI / 2).transformPoint(Vector3(0, 1, 0)), Vector3(0, 0, -1)));
    EXPECT_TRUE(vectorsNear(m.fromEulerZYX(0, 0, PI / 2).transformPoint(Vector3(0, 1, 0)), Vector3(0, 0, 1)));
    // Heading π/2 turns the view direction +Z to −X.
    EXPECT_TRUE(vectorsNear(m.fromHeadingPitchBank(PI / 2, 0, 0).transformPoint(Vector3(0, 0, 1)),
                            Vector3(-1, 0, 0)));
}

TEST(Matrix4Test, ProductAppliesRightOperandFirst)
{
    Matrix4 translate, scale;
    translate.makeTranslation(1, 0, 0, 1);
    scale.makeScale(2, 2, 2, 1);
    // translate·scale scales first: (1, 0, 0) → (2, 0, 0) → (3, 0, 0), whereas scale·translate
    // gives (2, 0, 0) and then (4, 0, 0).
    EXPECT_TRUE(vectorsNear(translate.multiply(scale).transformPoint(Vector3(1, 0, 0)), Vector3(3, 0, 0)));
    EXPECT_TRUE(vectorsNear(scale.multiply(translate).transformPoint(Vector3(1, 0, 0)), Vector3(4, 0, 0)));
    // Both argument orders of the free form.
    EXPECT_TRUE(vectorsNear(transformPoint(translate, Vector3(0, 5, 0)), Vector3(1, 5, 0)));
    EXPECT_TRUE(vectorsNear(transformPoint(Vector3(0, 5, 0), translate), Vector3(1, 5, 0)));
}

TEST(Matrix4Test, ProductStoredIntoAnOperand)
{
    Matrix4 a, b;
    a.fromEulerZYX(0.2f, 0.4f, 0.6f);
    // The translation elements m[3] and m[7] make both operands full affine matrices. Tolerance 0
    // then demands bit-equal results whether or not the product is written back into an operand.
    a.m[3] = 5;
    b.makeScale(1, 2, 3, 1);
    b.m[7] = -2;
    Matrix4 separate = a.multiply(b);
    Matrix4 left = a, right = b;
    left = left.multiply(b);
    right = a.multiply(right);
    EXPECT_TRUE(matricesNear(left, separate, 0));
    EXPECT_TRUE(matricesNear(right, separate, 0));
}

TEST(Matrix4Test, InverseOfRotationTranslationScale)
{
    Matrix4 r, t, s;
    r.fromEulerZYX(0.5f, -0.3f, 1.2f);
    t.makeTranslation(3, -4, 7, 1);
    s.makeScale(2, 0.5f, 3, 1);
    Matrix4 m = r.multiply(t).multiply(s);
    Matrix4 inv = m.inverse();
    EXPECT_TRUE(matricesNear(m.multiply(inv), identity()));
    EXPECT_TRUE(matricesNear(inv.multiply(m), identity()));
    // The inverse is S⁻¹·T⁻¹·Rᵀ.
    Matrix4 tInv, sInv;
    tInv.makeTranslation(-3, 4, -7, 1);
    sInv.makeScale(0.5f, 2, 1.0f / 3, 1);
    // R is orthonormal, so its inverse is Rᵀ, and the three factors invert in reverse order.
    EXPECT_TRUE(matricesNear(inv, sInv.multiply(tInv).multiply(r.transposed())));
}

TEST(Matrix4Test, InverseNeedsPivotsAboveThreshold)
{
    // A pivot of 1e-6 or less anywhere gives the zero matrix, not a partial result.
    Matrix4 tiny;
    tiny.makeScale(1, 1, 1e-6f, 1);
    EXPECT_TRUE(matricesNear(tiny.inverse(), Matrix4(), 0));
    Matrix4 singular;
    // This matrix's second row is twice its first.
    singular.set(1, 2, 3, 4, 2, 4, 6, 8, 0, 1, 0, 0, 0, 0, 0, 1);
    EXPECT_TRUE(matricesNear(singular.inverse(), Matrix4(), 0));
    Matrix4 small;
    small.makeScale(1, 1, 1e-5f, 1);
    // A pivot of 1e-5 is above the threshold; the tolerance of 1 on 1e5 allows for float rounding.
    EXPECT_NEAR(small.inverse().m[10], 1e5f, 1.0f);
    // Rows that need swapping: a permutation matrix inverts to its transpose.
    Matrix4 swap;
    swap.set(0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1);
    // The permutation has a 0 in the first pivot position, so inversion must swap rows.
    EXPECT_TRUE(matricesNear(swap.inverse(), swap.transposed(), 0));
}

TEST(Matrix4Test, BasisBuilders)
{
    Vector3 u(1, 2, 3), v(4, 5, 6), w(7, 8, 9);
    Matrix4 cols, rows, expected;
    cols.fromBasisColumns(u, v, w);
    rows.fromBasisRows(u, v, w);
    expected.set(1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 0, 0, 0, 1);
    EXPECT_TRUE(matricesNear(rows, expected, 0));
    // fromBasisRows lays the vectors out as rows 0 to 2 and fromBasisColumns as columns, each with
    // identity in the last row and column.
    EXPECT_TRUE(matricesNear(cols, expected.transposed(), 0));
}

TEST(Matrix4Test, EulerZYXRoundTrip)
{
    Matrix4 m;
    float a, b, c;
    // toEulerZYX returns the angles in the same order that fromEulerZYX takes them.
    m.fromEulerZYX(0.3f, -0.6f, 1.0f).toEulerZYX(a, b, c);
    EXPECT_NEAR(a, 0.3f, TOLERANCE);
    EXPECT_NEAR(b, -0.6f, TOLERANCE);
    EXPECT_NEAR(c, 1.0f, TOLERANCE);
}

TEST(Matrix4Test, HeadingPitchBankReadsBackNegated)
{
    Matrix4 m;
    float h, p, b;
    m.fromHeadingPitchBank(0.3f, 0.2f, 0.1f).toHeadingPitchBank(h, p, b);
    EXPECT_NEAR(h, -0.3f, TOLERANCE);
    EXPECT_NEAR(p, -0.2f, TOLERANCE);
    EXPECT_NEAR(b, -0.1f, TOLERANCE);
}

TEST(Matrix4Test, AnglesReadBackFromElementsPastOne)
{
    // Rounding can leave a sine element a hair beyond ±1: the angle is the
    // right angle, not NaN, and the locked branch is taken.
    const float past = 1.0000001f;
    Matrix4 m;
    float a, b, c;
    m.setIdentity();
    // m[8] is row 2, column 0, which is minus the sine of the y angle in an Rz·Ry·Rx product. Past
    // ±1 the y angle clamps to ±π/2, and the locked branch sets the third angle to 0.
    m.m[8] = -past;
    m.toEulerZYX(a, b, c);
    EXPECT_NEAR(b, PI / 2, TOLERANCE);
    EXPECT_FALSE(std::isnan(a));
    EXPECT_EQ(c, 0.0f);
    m.m[8] = past;
    m.toEulerZYX(a, b, c);
    EXPECT_NEAR(b, -PI / 2, TOLERANCE);

    float h, p, bank;
    m.setIdentity();
    // m[6] is row 1, column 2; past +1 it reads back as pitch −π/2, negated like the other
    // readbacks, with bank 0.
    m.m[6] = past;
    m.toHeadingPitchBank(h, p, bank);
    EXPECT_NEAR(p, -PI / 2, TOLERANCE);
    EXPECT_FALSE(std::isnan(h));
    EXPECT_EQ(bank, 0.0f);
}

TEST(Matrix4Test, NewMatrixIsZero)
{
    Matrix4 m;
    for (float element : m.m)
        EXPECT_EQ(element, 0.0f);
    m.setIdentity();
    setZero(m);
    EXPECT_TRUE(matricesNear(m, Matrix4(), 0));
    // floorValue rounds down, not towards zero.
    EXPECT_EQ(floorValue(-1.5f), -2.0f);
}

TEST(Matrix3Test, TransformAndTranspose)
{
    Matrix3 m;
    m.set(1, 2, 3, 4, 5, 6, 7, 8, 9);
    // transformVector takes the dot of each row with the vector: each row with (1, 0, −1) gives
    // first minus third, which is −2 for every row.
    EXPECT_TRUE(vectorsNear(m.transformVector(Vector3(1, 0, -1)), Vector3(-2, -2, -2)));
    // The first column of the transpose is the original first row.
    EXPECT_TRUE(vectorsNear(m.transposed().transformVector(Vector3(1, 0, 0)), Vector3(1, 2, 3)));
    m.setIdentity();
    EXPECT_TRUE(vectorsNear(m.transformVector(Vector3(3, 4, 5)), Vector3(3, 4, 5)));
}

// --- Quaternions ---

namespace {

Quaternion axisAngle(float angle, Vector3 axis)
{
    Quaternion q;
    return q.fromAxisAngle(angle, axis);
}

Quaternion conjugate(const Quaternion& q)
{
    // For a unit quaternion, the conjugate is the inverse rotation.
    return Quaternion(-q.x, -q.y, -q.z, q.w);
}

struct RotationCase {
    const char* label;
    float angle;
    Vector3 axis;
};

// Half turns have a trace of 0 or below, the branches that a plain trace
// formula gets wrong.
const RotationCase ROTATIONS[] = {
    {"none", 0, {0, 0, 1}},
    {"x 90", PI / 2, {1, 0, 0}},
    {"x -90", -PI / 2, {1, 0, 0}},
    {"y 90", PI / 2, {0, 1, 0}},
    {"z -90", -PI / 2, {0, 0, 1}},
    {"x 180", PI, {1, 0, 0}},
    {"y 180", PI, {0, 1, 0}},
    {"z 180", PI, {0, 0, 1}},
    {"xy 180", PI, {1, 1, 0}},
    {"xyz 180", PI, {1, 1, 1}},
    {"yz 170", 170 * PI / 180, {0, 1, -1}},
    {"xyz 100", 100 * PI / 180, {1, -2, 3}},
    {"small", 0.01f, {0.3f, 0.4f, 0.5f}},
};

} // namespace

TEST(QuaternionTest, MatrixRoundTrips)
{
    for (const RotationCase& c : ROTATIONS) {
        Vector3 unit = c.axis;
        // The axes in ROTATIONS are not all unit length, so each is normalised before either
        // builder sees it.
        unit.normalize();
        Quaternion q = axisAngle(c.angle, unit);
        Matrix4 standard;
        standard.fromAxisAngle(unit, c.angle);

        // toMatrix is the transposed form of the standard rotation.
        EXPECT_TRUE(matricesNear(q.toMatrix(), standard.transposed())) << c.label;
        // fromMatrix reads the standard form back...
        Quaternion back;
        EXPECT_TRUE(sameRotation(back.fromMatrix(standard), q)) << c.label;
        // ... so that it undoes toMatrix up to the conjugate.
        EXPECT_TRUE(sameRotation(back.fromMatrix(q.toMatrix()), conjugate(q))) << c.label;
    }
}

TEST(QuaternionTest, FromMatrixOfHalfTurnsIsNotTheIdentity)
{
    // diag(1, -1, -1, 1) sums to exactly 0: half a turn about X.
    Matrix4 halfX;
    halfX.makeScale(1, -1, -1, 1);
    Quaternion q;
    EXPECT_TRUE(sameRotation(q.fromMatrix(halfX), Quaternion(1, 0, 0, 0)));
    Matrix4 halfY;
    halfY.makeScale(-1, 1, -1, 1);
    EXPECT_TRUE(sameRotation(q.fromMatrix(halfY), Quaternion(0, 1, 0, 0)));
    // The zero matrix holds no rotation: the identity, without NaN.
    EXPECT_TRUE(sameRotation(q.fromMatrix(Matrix4()), Quaternion(0, 0, 0, 1), 0));
    // fromMatrix(Rx(a)) rotates by +a.
    EXPECT_TRUE(sameRotation(q.fromMatrix(standardRx(0.8f)), axisAngle(0.8f, Vector3(1, 0, 0))));
}

TEST(QuaternionTest, FromAxisAngle)
{
    Quaternion q;
    // The axis (0, 0, 2) is normalised, so half a turn gives sin(π/2) = 1 in z and cos(π/2) ≈ 0 in
    // w.
    EXPECT_TRUE(sameRotation(q.fromAxisAngle(PI, Vector3(0, 0, 2)), Quaternion(0, 0, 1, 0)));
    EXPECT_NEAR(q.z, 1.0f, TOLERANCE);
    q.set(1, 2, 3, 4);
    // A zero axis resets the earlier (1, 2, 3, 4) to the exact identity.
    EXPECT_TRUE(sameRotation(q.fromAxisAngle(1.0f, Vector3(0, 0, 0)), Quaternion(), 0));
    EXPECT_EQ(q.w, 1.0f);
    Quaternion fresh;
    // A default quaternion is the identity, with w = 1.
    EXPECT_EQ(fresh.w, 1.0f);
    EXPECT_EQ(fresh.x + fresh.y + fresh.z, 0.0f);
}

TEST(QuaternionTest, ToAxisAngle)
{
    float angle = -1;
    Vector3 axis;
    // The identity reads back as angle 0 about +Z.
    Quaternion().toAxisAngle(angle, axis);
    EXPECT_EQ(angle, 0.0f);
    EXPECT_TRUE(vectorsNear(axis, Vector3(0, 0, 1), 0));

    axisAngle(1.2f, Vector3(0, 3, 4)).toAxisAngle(angle, axis);
    EXPECT_NEAR(angle, 1.2f, TOLERANCE);
    // The axis comes back normalised: (0, 3, 4) / 5.
    EXPECT_TRUE(vectorsNear(axis, Vector3(0, 0.6f, 0.8f)));

    // Not quite unit length: w a hair past ±1 reads as no turn or a full
    // turn, not NaN.
    Quaternion(0, 0, 0, 1.0000002f).toAxisAngle(angle, axis);
    EXPECT_EQ(angle, 0.0f);
    EXPECT_TRUE(vectorsNear(axis, Vector3(0, 0, 1), 0));
    // For w just past −1 the angle is 2π, and the axis is the normalised vector part, so (0, 0,
    // 1e-4) becomes +Z.
    Quaternion(0, 0, 1e-4f, -1.0000002f).toAxisAngle(angle, axis);
    EXPECT_NEAR(angle, 2 * PI, TOLERANCE);
    EXPECT_TRUE(vectorsNear(axis, Vector3(0, 0, 1)));
}

TEST(QuaternionTest, ProductComposesLikeMatrices)
{
    Quaternion a = axisAngle(0.7f, Vector3(0, 0, 1));
    Quaternion b = axisAngle(-1.1f, Vector3(1, 0, 0));
    Matrix4 ma, mb;
    ma.fromAxisAngle(Vector3(0, 0, 1), 0.7f);
    mb.fromAxisAngle(Vector3(1, 0, 0), -1.1f);
    Quaternion fromProduct;
    fromProduct.fromMatrix(ma.multiply(mb));
    // The quaternion product a·b is the same rotation as the matrix product ma·mb.
    EXPECT_TRUE(sameRotation(a.multiply(b), fromProduct));
}

TEST(QuaternionTest, Normalize)
{
    Quaternion q(0, 3, 0, 4);
    q.normalize();
    // Dividing by the length 5 gives (0, 0.6, 0, 0.8).
    EXPECT_TRUE(sameRotation(q, Quaternion(0, 0.6f, 0, 0.8f)));
    Quaternion zero(0, 0, 0, 0);
    zero.normalize();
    // The zero quaternion is left without NaN; a NaN component would make this sum fail.
    EXPECT_EQ(zero.x + zero.y + zero.z + zero.w, 0.0f);
}

TEST(QuaternionTest, SlerpEndsAndMiddle)
{
    Quaternion a;
    Quaternion b = axisAngle(PI / 2, Vector3(0, 0, 1));
    EXPECT_TRUE(sameRotation(Quaternion::slerp(a, b, 0), a));
    EXPECT_TRUE(sameRotation(Quaternion::slerp(a, b, 1), b));
    Quaternion half = Quaternion::slerp(a, b, 0.5f);
    // Halfway between the identity and 90° about Z is 45° about Z.
    EXPECT_TRUE(sameRotation(half, axisAngle(PI / 4, Vector3(0, 0, 1))));
    // Spherical, so the middle stays of unit length.
    EXPECT_NEAR(half.x * half.x + half.y * half.y + half.z * half.z + half.w * half.w, 1.0f, TOLERANCE);
}

TEST(QuaternionTest, SlerpTakesTheShorterArc)
{
    Quaternion a = axisAngle(0.4f, Vector3(0, 1, 0));
    Quaternion b = axisAngle(1.6f, Vector3(0, 1, 0));
    Quaternion negB(-b.x, -b.y, -b.z, -b.w);
    for (float t : {0.0f, 0.5f, 1.0f}) {
        // The dot of a and −b is negative, so slerp blends towards b, giving 1.0 rad about Y at t
        // = 0.5; comparing y and w directly checks the sign as well.
        Quaternion got = Quaternion::slerp(a, negB, t);
        Quaternion want = axisAngle(0.4f + 1.2f * t, Vector3(0, 1, 0));
        // Blended towards −(−b) = b, sign included.
        EXPECT_NEAR(got.y, want.y, TOLERANCE) << t;
        EXPECT_NEAR(got.w, want.w, TOLERANCE) << t;
    }
    // Opposite quaternions are one rotation: the blend stays on a.
    Quaternion negA(-a.x, -a.y, -a.z, -a.w);
    // Here the dot is −1, and the blend returns a itself, sign included.
    EXPECT_TRUE(sameRotation(Quaternion::slerp(a, negA, 0.5f), a));
    EXPECT_NEAR(Quaternion::slerp(a, negA, 0.5f).w, a.w, TOLERANCE);
}

TEST(QuaternionTest, SlerpOfCloseQuaternionsIsLinear)
{
    // a·b = 0.95 and a·b = −0.99 take the linear blend (towards −b for the latter).
    Quaternion a(0, 0, 0, 1);
    Quaternion b(std::sqrt(1 - 0.95f * 0.95f), 0, 0, 0.95f);
    Quaternion got = Quaternion::slerp(a, b, 0.5f);
    Quaternion lin = Quaternion::lerp(a, b, 0.5f);
    // EXPECT_FLOAT_EQ allows only a few ulps, so slerp must reproduce lerp exactly rather than
    // merely come close.
    EXPECT_FLOAT_EQ(got.x, lin.x);
    EXPECT_FLOAT_EQ(got.w, lin.w);

    Quaternion c(std::sqrt(1 - 0.99f * 0.99f), 0, 0, -0.99f);
    got = Quaternion::slerp(a, c, 0.25f);
    lin = Quaternion::lerp(a, Quaternion(-c.x, -c.y, -c.z, -c.w), 0.25f);
    EXPECT_FLOAT_EQ(got.x, lin.x);
    EXPECT_FLOAT_EQ(got.w, lin.w);
}
