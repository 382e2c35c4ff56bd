/*
 * Exercises the plain geometry helpers of cax: vectors, points, flat point arrays, boxes,
 * transforms, straight lines and PersId values. Two small helpers compare results component by
 * component, and cases that differ only in their data run over local tables. Where a function can
 * refuse its input, the tests preset the outputs to recognisable values, so they also fix what is
 * left untouched on failure. Several functions normalise or overwrite their arguments in place, so
 * the order of calls inside a test matters. The tests share no mutable state and can run in any
 * order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "cax/impl/cax_GeomValues.h"

namespace CAE_TEST_FILE {

namespace {

constexpr double kPi = std::numbers::pi;

// The comparison passes while the difference is at most tol, so a tol of 0.0 demands exact
// equality. The checks are not fatal, so one bad point reports all of its wrong components.
void ExpectPoint(const cax_Point& p, double x, double y, double z, double tol = 1e-12) {
    EXPECT_NEAR(p.x, x, tol);
    EXPECT_NEAR(p.y, y, tol);
    EXPECT_NEAR(p.z, z, tol);
}

void ExpectVector(const cax_Vector& v, double x, double y, double z, double tol = 1e-12) {
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
}

// These are exact comparisons: the squared tolerance must be the very double 1e-12, not a product
// that rounds to a neighbour of it.
TEST(CaxGeomValues, Tolerances) {
    EXPECT_EQ(cax_Util_Get_LinTol(), 1e-6);
    EXPECT_EQ(cax_Util_Get_LinTolSq(), 1e-12);
    EXPECT_EQ(cax_Util_Get_AngTol(), 1e-10);
    EXPECT_EQ(cax_Util_Get_CrvTol(), 1e-4);
    EXPECT_EQ(cax_Util_Get_FitTol(), 1e-3);
    EXPECT_EQ(cax_Util_Get_MaxTol(), 1.0);
}

struct CoincidentCase {
    cax_Point a, b;
    bool expected;
};

TEST(CaxGeomValues, CoincidentPointsTable) {
    // The last row shows that the distance decides, not the single axes: 3 * 4.9e-13 = 1.47e-12,
    // which is above the squared tolerance of 1e-12.
    const CoincidentCase cases[] = {
        {{0, 0, 0}, {0, 0, 5e-7}, true},
        {{0, 0, 0}, {0, 0, 1}, false},          // z takes part in the squared distance
        {{0, 0, 0}, {2e-6, 0, 0}, false},       // x beyond the linear tolerance
        {{1, 1, 1}, {1, 1 + 9e-7, 1}, true},    // within on y
        {{0, 0, 0}, {7e-7, 7e-7, 7e-7}, false}, // each within, the distance is not
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cax_Util_CoincidentPoints(c.a, c.b), c.expected)
            << c.a.x << "," << c.a.y << "," << c.a.z << " vs " << c.b.x << "," << c.b.y << "," << c.b.z;
    }
}

// Parallel ignores the sense of the two vectors while same also requires it, so an opposite pair
// is parallel but not the same.
struct DirectionCase {
    cax_Vector a, b;
    bool parallel, same;
};

TEST(CaxGeomValues, ParallelAndSameDirectionTable) {
    // Lengths differ in the parallel rows because only direction may count. The last row tilts by
    // 1e-3, far beyond the 1e-6 passed in below.
    const DirectionCase cases[] = {
        {{1, 0, 0}, {-2, 0, 0}, true, false},
        {{1, 0, 0}, {3, 0, 0}, true, true},
        {{1, 1, 0}, {2, 2, 0}, true, true},
        {{1, 0, 0}, {0, 1, 0}, false, false},
        {{1, 0, 0}, {1, 1e-3, 0}, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cax_Vector_IsParallel(c.a, c.b, 1e-6), c.parallel);
        EXPECT_EQ(cax_Vector_IsSameDirection(c.a, c.b, 1e-6), c.same);
    }
}

TEST(CaxGeomValues, IsOnAndIdentical) {
    // A zero vector has no direction and lies on nothing. The opposite vector still counts as on,
    // and a tilt of 1e-6 is already too much.
    EXPECT_EQ(cax_Vector_IsOn(CaxVector(0, 0, 0), CaxVector(1, 2, 3)), 0);
    EXPECT_EQ(cax_Vector_IsOn(CaxVector(1, 2, 3), CaxVector(-2, -4, -6)), 1);
    EXPECT_EQ(cax_Vector_IsOn(CaxVector(1, 0, 0), CaxVector(1, 1e-6, 0)), 0);
    // The two differences, 5e-7 and 2e-6, bracket the linear tolerance of 1e-6.
    EXPECT_EQ(cax_Vector_Are_Identical(CaxVector(1, 2, 3), CaxVector(1, 2, 3 + 5e-7)), 1);
    EXPECT_EQ(cax_Vector_Are_Identical(CaxVector(1, 2, 3), CaxVector(1, 2, 3 + 2e-6)), 0);
}

TEST(CaxGeomValues, NormalizeShortVectorKeepsIt) {
    // The length 1e-7 is below the default limit, so the in-place call refuses and keeps v, while
    // the copying call returns a zero vector. These checks must come before the call with the 1e-8
    // limit, which accepts v and overwrites it.
    cax_Vector v = CaxVector(1e-7, 0, 0);
    EXPECT_FALSE(cax_Vector_Normalize(&v));
    ExpectVector(v, 1e-7, 0, 0, 0.0);
    ExpectVector(cax_Vector_NormalizedCopy(v), 0, 0, 0, 0.0);
    EXPECT_TRUE(cax_Vector_Normalize_with_tol(&v, 1e-8));
    ExpectVector(v, 1, 0, 0);

    cax_Vector w = CaxVector(3, 0, 4);
    EXPECT_TRUE(cax_Vector_Normalize(&w));
    ExpectVector(w, 0.6, 0, 0.8);
}

TEST(CaxGeomValues, VectorArithmetic) {
    const cax_Vector a = CaxVector(1, 2, 3), b = CaxVector(4, 5, 6);
    // The operand order differs between two similar calls: Get_Difference gives b - a, whereas
    // Subtract further down gives a - b. Swapping one for the other flips the sign.
    ExpectVector(cax_Vector_Get_Difference(a, b), 3, 3, 3);
    cax_Vector out{};
    // The cross product arrives both in out and as the return value: (2*6 - 3*5, 3*4 - 1*6, 1*5 -
    // 2*4) = (-3, 6, -3).
    const cax_Vector ret = cax_Vector_GetCrossProduct(&out, a, b);
    ExpectVector(out, -3, 6, -3);
    ExpectVector(ret, -3, 6, -3);
    EXPECT_DOUBLE_EQ(cax_Vector_GetDotProduct(a, b), 32.0);
    ExpectVector(cax_Vector_Subtract(a, b), -3, -3, -3);
    // The vector runs from the first point to the second.
    ExpectVector(cax_Vector_CreateVector(CaxPoint(1, 1, 1), CaxPoint(2, 3, 4)), 1, 2, 3);
    double x, y, z;
    cax_Vector_Get_Unit_Values(CaxVector(0, 3, 4), &x, &y, &z);
    EXPECT_DOUBLE_EQ(y, 0.6);
    EXPECT_DOUBLE_EQ(z, 0.8);
}

TEST(CaxGeomValues, BestAlignedOrthogonal) {
    const cax_Vector inputs[] = {{1, 0, 0}, {0, 0, 2}, {1, 1, 1}, {0.3, -2, 0.7}};
    // A zero vector would also pass the dot product check, so the lower bound on the length rules
    // that out. The result is not scaled to length one; a caller that needs a unit vector has to
    // normalise it.
    for (const auto& v : inputs) {
        const cax_Vector w = cax_Vector_BestAlignedOrthogonalUnit(v);
        EXPECT_NEAR(cax_Vector_GetDotProduct(v, w), 0.0, 1e-12);
        EXPECT_GT(cax_Vector_GetLength(w), 0.1);
    }
    // Along x: x gives no orthogonal part, y starts the choice and z (a tie) does not replace
    // it, so the result is (v x y) x v = |v|^2 y.
    ExpectVector(cax_Vector_BestAlignedOrthogonalUnit(CaxVector(2, 0, 0)), 0, 4, 0);
}

TEST(CaxGeomValues, AngleBetween) {
    // The lengths 5, 2 and 3 show that callers need not normalise first, but also that n and a
    // come back changed.
    cax_Vector n = CaxVector(0, 0, 5), a = CaxVector(2, 0, 0), b = CaxVector(0, 3, 0);
    double angle = 99.0;
    ASSERT_TRUE(cax_Vector_GetAngleBetween(&n, &a, &b, &angle));
    EXPECT_NEAR(angle, kPi / 2, 1e-12);
    ExpectVector(n, 0, 0, 1);  // normalised in place
    ExpectVector(a, 1, 0, 0);

    // The angle is signed, counted from a to b counterclockwise about n, so turning from +x to -y
    // about +z gives minus a quarter turn.
    cax_Vector n2 = CaxVector(0, 0, 1), a2 = CaxVector(1, 0, 0), b2 = CaxVector(0, -1, 0);
    ASSERT_TRUE(cax_Vector_GetAngleBetween(&n2, &a2, &b2, &angle));
    EXPECT_NEAR(angle, -kPi / 2, 1e-12);

    // Different axial parts: false, angle untouched.
    cax_Vector n3 = CaxVector(0, 0, 1), a3 = CaxVector(1, 0, 0), b3 = CaxVector(0, 1, 1);
    angle = 7.0;
    EXPECT_FALSE(cax_Vector_GetAngleBetween(&n3, &a3, &b3, &angle));
    EXPECT_EQ(angle, 7.0);
    // A zero vector has no direction to measure from, so the call reports false instead of an
    // angle.
    cax_Vector n4 = CaxVector(0, 0, 1), a4 = CaxVector(0, 0, 0), b4 = CaxVector(0, 1, 0);
    EXPECT_FALSE(cax_Vector_GetAngleBetween(&n4, &a4, &b4, &angle));
}

TEST(CaxGeomValues, PointsAndArrays) {
    EXPECT_DOUBLE_EQ(cax_Point_GetDistance(CaxPoint(0, 0, 0), CaxPoint(1, 2, 2)), 3.0);
    ExpectPoint(cax_Point_GetMidPoint(CaxPoint(0, 0, 0), CaxPoint(2, 4, 6)), 1, 2, 3);
    EXPECT_TRUE(cax_Point_IsOn(CaxPoint(1, 1, 1), CaxPoint(1, 1, 1 + 9e-7)));
    EXPECT_FALSE(cax_Point_IsOn(CaxPoint(1, 1, 1), CaxPoint(1, 1, 1 + 2e-6)));
    // The line is the x axis. Neither the length 5 of its direction nor the position of its base
    // point at x = 7 may influence the distance of 3.
    EXPECT_DOUBLE_EQ(cax_Point_GetDistanceFromLine(CaxPoint(0, 3, 0), CaxVector(5, 0, 0), CaxPoint(7, 0, 0)), 3.0);

    double storage[6] = {};
    // The count is the number of doubles, 6 for two points. The array refers to the caller's
    // storage, and point i starts at element 3 * i, so point 1 fills elements 3 to 5.
    cax_PointArray arr{6, storage};
    cax_PointArray_Set(&arr, 1, 4, 5, 6);
    EXPECT_EQ(storage[3], 4);
    EXPECT_EQ(storage[5], 6);
    ExpectPoint(cax_PointArray_Get(arr, 1), 4, 5, 6, 0.0);
}

TEST(CaxGeomValues, BoxTable) {
    cax_BBox box;
    // A size of -1.0 marks a box that holds nothing, which keeps it apart from a box around a
    // single point, whose size is 0.0.
    cax_BBox_Init(&box);
    EXPECT_EQ(cax_BBox_Size(box), -1.0);
    cax_BBox_Add(&box, CaxPoint(1, 2, 3));
    EXPECT_EQ(cax_BBox_Size(box), 0.0);
    ExpectPoint(cax_BBox_GetCenter(box), 1, 2, 3);
    // The box now spans x from -1 to 1, y from 2 to 4 and z only at 3. Its size is the diagonal,
    // sqrt(4 + 4 + 0).
    cax_BBox_Add(&box, CaxPoint(-1, 4, 3));
    EXPECT_DOUBLE_EQ(cax_BBox_GetLength(box, 0), 2.0);
    EXPECT_DOUBLE_EQ(cax_BBox_GetLength(box, 1), 2.0);
    EXPECT_DOUBLE_EQ(cax_BBox_GetLength(box, 2), 0.0);
    EXPECT_DOUBLE_EQ(cax_BBox_GetLength(box, 7), 0.0);  // no such axis
    EXPECT_NEAR(cax_BBox_Size(box), std::sqrt(8.0), 1e-12);

    cax_BBox empty;
    cax_BBox_Init(&empty);
    // Adding to an empty box must yield exactly the other box; the initial bounds may not leak
    // into the result.
    cax_BBox_AddBBox(&empty, box);
    EXPECT_EQ(empty.minX, -1.0);
    EXPECT_EQ(empty.maxY, 4.0);

    // Boxes sharing one face intersect; separated ones do not.
    cax_BBox a, b, c;
    cax_BBox_SetLowHigh(&a, CaxPoint(0, 0, 0), CaxPoint(1, 1, 1));
    cax_BBox_SetLowHigh(&b, CaxPoint(1, 0, 0), CaxPoint(2, 1, 1));
    cax_BBox_SetLowHigh(&c, CaxPoint(1.5, 0, 0), CaxPoint(2, 1, 1));
    EXPECT_TRUE(cax_BBox_Intersect(a, b));
    EXPECT_FALSE(cax_BBox_Intersect(a, c));
    cax_BBox_AddBBox(&a, c);
    EXPECT_EQ(a.maxX, 2.0);
    EXPECT_EQ(a.minX, 0.0);
}

TEST(CaxGeomValues, TransformIdentityTable) {
    struct Case {
        int row, col;
        double value;
        int expected;
    } cases[] = {
        {0, 3, 0.0, 1}, {2, 3, 2e-5, 0}, {2, 3, 1e-5, 1}, {1, 1, 0.99999, 1},
        {1, 1, 0.99998, 0}, {0, 1, -1e-5, 1}, {3, 0, 5.0, 1},  // row 3 is not examined
    };
    for (const auto& c : cases) {
        cax_Transform t;
        // The matrix is refilled for each row so that only one entry deviates at a time. The rows
        // pair a value at the limit, which still counts as identity, with one just past it.
        cax_Transform_FillIdentity(&t);
        t.m[c.row][c.col] = c.value;
        EXPECT_EQ(cax_Transform_Is_Identity(t), c.expected) << c.row << "," << c.col << "=" << c.value;
    }
}

TEST(CaxGeomValues, TransformRotationConcatInverse) {
    cax_Transform r;
    // The axis has length 2, so it need not be a unit vector. The point (2, 0, 0) lies one unit
    // from the axis and a quarter turn carries it to (1, 1, 0).
    ASSERT_TRUE(cax_Transform_AxisRotation(&r, CaxPoint(1, 0, 0), CaxVector(0, 0, 2), kPi / 2));
    cax_Point p = CaxPoint(2, 0, 0);
    cax_Point_Transform(&p, r);
    ExpectPoint(p, 1, 1, 0);  // rotated about the axis through (1, 0, 0)

    double ax, ay, az;
    cax_Transform_GetRotationAngles(r, &ax, &ay, &az);
    EXPECT_NEAR(ax, 0.0, 1e-12);
    EXPECT_NEAR(ay, 0.0, 1e-12);
    EXPECT_NEAR(az, kPi / 2, 1e-12);

    cax_Transform inv;
    cax_Transform_FillIdentity(&inv);
    cax_Transform_GetInverse(&inv, r);
    cax_Point_Transform(&p, inv);
    ExpectPoint(p, 2, 0, 0);

    // Concatenate: t becomes s * t (s after t).
    cax_Transform t, s;
    // The order shows in the result: t moves the origin to (1, 0, 0) and s then turns it to (0, 1,
    // 0). The other order would leave it at (1, 0, 0).
    cax_Transform_FillIdentity(&t);
    cax_Transform_SetTranslation(&t, CaxVector(1, 0, 0));
    cax_Transform_AxisRotation(&s, CaxPoint(0, 0, 0), CaxVector(0, 0, 1), kPi / 2);
    cax_Transform_Concatenate(&t, s);
    cax_Point q = CaxPoint(0, 0, 0);
    cax_Point_Transform(&q, t);
    ExpectPoint(q, 0, 1, 0);
    ExpectVector(cax_Transform_GetTranslation(t), 0, 1, 0);

    cax_Transform z;
    // An axis of length 1e-7 is too short to define a direction. The call reports false but still
    // fills z with the identity, so a caller that ignores the result has a usable matrix.
    EXPECT_FALSE(cax_Transform_AxisRotation(&z, CaxPoint(5, 5, 5), CaxVector(0, 0, 1e-7), 1.0));
    EXPECT_EQ(cax_Transform_Is_Identity(z), 1);

    cax_Transform rows;
    cax_Transform_FillIdentity(&rows);
    // The row call writes columns 0 to 2 and the column call rows 0 to 2, so entry [1][3] comes
    // from the column and [1][2] keeps the 9 of the row.
    cax_Transform_SetRow(&rows, 1, CaxVector(7, 8, 9));
    cax_Transform_SetColumn(&rows, 3, CaxVector(4, 5, 6));
    EXPECT_EQ(rows.m[1][0], 7);
    EXPECT_EQ(rows.m[1][3], 5);
    EXPECT_EQ(rows.m[1][2], 9);
    cax_Transform_SetRow(&rows, 9, CaxVector(1, 1, 1));  // ignored
    EXPECT_EQ(rows.m[3][3], 1.0);
}

TEST(CaxGeomValues, GimbalRotationAngles) {
    cax_Transform t;
    cax_Transform_FillIdentity(&t);
    // Rotation about y by 90 degrees: R00 = R10 = 0.
    cax_Transform_AxisRotation(&t, CaxPoint(0, 0, 0), CaxVector(0, 1, 0), kPi / 2);
    double ax, ay, az;
    // At this angle the turns about x and z cannot be told apart, so az is fixed at exactly 0.
    cax_Transform_GetRotationAngles(t, &ax, &ay, &az);
    EXPECT_NEAR(ay, kPi / 2, 1e-12);
    EXPECT_EQ(az, 0.0);
}

TEST(CaxGeomValues, StraightLines) {
    cax_Point pt = CaxPoint(9, 9, 9);
    double dist = -1.0;
    // Parallel lines one unit apart: false, distance written, point untouched.
    EXPECT_FALSE(cax_StLine_Intersect(CaxVector(1, 0, 0), CaxPoint(0, 0, 0), CaxVector(-3, 0, 0), CaxPoint(5, 1, 0),
                                      &pt, &dist));
    // Both failures return false, but only the parallel one writes the distance. Presetting it to
    // a negative value lets a caller tell parallel lines from skew ones.
    EXPECT_NEAR(dist, 1.0, 1e-12);
    ExpectPoint(pt, 9, 9, 9, 0.0);

    // Crossing lines.
    ASSERT_TRUE(cax_StLine_Intersect(CaxVector(1, 0, 0), CaxPoint(0, 2, 0), CaxVector(0, 1, 0), CaxPoint(3, 0, 0),
                                     &pt, &dist));
    ExpectPoint(pt, 3, 2, 0);
    EXPECT_NEAR(dist, 0.0, 1e-12);

    // Skew lines: false, outputs untouched.
    pt = CaxPoint(9, 9, 9);
    // The crossing case has overwritten both outputs, so they are preset again before the next
    // check for untouched values.
    dist = -1.0;
    EXPECT_FALSE(cax_StLine_Intersect(CaxVector(1, 0, 0), CaxPoint(0, 0, 0), CaxVector(0, 1, 0), CaxPoint(0, 0, 1),
                                      &pt, &dist));
    EXPECT_EQ(dist, -1.0);
    ExpectPoint(pt, 9, 9, 9, 0.0);

    // The non-parallel closest points of skew lines.
    const double d = cax_StLine_IntersectNonParallel(CaxVector(1, 0, 0), CaxPoint(0, 0, 0), CaxVector(0, 1, 0),
                                                     CaxPoint(2, 0, 1), &pt);
    // The result is the gap between the lines, and the point is the one on the first line, (2, 0,
    // 0) and not (2, 0, 1).
    EXPECT_NEAR(d, 1.0, 1e-12);
    ExpectPoint(pt, 2, 0, 0);
}

TEST(CaxGeomValues, PersIds) {
    // The low 20 bits become first and the rest, shifted down by 20, becomes second. Here bits 21
    // and 20 give 2 + 1 = 3.
    const int oldId = (1 << 21) | (1 << 20) | 5;
    const cax_PersId id = cax_ConvertOldStylePersId(oldId);
    EXPECT_EQ(id.first, 5);
    EXPECT_EQ(id.second, 3);
    // All 20 low bits are set without spilling over, and 7 << 21 shifted down by 20 gives 14.
    const cax_PersId plain = cax_ConvertOldStylePersId((7 << 21) | 0xFFFFF);
    EXPECT_EQ(plain.first, 0xFFFFF);
    EXPECT_EQ(plain.second, 14);
    const cax_PersId neg = cax_ConvertOldStylePersId(-1);  // sign kept by the shift
    EXPECT_EQ(neg.first, 0xFFFFF);
    EXPECT_EQ(neg.second, -1);

    EXPECT_EQ(cax_IsEqualPersId(cax_CreatePersId(4, 7), cax_CreatePersId(4, 7)), 1);
    EXPECT_EQ(cax_IsEqualPersId(cax_CreatePersId(4, 7), cax_CreatePersId(4, 6)), 0);
    EXPECT_EQ(cax_IsEqualPersId(cax_CreatePersId(4, 7), cax_CreatePersId(3, 7)), 0);
}

}  // namespace

}  // namespace CAE_TEST_FILE
