/*
 * Checks the arithmetic of the small value types with inputs whose results can be worked by hand:
 * vectors and positions first, then intervals and boxes, then matrices and transforms. A point is
 * written on the left of its transform, so p * t moves p by t and chained transforms read left to
 * right. Most cases build their values locally, but the point comparisons depend on the global
 * SPAresabs, which one test changes and puts back. Bad input, such as a singular matrix or a zero
 * axis, is expected to throw geom_error.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "kernel/geom/geom_error.h"
#include "kernel/geom/spa_values.h"

namespace CAE_TEST_FILE {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The tolerance applies to each coordinate separately, so two accepted points may lie up to
// sqrt(3) * tol apart.
void expect_pos(const SPAposition& a, const SPAposition& b, double tol = 1e-12) {
    EXPECT_NEAR(a.x(), b.x(), tol);
    EXPECT_NEAR(a.y(), b.y(), tol);
    EXPECT_NEAR(a.z(), b.z(), tol);
}

TEST(SpaValues, VectorOperators) {
    const SPAvector a(1, 2, 3), b(-2, 0, 1);
    // % is the dot product: 1*(-2) + 2*0 + 3*1 = 1.
    EXPECT_DOUBLE_EQ(a % b, 1.0);
    const SPAvector c = a * b;  // cross
    // By components: 2*1 - 3*0 = 2, 3*(-2) - 1*1 = -7, 1*0 - 2*(-2) = 4. Swapping the operands
    // would flip all three signs.
    EXPECT_DOUBLE_EQ(c.x(), 2.0);
    EXPECT_DOUBLE_EQ(c.y(), -7.0);
    EXPECT_DOUBLE_EQ(c.z(), 4.0);
    EXPECT_NEAR(c % a, 0.0, 1e-15);
    const SPAposition p(1, 1, 1), q = p + 2.0 * a;
    expect_pos(q, SPAposition(3, 5, 7));
    EXPECT_DOUBLE_EQ(distance_to_point(p, q), 2.0 * a.len());
    // The two offsets lie on either side of the default SPAresabs of 1e-6.
    EXPECT_TRUE(same_point(p, p + SPAvector(5e-7, 0, 0)));
    EXPECT_FALSE(same_point(p, p + SPAvector(2e-6, 0, 0)));
    // A zero vector normalises to zero rather than to NaN.
    const SPAunit_vector z = normalise(SPAvector());
    EXPECT_EQ(z.len(), 0.0);
    EXPECT_NEAR(normalise(SPAvector(0, 3, 4)).len(), 1.0, 1e-15);
    // parallel accepts opposite directions and ignores length, antiparallel wants opposite ones,
    // and biparallel refuses them.
    EXPECT_TRUE(parallel(SPAvector(1, 0, 0), SPAvector(-3, 0, 0)));
    EXPECT_TRUE(antiparallel(SPAvector(1, 0, 0), SPAvector(-3, 0, 0)));
    EXPECT_FALSE(biparallel(SPAvector(1, 0, 0), SPAvector(-3, 0, 0)));
    EXPECT_TRUE(perpendicular(SPAvector(1, 0, 0), SPAvector(0, 0, 2)));
    EXPECT_NEAR(SPAvector(0, 0, 5).orthogonal() % SPAvector(0, 0, 1), 0.0, 1e-15);
}

TEST(SpaValues, ResolutionsAreAdjustable) {
    // These are the start values, so the checks hold only while no earlier test in the process
    // leaves a resolution changed.
    EXPECT_EQ(SPAresabs, 1e-6);
    EXPECT_EQ(SPAresnor, 1e-10);
    EXPECT_EQ(SPAresfit, 1e-3);
    // The resolution is global, so it is saved here and restored at the end. The checks between
    // are EXPECT, not ASSERT, so a failed one still reaches the restore.
    const double old = SPAresabs;
    SPAresabs = 1e-3;
    EXPECT_TRUE(same_point(SPAposition(), SPAposition(5e-4, 0, 0)));
    EXPECT_EQ(get_resabs(), 1e-3);
    SPAresabs = old;
}

TEST(SpaValues, IntervalsAndBoxes) {
    // Ends given in the wrong order are swapped, so this is 1..3.
    SPAinterval a(3.0, 1.0);
    EXPECT_TRUE(a.finite());
    EXPECT_EQ(a.start_pt(), 1.0);
    EXPECT_EQ(a.end_pt(), 3.0);
    EXPECT_TRUE(a >> 2.0);
    EXPECT_FALSE(a >> 3.1);
    // The union is one interval and so covers the gap: 1..3 with 5..6 gives 1..6, including 4.
    EXPECT_EQ((a | SPAinterval(5.0, 6.0)), SPAinterval(1.0, 6.0));
    EXPECT_TRUE((a & SPAinterval(4.0, 6.0)).empty());
    EXPECT_EQ((a & SPAinterval(2.0, 6.0)), SPAinterval(2.0, 3.0));
    SPAinterval half(interval_finite_below, 2.0);
    EXPECT_TRUE(half >> 1e30);
    EXPECT_FALSE(half >> 1.0);
    // Negation mirrors the interval about zero: 2 and up becomes -2 and down, so the bounded end
    // changes sides.
    half.negate();
    EXPECT_EQ(half.type(), interval_finite_above);
    EXPECT_EQ(half.end_pt(), -2.0);
    EXPECT_TRUE(SPAinterval(interval_infinite) >> SPAinterval(-5.0, 5.0));
    EXPECT_EQ((SPAinterval(interval_infinite) & a), a);

    // reduce_to_range: in-range values stay, others move by whole periods.
    const SPAinterval r(0.0, 2 * kPi);
    EXPECT_DOUBLE_EQ(reduce_to_range(r, 2 * kPi, 1.0), 1.0);
    // The upper end belongs to the range and is not wrapped round to 0.
    EXPECT_DOUBLE_EQ(reduce_to_range(r, 2 * kPi, 2 * kPi), 2 * kPi);
    EXPECT_NEAR(reduce_to_range(r, 2 * kPi, -0.5), 2 * kPi - 0.5, 1e-12);
    // Two periods come off here: 13 - 4 pi is about 0.434.
    EXPECT_NEAR(reduce_to_range(r, 2 * kPi, 13.0), 13.0 - 4 * kPi, 1e-12);
    // With a period of zero there is nothing to shift by, so the value comes back although it lies
    // outside the range.
    EXPECT_EQ(reduce_to_range(r, 0.0, -7.0), -7.0);

    // The corners may come in any order; they are sorted per coordinate into 0..1, 0..2 and 0..3.
    SPAbox b(SPAposition(1, 2, 3), SPAposition(0, 0, 0));
    EXPECT_TRUE(b >> SPAposition(0.5, 1, 2));
    EXPECT_FALSE(b >> SPAposition(0.5, 1, 4));
    b |= SPAposition(-1, 5, 0);
    expect_pos(b.low(), SPAposition(-1, 0, 0));
    expect_pos(b.high(), SPAposition(1, 5, 3));
    // A default box is empty, not a point at the origin, so it does not contain the origin either.
    EXPECT_TRUE(SPAbox().empty());
    EXPECT_FALSE(SPAbox() >> SPAposition());
    const SPAbox moved = b * translate_transf(SPAvector(10, 0, 0));
    expect_pos(moved.low(), SPAposition(9, 0, 0));
    // A quarter turn about z sends (x, y) to (-y, x), so x in 0..2 and y in 0..1 become x in -1..0
    // and y in 0..2.
    const SPAbox turned = SPAbox(SPAposition(0, 0, 0), SPAposition(2, 1, 1)) *
                          rotate_transf(kPi / 2, SPAvector(0, 0, 1));
    expect_pos(turned.low(), SPAposition(-1, 0, 0), 1e-12);
    expect_pos(turned.high(), SPAposition(0, 2, 1), 1e-12);
    // Boxes that share just the corner (1, 1, 1) count as overlapping.
    EXPECT_TRUE(SPAbox(SPAposition(), SPAposition(1, 1, 1)) &&
                SPAbox(SPAposition(1, 1, 1), SPAposition(2, 2, 2)));
}

TEST(SpaValues, MatrixColumnsAndInverse) {
    // The constructor takes columns.
    const SPAmatrix m(SPAvector(1, 2, 3), SPAvector(4, 5, 6), SPAvector(7, 8, 10));
    // element takes the row first, then the column: (1, 0) is the second component of the first
    // column.
    EXPECT_EQ(m.element(1, 0), 2.0);
    EXPECT_EQ(m.element(0, 1), 4.0);
    const SPAvector v = m * SPAvector(1, 0, 0);
    EXPECT_EQ(v.y(), 2.0);
    // The 10 in the last column keeps the determinant at -3; with a 9 there the columns would be
    // dependent.
    const SPAmatrix prod = m * m.inverse();
    EXPECT_TRUE(prod.is_identity(1e-12));
    // The second column is twice the first, so the determinant is zero.
    const SPAmatrix singular(SPAvector(1, 2, 3), SPAvector(2, 4, 6), SPAvector(0, 0, 1));
    EXPECT_THROW(singular.inverse(), geom_error);
}

TEST(SpaValues, TransformsActAsDocumented) {
    const SPAposition p(1, 0, 0);
    // Rotation: right-handed about z.
    expect_pos(p * rotate_transf(kPi / 2, SPAvector(0, 0, 1)), SPAposition(0, 1, 0), 1e-15);
    expect_pos(p * translate_transf(SPAvector(1, 2, 3)), SPAposition(2, 2, 3));
    expect_pos(SPAposition(1, 2, 3) * scale_transf(2.0), SPAposition(2, 4, 6));
    // The length of the mirror normal does not matter: (0, 0, 5) just flips z.
    expect_pos(SPAposition(1, 2, 3) * reflect_transf(SPAvector(0, 0, 5)), SPAposition(1, 2, -3));
    // Vectors ignore the translation; unit vectors stay unit under scaling.
    const SPAvector v = SPAvector(1, 0, 0) * (translate_transf(SPAvector(5, 5, 5)) * scale_transf(3.0));
    EXPECT_DOUBLE_EQ(v.x(), 3.0);
    const SPAunit_vector u = SPAunit_vector(1, 0, 0) * scale_transf(3.0);
    EXPECT_DOUBLE_EQ(u.x(), 1.0);

    // Composition: a * b applies a first.
    const SPAtransf a = rotate_transf(kPi / 2, SPAvector(0, 0, 1));
    const SPAtransf b = translate_transf(SPAvector(10, 0, 0));
    expect_pos(p * (a * b), (p * a) * b, 1e-14);
    // Turned first, (1, 0, 0) goes to (0, 1, 0) and then to (10, 1, 0). In the other order it is
    // shifted to (11, 0, 0) and turned to (0, 11, 0).
    expect_pos(p * (a * b), SPAposition(10, 1, 0), 1e-14);
    expect_pos(p * (b * a), SPAposition(0, 11, 0), 1e-14);

    // Inverse round trip of a general similarity with reflection.
    const SPAtransf t = rotate_transf(0.3, SPAvector(1, 2, 3)) * scale_transf(2.5) *
                        reflect_transf(SPAvector(1, 1, 0)) * translate_transf(SPAvector(-1, 4, 2));
    const SPAposition q(0.7, -1.2, 3.3);
    expect_pos((q * t) * t.inverse(), q, 1e-12);
    EXPECT_TRUE((t * t.inverse()).identity() || (t * t.inverse()) == SPAtransf());

    // Flags.
    EXPECT_TRUE(SPAtransf().identity());
    EXPECT_FALSE(b.identity());
    EXPECT_FALSE(b.rotate());
    EXPECT_TRUE(a.rotate());
    EXPECT_FALSE(a.reflect());
    EXPECT_TRUE(reflect_transf(SPAvector(1, 0, 0)).reflect());
    // Unequal factors along the axes set the shear flag, while a uniform scale does not.
    EXPECT_TRUE(scale_transf(1, 2, 3).shear());
    EXPECT_FALSE(scale_transf(2.0).shear());
    EXPECT_DOUBLE_EQ(scale_transf(2.0).scaling(), 2.0);
    EXPECT_THROW(scale_transf(0.0), geom_error);
    EXPECT_THROW(rotate_transf(1.0, SPAvector()), geom_error);
}

TEST(SpaValues, RestoreTransfRoundTripsAffineAndTranslation) {
    // Rotation rows of a column-vector transform, passed column by column.
    const SPAtransf r = rotate_transf(0.7, SPAvector(0, 1, 1));
    const SPAmatrix A = r.affine();
    // Rebuilding the matrix from its own columns must give the same matrix; a mix-up of rows and
    // columns would turn the rotation the other way.
    const SPAtransf t = restore_transf(SPAmatrix(A.column(0), A.column(1), A.column(2)),
                                       SPAvector(1, 2, 3), 1.0, true, false, false);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(t.affine().element(i, j), A.element(i, j), 1e-15);
    EXPECT_EQ(t.translation(), SPAvector(1, 2, 3));
    const SPAposition q(1, -2, 0.5);
    expect_pos(q * t, q * r + SPAvector(1, 2, 3), 1e-14);
}

TEST(SpaValues, CoordinateTransfMapsFrame) {
    const SPAposition o(1, 2, 3);
    // Only the x and y axes are given. The third is their cross product, (0, 1, 0) x (-1, 0, 0) =
    // (0, 0, 1), which the z check below relies on.
    const SPAtransf f = coordinate_transf(o, SPAunit_vector(0, 1, 0), SPAunit_vector(-1, 0, 0));
    expect_pos(SPAposition(0, 0, 0) * f, o);
    expect_pos(SPAposition(1, 0, 0) * f, o + SPAvector(0, 1, 0), 1e-15);
    expect_pos(SPAposition(0, 1, 0) * f, o + SPAvector(-1, 0, 0), 1e-15);
    expect_pos(SPAposition(0, 0, 1) * f, o + SPAvector(0, 0, 1), 1e-15);
    // Into frame coordinates with the inverse.
    expect_pos((o + SPAvector(0, 2, 5)) * f.inverse(), SPAposition(2, 0, 5), 1e-14);
    // Both axes point along x, so they span no plane and leave no third axis.
    EXPECT_THROW(coordinate_transf(o, SPAunit_vector(1, 0, 0), SPAunit_vector(2, 0, 0)), geom_error);
}

}  // namespace

}  // namespace CAE_TEST_FILE
