/*
 * Checks the geometry basics by small cases worked out by hand: vectors, matrices, boxes, points
 * with ids, comparison and construction functions, and a linear equation solver. The tests share
 * no state, and within one test later checks often build on objects changed by earlier ones, so
 * the order of lines matters there. Degenerate input, such as a zero vector, an empty box,
 * collinear points or a singular matrix, is expected to give a false return or a fixed value.
 * Where rounding can enter, results are compared within a tolerance.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "app/gsl/gsl_BBox.h"
#include "app/gsl/gsl_Functions.h"
#include "app/gsl/gsl_LinearEqnLUDSolver.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/gsl/gsl_PersistentVector.h"
#include "app/gsl/gsl_Util.h"

namespace CAE_TEST_FILE {

using std::numbers::pi;

TEST(GslVector, FourthValueIsTheLengthKeptCurrent) {
    // The vector runs from the first point to the second: (3, 4, 0), with length 5. StoredX gives
    // the plain component 3, while GetX divides it by the length, 3 / 5 = 0.6.
    const gsl_Vector v(gsl_Point(1, 1, 1), gsl_Point(4, 5, 1));
    EXPECT_DOUBLE_EQ(v.W(), 5.0);
    EXPECT_DOUBLE_EQ(v.StoredX(), 3.0);
    EXPECT_DOUBLE_EQ(v.GetX(), 0.6);  // direction cosine x / w
    EXPECT_DOUBLE_EQ(v.GetY(), 0.8);
    gsl_Vector n = v;
    ASSERT_TRUE(n.Normalize());
    EXPECT_DOUBLE_EQ(n.W(), 1.0);
    const gsl_Vector c = gsl_Vector(1, 0, 0).Cross(gsl_Vector(std::cos(0.3), std::sin(0.3), 0));
    EXPECT_NEAR(c.Length(), std::sin(0.3), 1e-15);  // cross of unit vectors: sine of the angle
    // The second vector is twice the first, so the cross product is exactly zero and no tolerance
    // is needed.
    const gsl_Vector zero = gsl_Vector(1, 2, 3).Cross(gsl_Vector(2, 4, 6));
    EXPECT_TRUE(zero.IsZero());
    EXPECT_EQ(zero.GetX(), 0.0);  // w = 0 gives 0 components
    gsl_Vector z = zero;
    EXPECT_FALSE(z.Normalize());
    EXPECT_DOUBLE_EQ((v * 2).W(), 10.0);
    EXPECT_DOUBLE_EQ((-v).W(), 5.0);
    EXPECT_DOUBLE_EQ((v - v).W(), 0.0);
}

TEST(GslVector, DirectionTestsAndAngles) {
    const gsl_Vector x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    // IsParallel accepts opposite vectors, whereas SameDirection also requires the same sense;
    // length matters to neither.
    EXPECT_TRUE(x.IsParallel(gsl_Vector(-2, 0, 0), 1e-6));
    EXPECT_FALSE(x.SameDirection(gsl_Vector(-2, 0, 0), 1e-6));
    EXPECT_TRUE(x.SameDirection(gsl_Vector(5, 0, 0), 1e-6));
    EXPECT_TRUE(x.IsOrthogonal(y));
    EXPECT_FALSE(x.IsParallel(gsl_Vector()));
    EXPECT_NEAR(x.AngleWith(y), pi / 2, 1e-15);
    // The true angle is pi - 1e-12, but this close to opposite the cosine rounds to -1, hence a
    // wider tolerance than on the line above.
    EXPECT_NEAR(x.AngleWith(gsl_Vector(-1, 1e-12, 0)), pi, 1e-9);
    // With an axis given, the angle is measured as a turn about it. From x to -y about z is a
    // quarter turn backwards, reported as 3 * pi / 2 when the flag is true and as -pi / 2 when it
    // is false.
    EXPECT_NEAR(x.AngleWith(gsl_Vector(0, -1, 0), z, true), 3 * pi / 2, 1e-12);
    EXPECT_NEAR(x.AngleWith(gsl_Vector(0, -1, 0), z, false), -pi / 2, 1e-12);
    // Seen about -z, the quarter turn from x to y goes the long way round: 2 * pi - pi / 2.
    EXPECT_NEAR(x.AngleBetween(y, -z), 3 * pi / 2, 1e-12);
}

TEST(GslVector, AnyOrthogonalUnit) {
    // The inputs include vectors along each axis, where a cross product with one fixed helper axis
    // could vanish.
    for (const gsl_Vector& v : {gsl_Vector(0, 0, 5), gsl_Vector(1, 0, 0), gsl_Vector(0, -3, 0), gsl_Vector(1, 2, 3),
                                gsl_Vector(-4, 0.5, 0.25)}) {
        const gsl_Vector u = v.AnyOrthogonalUnit();
        EXPECT_NEAR(u.Length(), 1.0, 1e-12);
        EXPECT_NEAR(u.Dot(v), 0.0, 1e-12);
    }
    // Even a zero vector yields a unit vector, so callers get a usable direction.
    EXPECT_NEAR(gsl_Vector().AnyOrthogonalUnit().Length(), 1.0, 1e-12);
}

TEST(GslMatrix, RotationTranslationInverse) {
    // A quarter turn about the vertical line through (1, 0, 0); the axis length of 2 must not
    // scale the result. The point (2, 0, 0) is offset by (1, 0, 0) from the axis, which turns into
    // (0, 1, 0) and gives (1, 1, 0).
    const gsl_Matrix r = gsl_Matrix::Rotation(gsl_Point(1, 0, 0), gsl_Vector(0, 0, 2), pi / 2);
    const gsl_Point p = r.Transform(gsl_Point(2, 0, 0));
    EXPECT_NEAR(p.X(), 1, 1e-12);
    EXPECT_NEAR(p.Y(), 1, 1e-12);
    EXPECT_TRUE(r.Transform(gsl_Point(1, 0, 7)).IsOn(gsl_Point(1, 0, 7)));  // the axis stays
    const gsl_Vector v = r.Transform(gsl_Vector(1, 0, 0));
    EXPECT_NEAR(v.StoredY(), 1, 1e-12);
    gsl_Matrix m = r;
    // The shift runs along the rotation axis, so the two motions commute and this check does not
    // show in which order Concatenate applies them.
    m.Concatenate(gsl_Matrix::Translation(gsl_Vector(0, 0, 5)));
    EXPECT_NEAR(m.Transform(gsl_Point(2, 0, 0)).Z(), 5, 1e-12);
    // The rigid inverse applies here because m is made of a rotation and a translation only.
    EXPECT_TRUE((m.InverseRigidTransform() * m).IsIdentity(1e-12));
    gsl_Matrix inv;
    ASSERT_TRUE(m.Inverse(inv));
    EXPECT_TRUE((inv * m).IsIdentity(1e-12));
    EXPECT_NEAR(m.Determinant(), 1.0, 1e-12);
    EXPECT_TRUE(gsl_Matrix().IsIdentity());
    // A zero axis defines no rotation, so the result is the identity whatever the angle.
    EXPECT_TRUE(gsl_Matrix::Rotation(gsl_Point(), gsl_Vector(), 1.0).IsIdentity());
    double sing[16] = {};
    EXPECT_FALSE(gsl_Matrix(sing).Inverse(inv));
}

TEST(GslBBox, EmptyAddSizeAndIntersect) {
    gsl_BBox b;
    EXPECT_TRUE(b.IsEmpty());
    // Size is -1 for an empty box, which tells it apart from a box around one point, whose size is
    // 0.
    EXPECT_EQ(b.Size(), -1.0);
    EXPECT_FALSE(b.Intersect(b));
    b.Add(gsl_Point(1, 1, 1));
    EXPECT_EQ(b.Size(), 0.0);
    b.Add(gsl_Point(4, 5, 1));
    // The diagonal is (3, 4, 0): Size is its length 5, Diag its square 25, and the radius from
    // GetExtent half the length, 2.5.
    EXPECT_DOUBLE_EQ(b.Size(), 5.0);
    EXPECT_DOUBLE_EQ(b.Diag(), 25.0);
    EXPECT_TRUE(b.Center().IsOn(gsl_Point(2.5, 3, 1)));
    gsl_Point c;
    double radius = 0;
    b.GetExtent(c, radius);
    EXPECT_DOUBLE_EQ(radius, 2.5);
    // Boxes that share just a corner intersect; the gap of 0.1 in x on the next line is enough to
    // separate them.
    EXPECT_TRUE(b.Intersect(gsl_BBox(gsl_Point(4, 5, 1), gsl_Point(9, 9, 9))));
    EXPECT_FALSE(b.Intersect(gsl_BBox(gsl_Point(4.1, 5, 1), gsl_Point(9, 9, 9))));
    // The half turn maps x from [1, 4] to [-4, -1] and y from [1, 5] to [-5, -1], so minimum and
    // maximum must be found anew after the transform.
    const gsl_BBox t = b.Transform(gsl_Matrix::Rotation(gsl_Point(), gsl_Vector(0, 0, 1), pi));
    EXPECT_NEAR(t.Min().X(), -4, 1e-12);
    EXPECT_NEAR(t.Max().Y(), -1, 1e-12);
}

TEST(GslPoint, CopiesCarryTheIdNewPointsDrawFreshOnes) {
    const gsl_Point a(1, 2, 3), b(1, 2, 3);
    EXPECT_NE(a.PersistentId(), b.PersistentId());
    gsl_Point c(a);
    EXPECT_EQ(c.PersistentId(), a.PersistentId());
    gsl_Point d;
    d = b;
    EXPECT_EQ(d.PersistentId(), b.PersistentId());
    // The sign follows the normal and its length is divided out: the point lies 3 behind a plane
    // facing -z, giving -3 and not -6.
    EXPECT_DOUBLE_EQ(gsl_Point(0, 0, 3).GetSignedDistance(gsl_Point(), gsl_Vector(0, 0, -2)), -3.0);
    EXPECT_TRUE(gsl_Point(1, 1, 0).ProjectOn(gsl_Point(), gsl_Vector(2, 0, 0)).IsOn(gsl_Point(1, 0, 0)));
    // The order is decided by x first; the larger y and z of the second point do not count.
    EXPECT_TRUE(gsl_Point(1, 0, 0) > gsl_Point(0, 9, 9));
    gsl_PersistentVector pv;
    const cls_Uid id = pv.PersistentId();
    // Assigning a plain vector replaces the value but keeps the id, unlike the assignment between
    // points above.
    pv = gsl_Vector(1, 0, 0);
    EXPECT_EQ(pv.PersistentId(), id);
    const gsl_PersistentMatrix pm;
    EXPECT_NE(pm.PersistentId(), pm.ValueId());
    EXPECT_TRUE(pm.IsIdentity());
}

TEST(GslFunctions, ComparisonsAndConstructions) {
    EXPECT_TRUE(gsl_RealEqual(1.0, 1.0 + 5e-7));
    EXPECT_FALSE(gsl_RealEqual(1.0, 1.0 + 5e-6));
    EXPECT_TRUE(gsl_RealEqual(1.0, 1.0 + 5e-6, 1e-5));
    // The tolerance scales with the values: 1e6 * 1e-6 allows a difference of about 1, so 0.5
    // passes and 5 does not.
    EXPECT_TRUE(gsl_RealRelEqual(1e6, 1e6 + 0.5, 1e-6));
    EXPECT_FALSE(gsl_RealRelEqual(1e6, 1e6 + 5, 1e-6));
    // The second argument counts significant digits, not decimals: six digits of 123.456789 give
    // 123.457.
    EXPECT_DOUBLE_EQ(gsl_RoundFloat(123.456789, 6), 123.457);
    EXPECT_DOUBLE_EQ(gsl_RoundFloat(-0.000123456789, 3), -0.000123);
    EXPECT_TRUE(gsl_RealEqualDig(1.0000001, 1.0000002, 6));
    EXPECT_FALSE(gsl_RealEqualDig(1.001, 1.002, 6));
    EXPECT_TRUE(gsl_ThreePointsColinear(gsl_Point(0, 0, 0), gsl_Point(1, 1, 1), gsl_Point(3, 3, 3)));
    EXPECT_FALSE(gsl_ThreePointsColinear(gsl_Point(0, 0, 0), gsl_Point(1, 1, 1), gsl_Point(3, 3, 3.1)));
    gsl_Vector n;
    EXPECT_TRUE(gsl_NormalToThreePoints(gsl_Point(0, 0, 0), gsl_Point(1, 0, 0), gsl_Point(0, 1, 0), n));
    EXPECT_DOUBLE_EQ(n.StoredZ(), 1.0);
    gsl_Point c;
    double r = 0;
    EXPECT_TRUE(gsl_ComputeCircumCircle(gsl_Point(1, 0, 0), gsl_Point(0, 1, 0), gsl_Point(-1, 0, 0), c, r, n));
    EXPECT_TRUE(c.IsOn(gsl_Point(0, 0, 0)));
    EXPECT_NEAR(r, 1.0, 1e-12);
    EXPECT_FALSE(gsl_ComputeCircumCircle(gsl_Point(0, 0, 0), gsl_Point(1, 0, 0), gsl_Point(2, 0, 0), c, r, n));
    EXPECT_DOUBLE_EQ(gsl_Util::GetTolerance(), 1e-6);
}

TEST(GslLinearEqnLUDSolver, SolvesAndRejectsSingular) {
    gsl_LinearEqnLUDSolver s;
    const double a[9] = {0, 2, 1, 1, 1, 1, 2, 1, 3};  // needs pivoting
    ASSERT_TRUE(s.SetMatrix(3, a));
    // The right side is the matrix, read row by row, times (1, 2, 1); the first row gives 0 + 4 +
    // 1 = 5. Solve overwrites b with the solution.
    double b[3] = {5, 4, 7};  // A (1, 2, 1)
    ASSERT_TRUE(s.Solve(b));
    EXPECT_NEAR(b[0], 1, 1e-12);
    EXPECT_NEAR(b[1], 2, 1e-12);
    EXPECT_NEAR(b[2], 1, 1e-12);
    const double sing[4] = {1, 2, 2, 4};
    EXPECT_FALSE(s.SetMatrix(2, sing));
    double c[2] = {1, 1};
    // After a rejected matrix Solve must fail too, and not fall back on the 3 by 3 matrix accepted
    // earlier.
    EXPECT_FALSE(s.Solve(c));
}

}  // namespace CAE_TEST_FILE
