// Picking and pre-selection of the sketch display: priorities, point-mode snapping, filters and
// the hit list.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>

#include "app/gdr/gdr_ASelector.h"
#include "app/gru/gru_HitList.h"
#include "skc/impl/skc_ConstructionLine.h"
#include "skc/impl/skc_DimHor.h"
#include "app/omi/omi_Singleton.h"
#include "skc/impl/skc_PDO.h"
#include "skc/impl/skc_SessionOptions.h"
#include "skc_fixture.h"

namespace CAE_TEST_FILE {

using namespace skc_test;

namespace {

// A selector over an 800 x 600 window at one sketch unit a pixel, the cursor at sketch (x, y).
struct Cursor {
    // The middle of the window, (400, 300), stands for the sketch origin, and sketch units are
    // divided by the pixel size to get window pixels. Cursor(6.0, 5.5, 0.5) is therefore at (412,
    // 311). The position is stored in single precision, so points taken straight from the cursor
    // are compared with a wider tolerance.
    Cursor(double x, double y, double pixel = 1.0) {
        gdr_Camera camera;
        camera.SetPixelSize(pixel);
        s.SetCamera(camera);
        s.SetCursor(g3d_Point(float(400 + x / pixel), float(300 + y / pixel), 0));
    }
    gdr_ASelector s;
};

// Passing null for b gives a constraint on one entity. The check is EXPECT and not ASSERT because
// gtest's fatal assertions need a function that returns void.
skc_Constraint* Add(skc_Sketch& s, skc_Entity* a, skc_Entity* b, skc_ConstraintType type) {
    auto* c = new skc_Constraint(a, b, type);
    EXPECT_TRUE(s.AddConstraint(c));
    return c;
}

// Grid snapping on the major grid steps alone (no minor divisions) for the duration.
struct MajorSteps {
    // The session options are one object for the whole process, so the old value is kept here and
    // put back by the destructor. That also happens when an ASSERT leaves the test early;
    // otherwise later tests would snap to the wrong steps.
    MajorSteps() : old(omi_Singleton<skc_SessionOptions>::Instance().m_MinorGridDivisions) {
        omi_Singleton<skc_SessionOptions>::Instance().m_MinorGridDivisions = 1;
    }
    ~MajorSteps() { omi_Singleton<skc_SessionOptions>::Instance().m_MinorGridDivisions = old; }
    int old;
};

// The entry must exist and be a skc_PDO::Hit, since the cast is dereferenced directly. Tests
// therefore assert the number of hits, or loop up to it, before they ask for one.
const skc_PDO::Hit& HitAt(const gru_HitList& list, int i) { return *dynamic_cast<const skc_PDO::Hit*>(list.GetHit(i)); }

}  // namespace

// The cursor is 0.6 pixels from the sketch's own vertex and 0.1 from the background one, so
// choosing by distance alone would give the background vertex. The draw type has to decide first.
TEST(SketchPick, SketchVertexBeatsANearerBackgroundOne) {
    skc_Sketch s;
    skc_Vertex* own = AddVertex(s, 0, 0);
    AddVertex(s, 0.5, 0, skc_DrawType::BG);
    skc_PDO pdo(&s, skc_PDO::kSketchEditor);
    // The first argument is a mask of the kinds that may be picked, with the same bits as the
    // record types: 1 vertices, 2 curves, 4 dimensions, 8 points, 16 constraints. The second
    // narrows vertices and curves by their properties, and the third lists coincident vertices
    // once.
    pdo.SetPickFilter(1, 0, true);
    Cursor c(0.6, 0);
    pdo.PreSelect(c.s);
    ASSERT_TRUE(pdo.HasPreSelection());
    EXPECT_EQ(pdo.PreSelection().type, 1u);
    EXPECT_EQ(pdo.PreSelection().index, own->GetID());
    // The snap kind tells how the point was found. In these tests 3 goes with a vertex, 1 with a
    // crossing, 2 with a mid-point, 7 with the nearest point of a curve and 8 with a grid line.
    EXPECT_EQ(pdo.SnapKind(), 3u);
}

// The same cursor is used twice with all three kinds enabled. First a vertex and a dimension's
// text compete under it, then a constraint on that vertex joins them, so only the ranking of the
// kinds can change the answer.
TEST(SketchPick, ConstraintBeatsDimensionBeatsVertex) {
    skc_Sketch s;
    skc_Vertex* a = AddVertex(s, -40, 0);
    skc_Vertex* b = AddVertex(s, 40, 0);
    auto* d = new skc_DimHor(*a, *b, gsl_Point(0, 30, 0), false);
    s.AddDimension(d);
    skc_PDO pdo(&s, skc_PDO::kSketchEditor);
    gsl_Point e1, e2, t;
    int code = 0;
    // The text position t is asked from the dimension and not written down as numbers, so the
    // cursor follows the label if its layout changes.
    d->GetLeaderPoints(s.DisplayOptions()._gridSize, e1, e2, t, code);
    // A free vertex where the label's text is drawn.
    skc_Vertex* under = AddVertex(s, t.X() + 2, t.Y() + 2);
    // The display object was made before the vertex was added, so it is loaded again to take the
    // sketch's new content in. The same is done after the constraint below.
    pdo.Load();
    pdo.SetPickFilter(1 | 4 | 16, 0, true);
    Cursor c(t.X() + 2, t.Y() + 2);
    pdo.PreSelect(c.s);
    ASSERT_TRUE(pdo.HasPreSelection());
    EXPECT_EQ(pdo.PreSelection().type, 4u) << "the dimension's text wins over the vertex";
    EXPECT_EQ(pdo.PreSelection().index, d->GetID());

    auto* fixed = Add(s, under, nullptr, skc_ConstraintType::FIXED);
    pdo.Load();
    pdo.SetPickFilter(1 | 4 | 16, 0, true);
    pdo.PreSelect(c.s);
    EXPECT_EQ(pdo.PreSelection().type, 16u);
    EXPECT_EQ(pdo.PreSelection().index, fixed->GetID());
    EXPECT_TRUE(pdo.DisplayLists().AlongXSymbols().empty()) << "picking records no symbols";
}

// Constraints are the one kind enabled, so the line under the symbol cannot answer in its place.
// Any pre-selection here would have to be the internal constraint.
TEST(SketchPick, InternalConstraintsCannotBePicked) {
    skc_Sketch s;
    skc_Line* l = AddLine(s, AddVertex(s, -20, 0), AddVertex(s, 20, 0));
    Add(s, l, nullptr, skc_ConstraintType::HORIZONTAL)->SetInternal(true);
    skc_PDO pdo(&s, skc_PDO::kSketchEditor);
    pdo.SetPickFilter(16, 0, true);
    Cursor c(0, 3);
    pdo.PreSelect(c.s);
    EXPECT_FALSE(pdo.HasPreSelection());
}

TEST(SketchPick, PointModeOnCrossingLines) {
    skc_Sketch s;
    // The lines reach from -10 to 30 so that their mid-points, (10, 0) and (0, 10), lie away from
    // the crossing at the origin. With symmetric lines the mid-points would fall on the crossing,
    // and snap kinds 1 and 2 could not be told apart by position.
    skc_Line* a = AddLine(s, AddVertex(s, -10, 0), AddVertex(s, 30, 0));
    skc_Line* b = AddLine(s, AddVertex(s, 0, -10), AddVertex(s, 0, 30));
    skc_PDO pdo(&s, skc_PDO::kSketchEditor);
    pdo.SetPickFilter(8, 0, true);
    {
        Cursor c(1.0, 1.0);  // 1.4 pixels from the crossing
        pdo.PreSelect(c.s);
        ASSERT_TRUE(pdo.HasPreSelection());
        EXPECT_EQ(pdo.SnapKind(), 1u);
        EXPECT_NEAR(pdo.PreSelection().point.X(), 0.0, 1e-9);
        EXPECT_NEAR(pdo.PreSelection().point.Y(), 0.0, 1e-9);
    }
    {
        Cursor c(2.5, 0.5);  // 2.5 pixels away, no mid-point near: the nearest foot point
        pdo.PreSelect(c.s);
        ASSERT_TRUE(pdo.HasPreSelection());
        EXPECT_EQ(pdo.SnapKind(), 7u);
        // The cursor is 0.5 from a and 2.5 from b, so the foot point has to come from a, the
        // nearer of the two curves.
        EXPECT_EQ(pdo.PreSelection().index, a->GetID());
        EXPECT_NEAR(pdo.PreSelection().point.X(), 2.5, 1e-6);
        EXPECT_NEAR(pdo.PreSelection().point.Y(), 0.0, 1e-9);
    }
    {
        Cursor c(11.0, 0.5);  // near a's mid-point (10, 0)
        pdo.PreSelect(c.s);
        ASSERT_TRUE(pdo.HasPreSelection());
        EXPECT_EQ(pdo.SnapKind(), 2u);
        // The plain foot of this cursor on a would be (11, 0). Getting x = 10 shows that a
        // mid-point about 1.1 pixels away goes before the nearest point of the curve.
        EXPECT_NEAR(pdo.PreSelection().point.X(), 10.0, 1e-6);
    }
    (void)b;
}

// The sketch is empty, so no entity can take the pick. PreSelect then finds nothing, while Pick
// still delivers a point: the grid point if it is near enough, else the cursor itself.
TEST(SketchPick, FreeCursorPointSnapsOnlyWithinThreePixels) {
    MajorSteps major;
    skc_Sketch s;  // grid 5
    skc_PDO pdo(&s, skc_PDO::kSketchEditor);
    pdo.ClearSettings();
    ASSERT_TRUE(pdo.GridSnap());
    pdo.SetPickFilter(8, 0, true);
    gru_HitList hits;
    // Pick appends to this list and does not empty it. The second pick below is therefore expected
    // as entry 1 of two.
    pdo._hitList = &hits;
    {
        Cursor c(6.0, 5.5, 0.5);  // 2 and 1 pixels from (5, 5)
        pdo.PreSelect(c.s);
        EXPECT_FALSE(pdo.HasPreSelection());
        pdo.Pick(c.s);
        ASSERT_EQ(hits.GetNumHits(), 1);
        // INT_MAX in place of an id marks a free point that belongs to no entity. Code that looks
        // the index up in the sketch must expect it.
        EXPECT_EQ(HitAt(hits, 0).Record().index, INT_MAX);
        EXPECT_EQ(HitAt(hits, 0).Record().type, 8u);
        EXPECT_NEAR(HitAt(hits, 0).Record().point.X(), 5.0, 1e-9);
        EXPECT_NEAR(HitAt(hits, 0).Record().point.Y(), 5.0, 1e-9);
    }
    {
        Cursor c(7.0, 6.0, 0.5);  // 4 pixels across from (5, 5)
        pdo.Pick(c.s);
        ASSERT_EQ(hits.GetNumHits(), 2);
        // The nearest grid point (5, 5) is 2 units away in x, which is 4 pixels at half a unit
        // each, so the cursor is kept. Its single-precision position explains the 1e-5 here
        // against 1e-9 for the snapped point.
        EXPECT_NEAR(HitAt(hits, 1).Record().point.X(), 7.0, 1e-5);
        EXPECT_NEAR(HitAt(hits, 1).Record().point.Y(), 6.0, 1e-5);
    }
}

// With grid snapping on, one curve under the cursor snaps to its crossing with a grid line
// through the nearest grid point when that lies within 3 pixels; a guide line along the grid
// (flavour 4, horizontal) takes the foot of the cursor pulled onto the grid line; anything else
// falls back to the nearest point of the curve. Grid 5, half a unit a pixel: 3 pixels are 1.5.
TEST(SketchPick, PointModeOnOneCurveSnapsToTheGridLines) {
    MajorSteps major;
    skc_Sketch s;
    AddLine(s, AddVertex(s, -20, -5), AddVertex(s, 20, 7));  // y = 0.3 x + 1
    skc_PDO pdo(&s, skc_PDO::kSketchEditor);
    pdo.ClearSettings();
    ASSERT_TRUE(pdo.GridSnap());
    pdo.SetPickFilter(8, 0, true);
    struct Case {
        double x, y;      // the cursor, on the line
        unsigned kind;
        double px, py;    // the point pre-selected
    } cases[] = {
        {5.6, 2.68, 8u, 5.0, 2.5},  // the vertical grid line x = 5 crosses 0.63 away
        {8.0, 3.4, 7u, 8.0, 3.4},   // nearest grid point (10, 5): both crossings beyond 1.5
    };
    // For the first cursor the nearest grid point is (5, 5). The line meets y = 5 only at x =
    // 13.33, so the crossing (5, 2.5) with the vertical grid line is taken. For the second, x = 10
    // is met at (10, 4), 2.09 units away, so the cursor's own foot remains.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.x);
        Cursor c(k.x, k.y, 0.5);
        pdo.PreSelect(c.s);
        ASSERT_TRUE(pdo.HasPreSelection());
        EXPECT_EQ(pdo.SnapKind(), k.kind);
        EXPECT_NEAR(pdo.PreSelection().point.X(), k.px, 1e-5);  // the cursor is in single precision
        EXPECT_NEAR(pdo.PreSelection().point.Y(), k.py, 1e-5);
    }

    // A shallow guide y = 0.1 x + 4.2 alone: the cursor (3, 4.5) is 0.5 below the grid line
    // y = 5, whose crossing (8, 5) is far; pulled to (3, 5), its foot on the guide is the point.
    skc_Sketch bare;
    // A second, empty sketch keeps the sloped line of the first part out of reach, so the guide is
    // the one curve under the cursor.
    skc_PDO guide(&bare, skc_PDO::kSketchEditor);
    guide.ClearSettings();
    guide.SetPickFilter(8, 0, true);
    // Pulled to (3, 5), the cursor lies 0.5 above the guide, which passes through (3, 4.5). With
    // slope 0.1 the foot moves along x by 0.5 * 0.1 / (1 + 0.1 * 0.1) = 0.05 / 1.01, giving about
    // (3.0495, 4.505).
    const double foot = 3.0 + 0.05 / 1.01;
    // Flavour 4 takes the pulled foot. Flavour 0 does not pull the cursor, and as (3, 4.5) is
    // already on the guide, its nearest point is the cursor itself with snap kind 7.
    for (const int flavour : {4, 0}) {
        SCOPED_TRACE(flavour);
        // Each round loads the display lists before it adds its own guide, because the rule under
        // test is about a single curve.
        guide.Load();
        guide.DisplayLists().AddTempConstructionLine(
            new skc_ConstructionLine(gsl_Point(-40, 0.2, 0), gsl_Point(40, 8.2, 0)), 1000, flavour, &bare);
        Cursor c(3.0, 4.5, 0.5);
        guide.PreSelect(c.s);
        ASSERT_TRUE(guide.HasPreSelection());
        EXPECT_EQ(guide.SnapKind(), flavour == 4 ? 8u : 7u);
        EXPECT_NEAR(guide.PreSelection().point.X(), flavour == 4 ? foot : 3.0, 1e-5);
        EXPECT_NEAR(guide.PreSelection().point.Y(), flavour == 4 ? 0.1 * foot + 4.2 : 4.5, 1e-5);
    }
}

TEST(SketchPick, GridSnapOfZeroNeverMovesAndForceAlwaysDoes) {
    // Held by pointer so that the major steps can be ended half-way through the test by reset(),
    // which brings the minor divisions back.
    auto major = std::make_unique<MajorSteps>();
    skc_Sketch s;
    skc_PDO pdo(&s, skc_PDO::kSketchEditor);
    gdr_Renderer r;
    gdr_Camera camera;
    camera.SetPixelSize(0.5);  // 3 pixels are 1.5 units
    r.SetCamera(camera);
    // 41.2 is 1.2 units, or 2.4 pixels, from 40 and so within reach. 42.4 is 2.4 units, or 4.8
    // pixels, away: it moves when forced and stays put otherwise. 40 is still its nearest major
    // step, as 45 is 2.6 away.
    EXPECT_NEAR(pdo.SnapToGrid(r, gsl_Point(41.2, 0, 0), false).X(), 40.0, 1e-9);
    EXPECT_NEAR(pdo.SnapToGrid(r, gsl_Point(42.4, 0, 0), true).X(), 40.0, 1e-9) << "forced: however far";
    EXPECT_NEAR(pdo.SnapToGrid(r, gsl_Point(42.4, 0, 0), false).X(), 42.4, 1e-9);
    major.reset();  // four minor steps a grid step: 1.25
    // 42.4 / 1.25 = 33.92 rounds to step 34, which is 42.5.
    EXPECT_NEAR(pdo.SnapToGrid(r, gsl_Point(42.4, 0, 0), true).X(), 42.5, 1e-9);
    // A grid size of zero gives no step to round to, so the point comes back unchanged even when
    // the snap is forced.
    s.DisplayOptions()._gridSize = 0.0;
    EXPECT_NEAR(pdo.SnapToGrid(r, gsl_Point(42.4, 1, 0), true).X(), 42.4, 1e-9);
}

TEST(SketchPick, PickTakesAPreSelectionForItsKind) {
    skc_Sketch s;
    skc_Vertex* a = AddVertex(s, -40, 0);
    skc_Vertex* b = AddVertex(s, 40, 0);
    auto* d = new skc_DimHor(*a, *b, gsl_Point(0, 30, 0), false);
    s.AddDimension(d);
    skc_PDO pdo(&s, skc_PDO::kSketchEditor);
    gsl_Point e1, e2, t;
    int code = 0;
    d->GetLeaderPoints(s.DisplayOptions()._gridSize, e1, e2, t, code);
    Cursor c(t.X() + 2, t.Y() + 2);
    gru_HitList hits;
    pdo._hitList = &hits;
    pdo.SetPickFilter(1 | 4, 0, true);
    pdo.PreSelect(c.s);
    ASSERT_TRUE(pdo.HasPreSelection());
    // Pick uses the pre-selection made at this cursor instead of searching again. Of the two kinds
    // in the mask, the one that matches the pre-selected record adds the single hit.
    pdo.Pick(c.s);
    ASSERT_EQ(hits.GetNumHits(), 1) << "the vertex kind is passed over, the dimension kind takes it";
    EXPECT_EQ(HitAt(hits, 0).Record().type, 4u);
    EXPECT_EQ(HitAt(hits, 0).Record().index, d->GetID());
    EXPECT_TRUE(HitAt(hits, 0).HitDetected(c.s));

    // Without a pre-selection every vertex hit is listed; coincident ones once with the flag.
    AddVertex(s, -40, 0);
    pdo.Load();
    pdo.SetPickFilter(1, 0, true);
    Cursor at(-40, 0);
    hits.Clear();
    pdo.PreSelect(at.s);
    // Without this call Pick would answer with the pre-selected vertex alone, and the count of 1
    // below would say nothing about how coincident vertices are merged.
    pdo.SetPickFilter(1, 0, true);  // drops the pre-selection
    pdo.Pick(at.s);
    EXPECT_EQ(hits.GetNumHits(), 1);
    pdo.SetPickFilter(1, 0, false);
    hits.Clear();
    pdo.Pick(at.s);
    EXPECT_EQ(hits.GetNumHits(), 2);
}

TEST(SketchPick, PreSelectedDimensionNeedsItsKindOrThePointKind) {
    skc_Sketch s;
    skc_Vertex* a = AddVertex(s, -40, 0);
    skc_Vertex* b = AddVertex(s, 40, 0);
    auto* d = new skc_DimHor(*a, *b, gsl_Point(0, 30, 0), false);
    s.AddDimension(d);
    skc_PDO pdo(&s, skc_PDO::kSketchEditor);
    gru_HitList hits;
    pdo._hitList = &hits;
    // The record is built by hand because two of the masks leave dimensions out, and the test has
    // to start from a pre-selected dimension under each of them.
    skc_HitRecord dim;
    dim.type = 4;
    dim.index = d->GetID();
    dim.point = gsl_Point(1, 2, 0);
    Cursor c(0, 30);
    struct Case {
        unsigned mask;
        int hits;
    };
    for (const Case& k : {Case{1 | 2 | 16, 0}, Case{1 | 2 | 8, 1}, Case{4, 1}}) {
        pdo.SetPickFilter(k.mask, 0, true);
        // This has to follow SetPickFilter, which drops any pre-selection.
        pdo.SetPreSelection(dim, 0);
        hits.Clear();
        pdo.Pick(c.s);
        ASSERT_EQ(hits.GetNumHits(), k.hits) << "mask " << k.mask;
        if (k.hits) {
            // Under the mask with the point kind 8 the hit is still recorded as the dimension,
            // type 4, and is not turned into a point.
            EXPECT_EQ(HitAt(hits, 0).Record().type, 4u);
            EXPECT_EQ(HitAt(hits, 0).Record().index, d->GetID());
        }
    }
}

TEST(SketchPick, DimensionIsNotPickedByItsExtensionLines) {
    skc_Sketch s;
    skc_Vertex* a = AddVertex(s, -40, 0);
    skc_Vertex* b = AddVertex(s, 40, 0);
    auto* d = new skc_DimHor(*a, *b, gsl_Point(0, 30, 0), false);
    s.AddDimension(d);
    skc_PDO pdo(&s, skc_PDO::kSketchEditor);
    gsl_Point x1, x2, x3, x4, e1, e2, t;
    int code = 0;
    // The four points are used only when the call reports that there are extension lines; x1 and
    // x2 are the ends of the first.
    ASSERT_TRUE(d->GetExtensionLines(s.DisplayOptions()._gridSize, x1, x2, x3, x4));
    d->GetLeaderPoints(s.DisplayOptions()._gridSize, e1, e2, t, code);
    pdo.SetPickFilter(4, 0, true);
    gru_HitList hits;
    pdo._hitList = &hits;
    // Half-way along the first extension line, far from the label and the dimension line.
    Cursor side((x1.X() + x2.X()) / 2, (x1.Y() + x2.Y()) / 2);
    pdo.PreSelect(side.s);
    EXPECT_FALSE(pdo.HasPreSelection());
    pdo.Pick(side.s);
    EXPECT_EQ(hits.GetNumHits(), 0);
    // On the dimension line a quarter of the way along: hit.
    Cursor line(e1.X() + (e2.X() - e1.X()) / 4, e1.Y());
    // The label was placed at x = 0, midway between the vertices, so a quarter along the line is
    // away from the text and the line itself must give the hit.
    pdo.PreSelect(line.s);
    ASSERT_TRUE(pdo.HasPreSelection());
    EXPECT_EQ(pdo.PreSelection().type, 4u);
}

TEST(SketchPick, VertexFilters) {
    skc_Sketch s;
    skc_Vertex* own = AddVertex(s, 0, 0);
    skc_Vertex* bg = AddVertex(s, 0.5, 0, skc_DrawType::BG);
    skc_Vertex* spot = AddVertex(s, -0.5, 0);
    spot->SetSpot(true);
    skc_PDO pdo(&s, skc_PDO::kSketchEditor);
    gru_HitList hits;
    pdo._hitList = &hits;
    struct Case {
        unsigned flags;
        std::vector<int> ids;
    };
    Cursor c(0, 0, 0.25);  // the three within 2 pixels of the cursor
    // No flags let all three vertices through, 0x2 drops the background one, and 0x100 leaves just
    // the spot. The vertices have different positions, so the merging of coincident ones does not
    // disturb the counts.
    for (const Case& k : {Case{0x0, {own->GetID(), bg->GetID(), spot->GetID()}}, Case{0x2, {own->GetID(), spot->GetID()}},
                          Case{0x100, {spot->GetID()}}}) {
        pdo.SetPickFilter(1, k.flags, true);
        hits.Clear();
        pdo.Pick(c.s);
        std::vector<int> got;
        for (int i = 0; i < hits.GetNumHits(); ++i) got.push_back(HitAt(hits, i).Record().index);
        // Both lists are sorted because the order of the hits is not part of what is checked.
        std::sort(got.begin(), got.end());
        std::vector<int> want = k.ids;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want) << "flags " << std::hex << k.flags;
    }
    // Background vertices are not drawn under 0x2 either.
    pdo.SetPickFilter(1, 0x2, true);
    gdr_Renderer r;
    pdo.Draft(r);
    EXPECT_EQ(r.Markers().size(), 2u);
}

TEST(SketchPick, SelectionDeselectAndRepopulate) {
    skc_Sketch s;
    skc_Vertex* v = AddVertex(s, 0, 0);
    skc_PDO pdo(&s, skc_PDO::kSketchEditor);
    std::vector<skc_HitRecord> selection;
    gru_HitList hits;
    pdo._selectionList = &selection;
    pdo._hitList = &hits;
    skc_HitRecord r;
    r.type = 1;
    r.index = v->GetID();
    skc_PDO::Hit hit(r, pdo);
    // Selecting the same hit twice stores two records; duplicates are not merged. In deselect mode
    // each call takes one away again, and the third call finds the list empty and does nothing.
    hit.Select();
    hit.Select();
    EXPECT_EQ(selection.size(), 2u);
    pdo._deselectMode = true;
    hit.Select();
    EXPECT_EQ(selection.size(), 1u) << "one record removed per select";
    hit.Select();
    hit.Select();
    EXPECT_TRUE(selection.empty());

    selection = {r, r};
    selection[1].type = 2;
    hits.Add(new skc_PDO::Hit(r, pdo));
    // The hit list already holds r, so only the record of type 2 is added, and both entries end up
    // marked as selected. The two records share an index, so the type has to be compared as well.
    pdo.RepopulateHitlist();
    ASSERT_EQ(hits.GetNumHits(), 2);
    EXPECT_EQ(hits.GetNumSelected(), 2);
    EXPECT_EQ(HitAt(hits, 1).Record().type, 2u);

    hit.Highlight(true, 0);
    EXPECT_TRUE(pdo.DisplayLists().Vertices().at(v->GetID())->highlight);
    r.index = 999;  // a record without a display record is ignored
    pdo.HighlightHit(r, true);
    pdo.Highlight();
    EXPECT_TRUE(hits.IsHighlighted());
    pdo.ClearSelection();
    EXPECT_TRUE(selection.empty());
}

TEST(SketchPick, GeometryFilters) {
    skc_Sketch s;
    skc_Line* fg = AddLine(s, AddVertex(s, -20, 0), AddVertex(s, 20, 0));
    skc_Line* cons = AddLine(s, AddVertex(s, -20, 1), AddVertex(s, 20, 1));
    cons->SetDrawType(skc_DrawType::CONS);
    skc_Line* bg = AddLine(s, AddVertex(s, -20, -1), AddVertex(s, 20, -1));
    bg->SetDrawType(skc_DrawType::BG);
    skc_Line* vertical = AddLine(s, AddVertex(s, 0, -20), AddVertex(s, 0, 20));
    // The centre (0, 2) and radius 2 make the circle pass through the origin. The horizontals lie
    // within 2 pixels of it and the vertical runs through it, so one cursor reaches all six
    // curves.
    auto* circle = AddCurve(s, new skc_Circle(*AddVertex(s, 0, 2), *AddVertex(s, 2, 2)));
    skc_Line* user = AddLine(s, AddVertex(s, -20, -2), AddVertex(s, 20, -2));
    user->SetDrawType(skc_DrawType::USER_CONS);
    skc_PDO pdo(&s, skc_PDO::kSketchEditor);
    gru_HitList hits;
    pdo._hitList = &hits;
    struct Case {
        unsigned flags;
        std::vector<int> ids;
    };
    // Flags do not simply add up. 0x4 is paired with 0x10 for vertical lines or 0x20 for
    // horizontal ones. 0x80 alone leaves out both construction kinds, and 0x800 alone drops just
    // the background line, yet together they keep the USER_CONS line. 0x40 with 0x400 gives the
    // wider of the two sets.
    const std::vector<Case> cases = {
        {0x0, {fg->GetID(), cons->GetID(), bg->GetID(), vertical->GetID(), circle->GetID(), user->GetID()}},
        {0x1, {bg->GetID()}},
        {0x2, {fg->GetID(), cons->GetID(), vertical->GetID(), circle->GetID(), user->GetID()}},
        {0x4 | 0x10, {vertical->GetID()}},
        {0x4 | 0x20, {fg->GetID(), cons->GetID(), bg->GetID(), user->GetID()}},
        {0x8, {circle->GetID()}},
        {0x40, {cons->GetID()}},
        {0x80, {fg->GetID(), bg->GetID(), vertical->GetID(), circle->GetID()}},
        {0x80 | 0x800, {fg->GetID(), vertical->GetID(), circle->GetID(), user->GetID()}},
        {0x200, {user->GetID()}},
        {0x400, {cons->GetID(), user->GetID()}},
        {0x40 | 0x400, {cons->GetID(), user->GetID()}},
        {0x800, {fg->GetID(), cons->GetID(), vertical->GetID(), circle->GetID(), user->GetID()}},
    };
    Cursor c(0, 0);
    for (const Case& k : cases) {
        pdo.SetPickFilter(2, k.flags, true);
        hits.Clear();
        pdo.Pick(c.s);
        std::vector<int> got;
        for (int i = 0; i < hits.GetNumHits(); ++i) got.push_back(HitAt(hits, i).Record().index);
        std::sort(got.begin(), got.end());
        std::vector<int> want = k.ids;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want) << "flags " << std::hex << k.flags;
    }
}

TEST(SketchPick, ChainHighlightGivesEveryCurveOfTheChain) {
    skc_Sketch s;
    const gsl_Point corners[4] = {gsl_Point(0, 0, 0), gsl_Point(40, 0, 0), gsl_Point(40, 20, 0), gsl_Point(0, 20, 0)};
    Rectangle r = AddRectangle(s, corners);
    AddLine(s, AddVertex(s, 100, 100), AddVertex(s, 120, 100));  // not in the chain
    skc_PDO pdo(&s, skc_PDO::kSketchEditor);
    gru_HitList hits;
    pdo._hitList = &hits;
    // With this set, one pick on a curve lists every curve connected to it. The cursor is half-way
    // along the bottom side, which alone is pre-selected; the other three sides come in through
    // Pick.
    pdo._chainHighlight = true;
    pdo.SetPickFilter(2, 0, true);
    Cursor c(20, 0);
    pdo.PreSelect(c.s);
    ASSERT_TRUE(pdo.HasPreSelection());
    ASSERT_EQ(pdo.PreSelection().index, r.l[0]->GetID());
    pdo.Pick(c.s);
    ASSERT_EQ(hits.GetNumHits(), 4);
    std::vector<int> got;
    for (int i = 0; i < 4; ++i) got.push_back(HitAt(hits, i).Record().index);
    std::sort(got.begin(), got.end());
    std::vector<int> want;
    for (skc_Line* l : r.l) want.push_back(l->GetID());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
}

}  // namespace CAE_TEST_FILE
