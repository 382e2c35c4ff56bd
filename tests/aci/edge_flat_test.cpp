// Flat interface of edge queries: refusals, frames, curve data and lists.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "aci/impl/aci_CaxArrays.h"
#include "aci/impl/aci_Coedge.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_caxEdge.h"
#include "app/mem/mem_Alloc.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/entity_list.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/topology.h"

namespace CAE_TEST_FILE {

namespace {

// Drives the flat cax_ edge functions through handles made by Cax and compares return codes,
// output arguments and the API depth. Many of these calls answer 0 when done and 1 when refused,
// so the tests put marker values into the outputs first and then look whether a refusal left them
// alone. The fixture registers CountPostCall as a hook, and the first test reads g_postCalls to
// count closed frames. Arrays filled by a successful call belong to the caller, which clears them
// once they have been checked.
int g_postCalls = 0;
void CountPostCall() { ++g_postCalls; }

class EdgeFlat : public ::testing::Test {
protected:
    static void SetUpTestSuite() { kernel_fixtures::start_modeller(); }
    // The counter is zeroed a second time after the registration, so whatever registering the hook
    // adds to it is dropped and a test can compare with absolute numbers.
    void SetUp() override {
        g_postCalls = 0;
        cax_ZelInfo_SetFPEFunctions(&CountPostCall, nullptr);
        g_postCalls = 0;
    }
    // The hook is registered outside the fixture object, so it has to be taken out again or it
    // would go on counting after the test.
    void TearDown() override { cax_ZelInfo_SetFPEFunctions(nullptr, nullptr); }
};

VERTEX* V(const SPAposition& p) { return new VERTEX(new APOINT(p)); }

// When reversed, the line is rooted at b and points towards a, and the REVERSED sense turns it
// back, so the edge still goes from a to b. For (0,0,0) to (10,0,0) the curve then starts at x =
// 10 with direction (-1,0,0). The points must differ, because b - a is normalised.
EDGE* Line(const SPAposition& a, const SPAposition& b, bool reversed = false) {
    const SPAunit_vector d = normalise(b - a);
    if (!reversed) return new EDGE(V(a), V(b), new STRAIGHT(a, d), FORWARD);
    return new EDGE(V(a), V(b), new STRAIGHT(b, -d), REVERSED);
}

// Uses EXPECT_TRUE because a fatal ASSERT cannot be used in a function that returns a value. After
// a failure the caller may therefore receive a null edge.
EDGE* Cubic() {
    const SPAposition pts[5] = {SPAposition(0, 0, 0), SPAposition(1, 1, 0), SPAposition(2, 0, 0),
                                SPAposition(3, 1, 0), SPAposition(4, 0, 0)};
    EDGE* e = nullptr;
    EXPECT_TRUE(api_mk_ed_cubic(5, pts, SPAvector(), SPAvector(), 0.0, e).ok());
    return e;
}

TEST_F(EdgeFlat, DiscretizedEdgeRefusesAndRunsAlongTheCurve) {
    cax_EDGE rev = Cax(Line(SPAposition(0, 0, 0), SPAposition(10, 0, 0), true));
    // Six reals hold two points of three coordinates each, which fits n = 2 below.
    cax_PointArray six = cax_CreatePointArray(6);
    for (int i = 0; i < 6; ++i) six.values[i] = -1;
    const int depth = cax_GetApiDepth();
    // n = 1 is refused although the array has room for a point. With n = 2 the points take 3 * 2 =
    // 6 reals, so the array of nine is refused as well. Together these make the three closed
    // frames counted below.
    EXPECT_EQ(cax_Edge_GetDiscretizedEdge(&rev, &six, 1), 1);   // n < 2
    EXPECT_EQ(cax_Edge_GetDiscretizedEdge(&rev, &six, 1), 1);
    cax_PointArray nine = cax_CreatePointArray(9);
    EXPECT_EQ(cax_Edge_GetDiscretizedEdge(&rev, &nine, 2), 1);   // 3n + 3 reals
    EXPECT_EQ(cax_GetApiDepth(), depth);
    EXPECT_EQ(g_postCalls, 3);   // every refusal closed its frame
    EXPECT_EQ(six.values[0], -1);
    EXPECT_EQ(cax_Edge_GetDiscretizedEdge(&rev, &six, 2), 0);
    // The points follow the curve and not the edge: the curve of this reversed edge is rooted at
    // (10,0,0), so x = 10 comes first and x = 0 last.
    EXPECT_DOUBLE_EQ(six.values[0], 10);   // the end vertex first
    EXPECT_DOUBLE_EQ(six.values[3], 0);
    cax_EDGE none{nullptr};
    EXPECT_EQ(cax_Edge_GetDiscretizedEdge(&none, &six, 2), 1);
    cax_ClearPointArray(&six);
    cax_ClearPointArray(&nine);
}

TEST_F(EdgeFlat, FacetsWithTheDefaultTolerance) {
    EDGE* arc = nullptr;
    // Radius 10/pi over half a turn: length 10.
    ASSERT_TRUE(api_mk_ed_ellipse(SPAposition(0, 0, 0), SPAunit_vector(0, 0, 1), SPAvector(10 / M_PI, 0, 0), 1.0, 0,
                                  M_PI, arc)
                    .ok());
    cax_EDGE h = Cax(arc);
    double length = 0;
    EXPECT_EQ(cax_Edge_GetLength(&h, &length), 0);
    EXPECT_NEAR(length, 10, 1e-9);
    // The arrays start empty and the facet calls fill them, so each one is cleared separately at
    // the end.
    cax_PointArray byDefault{0, nullptr}, explicitTol{0, nullptr}, finer{0, nullptr};
    EXPECT_EQ(cax_Edge_GetEdgeFacets(&h, 0.0, &byDefault), 0);
    EXPECT_EQ(cax_Edge_GetEdgeFacets(&h, 0.06, &explicitTol), 0);
    EXPECT_EQ(cax_Edge_GetEdgeFacets(&h, 0.006, &finer), 0);
    // On this arc of length 10 a tolerance of 0.0 gives as many reals as 0.06, and the ten times
    // smaller 0.006 gives more.
    EXPECT_EQ(byDefault.count, explicitTol.count);
    EXPECT_LT(byDefault.count, finer.count);
    cax_ClearPointArray(&byDefault);
    cax_ClearPointArray(&explicitTol);
    cax_ClearPointArray(&finer);
    // A kernel failure inside the read-only bracket still answers 0.
    cax_EDGE none{nullptr};
    // The value 5 tells a written 0 apart from an output that was left alone.
    length = 5;
    EXPECT_EQ(cax_Edge_GetLength(&none, &length), 0);
    EXPECT_EQ(length, 0);
}

TEST_F(EdgeFlat, SplineDataOfLinesAndSplines) {
    cax_EDGE line = Cax(Line(SPAposition(0, 0, 0), SPAposition(1, 0, 0)));
    int degree = -1, count = -1, rational = -1;
    EXPECT_EQ(cax_Edge_GetDegree(&line, &degree), 0);
    // A straight edge has a degree of 0 and the call succeeds, whereas the knot query answers 1
    // and still sets its count to 0. The rational query answers 1 and leaves its output at -1.
    EXPECT_EQ(degree, 0);
    cax_DoubleArray knots{0, nullptr};
    EXPECT_EQ(cax_Edge_GetKnots(&line, &knots, &count), 1);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(cax_Edge_IsRational(&line, &rational), 1);
    EXPECT_EQ(rational, -1);

    cax_EDGE spline = Cax(Cubic());
    EXPECT_EQ(cax_Edge_GetDegree(&spline, &degree), 0);
    EXPECT_EQ(degree, 3);
    EXPECT_EQ(cax_Edge_GetKnots(&spline, &knots, &count), 0);
    EXPECT_EQ(count, knots.count);
    EXPECT_GT(count, 0);
    cax_PointArray points{0, nullptr};
    cax_DoubleArray weights{-3, nullptr};
    EXPECT_EQ(cax_Edge_GetControlPoints(&spline, &points, &weights, &count), 0);
    // The array counts reals while count now holds control points, so four points would give
    // points.count = 12.
    EXPECT_EQ(points.count, 3 * count);
    EXPECT_EQ(weights.count, -3);   // not rational: untouched
    EXPECT_EQ(weights.values, nullptr);
    int isSpline = -1, type = -1;
    EXPECT_EQ(cax_Edge_IsSpline(&spline, &isSpline), 0);
    EXPECT_EQ(isSpline, 1);
    EXPECT_EQ(cax_Edge_GetCurveType(&spline, &type), 0);
    EXPECT_EQ(type, 3);
    cax_ClearDoubleArray(&knots);
    cax_ClearPointArray(&points);
}

TEST_F(EdgeFlat, TolerantEdgesIntersectionsAndLists) {
    TEDGE* t = new TEDGE(V(SPAposition(0, 0, 0)), V(SPAposition(1, 0, 0)),
                         new STRAIGHT(SPAposition(0, 0, 0), SPAunit_vector(1, 0, 0)), FORWARD, EDGE_cvty_unknown, 0.02);
    cax_ENTITY te{t};
    EDGE* plain = Line(SPAposition(0, 0, 0), SPAposition(1, 0, 0));
    cax_ENTITY pe{plain};
    // The answer is a status and not a truth value: 0 for a tolerant edge, 1 for a plain one.
    EXPECT_EQ(cax_Entity_Is_Tedge(&te), 0);
    EXPECT_EQ(cax_Entity_Is_Tedge(&pe), 1);
    double tol = 0;
    EXPECT_EQ(cax_Entity_Tedge_Tolerance(&te, &tol), 0);
    EXPECT_EQ(tol, 0.02);

    cax_EDGE a = Cax(Line(SPAposition(0, 0, 0), SPAposition(1, 0, 0)));
    cax_EDGE b = Cax(Line(SPAposition(0, 1, 0), SPAposition(1, 2, 0)));
    // The odd pointer is a marker that is never dereferenced. Here the return value is the number
    // of intersections: the line of b meets y = 0 at x = -1, outside both edges, so the answer is
    // 0 and out must stay as it was.
    cax_Point* out = reinterpret_cast<cax_Point*>(0x1);
    EXPECT_EQ(cax_Edge_IntersectCurves(&a, &b, 1, &out), 0);
    EXPECT_EQ(out, reinterpret_cast<cax_Point*>(0x1));
    cax_EDGE c = Cax(Line(SPAposition(0.5, -1, 0), SPAposition(0.5, 1, 0)));
    EXPECT_EQ(cax_Edge_IntersectCurves(&a, &c, 1, &out), 1);
    EXPECT_NEAR(out[0].x, 0.5, 1e-9);
    // The block with the intersection points is handed to the caller, who releases it with
    // mem_Free.
    mem_Free(out);

    // Distance: a failed query answers 1 and leaves the outputs.
    cax_Point pa{7, 7, 7}, pb{7, 7, 7};
    double d = -1;
    EXPECT_EQ(cax_Edge_EdgeEdgeDistance(&a, &b, &pa, &pb, &d), 0);
    EXPECT_NEAR(d, 1, 1e-9);
    cax_EDGE bare = Cax(new EDGE(V(SPAposition(3, 3, 3)), V(SPAposition(3, 3, 3)), nullptr));
    // The successful query above has overwritten pa and d, so the markers are set again before the
    // failing one.
    pa = cax_Point{7, 7, 7};
    d = -1;
    EXPECT_EQ(cax_Edge_EdgeEdgeDistance(&a, &bare, &pa, &pb, &d), 1);
    EXPECT_EQ(pa.x, 7);
    EXPECT_EQ(d, -1);

    BODY* block = kernel_fixtures::make_cuboid(1, 1, 1);
    ENTITY_LIST coedges;
    api_get_coedges(block, coedges);
    COEDGE* k = static_cast<COEDGE*>(coedges[0]);
    // Both coedges lie on the same edge, so the result must hold that edge once and not twice. The
    // input list only points at this local array and is not cleared.
    ENTITY* pair[2] = {k, k->partner()};
    cax_ENTITY_LIST in{pair, 2}, edges{nullptr, 0};
    EXPECT_EQ(cax_Edge_GetEdgesFromCoedges(&in, &edges), 0);
    ASSERT_EQ(edges.count, 1);
    EXPECT_EQ(edges.items[0], k->edge());
    cax_ClearEntityList(&edges);
    cax_EDGE ke = Cax(k->edge());
    cax_ENTITY_LIST ring{nullptr, 0};
    EXPECT_EQ(cax_Edge_GetCoedges(&ke, &ring), 0);
    // An edge of the block lies between two faces and has one coedge in each.
    EXPECT_EQ(ring.count, 2);
    cax_ClearEntityList(&ring);

    // FindParameter ignores its real argument.
    cax_Point onLine{0.25, 0, 0};
    double t1 = 0, t2 = 0;
    EXPECT_EQ(cax_Edge_FindParameter(&a, 0.0, &onLine, &t1), 0);
    EXPECT_EQ(cax_Edge_FindParameter(&a, -1e30, &onLine, &t2), 0);
    EXPECT_EQ(t1, t2);
}

TEST_F(EdgeFlat, EdgesWithoutCurveOrCoedgeAreRefused) {
    cax_EDGE bare = Cax(new EDGE(V(SPAposition(0, 0, 0)), V(SPAposition(0, 0, 0)), nullptr));
    cax_EDGE none{nullptr};
    cax_EDGE loose = Cax(Line(SPAposition(0, 0, 0), SPAposition(1, 0, 0)));   // no coedge
    int flag = -1;
    double x = -1;
    cax_Point p{1, 2, 3};
    const int depth = cax_GetApiDepth();
    // The first group lacks a curve and the second a coedge. loose does have a curve, so its
    // refusals come from the missing coedge alone, and the null handle must be refused by both
    // groups.
    for (cax_EDGE* e : {&bare, &none}) {
        EXPECT_EQ(cax_Edge_IsSpline(e, &flag), 1);
        EXPECT_EQ(cax_Edge_GetMidPoint(e, &p), 1);
        EXPECT_EQ(cax_Edge_EvalParam(e, &p, &x), 1);
        EXPECT_EQ(cax_Edge_IsRational(e, &flag), 1);
    }
    for (cax_EDGE* e : {&loose, &none}) {
        EXPECT_EQ(cax_Edge_CountSegment(e, &flag), 1);
        EXPECT_EQ(cax_Edge_IsWire(e, &flag), 1);
        EXPECT_EQ(cax_Edge_IsSolid(e, &flag), 1);
        EXPECT_EQ(cax_Edge_GetCurveParamRange(e, &x, &x), 1);
    }
    // One check after all the calls is enough: flag, x and p are shared by the loops, so a single
    // refusal that wrote to them would show here.
    EXPECT_EQ(flag, -1);
    EXPECT_EQ(x, -1);
    EXPECT_EQ(p.x, 1);
    EXPECT_EQ(cax_GetApiDepth(), depth);
}

}  // namespace

}  // namespace CAE_TEST_FILE
