// The angle a coedge subtends, which the subdivider's strategies weigh: straight and planar
// coedges, the points of a curved face's triangulation, and every coedge of a face.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/gsl/gsl_Vector.h"
#include "as2/impl/as2_AutoSubdivider2D.h"
#include "as2_debug_level.h"
#include "as2_measure_sheets.h"
#include "dtr/impl/dtr_DelPoint.h"
#include "dtr/impl/dtr_SegLink.h"
#include "dtr/impl/dtr_Triang2D.h"
#include "fixtures/gml_plain_model.h"
#include "fixtures/mes_reason.h"
#include "fixtures/mut_face_bodies.h"
#include "gml/debug_capture.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"

namespace CAE_TEST_FILE {

using as2_measures::ArcSheet;
using as2_measures::Sheet;
using as2_measures::Subdivider;

// ---- subtended angle of an edge -------------------------------------------------------------------

namespace {

using mes_reason::Reason;

using Capture = DebugCapture;

// The first coedge of the face's first loop of the curve kind, or null.
const gml_CoedgeGI* CoedgeOfType(const gml_FaceGI* face, int type) {
    const gml_CoedgeGI* c = face->LoopFirstCoedge(1);
    for (int k = 0; c && k < face->LoopCoedgeCount(1); ++k, c = c->Next())
        if (c->Type() == type) return c;
    return nullptr;
}

// A non-planar face of a kernel surface fixture with its subdivider; the point sequence of a
// coedge can be replaced by chosen triangulation points, so that how its points bend is known.
struct CurvedFace {
    explicit CurvedFace(int which) {
        mut_test::Start();
        model = gml_fixtures::PlainModelOf(cax_BODY{mut_test::SurfaceFace(which)});
        if (model) face = gml_fixtures::FacesOf(*model).front();
    }
    dtr_Triang2D* DDT() { return sub.GetFaceDDT(face); }
    // Ends of the coedge's sequence and a point on the face's side of it: the middle point of
    // the opposite coedge of the four-sided face.
    void Points(const gml_CoedgeGI* c, int& first, int& last, int& inner) {
        dtr_SegLink* segment = DDT()->EdgeSegment(c);
        first = segment->DelPt(0);
        last = segment->DelPt(segment->NoPtsOnEdge() - 1);
        dtr_SegLink* opposite = DDT()->EdgeSegment(c->Next()->Next());
        inner = opposite ? opposite->DelPt(opposite->NoPtsOnEdge() / 2) : -1;
    }
    void Replace(const gml_CoedgeGI* c, const std::vector<int>& positions) {
        int* copy = new int[positions.size()];
        std::copy(positions.begin(), positions.end(), copy);
        DDT()->EdgeSegment(c)->ReplaceContents(copy, static_cast<int>(positions.size()),
                                               static_cast<int>(positions.size()));
    }
    // The angle (degrees) at point a between the directions to c and to b, in the virtual plane.
    double AngleAt(int a, int b, int c) {
        const dtr_DelPoint* pa = DDT()->GetDPoint(a);
        const dtr_DelPoint* pb = DDT()->GetDPoint(b);
        const dtr_DelPoint* pc = DDT()->GetDPoint(c);
        const gsl_Vector ac(pc->x(true) - pa->x(true), pc->y(true) - pa->y(true), 0);
        const gsl_Vector ab(pb->x(true) - pa->x(true), pb->y(true) - pa->y(true), 0);
        return ac.AngleWith(ab) * 180.0 / M_PI;
    }
    std::unique_ptr<gml_GeometricModel> model;
    gml_FaceGI* face = nullptr;
    Subdivider sub;
};

}  // namespace

TEST(As2SubtendedAngle, StraightAndPlanarCoedges) {
    Sheet convex = ArcSheet(true), concave = ArcSheet(false);
    ASSERT_TRUE(convex.face && concave.face);
    const gml_CoedgeGI* out = CoedgeOfType(convex.face, 2);
    const gml_CoedgeGI* in = CoedgeOfType(concave.face, 2);
    const gml_CoedgeGI* straight = CoedgeOfType(convex.face, 1);
    ASSERT_TRUE(out && in && straight);
    CurvedFace cylinder(0);
    ASSERT_TRUE(cylinder.face);
    ASSERT_NE(cylinder.face->Type(), 1);
    const gml_CoedgeGI* ruling = CoedgeOfType(cylinder.face, 1);
    ASSERT_TRUE(ruling);
    struct Case {
        Subdivider& sub;
        const gml_CoedgeGI* coedge;
        const gml_FaceGI* face;
        double limit;
        bool within;
        double angle;
    } cases[] = {
        {convex.sub, straight, convex.face, -1.0, true, 0.0},      // straight: 0, any limit
        {cylinder.sub, ruling, cylinder.face, -1.0, true, 0.0},    // ... on any face
        {convex.sub, out, convex.face, 100.0, true, 90.0},        // convex arc within the limit
        {convex.sub, out, convex.face, 80.0, false, 90.0},        // ... and beyond it
        {concave.sub, in, concave.face, -1.0, true, 90.0},        // concave: any limit
    };
    for (const Case& c : cases) {
        double angle = -7.0;
        EXPECT_EQ(c.sub.EdgeSubtendedAngle(c.coedge, c.face, c.limit, angle), c.within) << c.limit;
        EXPECT_NEAR(angle, c.angle, 1e-6) << c.limit;
    }
}

TEST(As2SubtendedAngle, OnTheTriangulationOfACurvedFace) {
    // Circle coedges of a cylinder patch: a middle point bending into the face returns at the
    // sign test; bending away, the angle is four times the one at the first point.
    CurvedFace cylinder(0);
    ASSERT_TRUE(cylinder.face);
    const gml_CoedgeGI* circle = CoedgeOfType(cylinder.face, 2);
    ASSERT_TRUE(circle);
    int a = 0, c = 0, x = 0;
    cylinder.Points(circle, a, c, x);
    ASSERT_GE(x, 0);
    As2DebugLevel debug(2);
    {
        cylinder.Replace(circle, {a, x, x, c});
        Capture capture;
        double angle = -1;
        EXPECT_TRUE(cylinder.sub.EdgeSubtendedAngle(circle, cylinder.face, -1.0, angle));
        EXPECT_EQ(angle, 0.0);
        EXPECT_EQ(capture.Text(), "");
    }
    {
        cylinder.Replace(circle, {c, x, x, a});
        Capture capture;
        double angle = -1;
        const double expected = 4.0 * cylinder.AngleAt(c, x, a);
        ASSERT_GT(expected, 1.0);
        EXPECT_FALSE(cylinder.sub.EdgeSubtendedAngle(circle, cylinder.face, expected - 0.5, angle));
        EXPECT_NEAR(angle, expected, 1e-9);
        EXPECT_TRUE(cylinder.sub.EdgeSubtendedAngle(circle, cylinder.face, expected + 0.5, angle));
        EXPECT_NE(capture.Text().find("Angle subtended by edge (parametric angle)"), std::string::npos);
    }

    // Spline coedges of an elliptic cylinder: the inner points bending away count, the first and
    // the last inner point three times, the others twice.
    CurvedFace elliptic(2);
    ASSERT_TRUE(elliptic.face);
    const gml_CoedgeGI* spline = CoedgeOfType(elliptic.face, 3);
    ASSERT_TRUE(spline);
    elliptic.Points(spline, a, c, x);
    ASSERT_GE(x, 0);
    double angle = -1;
    elliptic.Replace(spline, {c, x, a});
    EXPECT_TRUE(elliptic.sub.EdgeSubtendedAngle(spline, elliptic.face, 1e9, angle));
    EXPECT_NEAR(angle, 3.0 * elliptic.AngleAt(c, x, a), 1e-9);
    elliptic.Replace(spline, {a, x, c});
    EXPECT_TRUE(elliptic.sub.EdgeSubtendedAngle(spline, elliptic.face, -1.0, angle));
    EXPECT_EQ(angle, 0.0);

    // A closed circle (the hole of a sphere patch) that passes the sign test subtends 360
    // degrees and is never within the limit.
    mut_test::Start();
    Sheet holed(cax_BODY{mut_test::SphereWithHole()});
    ASSERT_TRUE(holed.model);
    holed.face = gml_fixtures::FacesOf(*holed.model).front();
    ASSERT_EQ(holed.face->LoopCount(), 2);
    const gml_CoedgeGI* hole = holed.face->LoopFirstCoedge(2);
    ASSERT_TRUE(hole && hole->Type() == 2 && hole->StartVertex() == hole->EndVertex());
    for (double limit : {-1.0, 1e9}) {
        EXPECT_FALSE(holed.sub.EdgeSubtendedAngle(hole, holed.face, limit, angle)) << limit;
        EXPECT_EQ(angle, 360.0);
    }

    // A curved coedge of another face has no points in this triangulation.
    Sheet other = ArcSheet(true);
    ASSERT_TRUE(other.face);
    EXPECT_EQ(Reason([&] { cylinder.sub.EdgeSubtendedAngle(CoedgeOfType(other.face, 2), cylinder.face, 1, angle); }),
              "Error: Data corruption detected, coedge-face mismatch");
}

TEST(As2SubtendedAngle, AllCoedgesOfAFace) {
    Sheet s = ArcSheet(true, true);
    ASSERT_TRUE(s.face);
    const gml_CoedgeGI* bottom = s.CoedgeFrom(0, 0);
    ASSERT_TRUE(bottom);
    ASSERT_EQ(bottom->Type(), 2);
    const gml_CoedgeGI* worst = nullptr;
    // Both arcs fail at 50 degrees: the one of 90 is the worst; at 70 only that one fails.
    EXPECT_FALSE(s.sub.AllCoedgesWithinSubtendedLimit(s.face, 50.0, worst, true));
    EXPECT_EQ(worst, bottom);
    EXPECT_FALSE(s.sub.AllCoedgesWithinSubtendedLimit(s.face, 70.0, worst, true));
    EXPECT_EQ(worst, bottom);
    EXPECT_TRUE(s.sub.AllCoedgesWithinSubtendedLimit(s.face, 100.0, worst, true));
    EXPECT_EQ(worst, nullptr);
    // Without the all-curves flag circles are not tested.
    EXPECT_TRUE(s.sub.AllCoedgesWithinSubtendedLimit(s.face, 50.0, worst, false));
    EXPECT_EQ(worst, nullptr);
}

}  // namespace CAE_TEST_FILE
