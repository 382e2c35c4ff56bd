// Construction operations: covering, curves and wires, checked through the kernel layer's own
// queries (mass properties, areas, checks).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fixtures/kernel_fixtures.h"
#include "kernel/ops_build/ops_build_fixture.h"
#include "kernel/ops_build/ops_build_helpers.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/kernel_attribs.h"
#include "kernel/query/query_api.h"
#include "kernel/ops_build/build_api.h"

namespace CAE_TEST_FILE {

namespace {

using namespace ops_build_test;
using namespace ops_build_fixture;

// --- covering ---------------------------------------------------------------------------------

TEST_F(OpsBuild, CoverCircularWireGivesDiscOfRightArea) {
    // The circle has radius 3, so the disc must measure 9 pi, about 28.27. The tolerance below is
    // a millionth of that figure, which makes the check relative to the size of the face.
    BODY* b = wire_body({circle(SPAposition(1, 2, 3), SPAunit_vector(0, 0, 1), 3.0)});
    ENTITY_LIST faces;
    ASSERT_TRUE(ok(api_cover_wires(b, nullptr, faces)));
    ASSERT_EQ(faces.iteration_count(), 1);
    EXPECT_NEAR(area(faces[0]), kPi * 9.0, 1e-6 * kPi * 9.0);
    // Covering uses the wire up: its edge now bounds the face, so the body that held the wire has
    // a face and no wire left.
    EXPECT_EQ(count_wires(b), 0);
    EXPECT_TRUE(valid(b));
}

TEST_F(OpsBuild, CoverWireOnGivenSurfaceAndRefusesOpenWire) {
    // The square has side 4 and stands at height 2, matching the plane built below; its area of 16
    // is what the face must have.
    BODY* sq = square(4.0, 2.0);
    FACE* f = nullptr;
    plane pl(SPAposition(0, 0, 2), SPAunit_vector(0, 0, 1));
    ASSERT_TRUE(ok(api_cover_wire(wire_of(sq), &pl, f)));
    ASSERT_NE(f, nullptr);
    EXPECT_NEAR(area(f), 16.0, 1e-9);
    // The walk from the face up through shell and lump has to end at the body that was passed in,
    // which shows that the covering is done in place and not in a new body.
    EXPECT_EQ(f->shell()->lump()->body(), sq);

    // Open wire: refused, the wire body is left as it was.
    BODY* open = wire_body({line(SPAposition(0, 0, 0), SPAposition(1, 0, 0)), line(SPAposition(1, 0, 0), SPAposition(1, 1, 0))});
    WIRE* w = wire_of(open);
    FACE* none = nullptr;
    // The outcome is kept instead of only tested for success, because the test wants this
    // particular error and not just any failure.
    outcome r = api_cover_wire(w, nullptr, none);
    EXPECT_EQ(r.error_number(), build_err::NOT_CLOSED);
    // These checks together show that a refusal leaves nothing half done: no face is returned, the
    // body still holds the very same wire object, it has gained no face, and the wire is not
    // marked deleted.
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(wire_of(open), w);
    EXPECT_EQ(count_faces(open), 0);
    EXPECT_FALSE(w->is_deleted());
}

TEST_F(OpsBuild, CoverPlanarWiresNestsHolesAndListsUncovered) {
    ENTITY_LIST in;
    in.add(square(10.0));
    in.add(square(4.0));
    // This single edge runs from x = 20 to x = 21, well clear of both squares around the origin,
    // so it can be neither a boundary nor a hole.
    BODY* open = wire_body({line(SPAposition(20, 0, 0), SPAposition(21, 0, 0))});
    in.add(open);
    BODY* sheet = nullptr;
    ENTITY_LIST uncovered;
    ASSERT_TRUE(ok(api_cover_planar_wires(in, sheet, uncovered, TRUE)));
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(count_faces(sheet), 1);
    EXPECT_NEAR(area(sheet), 100.0 - 16.0, 1e-9);
    // The uncovered list holds the body as it was passed in, not its wire, so a caller can compare
    // the entries with its own inputs.
    ASSERT_EQ(uncovered.iteration_count(), 1);
    EXPECT_EQ(uncovered[0], open);

    // A hole becomes one whichever way round its wire was drawn (a part file's faces bring both).
    for (bool clockwise : {false, true}) {
        SCOPED_TRACE(clockwise ? "hole drawn clockwise" : "hole drawn anticlockwise");
        const SPAposition q[4] = {{-2, -2, 0}, {2, -2, 0}, {2, 2, 0}, {-2, 2, 0}};
        std::vector<EDGE*> ring;
        // Clockwise, i = 0 to 3 gives the sides q0-q3, q3-q2, q2-q1 and q1-q0; anticlockwise it
        // gives q0-q1, q1-q2, q2-q3 and q3-q0. The remainder by 4 is needed in both: without it
        // the first clockwise side and the last anticlockwise one would read q[4], past the end of
        // the array.
        for (int i = 0; i < 4; ++i)
            ring.push_back(clockwise ? line(q[(4 - i) % 4], q[3 - i]) : line(q[i], q[(i + 1) % 4]));
        ENTITY_LIST both;
        both.add(square(10.0));
        both.add(wire_body(ring));
        BODY* holed = nullptr;
        ENTITY_LIST none;
        ASSERT_TRUE(ok(api_cover_planar_wires(both, holed, none, TRUE)));
        ASSERT_NE(holed, nullptr);
        EXPECT_EQ(count_faces(holed), 1);
        EXPECT_NEAR(area(holed), 100.0 - 16.0, 1e-9);
        EXPECT_EQ(none.iteration_count(), 0);
    }

    // Not nested: two separate faces.
    ENTITY_LIST in2;
    in2.add(square(10.0));
    in2.add(square(4.0));
    BODY* sheet2 = nullptr;
    ENTITY_LIST unc2;
    // The small square still lies inside the large one here, so it is the FALSE argument and not
    // the geometry that keeps the two apart.
    ASSERT_TRUE(ok(api_cover_planar_wires(in2, sheet2, unc2, FALSE)));
    EXPECT_EQ(count_faces(sheet2), 2);
}

TEST_F(OpsBuild, CoverCircuitsKeepsEdgesAndMakesFace) {
    // A right triangle with legs 4 and 3, so the face must have area 6.
    SPAposition p[3] = {{0, 0, 0}, {4, 0, 0}, {0, 3, 0}};
    // Edges given out of chain order.
    ENTITY_LIST c;
    // This edge is kept in a variable of its own because its state is looked at again after the
    // covering.
    EDGE* e0 = line(p[0], p[1]);
    c.add(line(p[2], p[0]));
    c.add(e0);
    c.add(line(p[1], p[2]));
    // The call takes one edge list per circuit, as an array of pointers, and the count passed with
    // it must match the array's length.
    ENTITY_LIST* circuits[] = {&c};
    ENTITY_LIST faces;
    ASSERT_TRUE(ok(api_cover_circuits(1, circuits, nullptr, faces)));
    ASSERT_EQ(faces.iteration_count(), 1);
    EXPECT_NEAR(area(faces[0]), 6.0, 1e-9);
    // The input edge outlives the call and has no coedge, so the new face is not bounded by this
    // object; the edge stays free.
    EXPECT_FALSE(e0->is_deleted());
    EXPECT_EQ(e0->coedge(), nullptr);
}

// --- curves ------------------------------------------------------------------------------------

TEST_F(OpsBuild, SplitCurveKeepsGeometry) {
    EDGE* e = line(SPAposition(0, 0, 0), SPAposition(10, 0, 0));
    const SPAposition at(4, 0, 0);
    ENTITY_LIST pieces;
    // The split is given either by a point or by another edge, with null for the one not used.
    // Here the point at x = 4 cuts the length of 10 into 4 and 6.
    ASSERT_TRUE(ok(api_split_curve(e, &at, nullptr, pieces)));
    ASSERT_EQ(pieces.iteration_count(), 2);
    EDGE* a = static_cast<EDGE*>(pieces[0]);
    EDGE* b = static_cast<EDGE*>(pieces[1]);
    // The first piece is the original edge object, shortened in place, so pointers held to it stay
    // usable but now mean the shorter edge. Only the second piece is new.
    EXPECT_EQ(a, e);
    EXPECT_NEAR(a->length(), 4.0, 1e-9);
    EXPECT_NEAR(b->length(), 6.0, 1e-9);
    EXPECT_TRUE(same_point(a->end_pos(), at));
    // This compares vertex pointers, not positions: the pieces must share one vertex, since two
    // vertices at the same place would leave them unconnected.
    EXPECT_EQ(a->end(), b->start());
    EXPECT_TRUE(same_point(b->end_pos(), SPAposition(10, 0, 0)));
    // Splitting narrows the range of each piece and leaves the underlying curve alone, so both
    // must still report the same line.
    EXPECT_TRUE(a->geometry()->equation().same_curve(b->geometry()->equation()));

    // A circle split by a line through its centre: three pieces of a full turn.
    EDGE* c = circle(SPAposition(0, 0, 0), SPAunit_vector(0, 0, 1), 2.0);
    // The line x = 0 meets the circle of radius 2 at (0, 2) and (0, -2).
    EDGE* cut = line(SPAposition(0, -5, 0), SPAposition(0, 5, 0));
    ENTITY_LIST cp;
    ASSERT_TRUE(ok(api_split_curve(c, nullptr, cut, cp)));
    double total = 0;
    for (ENTITY* x : cp) total += static_cast<EDGE*>(x)->length();
    // The count is only bounded from below, as the circle's own start point may or may not divide
    // one of the halves. The summed length of 4 pi is the firm condition: nothing is lost and
    // nothing is covered twice.
    EXPECT_GE(cp.iteration_count(), 2);
    EXPECT_NEAR(total, 4 * kPi, 1e-7);

    // A split point at the end changes nothing.
    EDGE* d = line(SPAposition(0, 0, 0), SPAposition(1, 0, 0));
    const SPAposition end(1, 0, 0);
    ENTITY_LIST dp;
    // Cutting at an existing end would make a piece of no length, so the list has to come back
    // with one edge of unchanged length.
    ASSERT_TRUE(ok(api_split_curve(d, &end, nullptr, dp)));
    EXPECT_EQ(dp.iteration_count(), 1);
    EXPECT_NEAR(d->length(), 1.0, 1e-12);
}

TEST_F(OpsBuild, TrimCurveKeepsPickedSide) {
    struct trim_case {
        SPAposition pick;
        SPAposition start, end;
    } cases[] = {{{1, 0, 0}, {0, 0, 0}, {3, 0, 0}}, {{8, 0, 0}, {3, 0, 0}, {10, 0, 0}}};
    for (const trim_case& tc : cases) {
        // Trimming changes the edge itself, so each case needs a fresh one.
        EDGE* e = line(SPAposition(0, 0, 0), SPAposition(10, 0, 0));
        const SPAposition at(3, 0, 0);
        // The pick point of the ray says which part survives. With the cut at x = 3, a pick at x =
        // 1 keeps 0 to 3 and a pick at x = 8 keeps 3 to 10. The direction runs along z, across the
        // line.
        ASSERT_TRUE(ok(api_trim_curve(entity_with_ray(e, tc.pick, SPAunit_vector(0, 0, -1)), &at, nullptr)));
        EXPECT_TRUE(same_point(e->start_pos(), tc.start));
        EXPECT_TRUE(same_point(e->end_pos(), tc.end));
        // The point still lies on the original line.
        EXPECT_NEAR(e->mid_pos().y(), 0.0, 1e-12);
    }

    // Trimmed by another edge; a trim point off the curve fails and leaves it as it was.
    EDGE* a = line(SPAposition(0, 0, 0), SPAposition(10, 0, 0));
    // This edge crosses the first one at (6, 0, 0). The pick at x = 2 lies before the crossing, so
    // 0 to 6 is kept and the length drops from 10 to 6.
    EDGE* b = line(SPAposition(6, -1, 0), SPAposition(6, 5, 0));
    entity_with_ray by(b, SPAposition(6, 0, 0), SPAunit_vector(0, 0, -1));
    ASSERT_TRUE(ok(api_trim_curve(entity_with_ray(a, SPAposition(2, 0, 0), SPAunit_vector(0, 0, -1)), nullptr, &by)));
    EXPECT_NEAR(a->length(), 6.0, 1e-9);

    EDGE* arc = circle(SPAposition(0, 0, 0), SPAunit_vector(0, 0, 1), 1.0, 0.0, kPi / 2);
    // The point is about 7.07 from the centre of an arc of radius 1, so it cannot be a place to
    // cut. The arc must keep its full quarter turn of pi / 2.
    const SPAposition off(5, 5, 0);
    EXPECT_FALSE(api_trim_curve(entity_with_ray(arc, SPAposition(1, 0, 0), SPAunit_vector(0, 0, -1)), &off, nullptr).ok());
    EXPECT_NEAR(arc->length(), kPi / 2, 1e-9);
}

TEST_F(OpsBuild, TrimTwoCurvesAndFillet) {
    // Both lines overshoot their crossing at the origin by 2. The picks lie on the positive sides,
    // so the short tails go and each length of 12 becomes 10.
    EDGE* a = line(SPAposition(-2, 0, 0), SPAposition(10, 0, 0));
    EDGE* b = line(SPAposition(0, -2, 0), SPAposition(0, 10, 0));
    ASSERT_TRUE(ok(api_trim_2curves(entity_with_ray(a, SPAposition(5, 0, 0), SPAunit_vector(0, 0, 1)),
                                 entity_with_ray(b, SPAposition(0, 5, 0), SPAunit_vector(0, 0, 1)))
                    ));
    EXPECT_TRUE(same_point(a->start_pos(), SPAposition(0, 0, 0)));
    EXPECT_TRUE(same_point(b->start_pos(), SPAposition(0, 0, 0)));
    EXPECT_NEAR(a->length(), 10.0, 1e-9);

    EDGE* c = line(SPAposition(0, 0, 0), SPAposition(10, 0, 0));
    EDGE* d = line(SPAposition(0, 0, 0), SPAposition(0, 10, 0));
    EDGE* f = nullptr;
    ASSERT_TRUE(ok(api_curve_fillet(entity_with_ray(c, SPAposition(5, 0, 0), SPAunit_vector(0, 0, 1)),
                                 entity_with_ray(d, SPAposition(0, 5, 0), SPAunit_vector(0, 0, 1)), 1.0, TRUE, TRUE, f)
                    ));
    ASSERT_NE(f, nullptr);
    EXPECT_NEAR(f->length(), kPi / 2, 1e-6);
    EXPECT_NEAR(c->length(), 9.0, 1e-6);
    EXPECT_NEAR(d->length(), 9.0, 1e-6);
    EDGE* none = nullptr;
    EDGE* p = line(SPAposition(0, 1, 0), SPAposition(10, 1, 0));
    EDGE* q = line(SPAposition(0, 2, 0), SPAposition(10, 2, 0));
    EXPECT_FALSE(api_curve_fillet(entity_with_ray(p, SPAposition(5, 1, 0), SPAunit_vector(0, 0, 1)),
                                  entity_with_ray(q, SPAposition(5, 2, 0), SPAunit_vector(0, 0, 1)), 1.0, TRUE, TRUE, none)
                     .ok());
    EXPECT_EQ(none, nullptr);
    EXPECT_NEAR(p->length(), 10.0, 1e-12);
}

TEST_F(OpsBuild, SplineEdgesProjectionAndEdgeFromCurve) {
    EDGE* arc = circle(SPAposition(0, 0, 0), SPAunit_vector(0, 0, 1), 2.0, 0.0, kPi);
    EDGE* sp = nullptr;
    ASSERT_TRUE(ok(api_edge_to_spline(arc, sp)));
    // The type is checked because a copy that still carried the exact circle would pass every
    // measurement below.
    EXPECT_EQ(sp->geometry()->identity(), INTCURVE_TYPE);
    EXPECT_NEAR(sp->length(), 2 * kPi, 1e-6);
    EXPECT_TRUE(same_point(sp->start_pos(), arc->start_pos(), 1e-7));
    EXPECT_TRUE(same_point(sp->end_pos(), arc->end_pos(), 1e-7));
    // The ends alone prove little: the straight chord of this half circle has the same ends, but
    // its middle is at the centre. Measuring 2 at the middle shows that the spline follows the
    // arc.
    EXPECT_NEAR((sp->mid_pos() - SPAposition(0, 0, 0)).len(), 2.0, 1e-6);

    SPAposition pts[4] = {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}};
    EDGE* cs = nullptr;
    ASSERT_TRUE(ok(api_curve_spline(4, pts, nullptr, nullptr, cs)));
    // The four points are ones the curve must pass through. If they were treated as control
    // points, the inner two would be missed.
    for (const SPAposition& p : pts) EXPECT_TRUE(cs->geometry()->equation().test_point_tol(p, 1e-7));

    // A tilted line projected onto the plane z = 0.
    straight s(SPAposition(0, 0, 5), normalise(SPAvector(1, 0, 1)));
    plane pl(SPAposition(0, 0, 0), SPAunit_vector(0, 0, 1));
    curve* proj = nullptr;
    // The direction has unit length, so the range up to sqrt(2) runs from (0, 0, 5) to (1, 0, 6).
    // Dropped onto z = 0 that is the segment from x = 0 to x = 1.
    ASSERT_TRUE(ok(api_project_curve_to_surface(s, SPAinterval(0, std::sqrt(2.0)), pl, proj)));
    ASSERT_NE(proj, nullptr);
    EDGE* pe = nullptr;
    ASSERT_TRUE(ok(api_make_edge_from_curve(proj, pe)));
    EXPECT_TRUE(same_point(pe->start_pos(), SPAposition(0, 0, 0), 1e-7));
    EXPECT_TRUE(same_point(pe->end_pos(), SPAposition(1, 0, 0), 1e-7));
    // The projection hands back a new curve that the caller has to delete, once the edge has been
    // made from it.
    delete proj;
    // A line parallel to the plane and a quarter circle above it come back as whole curves; the
    // projected range bounds their edges to the projection of the input range.
    {
        straight flat(SPAposition(0, 0, 3), SPAunit_vector(1, 0, 0));
        curve* pl_line = nullptr;
        SPAinterval pr;
        ASSERT_TRUE(ok(api_project_curve_to_surface(flat, SPAinterval(1, 4), pl, pl_line, &pr)));
        EDGE* le = nullptr;
        ASSERT_TRUE(ok(api_make_edge_from_curve(pl_line, le, &pr)));
        EXPECT_TRUE(same_point(le->start_pos(), SPAposition(1, 0, 0), 1e-7));
        EXPECT_TRUE(same_point(le->end_pos(), SPAposition(4, 0, 0), 1e-7));
        delete pl_line;

        ellipse circ(SPAposition(0, 0, 2), SPAunit_vector(0, 0, 1), SPAvector(2, 0, 0), 1.0);
        // The second range starts below zero and so runs across the point where the circle's
        // parameter begins. The projected range must carry straight through it and not jump by a
        // full turn or pick the other half.
        for (const SPAinterval& in : {SPAinterval(0, M_PI / 2), SPAinterval(-M_PI / 2, M_PI / 2)}) {
            curve* pc = nullptr;
            ASSERT_TRUE(ok(api_project_curve_to_surface(circ, in, pl, pc, &pr)));
            EDGE* ce = nullptr;
            ASSERT_TRUE(ok(api_make_edge_from_curve(pc, ce, &pr)));
            // The expected ends come from the input circle itself with z set to 0, so they hold
            // for either range. The length is radius times angle: pi for the first range and 2 pi
            // for the second.
            const SPAposition s0 = circ.eval_position(in.start_pt()), s1 = circ.eval_position(in.end_pt());
            EXPECT_TRUE(same_point(ce->start_pos(), SPAposition(s0.x(), s0.y(), 0), 1e-7));
            EXPECT_TRUE(same_point(ce->end_pos(), SPAposition(s1.x(), s1.y(), 0), 1e-7));
            EXPECT_NEAR(ce->length(), 2.0 * in.length(), 1e-6);
            delete pc;
        }
    }
    // The straight has no ends, so without a range there is nothing to bound an edge. Given 0 to 2
    // along its unit direction, the same curve makes an edge of length 2.
    EDGE* unbounded = nullptr;
    EXPECT_FALSE(api_make_edge_from_curve(&s, unbounded).ok());
    SPAinterval r(0.0, 2.0);
    ASSERT_TRUE(ok(api_make_edge_from_curve(&s, unbounded, &r)));
    EXPECT_NEAR(unbounded->length(), 2.0, 1e-12);
}

TEST_F(OpsBuild, SplineFaceFromControlPoints) {
    // A bilinear-equivalent cubic patch over [0,3] x [0,3] in the plane z = 1.
    const int n = 4;
    std::vector<SPAposition> net;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) net.push_back(SPAposition(i, j, 1.0));
    // With all weights equal the patch is an ordinary polynomial one, and evenly spaced control
    // points make it a flat square of side 3, hence the area of 9 below.
    std::vector<double> w(n * n, 1.0);
    // A cubic with 4 control points needs 4 + 3 + 1 = 8 knots. Repeating each end value four times
    // pins the patch's corners to the corners of the net.
    const double knots[] = {0, 0, 0, 0, 1, 1, 1, 1};
    FACE* f = nullptr;
    ASSERT_TRUE(ok(api_mk_fa_spl_ctrlpts(3, FALSE, 0, 0, n, 3, FALSE, 0, 0, n, net.data(), w.data(), SPAresabs, 8,
                                      knots, 8, knots, SPAresnor, f)
                    ));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->geometry()->identity(), SPLINE_TYPE);
    EXPECT_NEAR(area(f), 9.0, 1e-6);
    FACE* bad = nullptr;
    // The first direction is declared with 7 knots where 8 are needed. The array itself still has
    // 8 entries, so only the stated count is wrong.
    EXPECT_FALSE(api_mk_fa_spl_ctrlpts(3, FALSE, 0, 0, n, 3, FALSE, 0, 0, n, net.data(), w.data(), SPAresabs, 7,
                                       knots, 8, knots, SPAresnor, bad)
                     .ok());
    EXPECT_EQ(bad, nullptr);
}

TEST_F(OpsBuild, CoverCircuitsOnASplineSurfaceTheEdgesLieOn) {
    // Cubic patches over [0,3] x [0,3]: a bowl, and a flat one at z = 1. Edges lying on the patch
    // (its own rim, or a square inside the flat one) are covered on the patch's surface as they
    // are: the face is valid, bounded by those edges, of the area they enclose.
    const int n = 4;
    const double knots[] = {0, 0, 0, 0, 1, 1, 1, 1};
    std::vector<double> w(n * n, 1.0);
    struct cover_case {
        const char* name;
        bool bowl;
        bool rim;   // the patch's own rim, else the inner square [1, 2] x [1, 2]
    };
    for (const cover_case& k : {cover_case{"bowl rim", true, true}, cover_case{"flat rim", false, true},
                                cover_case{"flat inner square", false, false}}) {
        SCOPED_TRACE(k.name);
        std::vector<SPAposition> net;
        // For the bowl, a corner of the net is 0.3 * (2.25 + 2.25) = 1.35 high and an inner point
        // 0.3 * (0.25 + 0.25) = 0.15. The second index runs fastest, as in the net of the test
        // above.
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                net.push_back(SPAposition(i, j, k.bowl ? 0.3 * ((i - 1.5) * (i - 1.5) + (j - 1.5) * (j - 1.5)) : 1.0));
        FACE* patch = nullptr;
        ASSERT_TRUE(ok(api_mk_fa_spl_ctrlpts(3, FALSE, 0, 0, n, 3, FALSE, 0, 0, n, net.data(), w.data(), SPAresabs, 8,
                                          knots, 8, knots, SPAresnor, patch)));
        ENTITY_LIST edges;
        if (k.rim) {
            // These edges already bound the patch's own face, so this case covers edges that are
            // in use elsewhere.
            api_get_edges(patch, edges);
        } else {
            // The square lies at z = 1, which is on the flat patch only; that is why there is no
            // such case for the bowl.
            const SPAposition p[4] = {{1, 1, 1}, {2, 1, 1}, {2, 2, 1}, {1, 2, 1}};
            for (int i = 0; i < 4; ++i) edges.add(line(p[i], p[(i + 1) % 4]));
        }
        ASSERT_EQ(edges.iteration_count(), 4);
        // The bowl's area has no handy closed form, so the patch's own measured area is the
        // reference for the rim. The inner square is simply 1 by 1.
        const double want = k.rim ? area(patch) : 1.0;
        ENTITY_LIST* circuits[] = {&edges};
        ENTITY_LIST faces;
        // Unlike the triangle test, which passes null, this one names the surface the edges lie
        // on. The face must stay on that spline surface even when it is flat and a plane would
        // fit.
        ASSERT_TRUE(ok(api_cover_circuits(1, circuits, &patch->geometry()->equation(), faces)));
        ASSERT_EQ(faces.iteration_count(), 1);
        FACE* f = static_cast<FACE*>(faces[0]);
        EXPECT_EQ(f->geometry()->identity(), SPLINE_TYPE);
        EXPECT_TRUE(valid(get_owning_body(f)));
        EXPECT_NEAR(area(f), want, 1e-6);
        ENTITY_LIST fe;
        api_get_edges(f, fe);
        // Four edges in and four out: none was split, merged or added on the way.
        EXPECT_EQ(fe.iteration_count(), 4);
    }
}

// --- wires ---------------------------------------------------------------------------------------

TEST_F(OpsBuild, BuildWireWithArcAndStraights) {
    // (2,0) -> (0,2) on the circle of radius 2, then straight back through the origin.
    SPAposition pts[3] = {{2, 0, 0}, {0, 2, 0}, {0, 0, 0}};
    ellipse circ(SPAposition(0, 0, 0), SPAunit_vector(0, 0, 1), SPAvector(2, 0, 0));
    // Entry i shapes the side from point i to the next, and the last side leads back to the first
    // point. Null stands for a straight side. The lengths are a quarter of 4 pi, then 2 and 2, so
    // pi + 4 in all.
    curve* curves[3] = {&circ, nullptr, nullptr};
    BODY* b = nullptr;
    ASSERT_TRUE(ok(api_build_wire(nullptr, TRUE, 3, pts, curves, b)));
    ENTITY_LIST edges;
    api_get_edges(b, edges);
    ASSERT_EQ(edges.iteration_count(), 3);
    double len = 0;
    for (ENTITY* e : edges) len += static_cast<EDGE*>(e)->length();
    EXPECT_NEAR(len, kPi + 4.0, 1e-9);
    logical closed = FALSE;
    ASSERT_TRUE(ok(api_closed_wire(b, closed)));
    EXPECT_TRUE(closed);
    // A point off its curve is refused.
    SPAposition off[2] = {{2, 0, 0}, {5, 5, 0}};
    BODY* none = nullptr;
    // An open wire through two points has one side, so only the circle in the first entry matters,
    // and (5, 5) is not on it.
    EXPECT_FALSE(api_build_wire(nullptr, FALSE, 2, off, curves, none).ok());
    EXPECT_EQ(none, nullptr);
}

TEST_F(OpsBuild, CleanWireJoinsCollinearSegments) {
    BODY* b = wire_body({line(SPAposition(0, 0, 0), SPAposition(2, 0, 0)), line(SPAposition(2, 0, 0), SPAposition(5, 0, 0)),
                         line(SPAposition(5, 0, 0), SPAposition(5, 4, 0))});
    // The sides of 2 and 3 lie on one line and become a single side of 5; the corner at (5, 0, 0)
    // must survive. The total stays 9, and it is summed so that the order of the edges does not
    // matter.
    ASSERT_TRUE(ok(api_clean_wire(b)));
    ENTITY_LIST edges;
    api_get_edges(b, edges);
    ASSERT_EQ(edges.iteration_count(), 2);
    EXPECT_NEAR(static_cast<EDGE*>(edges[0])->length() + static_cast<EDGE*>(edges[1])->length(), 9.0, 1e-9);
    ENTITY_LIST chain;
    ASSERT_TRUE(ok(api_wire_to_chain(b, chain)));
    EXPECT_EQ(chain.iteration_count(), 2);
}

TEST_F(OpsBuild, OffsetPlanarWireByLawText) {
    BODY* sq = square(10.0);   // counter-clockwise about +z
    law* l = nullptr;
    char text[64];
    std::snprintf(text, sizeof text, "%f", 1.0);
    ASSERT_TRUE(ok(api_str_to_law(text, &l)));
    struct offset_case {
        sg_gap_type gap;
        double length;
    } cases[] = {{sg_natural, 4 * 8.0}, {sg_arc, 4 * 8.0}};
    // An inward offset by 1 shortens each side from 10 to 8. No gap opens at the corners, so both
    // ways of filling gaps must give the same 32.
    for (const offset_case& oc : cases) {
        BODY* out = nullptr;
        ASSERT_TRUE(ok(api_offset_planar_wire(sq, l, nullptr, SPAunit_vector(0, 0, 1), out, oc.gap, TRUE, FALSE)));
        ENTITY_LIST edges;
        api_get_edges(out, edges);
        double len = 0;
        for (ENTITY* e : edges) len += static_cast<EDGE*>(e)->length();
        EXPECT_NEAR(len, oc.length, 1e-6);
    }
    // Outward (negative) with arcs: sides plus a quarter circle at each corner.
    BODY* out = nullptr;
    // Going outward, each side keeps its length of 10 and the corners open up. Four quarter
    // circles of radius 1 fill them, which adds 2 pi to the 40.
    ASSERT_TRUE(ok(api_offset_planar_wire(sq, -1.0, SPAunit_vector(0, 0, 1), out, sg_arc)));
    ENTITY_LIST edges;
    api_get_edges(out, edges);
    double len = 0;
    for (ENTITY* e : edges) len += static_cast<EDGE*>(e)->length();
    EXPECT_NEAR(len, 40.0 + 2 * kPi, 1e-6);
    // The law serves every pass of the loop above, so it is released only here.
    l->remove();
}

// The side of a wire's offset follows the wire's sense about the given normal: a positive distance
// goes to the left seen from the normal, inside a closed wire counter-clockwise about it and
// outside one clockwise about it; a reversed wire about the same normal goes the other way.
TEST_F(OpsBuild, OffsetSideFollowsTheWireSenseAboutTheNormal) {
    struct side_case {
        const char* name;
        bool reversed;    // the square's corners in clockwise order about +z
        double nz;        // the normal's z
        double distance;
        double min_x;     // of the offset wire's vertices (the square's own is -5)
    } cases[] = {
        {"anticlockwise about +z", false, 1, 1, -4},   {"anticlockwise about -z", false, -1, 1, -6},
        {"clockwise about +z", true, 1, 1, -6},        {"clockwise about -z", true, -1, 1, -4},
        {"negative, anticlockwise about -z", false, -1, -1, -4},
    };
    for (const side_case& c : cases) {
        SCOPED_TRACE(c.name);
        const double h = 5.0;
        SPAposition p[4] = {{-h, -h, 0}, {h, -h, 0}, {h, h, 0}, {-h, h, 0}};
        // Exchanging the second and fourth corners reverses the direction of travel while the
        // start stays at (-5, -5).
        if (c.reversed) std::swap(p[1], p[3]);
        BODY* sq = wire_body({line(p[0], p[1]), line(p[1], p[2]), line(p[2], p[3]), line(p[3], p[0])});
        BODY* out = nullptr;
        // The natural gap type keeps the corners sharp, so the lowest x of the vertices tells the
        // side: -5 + 1 = -4 when the offset goes inward, -5 - 1 = -6 when it goes outward.
        ASSERT_TRUE(ok(api_offset_planar_wire(sq, c.distance, SPAunit_vector(0, 0, c.nz), out, sg_natural)));
        ENTITY_LIST vertices;
        api_get_vertices(out, vertices);
        ASSERT_GT(vertices.iteration_count(), 0);
        double min_x = 1e9;
        for (ENTITY* v : vertices) min_x = std::min(min_x, static_cast<VERTEX*>(v)->geometry()->coords().x());
        EXPECT_NEAR(min_x, c.min_x, 1e-6);
        api_del_entity(out);
        api_del_entity(sq);
    }
    // An open wire along +x: its left is +y seen from +z and -y seen from -z.
    for (const double nz : {1.0, -1.0}) {
        SCOPED_TRACE(nz);
        BODY* w = wire_body({line(SPAposition(0, 0, 0), SPAposition(10, 0, 0))});
        BODY* out = nullptr;
        ASSERT_TRUE(ok(api_offset_planar_wire(w, 1.0, SPAunit_vector(0, 0, nz), out, sg_natural)));
        ENTITY_LIST vertices;
        api_get_vertices(out, vertices);
        // Without this, an empty result would pass, as the loop below would then check nothing.
        ASSERT_GT(vertices.iteration_count(), 0);
        for (ENTITY* v : vertices) EXPECT_NEAR(static_cast<VERTEX*>(v)->geometry()->coords().y(), nz, 1e-9);
        api_del_entity(out);
        api_del_entity(w);
    }
}

TEST_F(OpsBuild, LawTexts) {
    // The cases also fix the grammar: a power binds tighter than a leading minus, so -(3-1)^2 is
    // -4 and not 4, and X means the same as x. A law counts as constant when its text has no
    // variable, even if it needs working out.
    struct law_case {
        const char* text;
        double x;
        double value;
        bool constant;
    } cases[] = {{"1.500000", 7.0, 1.5, true}, {"2*x+1", 3.0, 7.0, false}, {"-(3-1)^2", 0.0, -4.0, true},
                 {"sin(pi/2)*X", 2.0, 2.0, false}, {"sqrt(16)/2", 0.0, 2.0, true}};
    for (const law_case& c : cases) {
        law* l = nullptr;
        ASSERT_TRUE(ok(api_str_to_law(c.text, &l))) << c.text;
        EXPECT_NEAR(l->eval(c.x), c.value, 1e-12) << c.text;
        EXPECT_EQ(l->is_constant(), c.constant) << c.text;
        l->remove();
    }
    // In turn: no text, a missing operand, an unknown function, an unclosed bracket and a stray
    // closing one. The pointer must stay null, so there is no law to release after a failure.
    for (const char* bad : {"", "2*", "foo(1)", "(1", "1)"}) {
        law* l = nullptr;
        EXPECT_FALSE(api_str_to_law(bad, &l).ok()) << bad;
        EXPECT_EQ(l, nullptr);
    }
    // Vector and domain laws hold their parts.
    constant_law* one = new constant_law(1.0);
    vector_law* v = new vector_law(one, one, one);
    domain_law* d = new domain_law(v, SPAinterval(0.0, 1.0));
    // The test gives up its own hold on both inner laws before using the outer one. The evaluation
    // below works only if each law keeps what it was built from; the vector (1, 1, 1) then has
    // length sqrt(3).
    v->remove();
    one->remove();
    EXPECT_NEAR(d->evaluateV(0.5).len(), std::sqrt(3.0), 1e-12);
    d->remove();
}

TEST_F(OpsBuild, HelixRisesByPitchPerTurn) {
    struct helix_case {
        logical right;
        double angle;
    } cases[] = {{TRUE, 2 * kPi}, {FALSE, 3 * kPi}};
    for (const helix_case& hc : cases) {
        EDGE* e = nullptr;
        ASSERT_TRUE(ok(api_edge_spring(SPAposition(0, 0, 0), SPAunit_vector(0, 0, 1), SPAposition(2, 0, 0), hc.right, 1, 5.0,
                                    hc.angle, e)
                        ));
        // One turn rises 5 and one and a half turns rise 7.5. Their lengths are about 13.52 and
        // 20.29.
        const double rise = 5.0 * hc.angle / (2 * kPi);
        EXPECT_TRUE(same_point(e->start_pos(), SPAposition(2, 0, 0), 1e-7));
        const SPAposition end(2 * std::cos(hc.angle), 2 * std::sin(hc.angle) * (hc.right ? 1 : -1), rise);
        EXPECT_TRUE(same_point(e->end_pos(), end, 1e-6));
        // Length of a helix: turns * sqrt((2 pi r)^2 + pitch^2).
        EXPECT_NEAR(e->length(), hc.angle / (2 * kPi) * std::sqrt(std::pow(4 * kPi, 2) + 25.0), 1e-5);
        // A quarter turn in: on the cylinder, at the right height and side.
        const SPAposition q = e->geometry()->equation().eval_position(e->param_range().interpolate(0.25 * 2 * kPi / hc.angle));
        EXPECT_NEAR(std::hypot(q.x(), q.y()), 2.0, 1e-6);
        // Both helices end where y is 0, so their end points are the same for either hand. A
        // quarter turn in, y is 2 or -2, which is where a wrong hand shows.
        EXPECT_GT(q.y() * (hc.right ? 1 : -1), 1.9);
    }
    EDGE* none = nullptr;
    // The start point lies on the axis, which leaves a radius of zero and no helix to build.
    EXPECT_FALSE(api_edge_spring(SPAposition(0, 0, 0), SPAunit_vector(0, 0, 1), SPAposition(0, 0, 3), TRUE, 1, 1.0, kPi, none).ok());
}

}  // namespace

}  // namespace CAE_TEST_FILE
