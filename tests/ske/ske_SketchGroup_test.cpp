// Group editing of the old sketch: filling and clearing the group, the four transformations and
// what each kind of geometry does with its selected handles, a geometry that cannot follow, and
// merging vertices onto a selected handle.
#include <memory>
#include <string>

#include "app/gsl/gsl_Matrix.h"
#include "ske/impl/ske_Blend.h"
#include "ske/impl/ske_Spline.h"
#include "ske_test_support.h"

namespace CAE_TEST_FILE {

namespace {

using namespace ske_test;

std::unique_ptr<ske_Sketch> NewSketch() {
    const gsl_Matrix identity;
    return std::make_unique<ske_Sketch>(&identity, 100.0, -1.0);
}

// Only X and Y are compared, within a tolerance that covers rounding. A failure does not say which
// case it belongs to, so loops over cases have to add that themselves.
void ExpectAt(const gsl_Point& p, double x, double y) {
    EXPECT_NEAR(p.X(), x, 1e-9);
    EXPECT_NEAR(p.Y(), y, 1e-9);
}

// Finds a vertex by position, so p has to be where the vertex lies at the time of the call, not
// where it was before a move.
int VertexAt(const ske_Sketch& s, int geomId, const gsl_Point& p) { return s.LocateVertexOnGeom(geomId, p); }

// Returns null when the geometry has not joined the group, which the tests use to check that it
// was left out.
const ske_Sketch::GroupEntry* EntryOf(const ske_Sketch& s, int geomId) {
    for (int i = 0; i < s.NmrGroup(); ++i)
        if (s.GroupEntryAt(i)->geom->GetID() == static_cast<unsigned int>(geomId)) return s.GroupEntryAt(i);
    return nullptr;
}

// A geometry whose moves always fail: the one that cannot follow a transformation.
class Stuck : public OtherKind {
public:
    // With the start flagged, a group move goes through this method, so its false is what the
    // whole transformation has to report.
    bool MoveStart(const gsl_Vector&) override { return false; }
};

// Three lines share (5, 0). With the first DOOMED, the second is the first live owner and gets the
// flag for the vertex; the third joins with no flag of its own.
TEST(SkeGroup, AVertexFlagsItsFirstLiveOwnerAndTheLaterOwnersJoinUnflagged) {
    auto s = NewSketch();
    const int a = s->CreateLine(P(0, 0), P(5, 0), FOREGROUND, 0);
    const int b = s->CreateLine(P(5, 0), P(5, 5), FOREGROUND, 0);
    const int c = s->CreateLine(P(5, 0), P(9, 0), FOREGROUND, 0);
    const int shared = VertexAt(*s, a, P(5, 0));
    ASSERT_EQ(s->GetVert(shared)->UseCount(), 3);
    s->GetGeomForEdit(a)->SetDrawType(DOOMED);
    s->GroupAddVertex(shared);
    ASSERT_EQ(s->NmrGroup(), 2);
    EXPECT_EQ(EntryOf(*s, a), nullptr);
    EXPECT_TRUE(EntryOf(*s, b)->startSelected);
    EXPECT_FALSE(EntryOf(*s, c)->startSelected || EntryOf(*s, c)->endSelected);
    // Geometry in the group is shown in colour 7. Clearing the group returns a foreground line to
    // 1, while the DOOMED line has 5.
    EXPECT_EQ(s->GetGeom(b)->GetColor(), 7);
    EXPECT_EQ(s->GetGeom(c)->GetColor(), 7);

    s->GroupClear();
    EXPECT_EQ(s->NmrGroup(), 0);
    EXPECT_EQ(s->GetGeom(b)->GetColor(), 1);
    EXPECT_EQ(s->GetGeom(a)->GetColor(), 5);

    // All owners DOOMED: nothing joins.
    s->GetGeomForEdit(b)->SetDrawType(DOOMED);
    s->GetGeomForEdit(c)->SetDrawType(DOOMED);
    s->GroupAddVertex(shared);
    EXPECT_EQ(s->NmrGroup(), 0);
    // An id that names no vertex is ignored, and the group stays empty.
    s->GroupAddVertex(987654);
    EXPECT_EQ(s->NmrGroup(), 0);
}

TEST(SkeGroup, GroupClearGivesDimensionsTheirNormalColour) {
    auto s = NewSketch();
    const int a = s->CreateLine(P(0, 0), P(10, 0), FOREGROUND, 0);
    const int d = s->CreateDimHor(VertexAt(*s, a, P(0, 0)), VertexAt(*s, a, P(10, 0)), P(5, 3));
    ASSERT_NE(d, 0);
    // The colour is set directly, without selecting anything. The group is empty, so GroupClear
    // must reset the colour of dimensions whether or not anything was selected.
    const_cast<ske_Dim*>(s->GetDim(d))->SetColor(7);
    s->GroupClear();
    EXPECT_EQ(s->GetDim(d)->GetColor(), 2);
}

TEST(SkeGroup, TransformationsMapPointsAsTheirMatrices) {
    enum Kind { Move, Rotate, Mirror, Scale };
    // x and y are where the start of the line must land. The move adds 2 to 10, the quarter turn
    // takes (1, 0) to (0, 1), the mirror in the X axis flips the sign of y, and scaling by 2 about
    // (1, 1) takes (2, 2) to 1 + 2 * (2 - 1) = 3 in both coordinates.
    struct Case {
        Kind kind;
        gsl_Point from;
        double x, y;
    } cases[] = {{Move, P(10, 0), 12, 0}, {Rotate, P(1, 0), 0, 1}, {Mirror, P(1, 2), 1, -2}, {Scale, P(2, 2), 3, 3}};
    for (const Case& c : cases) {
        auto s = NewSketch();
        // Only the mirror uses this line, but it is drawn in every case so that the last check can
        // show that unselected geometry stays. Its ends at -50 and 50 are far from the other line,
        // so they share no vertex.
        const int axis = s->CreateLine(P(-50, 0), P(50, 0), FOREGROUND, 0);
        const gsl_Point to(c.from.X() + 3.0, c.from.Y() + 4.0, 0.0);
        const int id = s->CreateLine(c.from, to, FOREGROUND, 0);
        // Both ends are selected, so the line is carried whole and not stretched.
        s->GroupAddVertex(VertexAt(*s, id, c.from));
        s->GroupAddVertex(VertexAt(*s, id, to));
        bool ok = false;
        switch (c.kind) {
            case Move: ok = s->GroupMove(gsl_Vector(2, 0, 0), true); break;
            case Rotate: ok = s->GroupRotate(P(0, 0), 90.0, true); break;
            case Mirror: ok = s->GroupMirror(axis, true); break;
            case Scale: ok = s->GroupScale(2.0, P(1, 1), true); break;
        }
        EXPECT_TRUE(ok) << c.kind;
        ExpectAt(s->GetGeom(id)->Start(), c.x, c.y);
        ExpectAt(s->GetGeom(axis)->Start(), -50, 0);
    }
}

TEST(SkeGroup, MirrorInSomethingOtherThanALineChangesNothing) {
    auto s = NewSketch();
    const int circle = s->CreateCircle(P(0, 0), P(1, 0), FOREGROUND);
    const int id = s->CreateLine(P(1, 2), P(3, 2), FOREGROUND, 0);
    s->GroupAddVertex(VertexAt(*s, id, P(1, 2)));
    const double stamp = s->GetTimeStamp();
    // A circle cannot serve as the mirror axis, and the id in the next call names nothing. Both
    // calls are refused with the geometry and the time stamp unchanged.
    EXPECT_FALSE(s->GroupMirror(circle, true));
    EXPECT_FALSE(s->GroupMirror(424242, true));
    ExpectAt(s->GetGeom(id)->Start(), 1, 2);
    EXPECT_EQ(s->GetTimeStamp(), stamp);
}

// Only the free end of the first line is selected. It rises to (0, 3), while the vertex shared
// with the second line stays at (10, 0), so the second line does not change.
TEST(SkeGroup, OneSelectedEndStretchesALineAndItsOtherNeighboursStay) {
    auto s = NewSketch();
    const int a = s->CreateLine(P(0, 0), P(10, 0), FOREGROUND, 0);
    const int b = s->CreateLine(P(10, 0), P(10, 10), FOREGROUND, 0);
    s->GroupAddVertex(VertexAt(*s, a, P(0, 0)));
    ASSERT_TRUE(s->GroupMove(gsl_Vector(0, 3, 0), true));
    ExpectAt(s->GetGeom(a)->Start(), 0, 3);
    ExpectAt(s->GetGeom(a)->End(), 10, 0);
    ExpectAt(s->GetGeom(b)->Start(), 10, 0);
    ExpectAt(s->GetGeom(b)->End(), 10, 10);
}

TEST(SkeGroup, ACircleMovesWholeByItsCentreAndChangesRadiusByItsRim) {
    {
        auto s = NewSketch();
        const int c = s->CreateCircle(P(0, 0), P(2, 0), FOREGROUND);
        // The centre is selected, so the circle shifts by (5, 1) and keeps its radius of 2.
        s->GroupAddVertex(VertexAt(*s, c, P(0, 0)));
        ASSERT_TRUE(s->GroupMove(gsl_Vector(5, 1, 0), true));
        const auto& circle = static_cast<const ske_Circle&>(*s->GetGeom(c));
        ExpectAt(circle.Center(), 5, 1);
        EXPECT_NEAR(circle.Radius(), 2.0, 1e-9);
    }
    {
        auto s = NewSketch();
        const int c = s->CreateCircle(P(0, 0), P(2, 0), FOREGROUND);
        // The rim point is selected instead. It goes from (2, 0) to (3, 0) while the centre stays,
        // so the radius grows from 2 to 3.
        s->GroupAddVertex(VertexAt(*s, c, P(2, 0)));
        ASSERT_TRUE(s->GroupMove(gsl_Vector(1, 0, 0), true));
        const auto& circle = static_cast<const ske_Circle&>(*s->GetGeom(c));
        ExpectAt(circle.Center(), 0, 0);
        EXPECT_NEAR(circle.Radius(), 3.0, 1e-9);
    }
}

TEST(SkeGroup, AnArcFollowsItsCentreWholeAndKeepsItsShapeThroughARotation) {
    {
        auto s = NewSketch();
        const int id = s->CreateArcCSE(P(0, 0), P(2, 0), P(0, 2), gsl_Vector(0, 1, 0), FOREGROUND);
        ASSERT_NE(id, 0);
        // The reference is taken before the move and read after it, which works because the sketch
        // changes the arc in place.
        const auto& arc = static_cast<const ske_Arc&>(*s->GetGeom(id));
        ASSERT_NE(arc.HandleCen(), nullptr);
        s->GroupAddVertex(static_cast<int>(arc.HandleCen()->GetID()));
        ASSERT_TRUE(EntryOf(*s, id)->centerSelected);
        ASSERT_TRUE(s->GroupMove(gsl_Vector(3, 0, 0), true));
        // Only the centre was selected. The move itself has flagged both ends as well, so the
        // entry afterwards describes the whole arc.
        EXPECT_TRUE(EntryOf(*s, id)->startSelected && EntryOf(*s, id)->endSelected);
        ExpectAt(arc.Start(), 5, 0);
        ExpectAt(arc.End(), 3, 2);
        ExpectAt(arc.Center(), 3, 0);
        EXPECT_NEAR(arc.Radius(), 2.0, 1e-9);
    }
    {
        auto s = NewSketch();
        const int id = s->CreateArcCSE(P(4, 0), P(6, 0), P(4, 2), gsl_Vector(0, 1, 0), FOREGROUND);
        const auto& arc = static_cast<const ske_Arc&>(*s->GetGeom(id));
        // The sweep is saved as a number beforehand, since the arc behind the reference is about
        // to change.
        const double sweep = arc.SubtendedAngle();
        s->GroupAddVertex(VertexAt(*s, id, P(6, 0)));
        s->GroupAddVertex(VertexAt(*s, id, P(4, 2)));
        // Only the two ends are selected, yet the centre has to turn with them. A quarter turn
        // about the origin takes (x, y) to (-y, x), so the ends go to (0, 6) and (-2, 4) and the
        // centre from (4, 0) to (0, 4).
        ASSERT_TRUE(s->GroupRotate(P(0, 0), 90.0, true));
        ExpectAt(arc.Start(), 0, 6);
        ExpectAt(arc.End(), -2, 4);
        ExpectAt(arc.Center(), 0, 4);
        EXPECT_NEAR(arc.Radius(), 2.0, 1e-9);
        EXPECT_NEAR(arc.SubtendedAngle(), sweep, 1e-9);
    }
}

// A rounded corner selected whole: the blend is turned with its lines, rebuilt on the mirrored
// or scaled lines (its radius scaled with them), and its lines end where it starts and ends.
TEST(SkeGroup, ABlendWithItsLinesFollowsEveryTransformation) {
    enum Kind { Rotate, Mirror, Scale };
    // The expected centre and radius after each transformation. The blend starts with radius 2
    // about (-2, 2). The quarter turn gives (-2, -2), the mirror in x = 5 gives 10 - (-2) = 12
    // with y unchanged, and scaling by 2 about the origin doubles both the centre and the radius.
    struct Case {
        Kind kind;
        double cx, cy, radius;
    } cases[] = {{Rotate, -2, -2, 2}, {Mirror, 12, 2, 2}, {Scale, -4, 4, 4}};
    for (const Case& c : cases) {
        auto s = NewSketch();
        const int axis = s->CreateLine(P(5, -50), P(5, 50), FOREGROUND, 0);
        const int a = s->CreateLine(P(-10, 0), P(0, 0), FOREGROUND, 0);
        const int b = s->CreateLine(P(0, 0), P(0, 10), FOREGROUND, 0);
        const int id = s->CreateBlendArc(a, b, P(-0.5, 0), P(0, 0.5), 2.0, FOREGROUND);
        ASSERT_NE(id, 0);
        for (int g : {a, b, id})
            for (const ske_SkVertex* v : {s->GetGeom(g)->GetHandle1st(), s->GetGeom(g)->GetHandle2nd()})
                if (v) s->GroupAddVertex(static_cast<int>(v->GetID()));
        bool ok = false;
        switch (c.kind) {
            case Rotate: ok = s->GroupRotate(P(0, 0), 90.0, true); break;
            case Mirror: ok = s->GroupMirror(axis, true); break;
            case Scale: ok = s->GroupScale(2.0, P(0, 0), true); break;
        }
        ASSERT_TRUE(ok) << c.kind;
        const auto& blend = static_cast<const ske_Blend&>(*s->GetGeom(id));
        ExpectAt(blend.Center(), c.cx, c.cy);
        EXPECT_NEAR(blend.Radius(), c.radius, 1e-9) << c.kind;
        const ske_Geom& la = *s->GetGeom(a);
        const ske_Geom& lb = *s->GetGeom(b);
        // Each end of the blend may meet either line, so the check does not depend on which way
        // round the blend runs after it has been rebuilt.
        for (const gsl_Point& end : {blend.Start(), blend.End()})
            EXPECT_TRUE(end.GetDistance(la.End()) < 1e-9 || end.GetDistance(lb.Start()) < 1e-9) << c.kind;
    }
}

// An arc selected by its centre goes whole whether the lines on its ends were drawn before it
// (their entries hold the ends' flags and come first in the walk) or after it.
TEST(SkeGroup, AnArcByItsCentreCarriesTheEndsItSharesWithLines) {
    // All four combinations of drawing order and transformation are run, each in a fresh sketch.
    for (bool linesFirst : {true, false})
        for (bool rotate : {false, true}) {
            auto s = NewSketch();
            int l1 = 0, l2 = 0, id = 0;
            // The two lines are created by a lambda so that the same lines can be drawn either
            // before or after the arc. One ends at the arc's start, (2, 0), and the other at its
            // end, (0, 2).
            const auto lines = [&] {
                l1 = s->CreateLine(P(2, -5), P(2, 0), FOREGROUND, 0);
                l2 = s->CreateLine(P(-5, 2), P(0, 2), FOREGROUND, 0);
            };
            if (linesFirst) lines();
            id = s->CreateArcCSE(P(0, 0), P(2, 0), P(0, 2), gsl_Vector(0, 1, 0), FOREGROUND);
            if (!linesFirst) lines();
            ASSERT_NE(id, 0);
            const auto& arc = static_cast<const ske_Arc&>(*s->GetGeom(id));
            s->GroupAddVertex(static_cast<int>(arc.HandleCen()->GetID()));
            // A move by (3, 0) or a quarter turn about (1, 0).
            ASSERT_TRUE(rotate ? s->GroupRotate(P(1, 0), 90.0, true) : s->GroupMove(gsl_Vector(3, 0, 0), true));
            // Gives where a point must land. A quarter turn about (1, 0) takes (x, y) to (1 - y, x
            // - 1), so the arc's start (2, 0) goes to (1, 1) and its end (0, 2) to (-1, -1).
            const auto image = [rotate](double x, double y) { return rotate ? P(1 - y, x - 1) : P(x + 3, y); };
            const std::string what = std::string(linesFirst ? "lines first, " : "arc first, ") + (rotate ? "turn" : "move");
            ExpectAt(arc.Start(), image(2, 0).X(), image(2, 0).Y());
            ExpectAt(arc.End(), image(0, 2).X(), image(0, 2).Y());
            ExpectAt(arc.Center(), image(0, 0).X(), image(0, 0).Y());
            EXPECT_NEAR(arc.Radius(), 2.0, 1e-9) << what;
            ExpectAt(s->GetGeom(l1)->End(), image(2, 0).X(), image(2, 0).Y());
            // The far ends of the lines were not selected and stay, so the lines stretch to follow
            // the arc.
            ExpectAt(s->GetGeom(l1)->Start(), 2, -5);
            ExpectAt(s->GetGeom(l2)->End(), image(0, 2).X(), image(0, 2).Y());
            ExpectAt(s->GetGeom(l2)->Start(), -5, 2);
            // ExpectAt does not name the case, so the first failing combination is reported here
            // and the test stops.
            if (HasFailure()) FAIL() << what;
        }
}

TEST(SkeGroup, ASplineMovesExactlyItsFlaggedKnots) {
    auto s = NewSketch();
    const gsl_Point pts[] = {P(0, 0), P(1, 1), P(2, 0), P(3, 1)};
    const int id = s->CreateSpline(4, pts, FOREGROUND);
    ASSERT_NE(id, 0);
    const auto& spline = static_cast<const ske_Spline&>(*s->GetGeom(id));
    // Handles are counted from 0, so this is the second knot, at (1, 1). The entry has one flag
    // for each of the four knots and only this one is set, so the move lifts it to (1, 3) and
    // leaves the other three where they are.
    s->GroupAddVertex(static_cast<int>(spline.GetNthHandle(1)->GetID()));
    ASSERT_EQ(EntryOf(*s, id)->nFlags, 4);
    ASSERT_TRUE(s->GroupMove(gsl_Vector(0, 2, 0), true));
    ExpectAt(spline.Knot(0), 0, 0);
    ExpectAt(spline.Knot(1), 1, 3);
    ExpectAt(spline.Knot(2), 2, 0);
    ExpectAt(spline.Knot(3), 3, 1);
}

TEST(SkeGroup, AnOpenNurbsCurveFollowsOneSelectedEndAboutTheOtherOrMovesWhole) {
    auto s = NewSketch();
    const gsl_Point pts[] = {P(0, 0), P(3, 2), P(6, -2), P(10, 0)};
    const int spline = s->CreateSpline(4, pts, FOREGROUND);
    ASSERT_NE(spline, 0);
    // The curve is built from the edge of a spline, which gives it inner points off the chord.
    // Those points show whether the whole curve follows or only its ends.
    const int id = s->CreateNurbs(s->GetGeom(spline)->MakeEdge(0), P(0, 0), P(10, 0), FOREGROUND_NEW);
    ASSERT_NE(id, 0);
    // The spline has the same end points and was drawn first. Marked DOOMED, it does not join the
    // group when an end is selected.
    s->GetGeomForEdit(spline)->SetDrawType(DOOMED);
    const ske_Geom& nurbs = *s->GetGeom(id);
    // The middle point is saved before any change, and each later position is worked out from it.
    const gsl_Point middle = nurbs.PointAtParam(0.5);
    s->GroupAddVertex(static_cast<int>(nurbs.GetHandle2nd()->GetID()));
    ASSERT_NE(EntryOf(*s, id), nullptr);
    // One end selected: the curve turns about the other end, its inner points with it ...
    ASSERT_TRUE(s->GroupRotate(P(0, 0), 90.0, true));
    ExpectAt(nurbs.Start(), 0, 0);
    ExpectAt(nurbs.End(), 0, 10);
    // A quarter turn about the origin takes (x, y) to (-y, x), for the inner points as for the
    // end.
    ExpectAt(nurbs.PointAtParam(0.5), -middle.Y(), middle.X());
    // ... and scales about it when the selected end moves away along the chord.
    ASSERT_TRUE(s->GroupMove(gsl_Vector(0, 10, 0), true));
    ExpectAt(nurbs.Start(), 0, 0);
    ExpectAt(nurbs.End(), 0, 20);
    ExpectAt(nurbs.PointAtParam(0.5), -2 * middle.Y(), 2 * middle.X());
    // The other end joins the group that is already there. With both ends selected the curve is
    // shifted by (1, 1) and neither turned nor scaled.
    s->GroupAddVertex(static_cast<int>(nurbs.GetHandle1st()->GetID()));
    ASSERT_TRUE(s->GroupMove(gsl_Vector(1, 1, 0), true));
    ExpectAt(nurbs.Start(), 1, 1);
    ExpectAt(nurbs.End(), 1, 21);
    ExpectAt(nurbs.PointAtParam(0.5), 1 - 2 * middle.Y(), 1 + 2 * middle.X());
}

// The dimensions follow a group transformation either way; the interesting points are rebuilt
// only when asked.
TEST(SkeGroup, ATransformationRegeneratesTheDimensionsAndOnRequestTheInterestingPoints) {
    // Looks for an interesting point at a position, whatever its kind. Point numbers run from 1 up
    // to and including the count.
    const auto hasPointAt = [](const ske_Sketch& s, double x, double y) {
        for (int i = 1; i <= s.NmrInterestingPoints(); ++i) {
            gsl_Point p, second;
            int kind = 0, id = 0;
            ske_Geom *a = nullptr, *b = nullptr;
            if (s.GetInterestingPoint(i, p, kind, second, id, a, b) && p.GetDistance(P(x, y)) < 1e-9) return true;
        }
        return false;
    };
    for (bool recalculate : {false, true}) {
        auto s = NewSketch();
        s->SetIPCalculationsMode(1);
        const int a = s->CreateLine(P(0, 0), P(10, 0), FOREGROUND, 0);
        const int d = s->CreateDimHor(VertexAt(*s, a, P(0, 0)), VertexAt(*s, a, P(10, 0)), P(5, 3));
        // The points are built before the move, so the old end (10, 0) is known to be in the list
        // at the start of both runs.
        s->RecalculateIPsDims();
        ASSERT_TRUE(hasPointAt(*s, 10, 0));
        s->GroupAddVertex(VertexAt(*s, a, P(10, 0)));
        ASSERT_TRUE(s->GroupMove(gsl_Vector(2, 0, 0), recalculate));
        EXPECT_NEAR(s->GetDim(d)->Value(), 12.0, 1e-9) << recalculate;
        // Without the request the list is stale after the move: it still holds the old end (10, 0)
        // and lacks the new one at (12, 0). A caller that passes false has to rebuild the points
        // before relying on them.
        EXPECT_EQ(hasPointAt(*s, 12, 0), recalculate);
        EXPECT_EQ(hasPointAt(*s, 10, 0), !recalculate);
    }
}

TEST(SkeGroup, AGeometryThatCannotFollowFailsTheTransformationThoughLaterOnesMove) {
    auto s = NewSketch();
    auto* stuck = new Stuck;
    // This geometry enters the sketch and the group before the line does, so the test shows that a
    // failure does not keep a later entry from moving.
    s->AddGeom(stuck);
    const int id = s->CreateLine(P(0, 0), P(1, 0), FOREGROUND, 0);
    // The flag is set by hand so that the move calls MoveStart on this entry.
    s->GroupAddGeom(stuck)->startSelected = true;
    s->GroupAddVertex(VertexAt(*s, id, P(0, 0)));
    s->GroupAddVertex(VertexAt(*s, id, P(1, 0)));
    const double stamp = s->GetTimeStamp();
    // A false result does not mean that nothing happened: the line has moved to y = 1 and the time
    // stamp is newer. A caller that wants the old state back has to restore it.
    EXPECT_FALSE(s->GroupMove(gsl_Vector(0, 1, 0), true));
    ExpectAt(s->GetGeom(id)->Start(), 0, 1);
    EXPECT_GT(s->GetTimeStamp(), stamp);
}

TEST(SkeGroup, MergeSnapsVerticesWithinTheDistanceOntoTheSelectedHandle) {
    auto s = NewSketch();
    const int a = s->CreateLine(P(0, 0), P(10, 0), FOREGROUND, 0);
    // This start is 0.5 from the selected handle, and the merge distance is 0.5 too, so a vertex
    // exactly at the limit snaps.
    const int near = s->CreateLine(P(0.5, 0), P(0.5, 5), FOREGROUND, 0);  // exactly at the distance
    const int far = s->CreateLine(P(0, 0.6), P(-5, 5), FOREGROUND, 0);    // beyond it
    // Passed over: a vertex whose first owner is DOOMED.
    const int doomed = s->CreateLine(P(0.2, 0.2), P(5, 5), FOREGROUND, 0);
    // This vertex is about 0.28 from the handle, well within the distance, so only the DOOMED
    // owner can explain why it stays.
    ske_SkVertex* doomedStart = s->GetVert(s->LocateVertexOnGeom(doomed, P(0.2, 0.2)));
    s->GetGeomForEdit(doomed)->SetDrawType(DOOMED);
    s->GroupAddVertex(VertexAt(*s, a, P(0, 0)));
    ASSERT_EQ(s->NmrGroup(), 1);
    const int vertices = s->NmrVertices();
    // The id is taken before the merge, while the vertex can still be found at its old position.
    const int nearStart = VertexAt(*s, near, P(0.5, 0));
    EXPECT_TRUE(s->GroupMerge(0.5, false, false));
    ExpectAt(s->GetGeom(near)->Start(), 0, 0);
    ExpectAt(s->GetGeom(far)->Start(), 0, 0.6);
    ExpectAt(doomedStart->Coords(), 0.2, 0.2);
    // Snapping moves a vertex onto the handle but does not join the two. The number of vertices
    // stays the same, and each vertex keeps its own line as owner.
    EXPECT_EQ(s->NmrVertices(), vertices);
    EXPECT_TRUE(s->GetVert(nearStart)->IsOwnedBy(s->GetGeom(near)));
    EXPECT_FALSE(s->GetVert(nearStart)->IsOwnedBy(s->GetGeom(a)));
}

TEST(SkeGroup, MergePassesOverVerticesOfTemporaryAndConstructionGeometryAndOfGuides) {
    for (DrawType type : {TEMP_CONSTRUCTION, CONSTRUCTION, CENTERLINE_CONSTRUCTION}) {
        auto s = NewSketch();
        ske_SkVertex* guide = AddLine(*s, P(0, -0.2), P(-5, -5), type)->GetHandle1st();
        s->RecalculateIPsDims();  // a guide now runs across the sheet
        // The position is read after the recalculation, since running the guide across the sheet
        // can move its start.
        const gsl_Point g = guide->Coords();
        // The handle is placed 0.3 from the vertex, inside the merge distance of 0.5, so if the
        // vertex stays it is because of the draw type of its line.
        const gsl_Point target(g.X() + 0.3, g.Y(), 0.0);
        const int a = s->CreateLine(target, P(g.X() + 10, g.Y() + 10), FOREGROUND, 0);
        s->GroupAddVertex(VertexAt(*s, a, target));
        ASSERT_EQ(s->NmrGroup(), 1);
        EXPECT_TRUE(s->GroupMerge(0.5, false, false)) << type;
        ExpectAt(guide->Coords(), g.X(), g.Y());
    }
}

TEST(SkeGroup, MergeRecalculatesTheDimensionsAndStampsOnlyWhenAVertexSnaps) {
    auto s = NewSketch();
    const int a = s->CreateLine(P(0, 0), P(10, 0), FOREGROUND, 0);
    const int b = s->CreateLine(P(10.3, 0), P(10.3, 5), FOREGROUND, 0);
    const int d = s->CreateDimHor(VertexAt(*s, a, P(0, 0)), VertexAt(*s, b, P(10.3, 0)), P(5, 3));
    ASSERT_NE(d, 0);
    s->GroupAddVertex(VertexAt(*s, a, P(10, 0)));
    double stamp = s->GetTimeStamp();
    // The gap between the lines is 0.3, so a distance of 0.1 snaps nothing. The call still
    // succeeds and leaves the time stamp as it was, so true does not mean that something was
    // merged.
    EXPECT_TRUE(s->GroupMerge(0.1, false, false));
    EXPECT_EQ(s->GetTimeStamp(), stamp);
    // Now the start of the second line snaps from 10.3 to 10. The dimension that ends on that
    // vertex must drop to 10 without a separate recalculation.
    EXPECT_TRUE(s->GroupMerge(0.5, false, false));
    EXPECT_GT(s->GetTimeStamp(), stamp);
    ExpectAt(s->GetGeom(b)->Start(), 10, 0);
    EXPECT_NEAR(s->GetDim(d)->Value(), 10.0, 1e-9);
}

}  // namespace

}  // namespace CAE_TEST_FILE
