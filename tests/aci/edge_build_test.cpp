// Making and editing edges: copies, trims, splits, splines through points, end tangents and the
// projection of an edge onto a plane.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "aci/impl/aci_BodyServices.h"
#include "aci/impl/aci_BoolMark.h"
#include "aci/impl/aci_Edge.h"
#include "app/mem/mem_Alloc.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/entity_list.h"
#include "kernel/geom/geom_curve.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/ops_build/build_api.h"
#include "kernel/topology.h"

namespace CAE_TEST_FILE {

namespace {

class EdgeBuild : public ::testing::Test {
protected:
    static void SetUpTestSuite() { kernel_fixtures::start_modeller(); }
    void TearDown() override {
        unsetenv("WPJ_TRIM1");
        unsetenv("WPJ_TRIM2");
    }
};

EDGE* Line(const SPAposition& a, const SPAposition& b) {
    EDGE* e = nullptr;
    EXPECT_TRUE(api_mk_ed_line(a, b, e).ok());
    return e;
}

EDGE* Circle(const SPAposition& c, double r) {
    EDGE* e = nullptr;
    EXPECT_TRUE(api_mk_ed_ellipse(c, SPAunit_vector(0, 0, 1), SPAvector(r, 0, 0), 1.0, 0.0, 2 * M_PI, e).ok());
    return e;
}

bool Near(const SPAposition& a, const SPAposition& b, double tol = 1e-6) { return (a - b).len() < tol; }

SPAvector Tangent(EDGE* e, bool atEnd) {
    const double t = atEnd ? e->end_param() : e->start_param();
    SPAvector d = e->geometry()->equation().eval_deriv(t);
    if (e->sense() == REVERSED) d = -d;
    return normalise(d);
}

TEST_F(EdgeBuild, CopyMakesAFreeEdgeWithNewVertices) {
    BODY* box = kernel_fixtures::make_cuboid(2, 4, 6);
    ASSERT_NE(box, nullptr);
    ENTITY_LIST edges;
    api_get_edges(box, edges);
    EDGE* e = static_cast<EDGE*>(edges[0]);
    for (bool reverse : {false, true}) {
        SCOPED_TRACE(reverse);
        EDGE* c = aci_Edge::Copy(e, reverse);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->coedge(), nullptr);
        EXPECT_NE(c->start(), e->start());
        EXPECT_NE(c->end(), e->end());
        EXPECT_TRUE(Near(c->start_pos(), reverse ? e->end_pos() : e->start_pos()));
        EXPECT_TRUE(Near(c->end_pos(), reverse ? e->start_pos() : e->end_pos()));
        EXPECT_TRUE(Near(c->mid_pos(), e->mid_pos()));
        EXPECT_EQ(c->sense(), e->sense());
        aci_Edge::Delete(c);
    }
    EXPECT_FALSE(e->is_deleted());
}

TEST_F(EdgeBuild, IntersectSplitAndEndTangentTable) {
    EDGE* a = Line(SPAposition(-1, 0, 0), SPAposition(1, 0, 0));
    EDGE* b = Line(SPAposition(0, -1, 0), SPAposition(0, 1, 0));
    cax_Point* block = nullptr;
    EXPECT_EQ(aci_Edge::IntersectCurves(a, b, true, &block), 1);
    ASSERT_NE(block, nullptr);
    const double* d = reinterpret_cast<const double*>(block);
    EXPECT_NEAR(d[0], 0.0, 1e-9);
    EXPECT_NEAR(d[1], 0.0, 1e-9);
    EXPECT_NEAR(d[2], 0.0, 1e-9);
    mem_Free(block);

    // A position off the edge: the kernel hands back the unsplit edge, which is no piece.
    ENTITY_LIST pieces;
    const cax_Point outside{5, 0, 0};
    EXPECT_TRUE(aci_Edge::SplitCurve(a, &outside, nullptr, pieces));
    EXPECT_TRUE(pieces.empty());
    EXPECT_FALSE(a->is_deleted());
    // By the crossing edge: two pieces.
    EXPECT_TRUE(aci_Edge::SplitCurve(a, nullptr, b, pieces));
    EXPECT_EQ(pieces.iteration_count(), 2);

    const cax_Vector t =
        aci_Edge::EndTangentFromThreePoints(cax_Point{0, 0, 0}, cax_Point{2, 0, 0}, cax_Point{5, 0, 0});
    EXPECT_NEAR(t.x, 1.0, 1e-12);
    EXPECT_NEAR(t.y, 0.0, 1e-12);
    // On a circle through three points the tangent at the middle one follows the travel.
    const cax_Vector q =
        aci_Edge::EndTangentFromThreePoints(cax_Point{1, 0, 0}, cax_Point{0, 1, 0}, cax_Point{-1, 0, 0});
    EXPECT_NEAR(q.x, -1.0, 1e-9);
    EXPECT_NEAR(q.y, 0.0, 1e-9);
}

TEST_F(EdgeBuild, CreateSplineEndConditions) {
    // Open: no end tangents, the same as the kernel's natural cubic.
    {
        const cax_Point p[3] = {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}};
        const cax_Point* pp[3] = {&p[0], &p[1], &p[2]};
        EDGE* e = nullptr;
        ASSERT_TRUE(aci_Edge::CreateSpline(pp, 3, false, e));
        const SPAposition pos[3] = {SPAposition(0, 0, 0), SPAposition(1, 1, 0), SPAposition(2, 0, 0)};
        EDGE* natural = nullptr;
        ASSERT_TRUE(api_mk_ed_cubic(3, pos, SPAvector(), SPAvector(), 0.0, natural).ok());
        const double t = 0.3 * e->start_param() + 0.7 * e->end_param();
        const double tn = 0.3 * natural->start_param() + 0.7 * natural->end_param();
        EXPECT_TRUE(Near(e->geometry()->equation().eval_position(t), natural->geometry()->equation().eval_position(tn)));
    }
    // Closed square: one unit tangent at both ends, from the circle through the last corner, the
    // first and the second.
    {
        const cax_Point p[5] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}};
        const cax_Point* pp[5] = {&p[0], &p[1], &p[2], &p[3], &p[4]};
        EDGE* e = nullptr;
        ASSERT_TRUE(aci_Edge::CreateSpline(pp, 5, false, e));
        const cax_Vector expected = aci_Edge::EndTangentFromThreePoints(p[3], p[0], p[1]);
        const SPAvector want(expected.x, expected.y, expected.z);
        EXPECT_LT((Tangent(e, false) - want).len(), 1e-6);
        EXPECT_LT((Tangent(e, true) - want).len(), 1e-6);
    }
    // Closed lists with a repeated first point are refused before the kernel is asked.
    {
        const cax_Point p[4] = {{0, 0, 0}, {0, 0, 0}, {1, 1, 0}, {0, 0, 0}};
        const cax_Point* pp[4] = {&p[0], &p[1], &p[2], &p[3]};
        EDGE* e = reinterpret_cast<EDGE*>(0x1);
        EXPECT_FALSE(aci_Edge::CreateSpline(pp, 4, false, e));
        EXPECT_EQ(e, reinterpret_cast<EDGE*>(0x1));
        // Every point on the first: no distinct last point.
        const cax_Point q[3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
        const cax_Point* qq[3] = {&q[0], &q[1], &q[2]};
        EXPECT_FALSE(aci_Edge::CreateSpline(qq, 3, false, e));
        EXPECT_EQ(e, reinterpret_cast<EDGE*>(0x1));
    }
}

TEST_F(EdgeBuild, TrimCurvesChoosesTheKernelTrimByEnvironment) {
    // No meeting: false, both unchanged.
    {
        EDGE* a = Line(SPAposition(-5, 0, 0), SPAposition(5, 0, 0));
        EDGE* b = Line(SPAposition(-5, 3, 0), SPAposition(5, 3, 0));
        EXPECT_FALSE(aci_Edge::TrimCurves(a, cax_Point{-4, 0, 0}, b, cax_Point{0, 3, 0}, 1));
        EXPECT_TRUE(Near(a->start_pos(), SPAposition(-5, 0, 0)) && Near(a->end_pos(), SPAposition(5, 0, 0)));
        EXPECT_TRUE(Near(b->start_pos(), SPAposition(-5, 3, 0)) && Near(b->end_pos(), SPAposition(5, 3, 0)));
    }
    // Two intersections (x = -3 and x = 3): the one nearer pick b is used.
    for (double side : {3.0, -3.0}) {
        SCOPED_TRACE(side);
        EDGE* a = Line(SPAposition(-5, 0, 0), SPAposition(5, 0, 0));
        EDGE* b = Circle(SPAposition(0, 0, 0), 3.0);
        const cax_Point keep{-side * 4.5 / 3.0, 0, 0};
        ASSERT_TRUE(aci_Edge::TrimCurves(a, keep, b, cax_Point{side, 0.2, 0}, 1));
        const SPAposition cut(side, 0, 0);
        EXPECT_TRUE(Near(a->start_pos(), cut) || Near(a->end_pos(), cut));
        EXPECT_NEAR(a->length(), 5.0 + 3.0, 1e-6);
    }
    // WPJ_TRIM1: the curve trim by the second pick; the second edge stays.
    // WPJ_TRIM2 (also together with WPJ_TRIM1): the two-curve trim changes both.
    struct Row {
        bool trim1, trim2, secondChanges;
    } rows[] = {{true, false, false}, {false, true, true}, {true, true, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.trim1 << r.trim2);
        if (r.trim1) setenv("WPJ_TRIM1", "", 1);
        else unsetenv("WPJ_TRIM1");
        if (r.trim2) setenv("WPJ_TRIM2", "1", 1);
        else unsetenv("WPJ_TRIM2");
        EDGE* a = Line(SPAposition(-5, 0, 0), SPAposition(5, 0, 0));
        EDGE* b = Line(SPAposition(1, -5, 0), SPAposition(1, 5, 0));
        aci_Edge::TrimCurves(a, cax_Point{-4, 0, 0}, b, cax_Point{1, 4, 0}, 1);
        EXPECT_NEAR(a->length(), 6.0, 1e-6);
        EXPECT_EQ(std::fabs(b->length() - 10.0) > 1e-6, r.secondChanges);
    }
}

TEST_F(EdgeBuild, ProjectToPlane) {
    const cax_Point origin{0, 0, 0};
    const cax_Vector z{0, 0, 1};
    // A straight spline perpendicular to the plane: no edge, still true.
    {
        EDGE* line = Line(SPAposition(1, 1, 1), SPAposition(1, 1, 5));
        EDGE* spline = nullptr;
        ASSERT_TRUE(api_edge_to_spline(line, spline).ok());
        EDGE* out = reinterpret_cast<EDGE*>(0x1);
        EXPECT_TRUE(aci_Edge::ProjectToPlane(spline, origin, z, nullptr, nullptr, out));
        EXPECT_EQ(out, nullptr);
    }
    // A wavy spline above the plane: a free edge in the plane that passes the check.
    {
        std::vector<SPAposition> pts;
        for (int i = 0; i <= 6; ++i) pts.emplace_back(i, std::sin(0.8 * i), 2.0 + 0.3 * i);
        EDGE* spline = nullptr;
        ASSERT_TRUE(api_mk_ed_cubic(static_cast<int>(pts.size()), pts.data(), SPAvector(), SPAvector(), 0.0, spline).ok());
        EDGE* out = nullptr;
        EXPECT_TRUE(aci_Edge::ProjectToPlane(spline, origin, z, nullptr, nullptr, out));
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out->coedge(), nullptr);
        for (double f : {0.0, 0.25, 0.5, 1.0}) {
            const double t = out->start_param() + f * (out->end_param() - out->start_param());
            EXPECT_NEAR(out->geometry()->equation().eval_position(t).z(), 0.0, 1e-6);
        }
        EXPECT_NEAR(out->start_pos().x(), 0.0, 1e-6);
        EXPECT_NEAR(out->end_pos().x(), 6.0, 1e-6);
    }
}

TEST_F(EdgeBuild, MarkEntitiesPutsBooleanMarks) {
    EDGE* a = Line(SPAposition(0, 0, 0), SPAposition(1, 0, 0));
    EDGE* b = Line(SPAposition(0, 1, 0), SPAposition(1, 1, 0));
    ENTITY* both[2] = {a, b};
    aci_Edge::MarkEntities(both, 2, 7);
    for (ENTITY* e : both) {
        aci_BoolMark* m = aci_BoolMark::First(e);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->GetValue(0), -1);
        EXPECT_EQ(m->GetValue(1), -1);
        EXPECT_EQ(m->GetValue(2), 7);
    }
}

}  // namespace

}  // namespace CAE_TEST_FILE
