// The geometry factory's ellipses, NURBS curves and splines (from points and from kernel edges),
// fillets with their refusals, and offsets.
#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>

#include <gtest/gtest.h>

#include "aci/impl/aci_caxEdgeBuild.h"
#include "app/atr/atr_String.h"
#include "cax/impl/cax_Arrays.h"
#include "cax/impl/cax_GslConvert.h"
#include "cax/impl/cax_Point.h"
#include "skc/impl/skc_Dim.h"
#include "skc/impl/skc_DimFactory.h"
#include "skc/impl/skc_Ellipse.h"
#include "skc/impl/skc_GeomFactory.h"
#include "skc/impl/skc_Nurb.h"
#include "skc_fixture.h"

namespace CAE_TEST_FILE {

using namespace skc_test;

namespace {

// Kind and internal flag ("i") of the constraints from id `from` on, in id order; "a" marks
// constraints made as automatic.
std::string Kinds(const skc_Sketch& s, int from) {
    std::string out;
    for (int id : s.GetConstraintIds(true))
        if (id >= from) {
            const skc_Constraint* c = s.ConstGetConstraint(id);
            out += std::to_string(static_cast<int>(c->GetType())) + (c->IsInternal() ? "i" : "") +
                   (c->IsAutoConstrained() ? "a" : "") + " ";
        }
    return out;
}

std::string K(skc_ConstraintType t) { return std::to_string(static_cast<int>(t)); }

// Everything a refused creation must leave as it was.
struct Snapshot {
    std::vector<int> curves, vertices, constraints, dimensions;
    explicit Snapshot(const skc_Sketch& s) {
        for (int id : s.GetGeomIds(true)) curves.push_back(id);
        for (int id : s.GetConstraintIds(true)) constraints.push_back(id);
        for (int id : s.GetDimensionIds()) dimensions.push_back(id);
        for (int id : s.GetVertexIds()) vertices.push_back(id);
    }
    bool operator==(const Snapshot&) const = default;
};

}  // namespace

TEST(SkcGeomFactoryCurves, InternalConstraintsOfEachCreation) {
    const std::string C = K(skc_ConstraintType::COINCIDENT), CC = K(skc_ConstraintType::CONCENTRIC),
                      P = K(skc_ConstraintType::PARALLEL);
    skc_Sketch s;
    skc_GeomFactory f(&s, skc_NotBackground);

    int from = s.LastConstraintId();
    const int ellipse = f.CreateEllipse(gsl_Point(0, 0, 0), gsl_Point(10, 0, 0), gsl_Point(0, 4, 0),
                                        skc_DrawType::FG, true);
    ASSERT_GE(ellipse, 0);
    EXPECT_EQ(Kinds(s, from), C + "i " + C + "i " + C + "i " + CC + "i " + P + "i " + C + "i " + C + "i ");
    EXPECT_TRUE(s.GetGeom(ellipse)->IsClosed());
    EXPECT_EQ(s.NmrVertices(), 3);  // start, its own end vertex and the centre
    EXPECT_EQ(s.NmrGeoms(false), 1);  // the hidden axis line is internal
    EXPECT_EQ(s.NmrGeoms(true), 2);
    EXPECT_NEAR(static_cast<skc_Ellipse*>(s.GetGeom(ellipse))->MinorRadius(), 4.0, 1e-9);

    from = s.LastConstraintId();
    const int arc = f.CreateEllipticalArc(gsl_Point(30, 0, 0), gsl_Point(40, 0, 0), gsl_Point(30, 5, 0),
                                          gsl_Vector(1, 0, 0), 0.5, false, skc_DrawType::FG, true);
    ASSERT_GE(arc, 0);
    EXPECT_EQ(Kinds(s, from), C + "i " + C + "i " + CC + "i ");
    EXPECT_FALSE(s.GetGeom(arc)->IsClosed());

    const gsl_Point through[] = {{50, 0, 0}, {55, 3, 0}, {60, 0, 0}};
    from = s.LastConstraintId();
    const int spline = f.CreateSpline(through, 3, skc_DrawType::FG, true);
    ASSERT_GE(spline, 0);
    EXPECT_EQ(Kinds(s, from), C + "ia " + C + "ia " + C + "ia ");

    const gsl_Point nurbPoints[] = {{70, 0, 0}, {75, 3, 0}, {80, 1, 0}, {85, 4, 0}};
    from = s.LastConstraintId();
    const int nurb = f.CreateNurb(nurbPoints, 4, skc_DrawType::FG, true);
    ASSERT_GE(nurb, 0);
    EXPECT_NE(dynamic_cast<skc_Nurb*>(s.GetGeom(nurb)), nullptr);
    EXPECT_EQ(Kinds(s, from), C + "i " + C + "i ");  // its two end vertices
    EXPECT_TRUE(s.GetGeom(nurb)->GetVertex(1)->Coords().IsOn(gsl_Point(85, 4, 0)));
    // The same points again: a duplicate, refused with nothing left behind.
    const Snapshot kept(s);
    EXPECT_EQ(f.CreateNurb(nurbPoints, 4, skc_DrawType::FG, true), -1);
    EXPECT_TRUE(f.DuplicateFound());
    EXPECT_TRUE(Snapshot(s) == kept);
    EXPECT_EQ(f.CreateNurb(nurbPoints, 1, skc_DrawType::FG, true), -1);

    // From a tangent: the arc leaving (100, 0) upwards for (110, 0) is the upper half circle.
    const int tangentArc = f.CreateArcSE(gsl_Point(100, 0, 0), gsl_Point(110, 0, 0), gsl_Vector(0, 1, 0),
                                         skc_DrawType::FG, true);
    ASSERT_GE(tangentArc, 0);
    EXPECT_TRUE(s.GetGeom(tangentArc)->GetMidPoint().IsOn(gsl_Point(105, 5, 0)));
}

TEST(SkcGeomFactoryCurves, EllipsesAndSplinesFromKernelEdges) {
    skc_Sketch s;
    skc_GeomFactory f(&s, skc_NotBackground);
    const double pi = std::numbers::pi;
    const struct {
        const char* what;
        double start, end;
        bool closed;
    } ellipses[] = {{"closed", 0, 2 * pi, true}, {"arc", 0, pi / 2, false}};
    for (const auto& c : ellipses) {
        cax_EDGE edge{nullptr};
        ASSERT_EQ(cax_Edge_CreateEllipse(cax_Point{0, 0, 0}, cax_Vector{8, 0, 0}, 0.25, c.start, c.end,
                                         cax_Vector{0, 0, 1}, &edge),
                  0);
        const int id = f.CreateGeomFromEdge(edge, skc_DrawType::FG);
        ASSERT_GE(id, 0) << c.what;
        auto* e = dynamic_cast<skc_Ellipse*>(s.GetGeom(id));
        ASSERT_NE(e, nullptr) << c.what;
        EXPECT_EQ(e->IsClosed(), c.closed) << c.what;
        EXPECT_NEAR(e->MajorRadius(), 8.0, 1e-9) << c.what;
        // A closed edge goes through CreateEllipse with its start as third point: half the major.
        EXPECT_NEAR(e->MinorRadius(), c.closed ? 4.0 : 2.0, 1e-9) << c.what;
        if (!c.closed) {
            EXPECT_TRUE(e->GetVertex(1)->Coords().IsOn(gsl_Point(0, 2, 0))) << c.what;
        }
        cax_Edge_Delete(&edge);
    }

    cax_Point pts[] = {{0, 10, 0}, {3, 12, 0}, {6, 11, 0}, {9, 14, 0}};
    cax_Point* refs[] = {&pts[0], &pts[1], &pts[2], &pts[3]};
    cax_EDGE spline{nullptr};
    ASSERT_EQ(cax_Edge_CreateSpline(refs, 4, 0, &spline), 0);
    const int id = f.CreateGeomFromEdge(spline, skc_DrawType::FG);
    ASSERT_GE(id, 0);
    ASSERT_NE(dynamic_cast<skc_Nurb*>(s.GetGeom(id)), nullptr);
    EXPECT_TRUE(s.GetGeom(id)->GetVertex(0)->Coords().IsOn(gsl_Point(0, 10, 0)));
    EXPECT_TRUE(s.GetGeom(id)->GetVertex(1)->Coords().IsOn(gsl_Point(9, 14, 0)));
    cax_Edge_Delete(&spline);
}

namespace {

// Two lines meeting at (10, 0): from (0, 0) and up to (10, 10).
struct Corner {
    skc_Sketch s;
    int first = -1, second = -1;
    Corner() {
        skc_GeomFactory f(&s, skc_NotBackground);
        first = f.CreateLine(gsl_Point(0, 0, 0), gsl_Point(10, 0, 0), skc_DrawType::FG, true);
        second = f.CreateLine(gsl_Point(10, 0, 0), gsl_Point(10, 10, 0), skc_DrawType::FG, true);
    }
    int Fillet(double radius, atr_String& message) {
        skc_GeomFactory f(&s, skc_NotBackground);
        return f.CreateFillet(s.GetGeom(first), s.GetGeom(second), gsl_Point(5, 0, 0), gsl_Point(10, 5, 0), radius,
                              message);
    }
};

int Count(const skc_Sketch& s, skc_ConstraintType type) {
    int n = 0;
    for (int id : s.GetConstraintIds(true)) n += s.ConstGetConstraint(id)->GetType() == type;
    return n;
}

}  // namespace

TEST(SkcGeomFactoryCurves, FilletBetweenTwoLinesSplitsTheCorner) {
    Corner c;
    atr_String message;
    const int arcId = c.Fillet(2.0, message);
    ASSERT_GE(arcId, 0);
    EXPECT_TRUE(message.IsEmpty());
    auto* arc = dynamic_cast<skc_Arc*>(c.s.GetGeom(arcId));
    ASSERT_NE(arc, nullptr);
    EXPECT_NEAR(arc->Radius(), 2.0, 1e-6);
    EXPECT_EQ(Count(c.s, skc_ConstraintType::TANGENT), 2);
    ASSERT_EQ(c.s.NmrDimensions(), 1);
    // The shared corner is gone: each line ends at its own vertex, on the arc's end.
    skc_Geom* first = c.s.GetGeom(c.first);
    skc_Geom* second = c.s.GetGeom(c.second);
    EXPECT_NE(first->GetVertex(1), second->GetVertex(0));
    EXPECT_EQ(first->GetVertex(1)->NmrOwners(), 1);
    EXPECT_EQ(second->GetVertex(0)->NmrOwners(), 1);
    // The arc runs from the first line's new end to the second's, tangent to both there.
    EXPECT_TRUE(arc->GetVertex1()->Coords().IsOn(first->GetVertex(1)->Coords()));
    EXPECT_TRUE(arc->GetVertex2()->Coords().IsOn(second->GetVertex(0)->Coords()));
    const gsl_Point centre = arc->Center();
    for (skc_Geom* line : {first, second}) {
        const gsl_Point a = line->GetVertex(0)->Coords(), b = line->GetVertex(1)->Coords();
        const gsl_Point end = line == first ? b : a;
        const double along = (b.X() - a.X()) * (end.X() - centre.X()) + (b.Y() - a.Y()) * (end.Y() - centre.Y());
        EXPECT_NEAR(along / (line->Length() * arc->Radius()), 0.0, 1e-4);
    }
    EXPECT_FALSE(first->IsFixed(c.s));
    EXPECT_FALSE(second->IsFixed(c.s));
}

TEST(SkcGeomFactoryCurves, RefusedFilletsLeaveTheSketchAsItWas) {
    const std::string radius = "A fillet cannot be created with the given radius between the two given entities.";
    const std::string shared = "A fillet cannot be created at a vertex shared by more than two entities.";
    {  // a third curve at the corner
        Corner c;
        skc_GeomFactory(&c.s, skc_NotBackground)
            .CreateLine(gsl_Point(10, 0, 0), gsl_Point(20, -5, 0), skc_DrawType::FG, true);
        const Snapshot kept(c.s);
        atr_String message;
        EXPECT_EQ(c.Fillet(2.0, message), -1);
        EXPECT_EQ(std::string(message.CStr()), shared);
        EXPECT_TRUE(Snapshot(c.s) == kept);
        EXPECT_EQ(c.s.GetGeom(c.first)->GetVertex(1), c.s.GetGeom(c.second)->GetVertex(0));
    }
    {  // a radius larger than the lines allow
        Corner c;
        const Snapshot kept(c.s);
        atr_String message;
        EXPECT_EQ(c.Fillet(500.0, message), -1);
        EXPECT_EQ(std::string(message.CStr()), radius);
        EXPECT_TRUE(Snapshot(c.s) == kept);
    }
}

TEST(SkcGeomFactoryCurves, OffsetsOfAChainAndTheirRefusal) {
    skc_Sketch s;
    skc_GeomFactory f(&s, skc_NotBackground);
    ASSERT_TRUE(f.CreateRectangle(gsl_Point(0, 0, 0), gsl_Point(10, 10, 0), 0));
    omi_BlkBitVect ids;
    for (int id : s.GetGeomIds(false)) ids.Set(id);
    const int before = s.NmrGeoms(false);

    // Positive distances go to the left of the profile seen from the normal (+z, or -z flipped):
    // inside the square when its profile wire runs anticlockwise about that normal. `in` is the
    // sign of a distance that goes inside without the flip.
    cow_Map<int, cow_List<int>> byProfile;
    cax_PointArray points{0, nullptr}, tangents{0, nullptr};
    ASSERT_TRUE(s.FindGeomsInProfile(byProfile, nullptr, nullptr, &points, &tangents));
    ASSERT_EQ(points.count, 12);
    double turning = 0;
    for (int k = 0; k < 4; ++k) {
        const cax_Point a = cax_PointArray_Get(points, k), b = cax_PointArray_Get(points, (k + 1) % 4);
        turning += a.x * b.y - a.y * b.x;
    }
    cax_ClearPointArray(&points);
    cax_ClearPointArray(&tangents);
    const double in = turning > 0 ? 1.0 : -1.0;
    const struct {
        double distance;
        bool flip;
        bool arcs;
        int made;
        double left;
    } cases[] = {{1, false, false, 4, 1},  {1, false, true, 4, 1},  {-1, false, false, 4, -1},
                 {-1, false, true, 8, -1}, {1, true, false, 4, -1}, {1, true, true, 8, -1},
                 {-1, true, false, 4, 1}};
    for (const auto& c : cases) {
        skc_Sketch t;
        t = s;
        ASSERT_TRUE(skc_GeomFactory(&t, skc_NotBackground).CreateOffset(ids, in * c.distance, c.flip, c.arcs,
                                                                         skc_DrawType::FG));
        EXPECT_EQ(t.NmrGeoms(false) - before, c.made) << c.distance << c.flip << c.arcs;
        double left = 1e9;
        for (int id : t.GetGeomIds(false))
            if (!ids.Test(id))
                for (int i = 0; i < t.GetGeom(id)->NmrVertices(); ++i)
                    left = std::min(left, t.GetGeom(id)->GetVertex(i)->Coords().X());
        EXPECT_NEAR(left, c.left, 1e-9) << c.distance << c.flip << c.arcs;
    }
    // Refused: nothing to offset, or a square offset inwards by more than half its side.
    const Snapshot kept(s);
    EXPECT_FALSE(f.CreateOffset(omi_BlkBitVect(), 1.0, false, false, skc_DrawType::FG));
    EXPECT_TRUE(Snapshot(s) == kept);
    EXPECT_FALSE(f.CreateOffset(ids, in * 6.0, false, false, skc_DrawType::FG));
    EXPECT_TRUE(Snapshot(s) == kept);
    EXPECT_EQ(s.NmrProfiles(), 0);
}

}  // namespace CAE_TEST_FILE
