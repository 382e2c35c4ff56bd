// Where an infinite line crosses a segment: inside, at the ends within the tolerance, beyond the
// ends, parallel, and passing by out of plane.
#include <gtest/gtest.h>

#include "app/gsl/gsl_References.h"
#include "app/gsl/gsl_Segment.h"

namespace CAE_TEST_FILE {

namespace {
gsl_StLine Line(gsl_Point p, gsl_Vector d) {
    gsl_StLine l;
    l.SetPointOn(p);
    l.SetDirection(d);
    return l;
}
}  // namespace

TEST(GslSegmentIntersect, CrossingsEndsAndMisses) {
    // The segment lies on y = 100 from x = -100 to x = 100, so a hit has y = 100 and the cases
    // differ only in x.
    const gsl_Segment top(gsl_Point(-100, 100, 0), gsl_Point(100, 100, 0));
    const struct {
        const char* name;
        gsl_StLine line;
        bool hit;
        // Expected x of the hit, not read when hit is false. The oblique line, for example, climbs
        // equally in x and y from the origin and so meets y = 100 at x = 100, exactly the end of
        // the segment.
        double x;
    } cases[] = {
        {"vertical through the middle", Line({10, 0, 0}, {0, 1, 0}), true, 10},
        {"oblique, short direction", Line({0, 0, 0}, {1e-3, 1e-3, 0}), true, 100},
        {"through the end", Line({100, 0, 0}, {0, 5, 0}), true, 100},
        {"just inside the tolerance", Line({100 + 5e-7, 0, 0}, {0, 1, 0}), true, 100},
        {"beyond the end", Line({100.01, 0, 0}, {0, 1, 0}), false, 0},
        {"parallel", Line({0, 0, 0}, {1, 0, 0}), false, 0},
        {"collinear", Line({0, 100, 0}, {1, 0, 0}), false, 0},
        {"passing above", Line({10, 0, 1}, {0, 1, 0}), false, 0},
        {"no direction", Line({10, 0, 0}, {0, 0, 0}), false, 0},
    };
    for (const auto& c : cases) {
        gsl_Point hit(-7, -7, -7);
        EXPECT_EQ(top.Intersect(c.line, hit), c.hit) << c.name;
        if (c.hit) {
            // The x tolerance is the wider one because the line at 100 + 5e-7 may report its own x
            // or the end's; both lie within 1e-6 of 100.
            EXPECT_NEAR(hit.X(), c.x, 1e-6) << c.name;
            EXPECT_NEAR(hit.Y(), 100, 1e-9) << c.name;
        } else {
            EXPECT_EQ(hit.X(), -7) << c.name;  // untouched
        }
    }
}

}  // namespace CAE_TEST_FILE
