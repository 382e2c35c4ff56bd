// Edge operations of the kernel layer: ranges, the arc-length point, point relations, periodic
// parameters, spacing walks and chains, the tolerant split, vertex queries, curve relations and
// the feature-angle selection.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "aci/impl/aci_BoolMark.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_Coedge.h"
#include "aci/impl/aci_DynArray.h"
#include "aci/impl/aci_Edge.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_Vertex.h"
#include "aci/impl/aci_Workaround.h"
#include "app/mem/mem_Alloc.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/entity_list.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/query/query_api.h"
#include "kernel/topology.h"

namespace CAE_TEST_FILE {

namespace {

// Calls the aci_Edge, aci_Coedge, aci_Vertex and aci_Workaround functions directly on kernel
// entities whose answers can be worked out by hand, such as lines on the x axis, arcs, small wires
// and blocks. Points come back as arrays of separately allocated blocks, which P reads and Free
// releases. The stored error text outlives a call, so tests that compare it reset it first.
// Changes to topology made by aci_Workaround::SplitEdgeAtVertex run inside aci_InModifyBracket.
// Much of the checking concerns direction, because curve, edge and coedge may each run the
// opposite way.
constexpr double kPi = 3.141592653589793;

class EdgeOps : public ::testing::Test {
protected:
    static void SetUpTestSuite() { kernel_fixtures::start_modeller(); }
    // The environment belongs to the whole process, so TOL is removed after each test, including
    // one that ends early.
    void TearDown() override { unsetenv("TOL"); }
};

VERTEX* V(double x, double y, double z) { return new VERTEX(new APOINT(SPAposition(x, y, z))); }

// A straight edge from a to b; reversed: the curve runs from b to a.
EDGE* Line(const SPAposition& a, const SPAposition& b, bool reversed = false) {
    // The points must differ, because their difference is normalised. For the reversed edge both
    // root and direction are swapped, and the sense undoes this, so the start vertex is at a in
    // both cases.
    const SPAunit_vector d = normalise(b - a);
    if (!reversed) return new EDGE(V(a.x(), a.y(), a.z()), V(b.x(), b.y(), b.z()), new STRAIGHT(a, d), FORWARD);
    return new EDGE(V(a.x(), a.y(), a.z()), V(b.x(), b.y(), b.z()), new STRAIGHT(b, -d), REVERSED);
}

cax_Point Pt(double x, double y, double z) { return cax_Point{x, y, z}; }
SPAposition P(const cax_Point& p) { return SPAposition(p.x, p.y, p.z); }
// The block must hold at least three doubles, x, y and z in that order, as the point arrays of the
// tested functions do.
SPAposition P(const void* block) {
    const double* d = static_cast<const double*>(block);
    return SPAposition(d[0], d[1], d[2]);
}

// The array holds plain pointers, so each block is released before the entries are dropped.
// Clearing leaves the array ready for the next call.
void Free(aci_DynArray<void*>& points) {
    for (int i = 0; i < points.Count(); ++i) mem_Free(points[i]);
    points.Clear();
}

std::vector<COEDGE*> CoedgesOf(ENTITY* e) {
    ENTITY_LIST l;
    api_get_coedges(e, l);
    std::vector<COEDGE*> out;
    for (ENTITY* x : l) out.push_back(static_cast<COEDGE*>(x));
    return out;
}

// A cubic B-spline edge through points on a wavy line, of the given number of spans.
EDGE* Spline(int spans) {
    std::vector<SPAposition> pts;
    // Height and depth vary unevenly along x, so equal steps of the parameter do not give equal
    // lengths. For 12 spans there are 13 points, the last with x = 12 and z = 0.1 * 144 / 12 =
    // 1.2.
    for (int i = 0; i <= spans; ++i) pts.emplace_back(i, std::sin(0.7 * i) * 2.0, 0.1 * i * i / spans);
    EDGE* e = nullptr;
    EXPECT_TRUE(api_mk_ed_cubic(static_cast<int>(pts.size()), pts.data(), SPAvector(), SPAvector(), 0.0, e).ok());
    return e;
}

// Code 0 means inside the range, 1 outside and 2 at an end. The limits may come in falling order,
// as 10 and 0 do here, and 0.005 is close enough to the limit 0 to count as an end. With a period
// the parameter is moved first: -0.5 becomes 5.783 and is inside, while 13 becomes 6.717, still
// above 6.283 and so outside.
TEST_F(EdgeOps, ClassifyParamTable) {
    struct Row {
        double t, a, b, period;
        int code;
        double after;
    } rows[] = {
        {0.005, 10, 0, 0, 2, 0.005},       {5, 10, 0, 0, 0, 5},
        {10.02, 10, 0, 0, 1, 10.02},       {-0.5, 0, 2 * kPi, 2 * kPi, 0, 2 * kPi - 0.5},
        {13, 0, 2 * kPi, 2 * kPi, 1, 13 - 2 * kPi},
    };
    for (const Row& r : rows) {
        // The call writes the moved parameter back through the pointer, so each row works on a
        // copy.
        double t = r.t;
        EXPECT_EQ(aci_Coedge::ClassifyParam(&t, r.a, r.b, r.period), r.code) << r.t;
        EXPECT_DOUBLE_EQ(t, r.after) << r.t;
    }
}

TEST_F(EdgeOps, RangesOfEdgesAndCoedges) {
    const SPAinterval r(1, 3);
    EDGE* fwd = Line(SPAposition(1, 0, 0), SPAposition(3, 0, 0));
    EDGE* rev = Line(SPAposition(-1, 0, 0), SPAposition(-3, 0, 0), true);
    fwd->set_param_range(&r);
    rev->set_param_range(&r);
    double lo = 0, hi = 0;
    // The range 1 to 3 is stored in the edge's own sense. On the curve of a reversed edge it is
    // negated and its ends are swapped, which gives -3 to -1 with the lower value first.
    aci_Edge::GetParamRange(rev, &lo, &hi);
    EXPECT_EQ(lo, -3);
    EXPECT_EQ(hi, -1);
    aci_Edge::GetParamRange(fwd, &lo, &hi);
    EXPECT_EQ(lo, 1);
    EXPECT_EQ(hi, 3);
    COEDGE* revOnFwd = new COEDGE(fwd, REVERSED);
    COEDGE* fwdOnRev = new COEDGE(rev, FORWARD);
    aci_Edge::GetParamRange(revOnFwd, &lo, &hi);   // the edge's range whatever the coedge's sense
    EXPECT_EQ(lo, 1);
    EXPECT_EQ(hi, 3);
    // Unlike the edge's range, the coedge's range is directed: it gives the curve parameters from
    // the coedge's start to its end, so the first may be the larger.
    aci_Coedge::GetParamRange(revOnFwd, &lo, &hi);
    EXPECT_EQ(lo, 3);
    EXPECT_EQ(hi, 1);
    // The coedge runs with its reversed edge, so edge parameters 1 and 3 become curve parameters
    // -1 and -3, in that order.
    aci_Coedge::GetParamRange(fwdOnRev, &lo, &hi);
    EXPECT_EQ(lo, -1);
    EXPECT_EQ(hi, -3);
}

TEST_F(EdgeOps, EvalPointOnLinesAndSplines) {
    // Ends without a step; a reversed edge starts its curve interval at its end vertex.
    EDGE* rev = Line(SPAposition(0, 0, 0), SPAposition(10, 0, 0), true);
    double lo = 0, hi = 0, t = 99;
    aci_Edge::GetParamRange(rev, &lo, &hi);
    cax_Point p{};
    // The fraction is measured along the curve, so 0.0 on this reversed edge gives the edge's end
    // vertex.
    aci_Edge::EvalPoint(rev, 0.0, &p, &t);
    EXPECT_EQ(t, lo);
    EXPECT_LT(distance_to_point(P(p), SPAposition(10, 0, 0)), 1e-12);
    aci_Edge::EvalPoint(rev, 1.0, &p, &t);
    EXPECT_EQ(t, hi);
    EXPECT_LT(distance_to_point(P(p), SPAposition(0, 0, 0)), 1e-12);
    // A straight edge keeps the first guess exactly.
    aci_Edge::EvalPoint(rev, 0.3, &p, &t);
    // Exact equality holds because a straight edge needs no correction of the interpolated
    // parameter. The curve interval is 0 to 10 here, so t = 3 and the point lies at x = 7.
    EXPECT_EQ(t, 0.7 * lo + 0.3 * hi);

    EDGE* spline = Spline(12);
    aci_Edge::GetParamRange(spline, &lo, &hi);
    const curve& c = spline->geometry()->equation();
    const double total = c.length(lo, hi);
    for (double s : {0.05, 0.3, 0.5, 0.77, 0.999}) {
        aci_Edge::EvalPoint(spline, s, &p, &t);
        EXPECT_GE(t, lo);
        EXPECT_LE(t, hi);
        // On a spline the fraction is one of arc length and not of the parameter, so the length
        // from lo to t is compared with s times the total.
        EXPECT_NEAR(c.length(lo, t), s * total, 0.5e-6) << s;
        EXPECT_LT(distance_to_point(P(p), c.eval_position(t)), 1e-12);
    }
    // The coedge forwards to the edge.
    cax_Point q{};
    double tq = 0;
    // The coedge is REVERSED and still gives the same parameter as the edge: its sense is not
    // applied to the fraction.
    aci_Coedge::EvalPoint(new COEDGE(spline, REVERSED), 0.3, &q, &tq);
    aci_Edge::EvalPoint(spline, 0.3, &p, &t);
    EXPECT_EQ(tq, t);
}

TEST_F(EdgeOps, PointRelationsOfEdgesAndCoedges) {
    EDGE* e = Line(SPAposition(0, 0, 0), SPAposition(10, 0, 0));
    COEDGE* c = new COEDGE(e, FORWARD);
    struct Row {
        cax_Point p;
        // 0 is on the edge, 2 at one of its ends and 1 off it. The point at 10 + 5e-7 is past the
        // end but within the linear tolerance of 1e-6, so it still counts as the end.
        int code;
    } rows[] = {{Pt(5, 0, 0), 0}, {Pt(0, 0, 0), 2}, {Pt(10 + 5e-7, 0, 0), 2}, {Pt(12, 0, 0), 1}, {Pt(5, 1, 0), 1}};
    for (const Row& r : rows) {
        EXPECT_EQ(aci_Edge::EvalPointIn(e, r.p), r.code) << r.p.x;
        EXPECT_EQ(aci_Coedge::ClassifyPoint(c, r.p), r.code) << r.p.x;
    }
    // The kernel cannot relate a point to a missing edge.
    aci_StoreErrorMessage("");
    // A failed query answers 1, the same code as for a point off the edge. The stored message is
    // what tells the two apart.
    EXPECT_EQ(aci_Edge::EvalPointIn(nullptr, Pt(1, 0, 0)), 1);
    EXPECT_EQ(std::string(aci_GetErrorText()), "Error : failed to establish point in edge relationship");
    EXPECT_EQ(aci_Coedge::ClassifyPoint(nullptr, Pt(1, 0, 0)), 1);
    EXPECT_EQ(std::string(aci_GetErrorText()), "Error : failed to establish point in coedge relationship");

    // Exactly the linear tolerance away is on the edge; the foot is written either way.
    cax_Point foot{-1, -1, -1};
    EXPECT_TRUE(aci_Edge::PointContained(e, Pt(4, 0, 1e-6), &foot));
    EXPECT_LT(distance_to_point(P(foot), SPAposition(4, 0, 0)), 1e-12);
    // The marker is set again so that the check after the next call sees a foot written even
    // though the answer is false.
    foot = Pt(-1, -1, -1);
    EXPECT_FALSE(aci_Edge::PointContained(e, Pt(6, 0, 1), &foot));
    EXPECT_LT(distance_to_point(P(foot), SPAposition(6, 0, 0)), 1e-12);
    // Without an entity the kernel gives no foot: false, foot untouched.
    foot = Pt(-1, -1, -1);
    EXPECT_FALSE(aci_Edge::PointContained(nullptr, Pt(6, 0, 1), &foot));
    EXPECT_EQ(foot.x, -1);

    // Normalised parameters: 0 on an edge shorter than the tolerance; false beyond the end.
    double f = -5;
    // 2.5 on an edge of length 10 gives 0.25. A parameter beyond the end is refused and leaves the
    // output alone.
    EXPECT_TRUE(aci_Edge::EvalNormalizedParam(e, 2.5, &f));
    EXPECT_DOUBLE_EQ(f, 0.25);
    f = -5;
    EXPECT_FALSE(aci_Edge::EvalNormalizedParam(e, 11, &f));
    EXPECT_EQ(f, -5);
    EDGE* tiny = Line(SPAposition(0, 0, 0), SPAposition(5e-7, 0, 0));
    // The length 5e-7 is below the tolerance of 1e-6, so the answer is 0 and not the quotient 2e-7
    // / 5e-7 = 0.4.
    EXPECT_TRUE(aci_Edge::EvalNormalizedParam(tiny, 2e-7, &f));
    EXPECT_EQ(f, 0);
}

TEST_F(EdgeOps, FindParameterReadsTolOnEveryCall) {
    EDGE* e = Line(SPAposition(0, 0, 0), SPAposition(10, 0, 0));
    const cax_Point off = Pt(3, 0.0005, 0);
    double t = 0;
    // The point is 0.0005 from the line, too far for the usual tolerance, so it is accepted only
    // while TOL is set.
    EXPECT_FALSE(aci_Edge::FindParameter(e, 0.0, off, &t));
    // The presence of the variable decides and not its content: all three settings give the same
    // answer.
    for (const char* value : {"0", "", "anything"}) {
        setenv("TOL", value, 1);
        t = 0;
        EXPECT_TRUE(aci_Edge::FindParameter(e, 0.0, off, &t)) << value;
        EXPECT_NEAR(t, 3, 1e-9);
        EXPECT_TRUE(aci_Edge::FindParameter(e, 1e9, off, &t)) << value;   // the double plays no part
    }
    unsetenv("TOL");
    // The point is refused again once the variable is gone, which would not happen if a setting
    // were read once and kept.
    EXPECT_FALSE(aci_Edge::FindParameter(e, 0.0, off, &t));
}

TEST_F(EdgeOps, PeriodicParametersOutOfRange) {
    EDGE* arc = nullptr;
    ASSERT_TRUE(api_mk_ed_ellipse(SPAposition(0, 0, 0), SPAunit_vector(0, 0, 1), SPAvector(1, 0, 0), 1.0, 0.0,
                                  kPi / 2, arc)
                    .ok());
    aci_StoreErrorMessage("");
    const cax_Point opposite = Pt(-1, 0, 0);   // parameter pi: outside even after one period
    const double t = aci_Coedge::EvalParam(arc, opposite);
    EXPECT_EQ(std::string(aci_GetErrorText()), "aci_Coedge::EvalParam param out of range");
    // The arc covers 0 to pi/2, and the point may be reported at pi or at -pi, one period apart
    // and both outside, so only the size is compared.
    EXPECT_NEAR(std::fabs(t), kPi, 1e-9);
    aci_StoreErrorMessage("");
    cax_Point foot{9, 9, 9};
    double ft = 99;
    // The nearest point is sought on the whole circle and not just on the arc. The foot (-1,0,0)
    // and its parameter are written although the answer is false, so a caller must look at the
    // result before using them.
    EXPECT_FALSE(aci_Coedge::EvalFootParam(arc, Pt(-2, 0, 0), opposite, &foot, &ft, false));
    EXPECT_EQ(std::string(aci_GetErrorText()), "aci_Coedge::EvalFootParam param out of range");
    EXPECT_LT(distance_to_point(P(foot), SPAposition(-1, 0, 0)), 1e-9);
    EXPECT_NE(ft, 99);
    // Inside the range: no message, true.
    aci_StoreErrorMessage("");
    // The point (2,2,0) projects to 45 degrees, that is pi/4 or about 0.785, which lies within 0
    // to 1.571.
    EXPECT_TRUE(aci_Coedge::EvalFootParam(arc, Pt(2, 2, 0), opposite, &foot, &ft, false));
    EXPECT_NEAR(ft, kPi / 4, 1e-9);
    EXPECT_EQ(std::string(aci_GetErrorText()), "");
}

TEST_F(EdgeOps, FacetsOfShortAndCurvedEdges) {
    aci_DynArray<void*> points;
    aci_DynArray<double> params;
    EDGE* shortEdge = Line(SPAposition(0, 0, 0), SPAposition(5e-6, 0, 0));
    // A very short range answers false and still delivers its two end points, so the caller has
    // blocks to release in this case too.
    EXPECT_FALSE(aci_Coedge::FacetRange(shortEdge, 0, 5e-6, 1e-3, points, params));
    ASSERT_EQ(points.Count(), 2);
    EXPECT_LT(distance_to_point(P(points[1]), SPAposition(5e-6, 0, 0)), 1e-15);
    Free(points);

    EDGE* arc = nullptr;
    ASSERT_TRUE(api_mk_ed_ellipse(SPAposition(0, 0, 0), SPAunit_vector(0, 0, 1), SPAvector(5, 0, 0), 1.0, 0.0, 3.0,
                                  arc)
                    .ok());
    // A chord tolerance below the linear tolerance is raised to it.
    EXPECT_TRUE(aci_Coedge::FacetRange(arc, 0, 3, 1e-9, points, params));
    const int raised = points.Count();
    Free(points);
    // Asking for 1e-6 directly gives the same number of points as asking for 1e-9, which shows
    // where the lower limit lies.
    EXPECT_TRUE(aci_Coedge::FacetRange(arc, 0, 3, 1e-6, points, params));
    EXPECT_EQ(points.Count(), raised);
    Free(points);
    // Reversed: the same points in the opposite order.
    aci_DynArray<void*> fwd, rev;
    EXPECT_TRUE(aci_Coedge::GetFacets(arc, 1e-3, fwd, false));
    EXPECT_TRUE(aci_Coedge::GetFacets(arc, 1e-3, rev, true));
    ASSERT_EQ(fwd.Count(), rev.Count());
    for (int i = 0; i < fwd.Count(); ++i)
        EXPECT_LT(distance_to_point(P(fwd[i]), P(rev[rev.Count() - 1 - i])), 1e-15);
    Free(fwd);
    Free(rev);
}

// The lines under test lie on the x axis, so x alone identifies a point.
std::vector<double> Abscissae(const aci_DynArray<void*>& points) {
    std::vector<double> xs;
    for (int i = 0; i < points.Count(); ++i) xs.push_back(P(points[i]).x());
    return xs;
}

void ExpectNear(const std::vector<double>& got, const std::vector<double>& want) {
    // A difference in size ends the helper before the loop could read past the shorter vector.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-9) << i;
}

TEST_F(EdgeOps, SpacingWalkAndChainDivision) {
    EDGE* e = Line(SPAposition(0, 0, 0), SPAposition(10, 0, 0));
    // The spacing is adjusted so that whole steps fill the edge: 3 on a length of 10 becomes three
    // steps of 3.33 and leaves no remainder. A spacing longer than the edge gives just its two
    // ends.
    struct Row {
        double h;
        std::vector<double> xs;
    } rows[] = {{2.5, {0, 2.5, 5, 7.5, 10}}, {3, {0, 10.0 / 3, 20.0 / 3, 10}}, {12, {0, 10}}};
    for (const Row& r : rows) {
        aci_DynArray<void*> points;
        EXPECT_TRUE(aci_Edge::DiscretizeAtSpacing(e, r.h, points));
        ExpectNear(Abscissae(points), r.xs);
        Free(points);
    }
    // A spacing of 0 or less is refused before walking.
    aci_DynArray<void*> untouched;
    // The null entry is a marker: a refused call must neither clear the array nor append to it, so
    // the count stays at 1 through all the refusals of this test.
    untouched.Append(nullptr);
    EXPECT_FALSE(aci_Edge::DiscretizeAtSpacing(e, 0.0, untouched));
    EXPECT_FALSE(aci_Edge::DiscretizeAtSpacing(e, -1.0, untouched));
    EXPECT_EQ(untouched.Count(), 1);

    // Two collinear edges of lengths 4 and 6, the second running against the chain.
    ENTITY_LIST chain;
    // These two edges have separate vertices that merely lie at the same position (4,0,0), so the
    // division has to work without a shared vertex.
    chain.add(Line(SPAposition(0, 0, 0), SPAposition(4, 0, 0)));
    chain.add(Line(SPAposition(10, 0, 0), SPAposition(4, 0, 0)));
    for (const bool closed : {false, true}) {
        aci_DynArray<void*> points;
        // Five divisions of the total length 10 are 2 apart, so x = 4 falls on the joint and must
        // appear once. With the closed flag the last point is left out, since on a closed chain it
        // would repeat the first.
        EXPECT_TRUE(aci_Edge::DivideChain(chain, 5, points, closed));
        std::vector<double> want = {0, 2, 4, 6, 8, 10};
        if (closed) want.pop_back();
        ExpectNear(Abscissae(points), want);
        Free(points);
    }
    // The same chain through a shared vertex, its first edge running against the chain (from the
    // shared vertex out), as an ordered chain may start.
    {
        VERTEX* p = V(0, 0, 0);
        VERTEX* q = V(4, 0, 0);
        VERTEX* r = V(10, 0, 0);
        ENTITY_LIST shared;
        // This edge starts at the shared vertex q, so following its own direction would begin the
        // points at x = 4. The expected list begins at the free end p.
        shared.add(new EDGE(q, p, new STRAIGHT(SPAposition(4, 0, 0), SPAunit_vector(-1, 0, 0)), FORWARD));
        shared.add(new EDGE(q, r, new STRAIGHT(SPAposition(4, 0, 0), SPAunit_vector(1, 0, 0)), FORWARD));
        aci_DynArray<void*> points;
        EXPECT_TRUE(aci_Edge::DivideChain(shared, 5, points, false));
        ExpectNear(Abscissae(points), {0, 2, 4, 6, 8, 10});
        Free(points);
    }
    ENTITY_LIST none;
    // The division is refused for a count of 0, for an empty chain and for a chain without length.
    EXPECT_FALSE(aci_Edge::DivideChain(chain, 0, untouched, false));
    EXPECT_FALSE(aci_Edge::DivideChain(none, 5, untouched, false));
    ENTITY_LIST zero;
    zero.add(new EDGE(V(1, 1, 1), V(1, 1, 1), nullptr));
    EXPECT_FALSE(aci_Edge::DivideChain(zero, 5, untouched, false));
    EXPECT_EQ(untouched.Count(), 1);
}

TEST_F(EdgeOps, PointAtDistanceOnABlock) {
    BODY* block = kernel_fixtures::make_cuboid(10, 20, 30);
    for (COEDGE* c : CoedgesOf(block)) {
        if (c->sense() != REVERSED) continue;
        cax_Point mid{};
        // The distance is given in percent, so 50 without an offset is the middle of the edge.
        aci_Coedge::EvalPointAtDistance(c, &mid, 50, 0.0, true);
        EXPECT_LT(distance_to_point(P(mid), c->edge()->mid_pos()), 1e-9);
        // Offset 1: into the coedge's own (planar) face, perpendicular to the edge.
        cax_Point in{};
        aci_Coedge::EvalPointAtDistance(c, &in, 50, 1.0, true);
        // The offset is measured from the mid point. A length of 1, a zero dot product with the
        // edge and a point inside the face together fix its direction; the block's faces are at
        // least 10 wide, so the point cannot leave on the far side.
        const SPAvector move = P(in) - P(mid);
        EXPECT_NEAR(move.len(), 1.0, 1e-9);
        EXPECT_NEAR(move % normalise(c->edge()->end_pos() - c->edge()->start_pos()), 0.0, 1e-9);
        point_face_containment cont = point_unknown_face;
        ASSERT_TRUE(api_point_in_face(P(in), c->loop()->face(), nullptr, cont).ok());
        EXPECT_EQ(cont, point_inside_face);
        break;
    }
}

TEST_F(EdgeOps, TolerantSplitKeepsRangesAndRings) {
    // A forward tolerant edge [0, 10] used forward by k1 and reversed by k2.
    TEDGE* e = new TEDGE(V(0, 0, 0), V(10, 0, 0), new STRAIGHT(SPAposition(0, 0, 0), SPAunit_vector(1, 0, 0)),
                         FORWARD, EDGE_cvty_unknown, 0.01);
    const SPAinterval full(0, 10);
    e->set_param_range(&full);
    TCOEDGE* k1 = new TCOEDGE(e, FORWARD);
    // A reversed coedge keeps its own parameter range, negated against the edge: 0 to 10 on the
    // edge is -10 to 0 here.
    TCOEDGE* k2 = new TCOEDGE(e, REVERSED);
    VERTEX* v = new TVERTEX(new APOINT(SPAposition(4, 0, 0)), 0.01);
    ENTITY_LIST made;
    bool ok = false;
    aci_InModifyBracket([&](outcome&) { ok = aci_Workaround::SplitEdgeAtVertex(e, v, &made); });
    ASSERT_TRUE(ok);
    // One new coedge is reported for each existing one, in the order of k1 and k2.
    ASSERT_EQ(made.count(), 2);
    TCOEDGE* n1 = static_cast<TCOEDGE*>(made[0]);
    TCOEDGE* n2 = static_cast<TCOEDGE*>(made[1]);
    EDGE* piece = n1->edge();
    EXPECT_TRUE(is_TEDGE(piece));
    // The old edge keeps its start and now ends at v, and the piece takes the rest. The range 0 to
    // 10 is cut at 4 into 0 to 4 and 4 to 10.
    EXPECT_EQ(e->end(), v);
    EXPECT_EQ(piece->start(), v);
    EXPECT_EQ(e->param_range().start_pt(), 0);
    EXPECT_EQ(e->param_range().end_pt(), 4);
    EXPECT_EQ(piece->param_range().start_pt(), 4);
    EXPECT_EQ(piece->param_range().end_pt(), 10);
    // On the reversed side the old edge's part 0 to 4 becomes -4 to 0 and the piece's part 4 to 10
    // becomes -10 to -4, so the piece is passed first.
    EXPECT_EQ(k2->tparam_range().start_pt(), -4);
    EXPECT_EQ(k2->tparam_range().end_pt(), 0);
    EXPECT_EQ(n2->tparam_range().start_pt(), -10);
    EXPECT_EQ(n2->tparam_range().end_pt(), -4);
    EXPECT_EQ(n1->partner(), n2);
    EXPECT_EQ(n2->partner(), n1);
    EXPECT_EQ(k1->next(), n1);   // forward: the piece follows
    EXPECT_EQ(n2->next(), k2);   // reversed: the piece comes first
    // Both edges meet at v, but only the piece is entered in its links.
    EXPECT_EQ(v->count_edges(), 1);
    EXPECT_EQ(v->edge(0), piece);

    // A reversed edge split at curve parameter -4 uses t = 4 in its own sense.
    EDGE* r = new EDGE(V(0, 0, 0), V(10, 0, 0), new STRAIGHT(SPAposition(0, 0, 0), SPAunit_vector(-1, 0, 0)),
                       REVERSED);
    // The split works through the coedges, so the edge needs one; the edge without a coedge below
    // is refused.
    new COEDGE(r, FORWARD);
    ASSERT_EQ(r->param_range().start_pt(), 0);
    VERTEX* w = V(4, 0, 0);
    aci_InModifyBracket([&](outcome&) { aci_Workaround::SplitEdgeAtVertex(r, w, nullptr); });
    EXPECT_NEAR(r->param_range().end_pt(), 4, 1e-12);
    EXPECT_NEAR(r->coedge()->next()->edge()->param_range().start_pt(), 4, 1e-12);

    // An edge without a coedge is refused and left alone.
    EDGE* bare = Line(SPAposition(0, 0, 0), SPAposition(1, 0, 0));
    VERTEX* oldEnd = bare->end();
    aci_InModifyBracket([&](outcome&) { ok = aci_Workaround::SplitEdgeAtVertex(bare, V(0.5, 0, 0), nullptr); });
    EXPECT_FALSE(ok);
    EXPECT_EQ(bare->end(), oldEnd);
}

TEST_F(EdgeOps, SplittingTheLastEdgeOfAnOpenWireAndFixingTheWireBody) {
    const SPAposition pts[3] = {SPAposition(0, 0, 0), SPAposition(1, 0, 0), SPAposition(1, 1, 0)};
    BODY* body = nullptr;
    ASSERT_TRUE(api_make_wire(nullptr, 3, pts, body).ok());
    // Depending on how the wire body was built, the wire hangs on the body itself or on a shell
    // under a lump, so both places are looked at.
    WIRE* wire = body->wire() ? body->wire() : body->lump()->shell()->wire();
    ASSERT_NE(wire, nullptr);
    COEDGE* first = wire->coedge();
    while (first->previous() && first->previous() != first) first = first->previous();
    COEDGE* last = first->next();
    // An open wire ends in a coedge whose next is itself. The walk back above uses the same rule
    // for the first coedge and also stops at a null link.
    ASSERT_EQ(last->next(), last);
    ENTITY_LIST made;
    aci_InModifyBracket(
        [&](outcome&) { aci_Workaround::SplitEdgeAtVertex(last->edge(), V(1, 0.5, 0), &made); });
    // An edge of a wire has a single coedge here, so the split reports one new one.
    ASSERT_EQ(made.count(), 1);
    COEDGE* n = static_cast<COEDGE*>(made[0]);
    EXPECT_EQ(last->next(), n);
    // The self link must move from the old last coedge to the new one. If it stayed behind, a walk
    // along the wire would stop before the new piece.
    EXPECT_EQ(n->next(), n);   // the new end of the wire
    EXPECT_EQ(n->wire(), last->wire());

    // There is something to repair only when the wire hangs directly on the body. The same wire
    // then moves beneath a lump and shell, and its pointer to the shell is set to match.
    if (body->wire()) {
        aci_fix_wire_body_bug(body);
        EXPECT_EQ(body->wire(), nullptr);
        ASSERT_NE(body->lump(), nullptr);
        EXPECT_EQ(body->lump()->shell()->wire(), wire);
        EXPECT_EQ(wire->shell(), body->lump()->shell());
    }
    BODY* block = kernel_fixtures::make_cuboid(1, 1, 1);
    LUMP* lump = block->lump();
    aci_fix_wire_body_bug(block);
    // A solid block already has its lump, so the repair must leave it as it is and add no wire.
    EXPECT_EQ(block->lump(), lump);
    EXPECT_EQ(lump->shell()->wire(), nullptr);
}

TEST_F(EdgeOps, VertexQueries) {
    BODY* block = kernel_fixtures::make_cuboid(2, 2, 2);
    ENTITY_LIST vertices;
    api_get_vertices(block, vertices);
    VERTEX* corner = static_cast<VERTEX*>(vertices[0]);
    EXPECT_EQ(aci_Vertex::CountCircuits(corner), 3);
    // Circuits are numbered from 1, so with three of them both 0 and 4 are out of range and give
    // null.
    EXPECT_EQ(aci_Vertex::GetCoedgeOnCircuit(corner, 0), nullptr);
    EXPECT_EQ(aci_Vertex::GetCoedgeOnCircuit(corner, 4), nullptr);
    EXPECT_NE(aci_Vertex::GetCoedgeOnCircuit(corner, 3), nullptr);

    // Angles: straight on, a right-angled corner, one edge twice.
    const SPAposition pts[4] = {SPAposition(0, 0, 0), SPAposition(1, 0, 0), SPAposition(2, 0, 0),
                                SPAposition(2, 1, 0)};
    BODY* wire = nullptr;
    ASSERT_TRUE(api_make_wire(nullptr, 4, pts, wire).ok());
    std::vector<COEDGE*> cs = CoedgesOf(wire);
    ASSERT_EQ(cs.size(), 3u);
    double angle = -1;
    // The angle is the change of direction from one edge to the next and not the angle between
    // them at the vertex: two edges in line give 0, and the turn from x to y gives pi/2.
    EXPECT_TRUE(aci_Vertex::GetAngleBetweenEdges(cs[1]->start(), cs[1], cs[0], &angle));
    EXPECT_NEAR(angle, 0.0, 1e-9);
    EXPECT_TRUE(aci_Vertex::GetAngleBetweenEdges(cs[2]->start(), cs[2], cs[1], &angle));
    EXPECT_NEAR(angle, kPi / 2, 1e-9);
    // The same coedge given twice answers false, but the output is still set to 0.
    EXPECT_FALSE(aci_Vertex::GetAngleBetweenEdges(cs[1]->start(), cs[1], cs[1], &angle));
    EXPECT_EQ(angle, 0);
    EXPECT_EQ(aci_Vertex::GetFaceHostingVertex(cs[1]->start()), nullptr);

    // A cylinder whose end circles carry one vertex each: each end loop is a separation loop.
    BODY* cyl = kernel_fixtures::make_cylinder(1, 2);
    FACE* side = kernel_fixtures::first_face_of_type(cyl, CONE_TYPE);
    int found = 0;
    for (LOOP* l = side->loop(); l; l = l->next()) {
        VERTEX* v = l->start()->start();
        ENTITY_LIST loops;
        aci_DynArray<int> kinds;
        ASSERT_TRUE(aci_Vertex::GetSeparationLoops(v, loops, kinds));
        // The loops and their kinds are parallel lists, so the position of the loop in the first
        // is the index into the second.
        ASSERT_TRUE(loops.lookup(l) >= 0);
        EXPECT_EQ(kinds[loops.lookup(l)], static_cast<int>(loop_v_separation));
        ++found;
    }
    EXPECT_EQ(found, 2);
    aci_DynArray<int> noKinds;
    EXPECT_FALSE(aci_Vertex::GetSeparationLoops(corner, vertices, noKinds));

    // Pruning: the corner lists its three edges, all of one fan; only the first stays.
    ASSERT_EQ(corner->count_edges(), 3);
    EDGE* kept = corner->edge(0);
    EDGE* other = corner->edge(1);
    // Links that can be reached from one another around the vertex are reduced to the first, so
    // the order in which the corner lists its edges decides which one is kept.
    aci_Vertex::PruneEdgeLinks(corner);
    EXPECT_EQ(corner->count_edges(), 1);
    EXPECT_EQ(corner->edge(0), kept);
    // A replacement succeeds only while the old edge is still listed. After this call kept is gone
    // from the links, so the second attempt answers false.
    EXPECT_TRUE(aci_Vertex::ReplaceEdgeLink(corner, kept, other));
    EXPECT_EQ(corner->edge(0), other);
    EXPECT_FALSE(aci_Vertex::ReplaceEdgeLink(corner, kept, nullptr));
}

TEST_F(EdgeOps, CurveRelations) {
    BODY* block = kernel_fixtures::make_cuboid(2, 2, 2);
    COEDGE* c = CoedgesOf(block)[0];
    EXPECT_TRUE(aci_Coedge::SameCurve(c, c->partner()));

    COEDGE* a = new COEDGE(Line(SPAposition(0, 0, 0), SPAposition(1, 0, 0)), FORWARD);
    // The two edges lie apart on the x axis, 0 to 1 and 3 to 5, and run in opposite directions.
    // Lying on the same line is enough for them to count as the same curve.
    COEDGE* b = new COEDGE(Line(SPAposition(5, 0, 0), SPAposition(3, 0, 0)), FORWARD);
    COEDGE* parallel = new COEDGE(Line(SPAposition(0, 1, 0), SPAposition(1, 1, 0)), FORWARD);
    EXPECT_TRUE(aci_Coedge::SameCurve(a, b));
    EXPECT_FALSE(aci_Coedge::SameCurve(a, parallel));

    // Interpolated curves: a kink between two straight B-splines; a smooth cut through one.
    auto splineCoedge = [](bs3_curve bs) {
        EDGE* e = nullptr;
        EXPECT_TRUE(api_mk_ed_bs3_curve(bs, e).ok());
        bs3_curve_delete(bs);
        return new COEDGE(e, FORWARD);
    };
    COEDGE* k1 = splineCoedge(bs3_curve_line(SPAposition(0, 0, 0), SPAposition(1, 0, 0)));
    COEDGE* k2 = splineCoedge(bs3_curve_line(SPAposition(1, 0, 0), SPAposition(2, 1, 0)));
    k1->set_next(k2);
    // The two curves touch at (1,0,0), but the direction turns there by 45 degrees, so being
    // neighbours does not make them one curve.
    EXPECT_FALSE(aci_Coedge::SameCurve(k1, k2));
    EDGE* whole = Spline(8);
    const bs3_curve bs = static_cast<const intcurve&>(whole->geometry()->equation()).cur();
    const SPAinterval r = bs3_curve_range(bs);
    const double mid = 0.5 * (r.start_pt() + r.end_pt());
    COEDGE* s1 = splineCoedge(bs3_curve_subset(bs, SPAinterval(r.start_pt(), mid)));
    COEDGE* s2 = splineCoedge(bs3_curve_subset(bs, SPAinterval(mid, r.end_pt())));
    EXPECT_FALSE(aci_Coedge::SameCurve(s1, s2));   // not neighbours in a loop
    // The halves are linked into a ring of two. The same pair was refused just before, so for
    // interpolated curves the link between neighbours is part of the condition.
    s2->set_next(s1);
    s1->set_next(s2);
    EXPECT_TRUE(aci_Coedge::SameCurve(s1, s2));

    // Revolved circles.
    auto circle = [](SPAposition centre, double ratio) {
        EDGE* e = nullptr;
        EXPECT_TRUE(
            api_mk_ed_ellipse(centre, SPAunit_vector(0, 0, 1), SPAvector(5, 0, 0), ratio, 0, 2 * kPi, e).ok());
        return new COEDGE(e, FORWARD);
    };
    const cax_Vector z{0, 0, 1};
    const cax_Point origin{0, 0, 0};
    // A circle counts as revolved when its centre lies on the axis, at any height, here z = 3.
    // Moving the centre 5 off the axis breaks this, and so does a ratio of 0.5, which makes an
    // ellipse.
    EXPECT_TRUE(aci_Edge::IsRevolved(circle(SPAposition(0, 0, 3), 1.0), z, origin));
    EXPECT_FALSE(aci_Edge::IsRevolved(circle(SPAposition(5, 0, 0), 1.0), z, origin));
    EXPECT_FALSE(aci_Edge::IsRevolved(circle(SPAposition(0, 0, 3), 0.5), z, origin));

    // The circle between a cylinder's side and its cap is not a seam.
    BODY* cyl = kernel_fixtures::make_cylinder(1, 2);
    FACE* side = kernel_fixtures::first_face_of_type(cyl, CONE_TYPE);
    EXPECT_FALSE(aci_Coedge::IsSeam(side->loop()->start()));
}

TEST_F(EdgeOps, FaceAnglesFeatureSelectionAndWireNumbers) {
    BODY* block = kernel_fixtures::make_cuboid(2, 2, 2);
    COEDGE* c = CoedgesOf(block)[0];
    double angle = -1;
    EXPECT_TRUE(aci_Coedge::GetApproxAngleBetweenFaces(c, c->partner(), &angle));
    EXPECT_NEAR(angle, kPi / 2, 1e-9);
    // The two coedges follow each other in one loop and are not partners across an edge, so there
    // is no pair of faces to compare: the answer is false and the angle 0.
    EXPECT_FALSE(aci_Coedge::GetApproxAngleBetweenFaces(c, c->next(), &angle));
    EXPECT_EQ(angle, 0);

    const SPAposition square[5] = {SPAposition(0, 0, 0), SPAposition(1, 0, 0), SPAposition(1, 1, 0),
                                   SPAposition(0, 1, 0), SPAposition(0, 0, 0)};
    BODY* wire = nullptr;
    ASSERT_TRUE(api_make_wire(nullptr, 5, square, wire).ok());
    COEDGE* start = CoedgesOf(wire)[0];
    const ENTITY_LIST anything;
    struct Row {
        double limit;
        // The corners of the square turn by pi/2. A limit of 0.5 stops at the start edge, a limit
        // equal to the turn still passes, and a larger one adds nothing, since the walk does not
        // take an edge twice.
        int count;
    } rows[] = {{0.5, 1}, {kPi / 2, 4}, {3.0, 4}};
    for (const Row& r : rows) {
        ENTITY_LIST out;
        aci_Edge::SelectEdgeByFeatAngle(start, r.limit, out, anything);
        EXPECT_EQ(out.count(), r.count) << r.limit;
        EXPECT_EQ(out[0], start);
    }
    // Straight on, and folding back along the same line: both taken at a small limit.
    for (const SPAposition third : {SPAposition(2, 0, 0), SPAposition(0.5, 0, 0)}) {
        const SPAposition pts[3] = {SPAposition(0, 0, 0), SPAposition(1, 0, 0), third};
        BODY* w = nullptr;
        ASSERT_TRUE(api_make_wire(nullptr, 3, pts, w).ok());
        ENTITY_LIST out;
        aci_Edge::SelectEdgeByFeatAngle(CoedgesOf(w)[0], 0.1, out, anything);
        EXPECT_EQ(out.count(), 2);
    }

    ENTITY* marked = CoedgesOf(block)[1]->edge();
    // An entity without a mark reports 0.
    EXPECT_EQ(aci_Coedge::GetWireNumber(marked), 0);
    aci_Coedge::SetWireNumber(marked, 7);
    // Setting a number again adds a second mark and does not change the first. Reading therefore
    // still gives 7, and the list of marks has two entries.
    aci_Coedge::SetWireNumber(marked, 9);
    new aci_BoolMark(marked, 0, 3, 4);   // not a wire-number mark
    // The number is the value at index 1 of the first mark, and the unrelated mark added just
    // above must not get in its way.
    EXPECT_EQ(aci_Coedge::GetWireNumber(marked), aci_BoolMark::First(marked)->GetValue(1));
    EXPECT_EQ(aci_Coedge::GetWireNumber(marked), 7);
    ENTITY_LIST marks;
    EXPECT_EQ(aci_Coedge::GetWireNumberMarks(marked, marks), 2);
}

}  // namespace

}  // namespace CAE_TEST_FILE
