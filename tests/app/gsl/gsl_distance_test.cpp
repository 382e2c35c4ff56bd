// Directional distances between triangles and segments, segment distances.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/gsl/gsl_DirectionalDistance.h"
#include "app/gsl/gsl_Point.h"
#include "app/gsl/gsl_Segment.h"
#include "app/gsl/gsl_Vector.h"

namespace CAE_TEST_FILE {

namespace {

// Stands for "no contact yet". The distance functions only ever lower the value they are given, so
// any real distance replaces it.
constexpr double kBig = std::numeric_limits<double>::max();

struct Tri {
    gsl_Point a, b, c;
};

// The distance triangle p travels along dir up to q (kBig when the call gave none).
double TriTri(const gsl_Vector& dir, const Tri& p, const Tri& q, const bool* flags = nullptr,
              gsl_Point* at = nullptr) {
    double d = kBig;
    const bool any = gsl_TriTriMinDirectionalDist(dir, p.a, p.b, p.c, q.a, q.b, q.c, flags, 0, at, d);
    // Because d starts at kBig, it changes exactly when a contact is found, so the result and the
    // distance must agree.
    EXPECT_EQ(any, d != kBig);
    return d;
}

// A right triangle in the plane at height z, with its right angle at (x, y) and two legs of length
// s along x and y.
Tri Flat(double z, double s = 1.0, double x = 0.0, double y = 0.0) {
    return {{x, y, z}, {x + s, y, z}, {x, y + s, z}};
}

TEST(GslDirectionalDistance, TriangleCases) {
    const gsl_Vector up(0, 0, 1);
    // Expected values are lengths of travel. In the oblique case, rising 5 along (1, 0, 1) also
    // moves 5 in x, a path of 5 times the square root of 2, which is why the target sits at x = 5.
    // In the sliding case the first triangle ends at x = 1 and the second begins at x = 3, so the
    // way is 2.
    const struct {
        const char* what;
        Tri p, q;
        gsl_Vector dir;
        double expected;   // kBig: no contact
    } cases[] = {
        {"parallel faces, face to face", Flat(0), Flat(5), up, 5.0},
        {"direction not normalised", Flat(0), Flat(5), gsl_Vector(0, 0, 7), 5.0},
        {"oblique motion", Flat(0), Flat(5, 1, 5, 0), gsl_Vector(1, 0, 1), 5.0 * std::sqrt(2.0)},
        {"away from it", Flat(5), Flat(0), up, kBig},
        {"beside the path", Flat(0), Flat(5, 1, 3, 0), up, kBig},
        {"corner onto a face", {{0.2, 0.2, 0}, {0.2, 0.2, -1}, {0.3, 0.2, -1}}, Flat(3), up, 3.0},
        {"face onto a corner", Flat(0), {{0.2, 0.2, 4}, {0.2, 0.2, 6}, {0.3, 0.2, 6}}, up, 4.0},
        // Two slanted triangles whose edges cross first: a ridge along x moving up to a ridge
        // along y.
        {"edge onto edge", {{-1, 0, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 2}, {0, 1, 2}, {0, 0, 3}}, up, 2.0},
        {"already overlapping", Flat(0), {{0.2, 0.2, -1}, {0.2, 0.2, 1}, {0.3, 0.3, 1}}, up, 0.0},
        {"sliding in one plane", Flat(0), Flat(0, 1, 3, 0), gsl_Vector(1, 0, 0), 2.0},
        {"no direction", Flat(0), Flat(5), gsl_Vector(0, 0, 0), kBig},
    };
    // A direction's length must not matter: (0, 0, 7) gives 5, the same as (0, 0, 1).
    for (const auto& c : cases) EXPECT_NEAR(TriTri(c.dir, c.p, c.q), c.expected, 1e-9) << c.what;
}

TEST(GslDirectionalDistance, KeepsTheSmallestAndItsPoint) {
    const gsl_Vector up(0, 0, 1);
    gsl_Point at(-1, -1, -1);
    // Starts below the real distance of 5. The call still returns true because a contact exists,
    // but it must not raise the value.
    double d = 3.0;
    EXPECT_TRUE(gsl_TriTriMinDirectionalDist(up, Flat(0).a, Flat(0).b, Flat(0).c, Flat(5).a, Flat(5).b, Flat(5).c,
                                             nullptr, 0, &at, d));
    EXPECT_EQ(d, 3.0) << "a larger distance leaves the value";
    EXPECT_EQ(at.X(), -1.0) << "and the point";
    d = kBig;
    const Tri q{{0.2, 0.2, 4}, {0.2, 0.2, 6}, {0.3, 0.2, 6}};
    EXPECT_TRUE(gsl_TriTriMinDirectionalDist(up, Flat(0).a, Flat(0).b, Flat(0).c, q.a, q.b, q.c, nullptr, 0, &at, d));
    EXPECT_NEAR(d, 4.0, 1e-12);
    // The point is where the contact takes place, at z = 4, not where the moving triangle started
    // at z = 0.
    EXPECT_NEAR(at.GetDistance(gsl_Point(0.2, 0.2, 4)), 0.0, 1e-12) << "the contact on the second triangle";

    // Both ways: a triangle behind gives a negative distance.
    const bool both[1] = {true};
    EXPECT_NEAR(TriTri(up, Flat(5), Flat(0), both), -5.0, 1e-9);
    // Looking both ways keeps the positive sign for a target that lies ahead.
    EXPECT_NEAR(TriTri(up, Flat(0), Flat(5), both), 5.0, 1e-9);
    const bool forward[1] = {false};
    EXPECT_EQ(TriTri(up, Flat(5), Flat(0), forward), kBig);
}

TEST(GslDirectionalDistance, SegmentCases) {
    // The two misses fail for different reasons. In the first, the path covers x from 0 to 1 and
    // the target begins at 2; in the other, the target lies at z = 1, which a motion along y never
    // reaches.
    const struct {
        const char* what;
        gsl_Point a0, a1, b0, b1;
        gsl_Vector dir;
        double expected;
    } cases[] = {
        {"parallel segments", {0, 0, 0}, {1, 0, 0}, {0, 3, 0}, {1, 3, 0}, {0, 1, 0}, 3.0},
        {"end onto a segment", {0, 0, 0}, {0, 1, 0}, {-1, 4, 0}, {1, 4, 0}, {0, 1, 0}, 3.0},
        {"segment onto an end", {-1, 0, 0}, {1, 0, 0}, {0, 2, 0}, {0, 5, 0}, {0, 1, 0}, 2.0},
        {"along their common line", {0, 0, 0}, {1, 0, 0}, {3, 0, 0}, {4, 0, 0}, {1, 0, 0}, 2.0},
        {"crossing in space", {-1, 0, 0}, {1, 0, 0}, {0, -1, 2}, {0, 1, 2}, {0, 0, 1}, 2.0},
        {"missing it", {0, 0, 0}, {1, 0, 0}, {2, 3, 0}, {3, 3, 0}, {0, 1, 0}, kBig},
        {"in another plane", {0, 0, 0}, {1, 0, 0}, {0, 3, 1}, {1, 3, 1}, {0, 1, 0}, kBig},
    };
    for (const auto& c : cases) {
        // Reset for each case because the call keeps a smaller value it is given. On a miss it
        // stays at kBig, which equals the expected value.
        double d = kBig;
        gsl_InPlaneSegSegMinDirectionalDist(c.dir, c.a0, c.a1, c.b0, c.b1, nullptr, 0, nullptr, d);
        EXPECT_NEAR(d, c.expected, 1e-9) << c.what;
    }
}

TEST(GslSegment, ShortestSegmentsAndFeet) {
    // The parallel pair has many equally short connections, and the expected feet settle on the
    // one at x = 2. The last pair starts from a segment of no length, which is treated as a point:
    // from (1, 1, 1) to (1, 0, 0) is the square root of 1 + 1.
    const struct {
        gsl_Segment a, b;
        double expected;
        gsl_Point from, to;
    } cases[] = {
        {{{0, 0, 0}, {10, 0, 0}}, {{5, 3, -1}, {5, 3, 1}}, 3.0, {5, 0, 0}, {5, 3, 0}},
        {{{0, 0, 0}, {10, 0, 0}}, {{12, 0, 0}, {14, 0, 0}}, 2.0, {10, 0, 0}, {12, 0, 0}},
        {{{0, 0, 0}, {10, 0, 0}}, {{2, 1, 0}, {8, 1, 0}}, 1.0, {2, 0, 0}, {2, 1, 0}},   // parallel
        {{{1, 1, 1}, {1, 1, 1}}, {{0, 0, 0}, {2, 0, 0}}, std::sqrt(2.0), {1, 1, 1}, {1, 0, 0}},   // a point
    };
    for (const auto& c : cases) {
        gsl_Segment s;
        // The connecting segment s runs from a to b: its start lies on a, its end on b, and its
        // length equals the distance returned.
        EXPECT_NEAR(c.a.GetDistance(c.b, s), c.expected, 1e-12);
        EXPECT_NEAR(s.Length(), c.expected, 1e-12);
        EXPECT_NEAR(s.Start().GetDistance(c.from), 0.0, 1e-12);
        EXPECT_NEAR(s.End().GetDistance(c.to), 0.0, 1e-12);
    }
    gsl_Point foot;
    const gsl_Segment edge({0, 0, 0}, {10, 0, 0});
    EXPECT_NEAR(gsl_Point(4, 3, 0).GetDistance(edge, foot), 3.0, 1e-12);
    EXPECT_NEAR(foot.GetDistance(gsl_Point(4, 0, 0)), 0.0, 1e-12);
    // The perpendicular from x = -3 falls outside the segment, so the foot is held at the start
    // (0, 0, 0), and the sides 3 and 4 give a distance of 5.
    EXPECT_NEAR(gsl_Point(-3, 4, 0).GetDistance(edge, foot), 5.0, 1e-12) << "beyond the end";
    EXPECT_NEAR(foot.GetDistance(gsl_Point(0, 0, 0)), 0.0, 1e-12);
}

}  // namespace

}  // namespace CAE_TEST_FILE
