// Arcs, circles and construction circles: construction, sweep and sense, points and tangents,
// display polylines, kernel edges, duplicates, definition states and the solver's view of them.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "aci/impl/aci_caxEdge.h"
#include "aci/impl/aci_caxEdgeBuild.h"
#include "app/gsl/gsl_Util.h"
#include "app/mem/mem_Alloc.h"
#include "skc/impl/skc_Callbacks.h"
#include "skc/impl/skc_DimRad.h"
#include "skc/impl/skc_Functions.h"
#include "skc_fixture.h"

namespace CAE_TEST_FILE {

using namespace skc_test;

namespace {

constexpr double kPi = std::numbers::pi;

double EdgeLength(cax_EDGE* edge) {
    double length = -1.0;
    if (edge) {
        cax_Edge_GetLength(edge, &length);
        cax_Edge_Delete(edge);
        mem_Free(edge);
    }
    return length;
}

std::vector<double> Polyline(const skc_Geom& g, const skc_Sketch& s) {
    std::vector<double> points(3 * static_cast<std::size_t>(g.NmrDisplayPoints()) + 3, -99.0);
    const int n = g.GetDisplayPoints(points.data(), s);
    EXPECT_LE(n, 3 * g.NmrDisplayPoints());
    EXPECT_EQ(points[static_cast<std::size_t>(n)], -99.0) << "written beyond the answer";
    points.resize(static_cast<std::size_t>(n));
    return points;
}

}  // namespace

TEST(SkcArc, ConstructionSenseAndSweep) {
    skc_Sketch s;
    skc_Vertex* c = AddVertex(s, 0, 0);
    skc_Vertex* a = AddVertex(s, 5, 0);
    skc_Vertex* b = AddVertex(s, 0, 3);
    // The end vertex is moved onto the circle along the ray from the centre.
    skc_Arc* arc = AddCurve(s, new skc_Arc(*a, *b, *c, skc_ArcType::CENTERSTARTEND, true));
    EXPECT_TRUE(b->Coords().IsOn(gsl_Point(0, 5, 0)));
    EXPECT_TRUE(b->GetMovedFlag());
    EXPECT_TRUE(arc->IsOK());
    EXPECT_NEAR(arc->SweepAngle(), kPi / 2, 1e-12);
    EXPECT_NEAR(arc->Length(), 5 * kPi / 2, 1e-12);
    EXPECT_FALSE(arc->IsClockWise());
    EXPECT_TRUE(arc->IsCenterVertex(c));
    EXPECT_NEAR(arc->SmallestSize(), 5.0, 1e-12);
    arc->Reverse();  // the other way round: three quarters
    EXPECT_TRUE(arc->IsClockWise());
    EXPECT_NEAR(arc->SweepAngle(), 3 * kPi / 2, 1e-12);
    arc->Reverse();

    // A line and the arc sharing vertex a, found in either order.
    skc_Vertex* far = AddVertex(s, 9, -4);
    skc_Line* l = AddLine(s, far, a);
    EXPECT_EQ(skc_GetCommonVertex(l, arc, &s), a);
    EXPECT_EQ(skc_GetCommonVertex(arc, l, &s), a);

    // Three points: the circumcentre; the sense follows only the side of vertex 3.
    skc_Vertex* p = AddVertex(s, -5, 0);
    skc_Vertex* q = AddVertex(s, 5, 0);
    skc_Vertex* top = AddVertex(s, 0, 5);
    skc_Vertex* bottom = AddVertex(s, 0, -5);
    skc_Arc over(*p, *q, *top, skc_ArcType::THREEPOINTSARC, true);
    skc_Arc under(*p, *q, *bottom, skc_ArcType::THREEPOINTSARC, true);
    EXPECT_TRUE(over.Center().IsOn(gsl_Point(0, 0, 0)));
    EXPECT_TRUE(over.IsClockWise());
    EXPECT_FALSE(under.IsClockWise());
    over.Reverse();
    EXPECT_TRUE(over.IsClockWise());
    EXPECT_NEAR(over.SweepAngle(), kPi, 1e-12);
    EXPECT_FALSE(over.IsCenterVertex(top));
    skc_Vertex* mid = AddVertex(s, 1, 0);
    skc_Arc flat(*p, *q, *mid, skc_ArcType::THREEPOINTSARC, true);
    EXPECT_FALSE(flat.IsOK());

    // A copy keeps ids and sense, not the vertices.
    std::unique_ptr<skc_Geom> copy(arc->Clone());
    EXPECT_EQ(copy->ConstGetVertex(0), nullptr);
    copy->RecoverPointersFromIds(s);
    EXPECT_EQ(copy->ConstGetVertex(2), c);
}

TEST(SkcArc, ClosedArcsAndDegeneracy) {
    skc_Sketch s;
    skc_Vertex* c = AddVertex(s, 1, 1);
    skc_Vertex* a = AddVertex(s, 4, 1);
    skc_Arc full(*a, *a, *c, skc_ArcType::CENTERSTARTEND, true);
    EXPECT_NEAR(full.SweepAngle(), 2 * kPi, 1e-12);
    EXPECT_FALSE(full.IsDegenerate());
    const std::vector<double> points = Polyline(full, s);
    EXPECT_TRUE(points.size() == 3 * 73 || points.size() == 3 * 74) << points.size();

    skc_Vertex* tiny = AddVertex(s, 1 + 0.1 * gsl_Util::GetTolerance(), 1);
    skc_Arc dot(*tiny, *tiny, *c, skc_ArcType::CENTERSTARTEND, true);
    EXPECT_TRUE(dot.IsDegenerate());

    skc_Vertex* b = AddVertex(s, 1, 4);
    skc_Arc quarter(*a, *b, *c, skc_ArcType::CENTERSTARTEND, true);
    EXPECT_FALSE(quarter.IsDegenerate());
    const std::vector<double> q = Polyline(quarter, s);
    // 36 equal steps; rounding may leave one more point just short of the end.
    ASSERT_TRUE(q.size() == 3u * 37u || q.size() == 3u * 38u) << q.size();
    EXPECT_EQ(q[0], 4.0);
    EXPECT_EQ(q[1], 1.0);
    EXPECT_EQ(q[q.size() - 3], 1.0);
    EXPECT_EQ(q[q.size() - 2], 4.0);
    for (std::size_t i = 0; i < q.size(); i += 3)
        EXPECT_NEAR(std::hypot(q[i] - 1, q[i + 1] - 1), 3.0, 1e-12) << i / 3;
    // A three-quarter sweep: one point per 5 degrees plus the end.
    skc_Arc rest(*b, *a, *c, skc_ArcType::CENTERSTARTEND, true);
    const std::size_t restSize = Polyline(rest, s).size();
    EXPECT_TRUE(restSize == 3u * 55u || restSize == 3u * 56u) << restSize;
}

TEST(SkcArc, PointsTangentsAndMidPoints) {
    skc_Sketch s;
    skc_Vertex* c = AddVertex(s, 0, 0);
    skc_Vertex* a = AddVertex(s, 5, 0);
    skc_Vertex* b = AddVertex(s, 0, 5);
    skc_Arc arc(*a, *b, *c, skc_ArcType::CENTERSTARTEND, true);
    EXPECT_TRUE(arc.IsPointOn(gsl_Point(5 * std::cos(0.3), 5 * std::sin(0.3), 0)));
    EXPECT_FALSE(arc.IsPointOn(gsl_Point(-5, 0, 0)));
    EXPECT_FALSE(arc.IsPointOn(gsl_Point(4, 0.1, 0)));

    gsl_Vector t;
    ASSERT_TRUE(arc.GetTangentAt(a->Coords(), t));  // out of the arc at the start
    EXPECT_TRUE(t.IsOn(gsl_Vector(0, 1, 0)) && t.StoredY() < 0) << t;
    ASSERT_TRUE(arc.GetTangentAt(b->Coords(), t));  // along the travel at the end
    EXPECT_LT(t.StoredX(), -0.99) << t;
    EXPECT_FALSE(arc.GetTangentAt(c->Coords(), t));

    const gsl_Point m = arc.GetMidPoint();
    EXPECT_NEAR(m.X(), 5 / std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(m.Y(), 5 / std::sqrt(2.0), 1e-12);
    gsl_Point p;
    double angle = kPi;  // off the arc: replaced by the middle angle
    arc.PointAtAngle(p, angle, false);
    EXPECT_NEAR(angle, kPi / 4, 1e-12);
    angle = 0.2;
    arc.PointAtAngle(p, angle, false);
    EXPECT_EQ(angle, 0.2);

    // A half arc whose chord passes through the centre: the middle of the sweep.
    skc_Vertex* w = AddVertex(s, -5, 0);
    skc_Arc half(*a, *w, *c, skc_ArcType::CENTERSTARTEND, true);
    EXPECT_TRUE(half.GetMidPoint().IsOn(gsl_Point(0, 5, 0)));

    bool anticlockwise = false;
    const gsl_Point centre =
        skc_Arc::GetCenterUsingTwoPointsAndTangent(gsl_Point(5, 0, 0), gsl_Point(0, 5, 0), gsl_Vector(0, 2, 0), anticlockwise);
    EXPECT_TRUE(centre.IsOn(gsl_Point(0, 0, 0))) << centre;
    EXPECT_TRUE(anticlockwise);
    skc_Arc::GetCenterUsingTwoPointsAndTangent(gsl_Point(5, 0, 0), gsl_Point(0, -5, 0), gsl_Vector(0, -2, 0), anticlockwise);
    EXPECT_FALSE(anticlockwise);
    EXPECT_TRUE(skc_Arc::GetEndPointUsingCenterAndStart(gsl_Point(1, 1, 0), gsl_Point(4, 1, 0), gsl_Point(1, 9, 0))
                    .IsOn(gsl_Point(1, 4, 0)));
}

TEST(SkcArc, KernelEdgesAndExtensions) {
    skc_Sketch s;
    skc_Vertex* c = AddVertex(s, 0, 0);
    skc_Vertex* a = AddVertex(s, 2, 0);
    skc_Vertex* b = AddVertex(s, 0, 2);
    skc_Arc arc(*a, *b, *c, skc_ArcType::CENTERSTARTEND, false);  // clockwise: three quarters
    EXPECT_NEAR(EdgeLength(arc.MakeEdge(0)), 2 * 3 * kPi / 2, 1e-9);
    gsl_Vector n;
    double start = 0, end = 0;
    ASSERT_TRUE(arc.EdgeAngles(2, n, start, end));
    EXPECT_GT(start, end);
    EXPECT_LT(n.StoredZ(), 0.0);
    // The kernel layer takes the start above the end as the whole circle.
    EXPECT_NEAR(EdgeLength(arc.MakeEdge(2)), 4 * kPi, 1e-9);
    EXPECT_NEAR(EdgeLength(arc.MakeEdge(1)), 4 * kPi, 1e-9);
    // The same clockwise arc drawn through a third point: the start lies above the end about -z
    // and the edge still runs the three quarters.
    skc_Vertex* third = AddVertex(s, -2, 0);
    skc_Arc through(*a, *b, *third, skc_ArcType::THREEPOINTSARC, true);
    EXPECT_NEAR(EdgeLength(through.MakeEdge(0)), 3 * kPi, 1e-9);
    EXPECT_NEAR(through.Length(), 3 * kPi, 1e-9);

    skc_Circle circle(*c, *a);
    EXPECT_NEAR(EdgeLength(circle.MakeEdge(3)), 4 * kPi, 1e-9);
    skc_Arc copy(arc);  // no vertices: no edge
    EXPECT_EQ(copy.MakeEdge(0), nullptr);
}

TEST(SkcArc, Duplicates) {
    skc_Sketch s;
    skc_Vertex* c = AddVertex(s, 0, 0);
    skc_Vertex* a = AddVertex(s, 3, 0);
    skc_Vertex* b = AddVertex(s, 0, 3);
    skc_Arc ab(*a, *b, *c, skc_ArcType::CENTERSTARTEND, true);
    skc_Arc ba(*b, *a, *c, skc_ArcType::CENTERSTARTEND, false);
    skc_Arc baSame(*b, *a, *c, skc_ArcType::CENTERSTARTEND, true);
    skc_Arc abAgain(*a, *b, *c, skc_ArcType::CENTERSTARTEND, true);
    EXPECT_EQ(ab.CompareDuplicate(ba), 1);
    EXPECT_EQ(ab.CompareDuplicate(baSame), 0);
    EXPECT_EQ(ab.CompareDuplicate(abAgain), 1);
    skc_Circle circle(*c, *a);
    EXPECT_EQ(ab.CompareDuplicate(circle), 0);
}

TEST(SkcCircle, GeometryStatesAndConstructionCircles) {
    skc_Sketch s;
    skc_Vertex* c = AddVertex(s, 1, 2);
    skc_Vertex* a = AddVertex(s, 1, 5);
    skc_Circle circle(*c, *a);
    EXPECT_TRUE(circle.IsOK());
    EXPECT_EQ(circle.Radius(), 3.0);
    EXPECT_NEAR(circle.StartAngle(), kPi / 2, 1e-12);
    EXPECT_TRUE(circle.GetMidPoint().IsOn(gsl_Point(1, -1, 0)));
    EXPECT_EQ(circle.GetVertex(0), a);
    EXPECT_EQ(circle.GetVertex(1), c);
    EXPECT_EQ(circle.NearestEndVertex(gsl_Point(100, 100, 0)), a);
    gsl_Vector t;
    ASSERT_TRUE(circle.GetTangentAt(gsl_Point(4, 2, 0), t));  // clockwise
    EXPECT_TRUE(t.IsOn(gsl_Vector(0, -1, 0)) && t.StoredY() < 0);
    const std::vector<double> points = Polyline(circle, s);
    EXPECT_TRUE(points.size() == 3 * 72 || points.size() == 3 * 73) << points.size();
    EXPECT_EQ(points[0], points[points.size() - 3]);
    EXPECT_EQ(points[1], points[points.size() - 2]);

    // Well defined with an under-defined start vertex, not with an over-defined one.
    circle.SetStatus(skc_Status::WD);
    c->SetStatus(skc_Status::WD);
    a->SetStatus(skc_Status::UD);
    EXPECT_TRUE(circle.IsWellDefined());
    a->SetStatus(skc_Status::OD);
    EXPECT_FALSE(circle.IsWellDefined());
    EXPECT_TRUE(circle.IsOverDefined());

    skc_Vertex* near = AddVertex(s, 1, 2 + 0.5 * gsl_Util::GetTolerance());
    skc_Circle small(*c, *near);
    EXPECT_FALSE(small.IsOK());
    EXPECT_TRUE(small.IsDegenerate());

    skc_ConstructionCircle cc(gsl_Point(0, 0, 7), gsl_Point(0, 2, 7));
    EXPECT_EQ(cc.GetDrawType(), skc_DrawType::CONS);
    EXPECT_EQ(cc.GetStartPoint().Z(), 0.0);
    cc.SetRadius(5.0);
    EXPECT_TRUE(cc.GetStartPoint().IsOn(gsl_Point(0, 5, 0)));
    EXPECT_NEAR(cc.Length(), 10 * kPi, 1e-12);
}

TEST(SkcCircle, SolverSlots) {
    skc_Sketch s;
    DCM_frustum_functions t{};
    DCM_enquire_frustum_functions(s.GetDcmSystem(), &t);
    skc_FillFrustumFunctions(t);
    skc_Vertex* c = AddVertex(s, 2, 0);
    skc_Vertex* a = AddVertex(s, 5, 0);
    skc_Vertex* b = AddVertex(s, 2, 3);
    skc_Arc* arc = AddCurve(s, new skc_Arc(*a, *b, *c, skc_ArcType::CENTERSTARTEND, true));
    skc_Circle* circle = AddCurve(s, new skc_Circle(*c, *b));
    skc_ConstructionCircle* cc = AddCurve(s, new skc_ConstructionCircle(gsl_Point(1, 1, 0), gsl_Point(2, 1, 0)));
    for (skc_Geom* g : std::initializer_list<skc_Geom*>{arc, circle, cc}) {
        EXPECT_EQ(reinterpret_cast<DCM_g_kind_fn>(t.slot[0])(static_cast<skc_Entity*>(g)), 2);
        double out[2] = {0, 0};
        reinterpret_cast<DCM_g_point_fn>(t.slot[4])(out, static_cast<skc_Entity*>(g));
        gsl_Point centre;
        ASSERT_TRUE(g->SolverCentre(centre));
        EXPECT_EQ(out[0], centre.X());
        EXPECT_EQ(reinterpret_cast<DCM_g_double_fn>(t.slot[5])(static_cast<skc_Entity*>(g)), g->SolverRadius());
        // Only the construction circle takes a radius from the solver.
        reinterpret_cast<DCM_g_set_double_fn>(t.slot[27])(4.0, static_cast<skc_Entity*>(g));
    }
    EXPECT_EQ(arc->Radius(), 3.0);
    EXPECT_EQ(circle->Radius(), 3.0);
    EXPECT_EQ(cc->Radius(), 4.0);
    EXPECT_TRUE(cc->GetMovedFlag());

    // A circle held by its centre and start vertex solves and drags as a circle.
    Constrain(s, new skc_Constraint(c, skc_ConstraintType::FIXED));
    Constrain(s, c, circle, skc_ConstraintType::CONCENTRIC, true);
    Constrain(s, b, circle, skc_ConstraintType::COINCIDENT, true);
    ASSERT_TRUE(s.Evaluate(skc_FullEvaluation));
    ASSERT_TRUE(s.DynamicEvaluate({b->GetID()}, skc_Vertex::TypeId(), {gsl_Vector(0, 1, 0)}));
    EXPECT_NEAR(circle->Radius(), 4.0, 1e-6);
    EXPECT_TRUE(c->Coords().IsOn(gsl_Point(2, 0, 0)));

    // A radius dimension resizes it at the next evaluation, through the start vertex.
    auto* radius = new skc_DimRad(*circle, gsl_Point(9, 9, 0), skc_DimRadDimType::RADIUS, false);
    ASSERT_TRUE(s.AddDimension(radius));
    ASSERT_TRUE(radius->AddToDcm(s));
    radius->SetValue(1.5);
    EXPECT_NEAR(circle->Radius(), 4.0, 1e-6);
    ASSERT_TRUE(s.Evaluate(skc_FullEvaluation));
    EXPECT_NEAR(circle->Radius(), 1.5, 1e-9);
    EXPECT_NEAR(b->Coords().GetDistance(c->Coords()), 1.5, 1e-9);
    EXPECT_TRUE(c->Coords().IsOn(gsl_Point(2, 0, 0)));
}

}  // namespace CAE_TEST_FILE
