// Where a line reference meets a plane or another line, and when two planes are parallel.
#include <gtest/gtest.h>

#include "app/gsl/gsl_References.h"

namespace CAE_TEST_FILE {

namespace {

// The direction is passed on at the length the case gives, so the cases also cover lines with
// long, short and zero directions.
gsl_StLine Line(const gsl_Point& p, const gsl_Vector& d) {
    gsl_StLine l;
    l.SetPointOn(p);
    l.SetDirection(d);
    return l;
}
gsl_Plane Plane(const gsl_Point& p, const gsl_Vector& n) {
    gsl_Plane pl;
    pl.SetPointOn(p);
    pl.SetDirection(n);
    return pl;
}

TEST(GslLineIntersect, WithAPlane) {
    // The plane is z = 2. Its normal has length 3 and the first line's direction length 0.5, so
    // the hit must not depend on unit lengths: starting at z = 0, the line reaches z = 2 at (1, 1,
    // 2).
    const gsl_Plane z2 = Plane(gsl_Point(5, 5, 2), gsl_Vector(0, 0, 3));
    gsl_Point hit(9, 9, 9);
    ASSERT_TRUE(Line(gsl_Point(1, 1, 0), gsl_Vector(0, 0, 0.5)).Intersect(z2, hit));
    EXPECT_TRUE(hit.IsOn(gsl_Point(1, 1, 2)));
    // From the origin along (1, 0, 1), x grows as fast as z, so z = 2 is met at x = 2.
    ASSERT_TRUE(Line(gsl_Point(0, 0, 0), gsl_Vector(1, 0, 1)).Intersect(z2, hit));
    EXPECT_TRUE(hit.IsOn(gsl_Point(2, 0, 2)));
    // Parallel (in the plane or beside it) and degenerate: no point, the output untouched.
    const struct {
        gsl_StLine line;
        gsl_Plane plane;
    } none[] = {
        {Line(gsl_Point(0, 0, 0), gsl_Vector(1, 0, 0)), z2},
        {Line(gsl_Point(0, 0, 2), gsl_Vector(0, 1, 0)), z2},
        {Line(gsl_Point(0, 0, 0), gsl_Vector(0, 0, 0)), z2},
        {Line(gsl_Point(0, 0, 0), gsl_Vector(0, 0, 1)), Plane(gsl_Point(), gsl_Vector())},
    };
    for (const auto& c : none) {
        // A new marker point for each case, so that a write made by one case cannot carry over
        // into the next.
        gsl_Point untouched(7, 7, 7);
        EXPECT_FALSE(c.line.Intersect(c.plane, untouched));
        EXPECT_TRUE(untouched.IsOn(gsl_Point(7, 7, 7)));
    }
}

TEST(GslLineIntersect, WithALine) {
    gsl_Point hit;
    // The first line has y = 0 and z = 1, the second x = 3 and z = 1, so they meet at (3, 0, 1),
    // four units from the point that defines the second.
    ASSERT_TRUE(Line(gsl_Point(0, 0, 1), gsl_Vector(2, 0, 0)).Intersect(Line(gsl_Point(3, -4, 1), gsl_Vector(0, 1, 0)), hit));
    EXPECT_TRUE(hit.IsOn(gsl_Point(3, 0, 1)));
    // Skew, parallel, the same line: no single point.
    EXPECT_FALSE(Line(gsl_Point(0, 0, 1), gsl_Vector(1, 0, 0)).Intersect(Line(gsl_Point(0, 0, 0), gsl_Vector(0, 1, 0)), hit));
    // The directions differ in sign and length but are parallel, with the lines one unit apart in
    // y.
    EXPECT_FALSE(Line(gsl_Point(0, 0, 0), gsl_Vector(1, 0, 0)).Intersect(Line(gsl_Point(0, 1, 0), gsl_Vector(-2, 0, 0)), hit));
    // The same line given through two different points: they share infinitely many points, so none
    // is reported.
    EXPECT_FALSE(Line(gsl_Point(0, 0, 0), gsl_Vector(1, 0, 0)).Intersect(Line(gsl_Point(5, 0, 0), gsl_Vector(1, 0, 0)), hit));
}

TEST(GslLineIntersect, ParallelPlanes) {
    // Opposite normals of different length still count as parallel, and the distance of 5 between
    // the planes plays no part.
    EXPECT_TRUE(gsl_PlanesAreParallel(Plane(gsl_Point(), gsl_Vector(0, 0, 1)), Plane(gsl_Point(0, 0, 5), gsl_Vector(0, 0, -3))));
    EXPECT_FALSE(gsl_PlanesAreParallel(Plane(gsl_Point(), gsl_Vector(0, 0, 1)), Plane(gsl_Point(), gsl_Vector(0, 1, 1))));
    // A zero normal has no direction, so it is parallel to nothing.
    EXPECT_FALSE(gsl_PlanesAreParallel(Plane(gsl_Point(), gsl_Vector()), Plane(gsl_Point(), gsl_Vector(0, 0, 1))));
}

}  // namespace

}  // namespace CAE_TEST_FILE
