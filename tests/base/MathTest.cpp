/*
 * Checks the rectangle, vector and matrix helpers against results worked out by hand or reached by
 * a second route. The matrix tests rest on one convention: a point is a row multiplied from the
 * left, so in a product the left matrix applies first and the translation sits in the last row. A
 * tolerance of zero marks results that must be exact. Tests that build a rotation from an angle
 * share a fixture that fills the fast math tables first.
 */
#include "base/FastMath.h"
#include "base/Math.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr float kPi = 3.14159265f;

// The tolerance holds for each axis on its own, not for the distance between the two vectors.
void ExpectNear(const cVector3& actual, const cVector3& expected, float tolerance)
{
    EXPECT_NEAR(actual.X, expected.X, tolerance);
    EXPECT_NEAR(actual.Y, expected.Y, tolerance);
    EXPECT_NEAR(actual.Z, expected.Z, tolerance);
}

void ExpectNear(const cMatrix33& actual, const cMatrix33& expected, float tolerance)
{
    for (int i = 0; i < 3; ++i)
        ExpectNear(actual[i], expected[i], tolerance);
}

cMatrix44 Sample44() { return {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}}; }

cMatrix44 Identity44() { return {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}; }

// Reads each matrix as sixteen floats in a row starting at Row0.X, so it relies on the four rows
// lying one after another without padding. The comparison is exact.
bool Equal(const cMatrix44& a, const cMatrix44& b)
{
    const float* p = &a.Row0.X;
    const float* q = &b.Row0.X;
    for (int i = 0; i < 16; ++i)
    {
        if (p[i] != q[i])
            return false;
    }
    return true;
}

class MathTest : public ::testing::Test
{
protected:
    // Runs once, before the first test of the fixture. A new test that sets a rotation by angle
    // belongs in this fixture too.
    static void SetUpTestSuite() { InitFastMathTables(); }
};
} // namespace

TEST(Math, RectContainsItsEdgesAndClamps)
{
    const cRect rect = {0, 0, 20, 10};
    for (const cVector2 p : {cVector2{0, 0}, cVector2{20, 10}, cVector2{0, 10}, cVector2{20, 0}, cVector2{5, 5}})
        EXPECT_TRUE(rect.Contains(p)) << p.X << "," << p.Y;
    for (const cVector2 p : {cVector2{-0.01f, 5}, cVector2{20.01f, 5}, cVector2{5, -0.01f}, cVector2{5, 10.01f}})
        EXPECT_FALSE(rect.Contains(p)) << p.X << "," << p.Y;

    // Each axis is clamped on its own: -5 rises to the left edge 0, and 30 falls to the edge at
    // 10.
    cVector2 p = {-5, 30};
    rect.ClampPoint(p);
    EXPECT_EQ(p.X, 0.0f);
    EXPECT_EQ(p.Y, 10.0f);
    EXPECT_EQ(rect.GetSize().X, 20.0f);
}

TEST(Math, RectGrowMovesEdgesWithoutReordering)
{
    cRect rect = {0, 0, 20, 20};
    rect.Grow(10, 10, 10, 0);
    EXPECT_EQ(rect.xMin, -10.0f);
    EXPECT_EQ(rect.yMin, -10.0f);
    EXPECT_EQ(rect.xMax, 30.0f);
    EXPECT_EQ(rect.yMax, 20.0f);

    // Negative amounts move the edges inwards, even past each other: 0 + 15 = 15 and 20 - 15 = 5.
    // The rectangle is left inverted, with xMin above xMax, so a caller that shrinks one has to
    // expect that.
    cRect shrunk = {0, 0, 20, 20};
    shrunk.Grow(cVector4{-15, 0, -15, 0});
    EXPECT_EQ(shrunk.xMin, 15.0f);
    EXPECT_EQ(shrunk.xMax, 5.0f);
}

TEST(Math, RoundToIntRoundsHalvesAwayFromZero)
{
    // The negative halves tell this rule from its neighbours: adding a half and rounding down
    // would turn -1.5 into -1, and rounding halves to even would turn -2.5 into -2.
    const struct
    {
        float x;
        int32_t expected;
    } cases[] = {{1.5f, 2}, {-1.5f, -2}, {0.4f, 0}, {-0.4f, 0}, {2.49f, 2}, {-2.5f, -3}, {0.0f, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(RoundToInt(c.x), c.expected) << c.x;
}

TEST_F(MathTest, RotationZ)
{
    cMatrix33 rotation;
    rotation.SetRotationZ(0.0f);
    cMatrix33 identity;
    identity.SetIdentity();
    // An angle of zero must give the exact identity, with no rounding left over from the sine or
    // cosine.
    ExpectNear(rotation, identity, 0.0f);

    rotation.SetRotationZ(kPi / 2);
    // A positive quarter turn takes X to Y, which fixes the sign of the sine in the first row.
    ExpectNear(rotation.TransformRow({1, 0, 0}), {0, 1, 0}, 1e-3f);
    rotation.SetRotationZ(-kPi / 2); // vertical captions
    ExpectNear(rotation.TransformRow({1, 0, 0}), {0, -1, 0}, 1e-3f);
}

TEST_F(MathTest, RotationsAgreeWithTheirOtherForms)
{
    const float angle = 0.7f;
    const cVector3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    cMatrix33 table[3];
    table[0].SetRotationX(angle);
    table[1].SetRotationY(angle);
    table[2].SetRotationZ(angle);
    for (int i = 0; i < 3; ++i)
    {
        cMatrix33 axis;
        axis.SetRotationAxis(axes[i], angle);
        // The general axis form must turn the same way as each single-axis form, and a determinant
        // of 1 shows that neither scale nor mirroring crept in.
        ExpectNear(table[i], axis, 1e-3f);
        EXPECT_NEAR(table[i].Determinant(), 1.0f, 1e-3f);
    }

    // A quaternion of angle a about Z: (0, 0, sin a/2, cos a/2).
    cMatrix33 fromQuaternion;
    // The half angle comes back whole in the matrix: 2 * sin 0.35 * cos 0.35 is about 0.644, which
    // is sin 0.7.
    fromQuaternion.SetFromQuaternion({0, 0, std::sin(angle / 2), std::cos(angle / 2)});
    ExpectNear(fromQuaternion, table[2], 1e-3f);

    cMatrix33 combined;
    combined.SetRotationXY(angle, angle);
    cMatrix33 product;
    // The combined form equals X times Y in that order, so a row vector is turned about X first.
    cMatrix33::Multiply(product, table[0], table[1]);
    ExpectNear(combined, product, 1e-6f);
}

TEST(Math, InverseAndDeterminant)
{
    const cMatrix33 m = {{2, 0, 1}, {1, 3, 0}, {0, 1, 4}};
    // Along the first row: 2 * (3*4 - 0*1) + 1 * (1*1 - 3*0) = 25.
    EXPECT_NEAR(m.Determinant(), 25.0f, 1e-4f);
    cMatrix33 inverse;
    ASSERT_TRUE(m.Invert(inverse));
    cMatrix33 product;
    cMatrix33::Multiply(product, m, inverse);
    cMatrix33 identity;
    identity.SetIdentity();
    ExpectNear(product, identity, 1e-5f);

    // Needs a row swap: zero on the first pivot.
    const cMatrix33 swapped = {{0, 1, 0}, {1, 0, 0}, {0, 0, 2}};
    ASSERT_TRUE(swapped.Invert(inverse));
    ExpectNear(inverse, {{0, 1, 0}, {1, 0, 0}, {0, 0, 0.5f}}, 1e-6f);

    // The second row is twice the first, so no inverse exists. The output is then set to the
    // identity instead of keeping the inverse from the call before.
    const cMatrix33 singular = {{1, 2, 3}, {2, 4, 6}, {0, 1, 1}};
    EXPECT_FALSE(singular.Invert(inverse));
    ExpectNear(inverse, identity, 0.0f);
}

TEST(Math, LookBases)
{
    cMatrix33 basis;
    // Looking from the origin along +Z gives the identity, which fixes the rows: Row2 is the view
    // direction and Row1 points up.
    basis.SetLookAt({0, 0, 0}, {0, 0, 5});
    ExpectNear(basis.Row2, {0, 0, 1}, 1e-6f);
    ExpectNear(basis.Row0, {1, 0, 0}, 1e-6f);
    ExpectNear(basis.Row1, {0, 1, 0}, 1e-6f);

    cMatrix33 identity;
    identity.SetIdentity();
    // A direction this short counts as none, and the basis falls back to the exact identity.
    basis.SetLookDirection({0, 0, 1e-7f}, {0, 1, 0});
    ExpectNear(basis, identity, 0.0f);
    EXPECT_TRUE(basis.SetLookBasis({1, 1, 1}, {2, 1, 1}));
    ExpectNear(basis.Row2, {1, 0, 0}, 1e-6f);
    // A look straight down Y has a direction but is refused like two equal points, and the basis
    // becomes the identity.
    EXPECT_FALSE(basis.SetLookBasis({0, 0, 0}, {0, -3, 0}));
    ExpectNear(basis, identity, 0.0f);
    EXPECT_FALSE(basis.SetLookBasis({1, 2, 3}, {1, 2, 3}));
}

TEST(Math, Matrix44Products)
{
    const cMatrix44 m = Sample44();
    cMatrix44 out;
    cMatrix44::Multiply(out, m, Identity44());
    EXPECT_TRUE(Equal(out, m));
    cMatrix44::Multiply(out, Identity44(), m);
    EXPECT_TRUE(Equal(out, m));

    // Row by row: out[i][j] = sum a[i][k] b[k][j]; the translation row of b applies last.
    cMatrix44 translate = Identity44();
    translate.Row3 = {10, 20, 30, 1};
    cMatrix44 scale = Identity44();
    scale.Row0.X = 2;
    // Scaling first takes (1, 1, 1) to (2, 1, 1), and the move then gives (12, 21, 31). The other
    // order would give 22 for X.
    cMatrix44::Multiply(out, scale, translate);
    const cVector3 p = out.TransformPoint({1, 1, 1});
    ExpectNear(p, {12, 21, 31}, 0.0f);

    // The output may be the same object as both inputs, so no element may be overwritten while it
    // is still to be read.
    cMatrix44 aliased = m;
    cMatrix44::Multiply(aliased, aliased, aliased);
    cMatrix44 squared;
    cMatrix44::Multiply(squared, m, m);
    EXPECT_TRUE(Equal(aliased, squared));
    EXPECT_EQ(squared.Row0.X, 90.0f); // 1*1 + 2*5 + 3*9 + 4*13
}

TEST_F(MathTest, MultiplyRotationKeepsTheFourthColumn)
{
    const cMatrix44 m = Sample44();
    cMatrix33 rotation;
    rotation.SetRotationZ(0.3f);
    cMatrix44 out;
    // All four rows have their XYZ part turned, the translation row included, while W passes
    // through untouched.
    cMatrix44::MultiplyRotation(out, m, rotation);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(out[i].W, m[i].W);
        const cVector3 expected = rotation.TransformRow({m[i].X, m[i].Y, m[i].Z});
        ExpectNear({out[i].X, out[i].Y, out[i].Z}, expected, 0.0f);
    }

    cMatrix44 pre;
    cMatrix44::PreMultiplyRotation(pre, rotation, Identity44());
    for (int i = 0; i < 3; ++i)
        ExpectNear({pre[i].X, pre[i].Y, pre[i].Z}, rotation[i], 0.0f);
    EXPECT_EQ(pre.Row3.W, 1.0f);
}

TEST(Math, AffineTransforms)
{
    const cMatrix43 move = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {5, 0, 0}};
    const cMatrix43 swap = {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}, {0, 0, 7}};
    cMatrix43 both;
    cMatrix43::Multiply(both, move, swap);
    ExpectNear(both.TransformPoint({1, 2, 3}), swap.TransformPoint(move.TransformPoint({1, 2, 3})), 0.0f);
    // The move takes (1, 2, 3) to (6, 2, 3), then the swap exchanges X and Y and adds 7 to Z.
    ExpectNear(both.TransformPoint({1, 2, 3}), {2, 6, 10}, 0.0f);

    const cMatrix33 scale = {{2, 0, 0}, {0, 2, 0}, {0, 0, 2}};
    cMatrix43 scaledFirst;
    cMatrix43::Multiply(scaledFirst, scale, move);
    ExpectNear(scaledFirst.TransformPoint({1, 1, 1}), {7, 2, 2}, 0.0f);
    cMatrix43 scaledAfter;
    cMatrix43::Multiply(scaledAfter, move, scale);
    // A scale applied after the move also doubles the offset: (1 + 5) * 2 = 12, against 1 * 2 + 5
    // = 7 above.
    ExpectNear(scaledAfter.TransformPoint({1, 1, 1}), {12, 2, 2}, 0.0f);

    // The same twelve floats are read here as three rows of four, (1,0,0,2), (0,1,0,0) and
    // (3,0,1,0), with the offset last in each. The point (1, 1, 1) then gives 1 + 2, 1 and 3 + 1.
    const cMatrix43 rows = {{1, 0, 0}, {2, 0, 1}, {0, 0, 3}, {0, 1, 0}};
    ExpectNear(rows.TransformPointRows34({1, 1, 1}), {3, 1, 4}, 0.0f);
}

TEST(Math, VectorOperations)
{
    cVector3 v = {3, 4, 0};
    EXPECT_EQ(v.Length(), 5.0f);
    EXPECT_EQ(Dot(v, cVector3{1, 1, 1}), 7.0f);
    ExpectNear(Cross({1, 0, 0}, {0, 1, 0}), {0, 0, 1}, 0.0f);
    v.Normalise();
    ExpectNear(v, {0.6f, 0.8f, 0}, 1e-6f);

    cVector3 zero = {0, 0, 0};
    zero.Normalise();
    ExpectNear(zero, {0, 0, 0}, 0.0f);
    // The unchecked form divides by the zero length, so its caller must rule out a zero vector
    // beforehand.
    zero.NormaliseUnchecked();
    EXPECT_FALSE(std::isfinite(zero.X));
    EXPECT_EQ(Dot(cVector4{1, 2, 3, 4}, cVector4{1, 1, 1, 1}), 10.0f);
}

TEST(Math, PlaneVectorOperations)
{
    const cVector2 a = {3, 4};
    EXPECT_EQ(Length(a), 5.0f);
    EXPECT_EQ(Cross(cVector2{1, 0}, cVector2{0, 1}), 1.0f) << "counter-clockwise is positive";
    const cVector2 unit = Normalised(a);
    EXPECT_NEAR(unit.X, 0.6f, 1e-6f);
    EXPECT_NEAR(unit.Y, 0.8f, 1e-6f);
    for (const cVector2 none : {cVector2{0, 0}, cVector2{1e-12f, 0}})
    {
        const cVector2 n = Normalised(none);
        EXPECT_EQ(n.X, 0.0f) << "a vector without direction becomes zero";
        EXPECT_EQ(n.Y, 0.0f);
    }

    float ta = 0, tb = 0;
    // The lines meet at (1, 0), a quarter of the way along the first pair of points and halfway
    // along the second.
    ASSERT_TRUE(CrossLines({0, 0}, {4, 0}, {1, -1}, {1, 1}, 1e-5f, ta, tb));
    EXPECT_FLOAT_EQ(ta, 0.25f);
    EXPECT_FLOAT_EQ(tb, 0.5f);
    // The cross product of the two directions is only about 4e-6, so the limit decides: 1e-5 calls
    // them parallel, 1e-11 lets them cross.
    EXPECT_FALSE(CrossLines({0, 0}, {4, 0}, {0, 1}, {4, 1.000001f}, 1e-5f, ta, tb)) << "parallel within the limit";
    EXPECT_TRUE(CrossLines({0, 0}, {4, 0}, {0, 1}, {4, 1.000001f}, 1e-11f, ta, tb));
}
