// Ellipses and elliptical arcs: the axes their constructors derive, the longer axis after an
// edit, closed ellipses, the kernel edge with its polyline, tangents and duplicates, and the
// solver's slots.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "aci/impl/aci_caxEdge.h"
#include "aci/impl/aci_caxEdgeBuild.h"
#include "app/gsl/gsl_Util.h"
#include "app/mem/mem_Alloc.h"
#include "skc/impl/skc_Callbacks.h"
#include "skc/impl/skc_Ellipse.h"
#include "skc_fixture.h"

namespace CAE_TEST_FILE {

using namespace skc_test;

namespace {

constexpr double kPi = std::numbers::pi;

void ExpectVector(const gsl_Vector& v, double x, double y, const char* what) {
    EXPECT_NEAR(v.StoredX(), x, 1e-9) << what << " " << v;
    EXPECT_NEAR(v.StoredY(), y, 1e-9) << what << " " << v;
}

std::vector<double> Polyline(const skc_Geom& g, const skc_Sketch& s) {
    std::vector<double> points(3 * static_cast<std::size_t>(g.NmrDisplayPoints()), 0.0);
    points.resize(static_cast<std::size_t>(g.GetDisplayPoints(points.data(), s)));
    return points;
}

}  // namespace

TEST(SkcEllipse, AxesFromTheThirdPoint) {
    skc_Sketch s;
    skc_Vertex* c = AddVertex(s, 1, 1);
    skc_Vertex* a = AddVertex(s, 5, 4);  // major axis (4, 3)
    skc_Vertex* a2 = AddVertex(s, 5, 4);
    skc_Ellipse half(*c, *a, *a2, a->Coords());
    ExpectVector(half.GetMajorAxis(false), 4, 3, "major");
    ExpectVector(half.GetMinorAxis(false), -1.5, 2, "half, turned a quarter");
    EXPECT_TRUE(half.IsOK());
    EXPECT_FALSE(half.IsClockwise());

    // Any point on the line through p parallel to the major axis gives the same minor axis.
    const gsl_Point p(0, 5, 0);
    skc_Ellipse e1(*c, *a, *a2, p);
    skc_Ellipse e2(*c, *a, *a2, p + gsl_Vector(4, 3, 0) * 2.5);
    ExpectVector(e2.GetMinorAxis(false), e1.GetMinorAxis(false).StoredX(), e1.GetMinorAxis(false).StoredY(), "same");
    EXPECT_NEAR(e1.GetMinorAxis(false).Dot(e1.GetMajorAxis(false)), 0.0, 1e-9);
    EXPECT_NEAR(e1.MinorRadius(), 3.8, 1e-9);  // distance of (0, 5) from the axis line

    // An exactly vertical major axis: the minor axis ends at (p.x, c.y).
    skc_Vertex* up = AddVertex(s, 1, 6);
    skc_Vertex* up2 = AddVertex(s, 1, 6);
    skc_Ellipse vertical(*c, *up, *up2, gsl_Point(3, 9, 0));
    ExpectVector(vertical.GetMinorAxis(false), 2, 0, "vertical");

    // A third point on the axis line: no minor axis, not OK, no edge.
    skc_Ellipse flat(*c, *a, *a2, gsl_Point(9, 7, 0));
    EXPECT_FALSE(flat.IsOK());
    EXPECT_FALSE(flat.HasEdge());
    EXPECT_EQ(flat.Length(), -1.0);
    EXPECT_TRUE(flat.GetMidPoint().IsOn(gsl_Point(0, 0, -1)));
    EXPECT_TRUE(Polyline(flat, s).empty());
}

TEST(SkcEllipse, ClosedEllipseEdgeAndPolyline) {
    skc_Sketch s;
    skc_Vertex* c = AddVertex(s, 0, 0);
    skc_Vertex* a = AddVertex(s, 4, 0);
    skc_Vertex* b = AddVertex(s, 4, 0);
    skc_Ellipse e(*c, *a, *b, gsl_Vector(4, 0, 0), 0.5, false);
    EXPECT_TRUE(e.IsClosed());
    EXPECT_LT(e.SmallestSize(), gsl_Util::GetTolerance());
    EXPECT_FALSE(e.IsDegenerate());
    ASSERT_TRUE(e.HasEdge());
    // Ramanujan's perimeter of the 4 x 2 ellipse.
    const double h = 1.0 / 9.0;
    EXPECT_NEAR(e.Length(), kPi * 6 * (1 + 3 * h / (10 + std::sqrt(4 - 3 * h))), 1e-4);
    const std::vector<double> points = Polyline(e, s);
    ASSERT_EQ(points.size(), 216u);
    for (std::size_t i = 0; i < points.size(); i += 3)
        EXPECT_NEAR(points[i] * points[i] / 16 + points[i + 1] * points[i + 1] / 4, 1.0, 1e-9) << i / 3;
    EXPECT_TRUE(e.GetMidPoint().IsOn(gsl_Point(-4, 0, 0))) << e.GetMidPoint();
    EXPECT_TRUE(e.IsPointOn(gsl_Point(0, 2, 0)));
    EXPECT_FALSE(e.IsPointOn(gsl_Point(0, 3, 0)));

    // The copy has its own edge and no vertices.
    skc_Ellipse copy(e);
    EXPECT_TRUE(copy.HasEdge());
    EXPECT_EQ(copy.GetCenterVertex(), nullptr);
    EXPECT_NEAR(copy.Length(), e.Length(), 1e-12);
}

TEST(SkcEllipse, ArcEndsTangentsAndSense) {
    skc_Sketch s;
    skc_Vertex* c = AddVertex(s, 0, 0);
    skc_Vertex* a = AddVertex(s, 4, 0);
    // The point of parameter 1 on the 4 x 2 ellipse: its polar angle is not 1.
    skc_Vertex* b = AddVertex(s, 4 * std::cos(1.0), 2 * std::sin(1.0));
    skc_Ellipse arc(*c, *a, *b, gsl_Vector(4, 0, 0), 0.5, false);
    EXPECT_FALSE(arc.IsClosed());
    EXPECT_NEAR(arc.SmallestSize(), std::min(2.0, a->Coords().GetDistance(b->Coords())), 1e-12);
    const std::vector<double> points = Polyline(arc, s);
    ASSERT_EQ(points.size(), 216u);
    EXPECT_NEAR(points[0], 4.0, 1e-9);
    EXPECT_NEAR(points[1], 0.0, 1e-9);
    EXPECT_NEAR(points[213], b->Coords().X(), 1e-9);  // the edge ends on the end vertex
    EXPECT_NEAR(points[214], b->Coords().Y(), 1e-9);

    // The tangent at the start points into the arc; elsewhere along the travel.
    gsl_Vector t;
    ASSERT_TRUE(arc.GetTangentAt(a->Coords(), t));
    ExpectVector(t, 0, 1, "start");
    const double u = 0.5;
    ASSERT_TRUE(arc.GetTangentAt(gsl_Point(4 * std::cos(u), 2 * std::sin(u), 0), t));
    const double len = std::hypot(4 * std::sin(u), 2 * std::cos(u));
    ExpectVector(t, -4 * std::sin(u) / len, 2 * std::cos(u) / len, "inside");
    EXPECT_FALSE(arc.GetTangentAt(gsl_Point(0, 2, 0), t));  // on the ellipse, beyond the arc's end
    EXPECT_FALSE(arc.GetTangentAt(gsl_Point(0, 0, 0), t));

    // Clockwise the same ends take the long way round.
    skc_Ellipse other(*c, *a, *b, gsl_Vector(4, 0, 0), 0.5, true);
    EXPECT_GT(other.Length(), 3 * arc.Length());
    ASSERT_TRUE(other.GetTangentAt(a->Coords(), t));
    ExpectVector(t, 0, -1, "clockwise start");
    for (int extension : {1, 2}) {
        cax_EDGE* whole = other.MakeEdge(extension);
        ASSERT_NE(whole, nullptr) << extension;
        double length = 0.0;
        cax_Edge_GetLength(whole, &length);
        EXPECT_NEAR(length, arc.Length() + other.Length(), 1e-6) << extension;
        cax_Edge_Delete(whole);
        mem_Free(whole);
    }
}

TEST(SkcEllipse, LongerAxisAfterAnEditAndDuplicates) {
    skc_Sketch s;
    skc_Vertex* c = AddVertex(s, 0, 0);
    skc_Vertex* a = AddVertex(s, 4, 0);
    skc_Vertex* b = AddVertex(s, 0, 6);
    skc_Ellipse* e = AddCurve(s, new skc_Ellipse(*c, *a, *b, gsl_Vector(4, 0, 0), 0.5, false));
    DCM_frustum_functions t{};
    DCM_enquire_frustum_functions(s.GetDcmSystem(), &t);
    skc_FillFrustumFunctions(t);
    void* entity = static_cast<skc_Entity*>(e);
    EXPECT_EQ(reinterpret_cast<DCM_g_kind_fn>(t.slot[0])(entity), 3);

    // Slot 29 makes the stored minor axis the longer one; the next update rebuilds the edge.
    const double before = e->Length();
    reinterpret_cast<DCM_g_set_double_fn>(t.slot[29])(8.0, entity);
    EXPECT_TRUE(e->GetMovedFlag());
    EXPECT_EQ(e->MinorRadius(), 8.0);
    EXPECT_EQ(e->Length(), before);  // not rebuilt yet
    s.UpdateFromSolver(true);
    EXPECT_GT(e->Length(), before);
    ExpectVector(e->GetMajorAxis(true), 0, 8, "longer is the stored minor");
    ExpectVector(e->GetMinorAxis(true), 4, 0, "shorter is the stored major");
    EXPECT_NEAR(e->RadiusRatio(true), 0.5, 1e-12);
    EXPECT_NEAR(e->RadiusRatio(false), 2.0, 1e-12);
    EXPECT_NEAR(e->StartAngle(), 3 * kPi / 2, 1e-12);  // from the longer axis
    double out[2] = {0, 0};
    reinterpret_cast<DCM_g_point_fn>(t.slot[7])(out, entity);
    EXPECT_EQ(out[0], 1.0);  // the stored major direction still
    EXPECT_EQ(out[1], 0.0);
    EXPECT_EQ(reinterpret_cast<DCM_g_double_fn>(t.slot[8])(entity), 4.0);
    EXPECT_EQ(reinterpret_cast<DCM_g_double_fn>(t.slot[9])(entity), 8.0);
    reinterpret_cast<DCM_g_set_double_fn>(t.slot[28])(3.0, entity);
    EXPECT_EQ(e->MajorRadius(), 3.0);

    // Exchanged ends and the other sense: a duplicate only with equal axes.
    skc_Ellipse back(*c, *b, *a, gsl_Vector(3, 0, 0), 8.0 / 3.0, false);
    back.SetClockwise(true);  // the same axes, traced the other way
    skc_Ellipse same(*c, *a, *b, gsl_Vector(3, 0, 0), 8.0 / 3.0, false);
    skc_Ellipse wider(*c, *b, *a, gsl_Vector(3.5, 0, 0), 8.0 / 3.5, true);
    skc_Ellipse sameSense(*c, *b, *a, gsl_Vector(3, 0, 0), 8.0 / 3.0, false);
    const skc_Ellipse& edited = *e;
    EXPECT_EQ(edited.CompareDuplicate(same), 1);
    EXPECT_EQ(edited.CompareDuplicate(wider), 0);
    EXPECT_EQ(edited.CompareDuplicate(sameSense), 0);
    EXPECT_EQ(edited.CompareDuplicate(back), 1);
}

TEST(SkcEllipse, Degeneracy) {
    skc_Sketch s;
    skc_Vertex* c = AddVertex(s, 0, 0);
    skc_Vertex* a = AddVertex(s, 4, 0);
    skc_Vertex* a2 = AddVertex(s, 4, 1e-12);
    skc_Ellipse open(*c, *a, *a2, gsl_Vector(4, 0, 0), 0.5, false);
    EXPECT_TRUE(open.IsClosed());  // within the tolerance: closed, not degenerate
    EXPECT_FALSE(open.IsDegenerate());
    skc_Vertex* b = AddVertex(s, -4, 0);
    skc_Ellipse thin(*c, *a, *b, gsl_Vector(4, 0, 0), 1e-9, false);
    EXPECT_TRUE(thin.IsDegenerate());
    EXPECT_FALSE(thin.IsOK());
    skc_Ellipse fine(*c, *a, *b, gsl_Vector(4, 0, 0), 0.5, false);
    EXPECT_FALSE(fine.IsDegenerate());
    EXPECT_EQ(fine.NearestEndVertex(gsl_Point(0, 0, 0)), b);  // a tie gives the end
}

}  // namespace CAE_TEST_FILE
