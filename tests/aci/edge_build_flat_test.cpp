// Flat interface of edge construction: trimming an edge between two points, B-splines from
// control points and cut to an edge's range, control points, sorting edges into wires, and the
// call depth after a failed split.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_caxEdgeBuild.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/entity_list.h"
#include "kernel/geom/geom_curve.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/topology.h"

namespace CAE_TEST_FILE {

namespace {

// The modeller is started once for the whole suite, and each test builds its own edges. The flat
// calls return 0 on success and another value when they refuse, and several of them may put a
// different edge into the handle they are given.
class EdgeBuildFlat : public ::testing::Test {
protected:
    static void SetUpTestSuite() { kernel_fixtures::start_modeller(); }
};

// Measures the straight distance between the points, not each coordinate, and a distance equal to
// tol no longer counts as near.
bool Near(const SPAposition& a, const SPAposition& b, double tol = 1e-6) { return (a - b).len() < tol; }

// A full unit circle about z that starts and ends at (1, 0, 0), so its one vertex lies there and
// its length is 2 pi. EXPECT does not stop on failure, so the result may then be null.
EDGE* Circle() {
    EDGE* e = nullptr;
    EXPECT_TRUE(
        api_mk_ed_ellipse(SPAposition(0, 0, 0), SPAunit_vector(0, 0, 1), SPAvector(1, 0, 0), 1.0, 0.0, 2 * M_PI, e).ok());
    return e;
}

EDGE* Line(const SPAposition& a, const SPAposition& b) {
    EDGE* e = nullptr;
    EXPECT_TRUE(api_mk_ed_line(a, b, e).ok());
    return e;
}

// The position at a fraction of the edge's parameter range.
SPAposition At(const EDGE* e, double f) {
    // Fraction 0 is the start of the edge and 1 its end, in the edge's own direction.
    const double t = e->start_param() + f * (e->end_param() - e->start_param());
    // The parameters of a reversed edge are the negated ones of its curve, so t must change sign
    // before the curve is evaluated. Without this, a reversed edge would give points off its own
    // range.
    return e->geometry()->equation().eval_position(e->sense() == REVERSED ? -t : t);
}

TEST_F(EdgeBuildFlat, TrimEdgeTable) {
    // Closed circle, A on the closing vertex, B a quarter round: split at B, trimmed at A.
    {
        cax_EDGE h{Circle()};
        // A and B divide the circle into two arcs, and the third point chooses between them. (0,
        // -1, 0) lies on the long way round, so the quarter from A to B is dropped.
        cax_Point a{1, 0, 0}, b{0, 1, 0}, keep{0, -1, 0};
        EXPECT_EQ(cax_Edge_TrimEdge(&h, &a, &b, &keep), 0);
        ASSERT_NE(h.edge, nullptr);
        // The full 2 pi less the quarter of pi / 2 leaves 1.5 pi.
        EXPECT_NEAR(h.edge->length(), 1.5 * M_PI, 1e-6);
        // Either direction is accepted, as only the arc matters and not which end it starts from.
        const bool ends = (Near(h.edge->start_pos(), SPAposition(1, 0, 0)) && Near(h.edge->end_pos(), SPAposition(0, 1, 0))) ||
                          (Near(h.edge->end_pos(), SPAposition(1, 0, 0)) && Near(h.edge->start_pos(), SPAposition(0, 1, 0)));
        EXPECT_TRUE(ends);
    }
    // Both ends on the closing vertex: refused, the edge left as it was.
    {
        // The raw pointer is kept beside the handle so that the test can see whether the call put
        // another edge into h.
        EDGE* c = Circle();
        cax_EDGE h{c};
        cax_Point a{1, 0, 0}, keep{0, -1, 0};
        EXPECT_EQ(cax_Edge_TrimEdge(&h, &a, &a, &keep), 1);
        EXPECT_EQ(h.edge, c);
        EXPECT_NEAR(c->length(), 2 * M_PI, 1e-6);
        EXPECT_FALSE(c->is_deleted());
    }
    // Open edge with A and B at its ends: nothing to do.
    {
        EDGE* l = Line(SPAposition(0, 0, 0), SPAposition(4, 0, 0));
        cax_EDGE h{l};
        cax_Point a{0, 0, 0}, b{4, 0, 0}, keep{2, 0, 0};
        EXPECT_EQ(cax_Edge_TrimEdge(&h, &a, &b, &keep), 0);
        // The handle must still hold the same edge, not an equal copy.
        EXPECT_EQ(h.edge, l);
        EXPECT_NEAR(l->length(), 4.0, 1e-9);
    }
    // Open edge cut at both points in place.
    {
        EDGE* l = Line(SPAposition(0, 0, 0), SPAposition(4, 0, 0));
        cax_EDGE h{l};
        cax_Point a{1, 0, 0}, b{3, 0, 0}, keep{2, 0, 0};
        EXPECT_EQ(cax_Edge_TrimEdge(&h, &a, &b, &keep), 0);
        // An open edge is shortened itself, so pointers to it held elsewhere stay usable. From x =
        // 1 to x = 3 leaves length 2.
        EXPECT_EQ(h.edge, l);
        EXPECT_NEAR(l->length(), 2.0, 1e-9);
    }
}

TEST_F(EdgeBuildFlat, PeriodicControlPointsDropTheWrapAround) {
    // Seven distinct points and the first three repeated: ten, with seventeen knots.
    std::vector<cax_Point> pts;
    // z rises by 0.1 per point, so the curve is not planar and points taken in a wrong order would
    // change its shape.
    for (int i = 0; i < 7; ++i) pts.push_back(cax_Point{std::cos(2 * M_PI * i / 7), std::sin(2 * M_PI * i / 7), 0.1 * i});
    // A periodic cubic repeats as many points as its degree, here three, to close smoothly.
    for (int i = 0; i < 3; ++i) pts.push_back(pts[static_cast<std::size_t>(i)]);
    std::vector<cax_Point*> pp;
    // The pointers are taken only after pts is complete, since further growth could move its
    // elements and leave them dangling.
    for (cax_Point& p : pts) pp.push_back(&p);
    std::vector<double> weights(10, 1.0), knots;
    for (int i = 0; i < 17; ++i) knots.push_back(i);
    cax_EDGE out{nullptr};
    ASSERT_EQ(cax_Edge_CreateSplineFromControlPoints(3, 0, 0, 1, 10, pp.data(), weights.data(), 1e-6, 17, knots.data(),
                                                     1e-9, 3, &out),
              0);
    ASSERT_NE(out.edge, nullptr);
    // The same curve as the periodic constructor of the 7 points and knots 3 to 13.
    std::vector<SPAposition> seven;
    for (int i = 0; i < 7; ++i) seven.emplace_back(pts[i].x, pts[i].y, pts[i].z);
    // Skipping three knots at each end of 0 to 16 leaves 3 to 13, that is 17 - 6 = 11 knots. No
    // weights are given, which matches the weights of 1.0 passed to the flat call.
    bs3_curve direct = bs3_curve_from_periodic_ctrlpts(3, FALSE, 7, seven.data(), nullptr, 1e-6, 11, knots.data() + 3,
                                                       1e-9, 3);
    ASSERT_NE(direct, nullptr);
    const bs3_curve made = static_cast<const intcurve&>(out.edge->geometry()->equation()).cur();
    // Ten points went in and seven are stored, so the three repeated ones were dropped.
    EXPECT_EQ(bs3_curve_num_ctlpts(made), 7);
    const SPAinterval r = bs3_curve_range(direct);
    for (double f : {0.0, 0.3, 0.77}) {
        // Both curves are evaluated at the same t, so the parameters have to agree as well as the
        // shape.
        const double t = r.start_pt() + f * (r.end_pt() - r.start_pt());
        EXPECT_TRUE(Near(bs3_curve_position(t, made), bs3_curve_position(t, direct)));
    }
    // Only direct is deleted, because the test created it; made belongs to the curve of the edge.
    bs3_curve_delete(direct);
    // Too few points for the degree: refused before the kernel is asked.
    EXPECT_EQ(cax_Edge_CreateSplineFromControlPoints(3, 0, 0, 1, 3, pp.data(), weights.data(), 1e-6, 5, knots.data(),
                                                     1e-9, 3, &out),
              1);
}

TEST_F(EdgeBuildFlat, SubsetAndControlPoints) {
    std::vector<SPAposition> pts;
    for (int i = 0; i <= 6; ++i) pts.emplace_back(i, std::sin(0.7 * i), 0.0);
    EDGE* whole = nullptr;
    ASSERT_TRUE(api_mk_ed_cubic(7, pts.data(), SPAvector(), SPAvector(), 0.0, whole).ok());
    cax_EDGE h{whole};
    // The address 1 is only a marker that is never followed. It shows that a refusing call sets
    // the output to null.
    cax_EDGE out{reinterpret_cast<EDGE*>(0x1)};
    // The edge already covers its whole curve, so there is nothing to cut off and the call returns
    // 1.
    EXPECT_EQ(cax_Edge_SubsetSplineCurveToEdgeParamRange(&h, &out), 1);
    EXPECT_EQ(out.edge, nullptr);

    // Edges on the same curve over part of it.
    const bs3_curve bs = static_cast<const intcurve&>(whole->geometry()->equation()).cur();
    const SPAinterval r = bs3_curve_range(bs);
    // Builds an edge between two fractions of the curve's range. It shares the geometry of whole
    // and only its vertices are new, so the curve reaches beyond the edge at both ends, which is
    // the case the call is meant to cut.
    auto part = [&](double f0, double f1) {
        const double t0 = r.start_pt() + f0 * (r.end_pt() - r.start_pt());
        const double t1 = r.start_pt() + f1 * (r.end_pt() - r.start_pt());
        return new EDGE(new VERTEX(new APOINT(bs3_curve_position(t0, bs))),
                        new VERTEX(new APOINT(bs3_curve_position(t1, bs))), whole->geometry(), FORWARD);
    };
    // Dividing by the length of the range makes the edge span 0.0005 in parameter, whatever the
    // range is. So short a piece is refused.
    cax_EDGE tiny{part(0.5, 0.5 + 0.0005 / (r.end_pt() - r.start_pt()))};
    EXPECT_EQ(cax_Edge_SubsetSplineCurveToEdgeParamRange(&tiny, &out), 1);
    cax_EDGE middle{part(0.25, 0.75)};
    ASSERT_EQ(cax_Edge_SubsetSplineCurveToEdgeParamRange(&middle, &out), 0);
    ASSERT_NE(out.edge, nullptr);
    EXPECT_TRUE(Near(out.edge->start_pos(), middle.edge->start_pos()));
    EXPECT_TRUE(Near(out.edge->end_pos(), middle.edge->end_pos()));
    // middle is built FORWARD, so its curve can be evaluated at the mean parameter directly, while
    // At allows for a reversed result. The inner point has 1e-4 to spare, the ends above only
    // 1e-6.
    EXPECT_TRUE(Near(At(out.edge, 0.5), middle.edge->geometry()->equation().eval_position(
                                            0.5 * (middle.edge->start_param() + middle.edge->end_param())),
                     1e-4));

    // Control points: three reals per point, the count must match.
    std::vector<SPAposition> cps;
    bs3_curve_control_points(bs, cps);
    std::vector<double> values;
    for (const SPAposition& p : cps) {
        values.push_back(p.x());
        // Raising every control point by 1 in y moves the whole B-spline by exactly 1 in y, which
        // gives the check below a known answer.
        values.push_back(p.y() + 1.0);
        values.push_back(p.z());
    }
    // The count is in reals and not in points. One less than a multiple of three cannot be split
    // into points and is refused.
    cax_PointArray uneven{static_cast<int>(values.size()) - 1, values.data()};
    EXPECT_EQ(cax_Edge_SetControlPoints(&h, &uneven), 1);
    cax_PointArray array{static_cast<int>(values.size()), values.data()};
    const SPAposition before = whole->geometry()->equation().eval_position(r.start_pt());
    EXPECT_EQ(cax_Edge_SetControlPoints(&h, &array), 0);
    // The curve is fetched anew from the edge, not through bs, which was taken before the points
    // were replaced.
    const SPAposition after = whole->geometry()->equation().eval_position(r.start_pt());
    EXPECT_NEAR(after.y() - before.y(), 1.0, 1e-9);
    // A straight edge has no control points to replace, so even a well-formed array is refused.
    cax_EDGE line{Line(SPAposition(0, 0, 0), SPAposition(1, 0, 0))};
    EXPECT_EQ(cax_Edge_SetControlPoints(&line, &array), 1);
}

TEST_F(EdgeBuildFlat, SortAndMakeWiresAndFailedSplit) {
    // Taken in this order the corners form a bow tie: the edges from (0, 0) to (2, 2) and from (2,
    // 0) to (0, 2) cross at (1, 1), although neither has a vertex there.
    const SPAposition p[4] = {SPAposition(0, 0, 0), SPAposition(2, 2, 0), SPAposition(2, 0, 0), SPAposition(0, 2, 0)};
    cax_ENTITY_LIST edges = cax_CreateEntityList(4);
    for (int i = 0; i < 4; ++i) edges.items[i] = Line(p[i], p[(i + 1) % 4]);
    int count = -7;
    cax_ENTITY_LIST out{nullptr, 0};
    // Only the last argument differs between the two calls. With 1 the crossing loop is answered
    // with 3 and neither count nor out is touched; with 0 the same four edges become one wire.
    EXPECT_EQ(cax_Edge_SortAndMakeWires(&edges, &count, &out, 1, 1), 3);
    EXPECT_EQ(out.items, nullptr);
    EXPECT_EQ(count, -7);
    EXPECT_EQ(cax_Edge_SortAndMakeWires(&edges, &count, &out, 1, 0), 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(out.count, 1);
    cax_ClearEntityList(&out);
    cax_ClearEntityList(&edges);

    // A split the kernel refuses (an edge without a curve) leaves the depth as it was.
    const int depth = cax_GetApiDepth();
    // The edge has two vertices but a null curve, which gives the kernel nothing to split.
    cax_EDGE edge{new EDGE(new VERTEX(new APOINT(SPAposition(0, 0, 0))), new VERTEX(new APOINT(SPAposition(1, 0, 0))),
                           nullptr)};
    cax_Point middle{0.5, 0, 0};
    cax_ENTITY_LIST pieces{nullptr, 0};
    EXPECT_EQ(cax_Edge_SplitCurves(&edge, &middle, nullptr, &pieces), 1);
    // A depth left raised by the failure would carry over into later calls, so the error path must
    // lower it as well.
    EXPECT_EQ(cax_GetApiDepth(), depth);
    EXPECT_EQ(pieces.items, nullptr);
    cax_EDGE l{Line(SPAposition(0, 0, 0), SPAposition(4, 0, 0))};
    cax_Point mid{2, 0, 0};
    EXPECT_EQ(cax_Edge_SplitCurves(&l, &mid, nullptr, &pieces), 0);
    EXPECT_EQ(pieces.count, 2);
    cax_ClearEntityList(&pieces);
}

TEST_F(EdgeBuildFlat, SplitsOfBodyEdges) {
    BODY* box = kernel_fixtures::make_cuboid(2, 2, 2);
    ENTITY_LIST edges;
    api_get_edges(box, edges);
    EDGE* e = static_cast<EDGE*>(edges[0]);
    const SPAposition s = e->start_pos(), t = e->end_pos();
    // A quarter of the way along, so the two pieces differ in length and neither end is hit.
    const SPAposition m = s + 0.25 * (t - s);
    cax_EDGE h{e};
    cax_Point at{m.x(), m.y(), m.z()};
    // The coedge is taken before the split. Afterwards the handle must hold the edge this coedge
    // then refers to.
    COEDGE* c = e->coedge();
    ASSERT_EQ(cax_Edge_SplitAtPoint(&h, &at), 0);
    EXPECT_EQ(h.edge, c->edge());
    // edges was filled before the split and does not follow it, so the box is asked again; one
    // split adds exactly one edge.
    EXPECT_EQ(static_cast<int>(edges.iteration_count()) + 1, [&] {
        ENTITY_LIST now;
        api_get_edges(box, now);
        return now.iteration_count();
    }());
    cax_Point off{50, 50, 50};
    EXPECT_EQ(cax_Edge_SplitAtPoint(&h, &off), 1);

    // Every listed coedge split at half its length; the list holds coedges afterwards too.
    ENTITY_LIST others;
    api_get_edges(box, others);
    cax_ENTITY_LIST list = cax_CreateEntityList(2);
    // The items are entities without a fixed type. This call expects coedges in them, not edges.
    list.items[0] = static_cast<EDGE*>(others[2])->coedge();
    list.items[1] = static_cast<EDGE*>(others[3])->coedge();
    // The length is read before the split, because the edge may be shortened by it.
    const double before = static_cast<EDGE*>(others[2])->length();
    EXPECT_EQ(cax_Edge_SplitAtParam(&list, 0.5), 0);
    EXPECT_NEAR(static_cast<COEDGE*>(list.items[0])->edge()->length(), before / 2, 1e-9);
    EXPECT_TRUE(is_COEDGE(list.items[1]));
    // The parameter is a fraction of the edge, so 1.5 lies beyond its end and is refused.
    EXPECT_EQ(cax_Edge_SplitAtParam(&list, 1.5), 1);
    cax_ClearEntityList(&list);
}

TEST_F(EdgeBuildFlat, CopyConvertAndProject) {
    EDGE* l = Line(SPAposition(0, 0, 1), SPAposition(3, 0, 1));
    cax_EDGE h{l};
    cax_EDGE copy{nullptr};
    // The second argument 1 reverses the copy, which therefore starts at (3, 0, 1), where the
    // original ends.
    EXPECT_EQ(cax_Edge_Copy(&h, 1, &copy), 0);
    ASSERT_NE(copy.edge, nullptr);
    EXPECT_TRUE(Near(copy.edge->start_pos(), SPAposition(3, 0, 1)));
    EXPECT_EQ(cax_Edge_ConvertToSpline(&copy), 0);
    // The conversion keeps the edge in the handle usable and gives it a spline curve, even where
    // the shape is a straight line.
    EXPECT_EQ(copy.edge->geometry()->equation().type(), intcurve_type);
    cax_Point origin{0, 0, 0};
    cax_Vector z{0, 0, 1};
    cax_EDGE projected{reinterpret_cast<EDGE*>(0x1)};
    // The plane passes through the origin with normal z, so the edge at height 1 must land at
    // height 0. The result is an edge of its own, and copy still has to be deleted.
    EXPECT_EQ(cax_Edge_ProjectToPlane(&copy, &origin, &z, nullptr, nullptr, &projected), 0);
    ASSERT_NE(projected.edge, nullptr);
    EXPECT_NEAR(projected.edge->start_pos().z(), 0.0, 1e-9);
    EXPECT_EQ(cax_Edge_Delete(&copy), 0);
    // The handle keeps its pointer after the deletion, so a caller must not take a non-null edge
    // as a sign that it is still alive.
    EXPECT_TRUE(copy.edge->is_deleted());
}

}  // namespace

}  // namespace CAE_TEST_FILE
