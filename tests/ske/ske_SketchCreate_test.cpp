// Creating geometry and dimensions in the old sketch: shared vertices, duplicates, refusals that
// leave the sketch as it was, rectangles, centred arcs, guides and dimensions.
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "aci/impl/aci_caxEdge.h"
#include "app/gsl/gsl_Matrix.h"
#include "fixtures/model_start.h"
#include "ske/impl/ske_DimHor.h"
#include "ske/impl/ske_Nurbs.h"
#include "ske/impl/ske_Spline.h"
#include "ske/impl/ske_Spot.h"
#include "ske_test_support.h"

namespace CAE_TEST_FILE {

namespace {

using namespace ske_test;

std::unique_ptr<ske_Sketch> NewSketch(double sheet = 100.0) {
    const gsl_Matrix identity;
    return std::make_unique<ske_Sketch>(&identity, sheet, -1.0);
}

// Returns the first match in table order, or null when there is none. Where several vertices share
// a place, the later ones are not seen.
ske_SkVertex* VertexAtPoint(const ske_Sketch& s, const gsl_Point& p) {
    for (int i = 0; i < s.NmrVertices(); ++i)
        if (s.VertexAt(i)->Coords() == p) return s.VertexAt(i);
    return nullptr;
}

// Needed beside VertexAtPoint because vertices that were not joined can lie on the same spot.
int VerticesAt(const ske_Sketch& s, const gsl_Point& p) {
    int n = 0;
    for (int i = 0; i < s.NmrVertices(); ++i) n += s.VertexAt(i)->Coords() == p ? 1 : 0;
    return n;
}

// The vertex table as (id, use count) pairs: what a refused creation must leave unchanged.
std::vector<std::pair<unsigned int, int>> VertexState(const ske_Sketch& s) {
    std::vector<std::pair<unsigned int, int>> out;
    // The use counts are included because a refused creation could leave the number of vertices
    // right and still have added a use to an existing one.
    for (int i = 0; i < s.NmrVertices(); ++i) out.emplace_back(s.VertexAt(i)->GetID(), s.VertexAt(i)->UseCount());
    return out;
}

TEST(SkeCreate, ConsecutiveLinesShareTheirCornerUnlessBackgroundOrNew) {
    struct Case {
        DrawType second;
        int vertices, cornerUses;
        DrawType stored;
    } cases[] = {{FOREGROUND, 3, 2, FOREGROUND}, {BACKGROUND, 4, 1, BACKGROUND}, {FOREGROUND_NEW, 4, 1, FOREGROUND}};
    for (const Case& c : cases) {
        auto s = NewSketch();
        ASSERT_NE(s->CreateLine(P(0, 0), P(1, 0), FOREGROUND, 0), 0);
        const int id = s->CreateLine(P(1, 0), P(1, 1), c.second, 0);
        ASSERT_NE(id, 0);
        EXPECT_EQ(s->NmrVertices(), c.vertices) << c.second;
        EXPECT_EQ(VertexAtPoint(*s, P(1, 0))->UseCount(), c.cornerUses) << c.second;
        EXPECT_EQ(s->GetGeom(id)->GetDrawType(), c.stored);
    }
}

TEST(SkeCreate, APointJoinsAVertexOnlyWithinTheTolerance) {
    auto s = NewSketch();
    s->CreateLine(P(-1, 0), P(0, 0), FOREGROUND, 0);
    // Below the squared tolerance of 1e-12, so the start joins the vertex at the origin and only
    // the other end adds a vertex, 3 in all.
    s->CreateLine(P(5e-7, 5e-7), P(0, 2), FOREGROUND, 0);  // squared distance 5e-13
    EXPECT_EQ(VertexAtPoint(*s, P(0, 0))->UseCount(), 2);
    EXPECT_EQ(s->NmrVertices(), 3);
    // The squared distance equals the tolerance and does not join, so the comparison is strict and
    // both ends add a vertex.
    s->CreateLine(P(1e-6, 0), P(3, 3), FOREGROUND, 0);  // exactly one tolerance along x
    EXPECT_EQ(s->NmrVertices(), 5);
    // Each coordinate alone would pass, so this case shows that the distance counts and not a box
    // around the vertex.
    s->CreateLine(P(-9e-7, -9e-7), P(-3, 3), FOREGROUND, 0);  // within it in x and y, 1.62e-12 squared
    EXPECT_EQ(s->NmrVertices(), 7);
    EXPECT_EQ(VertexAtPoint(*s, P(0, 0))->UseCount(), 2);
}

TEST(SkeCreate, ConstructionLinesKeepTheirEndsConstructionArcsDoNot) {
    for (DrawType t : {CONSTRUCTION, CENTERLINE_CONSTRUCTION}) {
        auto s = NewSketch();
        AddLine(*s, P(0, 0), P(1, 0), t);
        s->CreateLine(P(1, 0), P(1, 1), FOREGROUND, 0);
        // Two vertices at the same place mean that the new line did not take the end of the
        // construction line.
        EXPECT_EQ(VerticesAt(*s, P(1, 0)), 2) << t;
    }
    auto s = NewSketch();
    ske_Arc* arc = AddArc(*s, P(0, 0), P(2, 0), gsl_Vector(0, 1, 0));
    // The type is changed after the arc exists, and its end is still offered to the next line,
    // unlike the ends of the construction lines above.
    arc->SetDrawType(CONSTRUCTION);
    s->CreateLine(P(2, 0), P(3, 3), FOREGROUND, 0);
    EXPECT_EQ(VerticesAt(*s, P(2, 0)), 1);
    EXPECT_EQ(VertexAtPoint(*s, P(2, 0))->UseCount(), 2);
}

TEST(SkeCreate, DuplicateLinesAreRefusedUnlessTheFirstIsConstruction) {
    struct Case {
        DrawType first, second;
        bool accepted;
    } cases[] = {
        {FOREGROUND, FOREGROUND, false},   {FOREGROUND, CONSTRUCTION, false}, {FOREGROUND, BACKGROUND, false},
        {BACKGROUND, BACKGROUND, true},    {BACKGROUND, FOREGROUND, true},  // only a FOREGROUND first is matched
        {CONSTRUCTION, FOREGROUND, true},  {CONSTRUCTION, CONSTRUCTION, true}, {CONSTRUCTION, BACKGROUND, true},
    };
    // Each pair gets a new sketch, so neither the first line nor the duplicate flag carries over
    // from an earlier case.
    for (const Case& c : cases) {
        auto s = NewSketch();
        ASSERT_NE(s->CreateLine(P(0, 0), P(4, 0), c.first, 0), 0);
        const auto before = VertexState(*s);
        const int id = s->CreateLine(P(0, 0), P(4, 0), c.second, 0);
        EXPECT_EQ(id != 0, c.accepted) << c.first << " " << c.second;
        EXPECT_EQ(s->GetDuplicate(), !c.accepted);
        if (!c.accepted) {
            // A refused line must also give back any use it took of the two existing vertices,
            // which the saved pairs would reveal.
            EXPECT_EQ(VertexState(*s), before);
        }
    }
}

TEST(SkeCreate, DuplicateSplineStaysDoomedAndSpotsRefuseASecondCopy) {
    auto s = NewSketch();
    const gsl_Point pts[] = {P(0, 0), P(1, 1), P(2, 0), P(3, 1)};
    ASSERT_NE(s->CreateSpline(4, pts, FOREGROUND), 0);
    const int second = s->CreateSpline(4, pts, FOREGROUND);
    // A duplicate spline still returns an id and stays in the sketch as DOOMED, whereas a
    // duplicate line gives 0. Callers have to look at the duplicate flag, not just at the id.
    ASSERT_NE(second, 0);
    EXPECT_TRUE(s->GetDuplicate());
    EXPECT_EQ(s->GetGeom(second)->GetDrawType(), DOOMED);

    const int spot = s->CreateSpot(P(7, 7), FOREGROUND);
    ASSERT_NE(spot, 0);
    // A spot is stored as CONSTRUCTION whatever foreground type was asked for.
    EXPECT_EQ(s->GetGeom(spot)->GetDrawType(), CONSTRUCTION);
    const ske_SkVertex* v = VertexAtPoint(*s, P(7, 7));
    EXPECT_EQ(s->CreateSpot(P(7, 7), FOREGROUND), 0);
    EXPECT_TRUE(s->GetDuplicate());
    // The same vertex object with one use shows that the refused spot neither replaced the vertex
    // nor left a use on it.
    EXPECT_EQ(VertexAtPoint(*s, P(7, 7)), v);
    EXPECT_EQ(v->UseCount(), 1);
    EXPECT_EQ(s->GetGeom(spot)->GetHandle(0), v);
}

TEST(SkeCreate, RefusedCreationsLeaveTheVerticesAsTheyWere) {
    auto s = NewSketch();
    // This line and the circle of radius 1 are what the refused creations repeat or touch, so
    // vertices exist that a failed attempt could alter.
    s->CreateLine(P(0, 0), P(4, 0), FOREGROUND, 0);
    s->CreateCircle(P(10, 10), P(11, 10), FOREGROUND);
    const gsl_Point spline[] = {P(0, 0), P(0, 0)};
    // The list covers both degenerate and duplicate shapes. The reversed line counts as a
    // duplicate, and so does the circle through (10, 11), because it has the same centre and
    // radius as the one through (11, 10).
    const std::vector<std::pair<const char*, std::function<int()>>> refusals = {
        {"zero line on a vertex", [&] { return s->CreateLine(P(4, 0), P(4, 0), FOREGROUND, 0); }},
        {"duplicate line", [&] { return s->CreateLine(P(4, 0), P(0, 0), FOREGROUND, 0); }},
        {"arc along its chord", [&] { return s->CreateArcSE(P(0, 0), P(4, 0), gsl_Vector(1, 0, 0), FOREGROUND); }},
        {"arc on one point", [&] { return s->CreateArc3Points(P(4, 0), P(4, 0), P(5, 5), FOREGROUND); }},
        {"circle of no radius", [&] { return s->CreateCircle(P(0, 0), P(0, 0), FOREGROUND); }},
        {"duplicate circle", [&] { return s->CreateCircle(P(10, 10), P(10, 11), FOREGROUND); }},
        {"spline on one point", [&] { return s->CreateSpline(2, spline, FOREGROUND); }},
    };
    for (const auto& [what, create] : refusals) {
        // The state is taken anew before each attempt, as all of them run on the same sketch.
        const auto before = VertexState(*s);
        const int geoms = s->NmrGeoms();
        EXPECT_EQ(create(), 0) << what;
        EXPECT_EQ(VertexState(*s), before) << what;
        EXPECT_EQ(s->NmrGeoms(), geoms) << what;
    }
}

TEST(SkeCreate, EllipsesAreRefusedWithoutVerticesAndADuplicateStaysDoomedUntilTidied) {
    auto s = NewSketch();
    s->CreateLine(P(0, 0), P(4, 0), FOREGROUND, 0);
    const auto before = VertexState(*s);
    // Both axis points coincide with the centre, which leaves no ellipse to build.
    gsl_Point first = P(0, 0), second = P(0, 0);
    EXPECT_EQ(s->CreateEllipse(P(0, 0), first, second, FOREGROUND), 0);
    EXPECT_EQ(VertexState(*s), before);
    EXPECT_EQ(s->NmrGeoms(), 1);

    // Centre (10, 0) with axis points 4 away along x and 2 away along y.
    gsl_Point a = P(14, 0), b = P(10, 2);
    const int id = s->CreateEllipse(P(10, 0), a, b, FOREGROUND_NEW);
    ASSERT_NE(id, 0);
    EXPECT_FALSE(s->GetDuplicate());
    const ske_Geom* e = s->GetGeom(id);
    EXPECT_EQ(e->GetDrawType(), FOREGROUND);
    // Handle 2 is the centre vertex, while the first handle lies at the start of the curve.
    EXPECT_EQ(e->GetHandle(2)->Coords(), P(10, 0));
    EXPECT_EQ(e->GetHandle1st()->Coords(), e->Start());
    const int vertices = s->NmrVertices();

    // New variables instead of a and b, so the second call gets the same input even if the first
    // one changed its arguments.
    gsl_Point c = P(14, 0), d = P(10, 2);
    // Unlike a duplicate spline this returns 0, yet the ellipse remains in the table as DOOMED.
    // The sketch therefore holds three geometries until it is tidied.
    EXPECT_EQ(s->CreateEllipse(P(10, 0), c, d, FOREGROUND), 0);
    EXPECT_TRUE(s->GetDuplicate());
    ASSERT_EQ(s->NmrGeoms(), 3);
    EXPECT_EQ(s->GeomAt(2)->GetDrawType(), DOOMED);
    s->Tidy(false, false, true, false);
    EXPECT_EQ(s->NmrGeoms(), 2);
    // Tidying also removes the vertices that only the doomed ellipse used, which brings the count
    // back to its earlier value.
    EXPECT_EQ(s->NmrVertices(), vertices);
}

TEST(SkeCreate, CentredArcEndsOnTheStartsRadiusAndRefusesAPointOnTheCentre) {
    auto s = NewSketch();
    EXPECT_EQ(s->CreateArcCSE(P(0, 0), P(0, 0), P(1, 0), gsl_Vector(0, 1, 0), FOREGROUND), 0);
    // The end is 5e-7 from the centre, inside the tolerance of 1e-6, so it gives no usable
    // direction.
    EXPECT_EQ(s->CreateArcCSE(P(0, 0), P(1, 0), P(5e-7, 0), gsl_Vector(0, 1, 0), FOREGROUND), 0);
    EXPECT_EQ(s->NmrVertices(), 0);
    // The start sets the radius to 2, and the end point (0, 5) only gives the direction, so the
    // arc ends at (0, 2).
    const int id = s->CreateArcCSE(P(0, 0), P(2, 0), P(0, 5), gsl_Vector(0, 1, 0), FOREGROUND);
    ASSERT_NE(id, 0);
    const auto* arc = static_cast<const ske_Arc*>(s->GetGeom(id));
    EXPECT_NEAR(arc->End().X(), 0.0, 1e-12);
    EXPECT_NEAR(arc->End().Y(), 2.0, 1e-12);
    EXPECT_NEAR(arc->Radius(), 2.0, 1e-12);
    EXPECT_EQ(arc->HandleCen()->Coords(), P(0, 0));
}

TEST(SkeCreate, RectanglesOnAHorizontalDiagonalAreRefusedAndNinetyDegreesIsAxisParallel) {
    auto flat = NewSketch();
    // Both corners have the same y, so the rectangle would have no height.
    EXPECT_EQ(flat->CreateRectangle(P(0, 0), P(4, 0), 0.0, FOREGROUND), 0);
    EXPECT_EQ(flat->NmrGeoms(), 0);

    std::vector<gsl_Point> ends[2];
    for (int k = 0; k < 2; ++k) {
        auto s = NewSketch();
        // The second pass turns the rectangle by 90 degrees, which must give the same sides in the
        // same order as no turn at all.
        ASSERT_NE(s->CreateRectangle(P(0, 0), P(4, 3), k == 0 ? 0.0 : 90.0, FOREGROUND), 0);
        ASSERT_EQ(s->NmrGeoms(), 4);
        EXPECT_EQ(s->NmrVertices(), 4);
        for (int i = 0; i < 4; ++i) ends[k].push_back(s->GeomAt(i)->Start());
    }
    // The sides start at the first corner and go up the left side before crossing to the right.
    const std::vector<gsl_Point> expected = {P(0, 0), P(0, 3), P(4, 3), P(4, 0)};
    EXPECT_EQ(ends[0], expected);
    EXPECT_EQ(ends[1], expected);
}

TEST(SkeCreate, GuidesWithoutATangentAreHorizontalAndVertical) {
    struct Case {
        double sheet, half;
    } cases[] = {{0.05, 1.0}, {2.0, 20.0}};
    for (const Case& c : cases) {
        auto s = NewSketch(c.sheet);
        const int spot = s->CreateSpot(P(1, 2), CONSTRUCTION);
        s->BeginLine(P(1, 2), spot);
        // The spot itself plus two guides, since a spot has no tangent to follow.
        ASSERT_EQ(s->NmrGeoms(), 3);
        const ske_Geom* h = s->GeomAt(1);
        const ske_Geom* v = s->GeomAt(2);
        EXPECT_EQ(h->GetFlavor(), 3);
        EXPECT_EQ(v->GetFlavor(), 4);
        EXPECT_EQ(h->GetDrawType(), TEMP_CONSTRUCTION);
        // Guides take their ids from the temporary range, apart from those of lasting geometry.
        EXPECT_GT(h->GetID(), ske_Sketch::kFirstTempId);
        // The guides run from right to left and from top to bottom, which matters to code that
        // relies on their direction.
        EXPECT_EQ(h->Start(), P(1 + c.half, 2));
        EXPECT_EQ(h->End(), P(1 - c.half, 2));
        EXPECT_EQ(v->Start(), P(1, 2 + c.half));
        EXPECT_EQ(v->End(), P(1, 2 - c.half));
        EXPECT_EQ(s->GetIdKind(), 0);
    }
    // On a line the tangent and normal guides come first.
    auto s = NewSketch();
    const int line = s->CreateLine(P(0, 0), P(4, 0), FOREGROUND, 0);
    s->BeginLine(P(4, 0), line);
    // The line plus four guides: flavours 1 and 2 for tangent and normal, ahead of the other two.
    ASSERT_EQ(s->NmrGeoms(), 5);
    EXPECT_EQ(s->GeomAt(1)->GetFlavor(), 1);
    EXPECT_EQ(s->GeomAt(2)->GetFlavor(), 2);
}

TEST(SkeCreate, DimensionsRefuseWrongReferencesAndAlwaysSwitchTheDisplayOn) {
    auto s = NewSketch();
    const int line = s->CreateLine(P(0, 0), P(4, 0), FOREGROUND, 0);
    const int other = s->CreateLine(P(0, 0), P(0, 4), FOREGROUND, 0);
    const int circle = s->CreateCircle(P(10, 0), P(11, 0), FOREGROUND);
    // Ids are unsigned in the entities, but the creating calls take int, hence the casts.
    const int va = static_cast<int>(s->GetGeom(line)->GetHandle1st()->GetID());
    const int vb = static_cast<int>(s->GetGeom(line)->GetHandle2nd()->GetID());
    const std::vector<std::pair<const char*, std::function<int()>>> refusals = {
        {"angle to a circle", [&] { return s->CreateDimAng(line, circle, P(1, 1)); }},
        {"radius of a line", [&] { return s->CreateDimRad(line, P(1, 1)); }},
        {"missing vertex", [&] { return s->CreateDimHor(va, 999, P(1, 1)); }},
        {"missing geometry", [&] { return s->CreateDimRad(999, P(1, 1)); }},
    };
    for (const auto& [what, create] : refusals) {
        // Switched off before each attempt; otherwise the effect of the first refusal would hide a
        // later one that fails to switch it on.
        s->SetDisplayDimensions(false);
        EXPECT_EQ(create(), 0) << what;
        EXPECT_TRUE(s->GetDisplayDimensions()) << what;
    }
    EXPECT_EQ(s->NmrDimensions(), 0);
    EXPECT_NE(s->CreateDimHor(va, vb, P(2, -1)), 0);
    EXPECT_NE(s->CreateDimAng(line, other, P(1, 1)), 0);
    EXPECT_NE(s->CreateDimRad(circle, P(12, 1)), 0);

    // The same vertex twice: kept exactly when the dimension itself is OK.
    ske_SkVertex* v = s->GetVert(va);
    // A dimension built outside the sketch supplies the expected answer, so the test does not fix
    // whether such a dimension is OK, only that the sketch agrees with it.
    const bool ok = ske_DimHor(v, v, P(0, -1)).OK();
    EXPECT_EQ(s->CreateDimHor(va, va, P(0, -1)) != 0, ok);
}

TEST(SkeCreate, NurbsVerticesSitAtTheCurvesEnds) {
    // The modeller has to be running before the spline is turned into an edge below.
    kernel_fixtures::start_modeller_with_attributes(false);
    std::vector<gsl_Point> at = {P(0, 0), P(1, 1), P(2, 0), P(3, 1)};
    std::vector<gsl_Point*> ptrs;
    // The pointers lead into the vector, so it must not grow or go away while they are in use.
    for (gsl_Point& p : at) ptrs.push_back(&p);
    const ske_Spline spline(4, ptrs.data());
    auto s = NewSketch();
    // The two points passed in lie far from the curve, so vertices at (0, 0) and (3, 1) can only
    // come from the edge itself.
    const int id = s->CreateNurbs(spline.MakeEdge(0), P(50, 50), P(60, 60), FOREGROUND_NEW);
    ASSERT_NE(id, 0);
    const ske_Geom* g = s->GetGeom(id);
    EXPECT_EQ(g->GetDrawType(), FOREGROUND);
    EXPECT_EQ(g->GetHandle1st()->Coords(), P(0, 0));
    EXPECT_EQ(g->GetHandle2nd()->Coords(), P(3, 1));
    // Only the ends get vertices; the two inner spline points add none.
    EXPECT_EQ(s->NmrVertices(), 2);
}

}  // namespace

}  // namespace CAE_TEST_FILE
