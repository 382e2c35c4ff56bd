// Plane fit, and edges brought onto a surface or onto their best-fit plane.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <vector>

#include "aci/impl/aci_EdgeProjection.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_PlaneFit.h"
#include "app/aio/aio_Streams.h"
#include "attrib_test_util.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/delta_state.h"
#include "kernel/edge_geom.h"
#include "kernel/geom/geom_curve.h"
#include "kernel/geom/geom_surface.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/topology.h"

namespace CAE_TEST_FILE {

namespace {

// A point set owning its points.
struct Points {
    // The array keeps the addresses of the elements of store, so store must not grow or be
    // reassigned once the constructor has run.
    std::vector<cax_Point> store;
    aci_DynArray<void*> array;
    explicit Points(std::vector<cax_Point> p) : store(std::move(p)) {
        // The loop variable has to be a reference: a copy would put the address of a dead local
        // into the array.
        for (cax_Point& q : store) array.Append(&q);
    }
};

double Dot(const cax_Vector& a, const cax_Vector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

TEST(PlaneFit, TableOfPointSets) {
    // Component of the unit normal of x + y + z = 1, since 3 * r * r = 1.
    const double r = 1.0 / std::sqrt(3.0);
    struct Case {
        std::vector<cax_Point> points;
        cax_Vector normal;      // expected up to sign; zero: only perpendicular to `line`
        cax_Vector line;
        const char* what;
    } cases[] = {
        {{{0, 0, 2}, {4, 0, 2}, {4, 3, 2}, {0, 3, 2}}, {0, 0, 1}, {0, 0, 0}, "square in z = 2"},
        {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, -1}}, {r, r, r}, {0, 0, 0}, "four points of x + y + z = 1"},
        {{{0, 0, 0}, {1, 2, 3}, {2, 4, 6}, {5, 10, 15}}, {0, 0, 0}, {1, 2, 3}, "points on one line"},
        {{{0, 0, 0}, {0, 7, 0}, {0, -3, 0}}, {0, 0, 0}, {0, 1, 0}, "points on the y axis"},
        {{{2, 2, 2}, {2, 2, 2}, {2, 2, 2}}, {0, 0, 1}, {0, 0, 0}, "one repeated point"},
    };
    for (const Case& c : cases) {
        Points pts(c.points);
        cax_Point centroid{0, 0, 0};
        // Starting values that no right answer can have: (9, 9, 9) is not of unit length, and a
        // radius is never negative. An output the fit forgets to write therefore fails a check
        // below.
        cax_Vector n{9, 9, 9};
        double height = -1, radius = -1;
        EXPECT_TRUE(aci_FitPlane(pts.array, &centroid, &n, 0.0, &height, &radius)) << c.what << ": x = 0 never fails";
        EXPECT_NEAR(std::sqrt(Dot(n, n)), 1.0, 1e-12) << c.what;
        // A zero vector in the table switches a check off. Points on a line lie in many planes, so
        // those rows only ask for a normal perpendicular to the line, while the repeated point
        // must give the z axis.
        if (Dot(c.normal, c.normal) > 0) {
            EXPECT_NEAR(std::fabs(Dot(n, c.normal)), 1.0, 1e-9) << c.what;
        }
        if (Dot(c.line, c.line) > 0) {
            EXPECT_NEAR(Dot(n, c.line), 0.0, 1e-9) << c.what;
        }
        // Each row is a coplanar set, so an exact fit leaves no height.
        EXPECT_NEAR(height, 0.0, 1e-9) << c.what;
        // The expected radius is worked out from the returned centroid, as the distance to the
        // farthest point. For the square, a centroid at (2, 1.5, 2) gives 2.5.
        double far = 0.0;
        for (const cax_Point& p : c.points)
            far = std::max(far, std::sqrt(std::pow(p.x - centroid.x, 2) + std::pow(p.y - centroid.y, 2) +
                                          std::pow(p.z - centroid.z, 2)));
        EXPECT_NEAR(radius, far, 1e-12) << c.what;
    }
}

TEST(PlaneFit, CheckStopsAtTheFirstPointTooHighAndIgnoresPointsBelow) {
    const cax_Point c{0, 0, 0};
    const cax_Vector z{0, 0, 1};
    double height = -1, radius = -1;
    // With limit 0.1 the first point passes at height 0.05 and the second fails at 0.2. Its
    // radius, sqrt(9 + 0.04), already counts, but its height does not. The last two points would
    // raise the height to 0.08 and the radius to about 12.7 if the check went on.
    Points high({{1, 0, 0.05}, {3, 0, 0.2}, {0, 0, 0.08}, {9, 9, 0}});
    EXPECT_FALSE(aci_CheckPlaneFit(high.array, c, z, 0.1, &height, &radius));
    EXPECT_DOUBLE_EQ(height, 0.05) << "the largest height before the failing point";
    EXPECT_NEAR(radius, std::sqrt(9.04), 1e-12) << "the failing point's radius was taken";
    EXPECT_TRUE(aci_CheckPlaneFit(high.array, c, z, 0.0, &height, &radius)) << "x = 0: no limit";
    // Without a limit all the points are visited, so the second point's height now counts.
    EXPECT_DOUBLE_EQ(height, 0.2);

    // Taken as absolute values, both heights would break the limit of 0.1. As signed values they
    // pass, and the reported height stays at 0 instead of becoming -0.5.
    Points below({{1, 0, -0.5}, {0, 2, -3}});
    EXPECT_TRUE(aci_CheckPlaneFit(below.array, c, z, 0.1, &height, &radius));
    EXPECT_EQ(height, 0.0) << "heights are signed";
}

// --- edges --------------------------------------------------------------------------------------

EDGE* Line(double x0, double y0, double z0, double x1, double y1, double z1) {
    EDGE* e = nullptr;
    // EXPECT and not ASSERT, because a gtest ASSERT cannot be used in a function that returns a
    // value. After a failure the caller still gets e.
    EXPECT_TRUE(api_mk_ed_line(SPAposition(x0, y0, z0), SPAposition(x1, y1, z1), e).ok());
    return e;
}


// The edges of a closed polygon through the corners, in order.
ENTITY_LIST Polygon(const std::vector<SPAposition>& corners) {
    ENTITY_LIST edges;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const SPAposition& a = corners[i];
        // The modulo closes the polygon: with four corners, the edge from corner 3 ends at corner
        // 0. Each edge is made from positions alone, so neighbours meet in space without sharing a
        // vertex.
        const SPAposition& b = corners[(i + 1) % corners.size()];
        edges.add(Line(a.x(), a.y(), a.z(), b.x(), b.y(), b.z()));
    }
    return edges;
}

// What the work printed on the console stream.
std::string Printed(const std::function<void()>& work) {
    std::ostringstream printed;
    std::streambuf* old = aio_cout.rdbuf(printed.rdbuf());
    work();
    // The old buffer must go back before printed is destroyed, or aio_cout would be left writing
    // to a dead buffer.
    aio_cout.rdbuf(old);
    return printed.str();
}

class EdgeProjection : public ::testing::Test {
protected:
    static void SetUpTestSuite() { attrib_test::Start(); }
    // Error text and number outlast a call, so they are cleared here and a test reads only what
    // its own calls set.
    void SetUp() override { cax_ClearError(); }
};

TEST_F(EdgeProjection, EdgesOffTheSurfaceAreRefittedAsSplines) {
    const plane z0(SPAposition(0, 0, 0), SPAunit_vector(0, 0, 1));
    EDGE* on = Line(0, 0, 0, 4, 1, 0);
    // Starts 1 above the plane and ends 3 above it, so it is neither on the plane nor parallel to
    // it.
    EDGE* off = Line(0, 0, 1, 4, 0, 3);
    // An arc above the plane, reversed on its circle: the fit must follow the edge's own run.
    EDGE* forward = nullptr;
    // A quarter circle of radius 2 from (2, 0, 5) to (0, 2, 5).
    ASSERT_TRUE(api_mk_ed_ellipse(SPAposition(0, 0, 5), SPAunit_vector(0, 0, 1), SPAvector(2, 0, 0), 1.0, 0.0,
                                  M_PI / 2, forward)
                    .ok());
    // Uses the same curve with the end vertices swapped and the sense reversed, so the edge runs
    // from (0, 2, 5) to (2, 0, 5), against the curve's own direction.
    EDGE* arc = new EDGE(new VERTEX(new APOINT(forward->end_pos())), new VERTEX(new APOINT(forward->start_pos())),
                         forward->geometry(), REVERSED);
    ASSERT_LT((arc->start_pos() - SPAposition(0, 2, 5)).len(), 1e-12);
    ENTITY_LIST in, out;
    in.add(on);
    in.add(off);
    in.add(arc);
    ASSERT_TRUE(aci_ProjectEdgesOnSurface(in, z0, out));
    ASSERT_EQ(out.count(), 3);
    EXPECT_EQ(out[0], on) << "an edge on the surface stays";
    // The output keeps the order of the input, which is what lets old and new edges be paired by
    // index.
    for (int i : {1, 2}) {
        EDGE* old = static_cast<EDGE*>(in[i]);
        EDGE* made = static_cast<EDGE*>(out[i]);
        ASSERT_NE(made, old);
        EXPECT_EQ(made->geometry()->identity(), INTCURVE_TYPE) << i;
        EXPECT_LT((made->start_pos() - old->start_pos()).len(), 1e-6) << i;
        EXPECT_LT((made->end_pos() - old->end_pos()).len(), 1e-6) << i;
        // On vectors % is the dot product. Two unit directions above 0.999 are within about 2.6
        // degrees, so a spline with the right ends that sets off the wrong way is caught.
        EXPECT_GT(edge_start_dir(made) % edge_start_dir(old), 0.999) << i;
        EXPECT_GT(edge_end_dir(made) % edge_end_dir(old), 0.999) << i;
        // It follows the old edge (not moved onto the plane).
        double a = 0, b = 0;
        const SPAinterval r = made->param_range();
        a = r.start_pt();
        b = r.end_pt();
        const SPAposition mid = made->geometry()->equation().eval_position(0.5 * (a + b));
        SPAposition foot;
        // Distance from the middle of the new curve to its nearest point on the old one. Had the
        // second edge been dropped onto z = 0, its middle (2, 0, 0) would be about 1.8 away. The
        // limit is looser than at the ends because the spline only approximates the curve in
        // between.
        old->geometry()->equation().point_perp(mid, foot);
        EXPECT_LT((mid - foot).len(), 1e-3) << i;
    }
}

TEST_F(EdgeProjection, AnEdgeThatCannotBeFittedFailsTheWholeList) {
    const plane z0(SPAposition(0, 0, 0), SPAunit_vector(0, 0, 1));
    VERTEX* v = new VERTEX(new APOINT(1, 1, 1));
    // An edge with one vertex at both ends and no curve, so there is nothing to fit.
    EDGE* point = new EDGE(v, v, nullptr);
    ENTITY_LIST in, out;
    // The edge that can be fitted comes first, so there is work to undo when the second one fails.
    // Both inputs are made outside the counted lambda and do not enter the count.
    in.add(Line(0, 0, 1, 4, 0, 3));
    in.add(point);
    EXPECT_EQ(kernel_fixtures::created_and_left([&] { EXPECT_FALSE(aci_ProjectEdgesOnSurface(in, z0, out)); }),
              0)
        << "the spline of the first edge is undone";
    EXPECT_EQ(out.count(), 0);
    EXPECT_STREQ(aci_GetErrorText(), "Edge could not be projected on surface");
    EXPECT_NE(aci_GetErrorNumber(), 0);
}

TEST_F(EdgeProjection, RectangleComesBackInItsPlane) {
    // A rectangle in the plane x + z = 4 (tilted), as four separate lines.
    ENTITY_LIST in = Polygon({SPAposition(0, 0, 4), SPAposition(4, 0, 0), SPAposition(4, 3, 0), SPAposition(0, 3, 4)});
    ENTITY_LIST out;
    double achieved = -1;
    int left = -1;
    // Two wrappers around one call: the outer one catches console output, the inner one counts the
    // entities the call leaves behind.
    const std::string printed = Printed([&] {
        left = kernel_fixtures::created_and_left(
            [&] { EXPECT_TRUE(aci_ProjectEdgesToBestFitPlane(in, 0.01, out, &achieved)); });
    });
    EXPECT_EQ(printed, "") << "nothing printed at debug level 0";
    ASSERT_EQ(out.count(), 4);
    // One edge, one curve, two vertices and two points make 6 entities per edge, 24 in all. A
    // helper entity left over from the plane fit would raise the count.
    EXPECT_EQ(left, 4 * 6) << "four edges, each with its curve and two vertices with their points: no disk";
    EXPECT_NEAR(achieved, 0.0, 1e-9);
    for (int i = 0; i < 4; ++i) {
        EDGE* made = static_cast<EDGE*>(out[i]);
        EDGE* orig = static_cast<EDGE*>(in[i]);
        // Unlike aci_ProjectEdgesOnSurface, which hands back an edge already on the surface, this
        // call makes a new edge even where the old one lies in the plane.
        EXPECT_NE(made, orig);
        for (const SPAposition& p : {made->start_pos(), made->end_pos()})
            EXPECT_NEAR(p.x() + p.z(), 4.0, 1e-6) << i;
        EXPECT_LT((made->start_pos() - orig->start_pos()).len(), 1e-6) << i;
        EXPECT_LT((made->end_pos() - orig->end_pos()).len(), 1e-6) << i;
    }
}

TEST_F(EdgeProjection, OffPlaneEdgesAreFlattenedAndTheToleranceIsPrintedWhenDebugging) {
    // A square in z = 0 whose one corner edge bulges: the fit is not exact, the achieved tolerance
    // is the largest height, and every new edge lies in the fitted plane.
    ENTITY_LIST in =
        Polygon({SPAposition(0, 0, 0), SPAposition(4, 0, 0), SPAposition(4, 4, 0.4), SPAposition(0, 4, 0)});
    ENTITY_LIST out;
    double achieved = -1;
    bool ok = false;
    const std::string printed = Printed([&] {
        cax_SetDebugFlag("cax_GENERAL_DEBUG");
        ok = aci_ProjectEdgesToBestFitPlane(in, 0.01, out, &achieved);
        cax_SetDebugFlag("");
    });
    // Checked only after the lambda, so that the early return of a failed ASSERT cannot skip the
    // second flag call.
    ASSERT_TRUE(ok);
    // The call succeeds although the 0.01 passed in is exceeded; the larger value is reported
    // through achieved. For scale, a least-squares plane through the four corners alone misses
    // each of them by 0.1 in z.
    EXPECT_GT(achieved, 0.01);
    EXPECT_LT(achieved, 0.4);
    std::ostringstream expected;
    // Built with the same default number format as a plain stream, so the digits match. The text
    // is searched for, not compared whole, since the debug flag may bring other output.
    expected << " Achieved tolerance in plane fit " << achieved << "\n";
    EXPECT_NE(printed.find(expected.str()), std::string::npos) << printed;
    ASSERT_EQ(out.count(), 4);
    // All eight ends lie in one plane: the plane through three of them holds the rest.
    std::vector<SPAposition> ends;
    for (ENTITY* e : out) {
        ends.push_back(static_cast<EDGE*>(e)->start_pos());
        ends.push_back(static_cast<EDGE*>(e)->end_pos());
    }
    // ends[2] is skipped because it falls on ends[1], where the first edge meets the second, and
    // would span no plane. Here * is the cross product.
    const SPAvector n = (ends[1] - ends[0]) * (ends[3] - ends[0]);
    // Three points nearly on a line would give no usable normal, and the division below would blow
    // up.
    ASSERT_GT(n.len(), 1e-6);
    for (const SPAposition& p : ends) EXPECT_NEAR(((p - ends[0]) % n) / n.len(), 0.0, 1e-6);
}

TEST_F(EdgeProjection, AFailedProjectionLeavesNoNewEdge) {
    VERTEX* v = new VERTEX(new APOINT(1, 1, 1));
    ENTITY_LIST in, out;
    in.add(Line(0, 0, 0, 4, 0, 0));
    in.add(Line(4, 0, 0, 4, 4, 0));
    // Placed after two sound edges, so whatever was made for those must be gone as well when the
    // call fails.
    in.add(new EDGE(v, v, nullptr));   // no curve to project
    double achieved = -1;
    EXPECT_EQ(kernel_fixtures::created_and_left(
                  [&] { EXPECT_FALSE(aci_ProjectEdgesToBestFitPlane(in, 0.01, out, &achieved)); }),
              0);
    EXPECT_EQ(out.count(), 0);
}

}  // namespace

}  // namespace CAE_TEST_FILE
