// Pre-selection, picking and the selection list of the old sketch's display object, with the
// cursor put over chosen sketch points through the test camera (one pixel 0.01 long: the 2- and
// 3-pixel tolerances are 0.02 and 0.03).
#include <string>

#include "fixtures/model_start.h"
#include "ske/impl/ske_InterestingPoint.h"
#include "ske_pdo_support.h"
#include "ske_test_support.h"

namespace CAE_TEST_FILE {

namespace {

using namespace ske_test;
using namespace ske_pdo_test;

// Shared setup for the picking tests. Google Test builds a fresh fixture for each test, so the
// modeller is started and the old-snap setting, which is held by the class and not by one display
// object, is put back to 0 before each body runs.
class SkePDOPick : public ::testing::Test {
protected:
    void SetUp() override {
        kernel_fixtures::start_modeller_with_attributes(false);
        ske_SketchPDO::setOldSnap(0);
    }
    // A sketch that computes no interesting points of its own: each test adds the ones it needs.
    static std::unique_ptr<ske_Sketch> Bare() {
        auto s = NewSketch(100.0, 1.0);
        // Set while the sketch is still empty, so that the curves a test adds later bring no
        // points with them and the expected kinds and record indices depend on the test's own
        // data.
        s->SetIPCalculationsMode(0);
        return s;
    }
};

// Precondition: i is below GetNumHits() and the entry is a ske_SketchPDO::Hit, because the result
// of the cast is dereferenced at once. The callers assert the number of hits first.
const ske_SketchPDO::Hit& HitAt(const gru_HitList& h, int i) { return *dynamic_cast<ske_SketchPDO::Hit*>(h.GetHit(i)); }

}  // namespace

// Keeps the cursor on the middle of one line throughout, so one selector serves the whole test and
// each change of result comes from the filter or the pre-selection switch, not from a distance.
TEST_F(SkePDOPick, FilterAndPreselectionState) {
    auto s = Bare();
    const int line = s->CreateLine(P(0, 0), P(1, 0), FOREGROUND, 0);
    ASSERT_NE(line, 0);
    ske_SketchPDO pdo(*s, ske_SketchPDO::kOrdinary);
    gdr_ASelector sel;
    Aim(pdo, sel, 0.5, 0.0);
    // Filter 0: nothing pre-selected, nothing picked.
    pdo.PreSelect(sel);
    EXPECT_FALSE(pdo.Preselected());
    gru_HitList none;
    pdo.Pick(sel, none);
    EXPECT_EQ(none.GetNumHits(), 0);
    // The same kinds and flags keep the pre-selection; other ones drop it.
    pdo.SetPickFilter(2, 0, 0);
    pdo.PreSelect(sel);
    ASSERT_TRUE(pdo.Preselected());
    // The type uses the same values as the filter bits: 1 vertex, 2 curve, 4 dimension, 8 point.
    EXPECT_EQ(pdo.Preselection().type, 2);
    // Here the third argument alone changes, from 0 to 1. It governs duplicates in Pick, so the
    // pre-selection made before it stays valid.
    pdo.SetPickFilter(2, 0, 1);
    EXPECT_TRUE(pdo.Preselected());
    // The kinds stay at 2 and just the flags go from 0 to 128, which shows that a change of flags
    // is enough to drop the pre-selection.
    pdo.SetPickFilter(2, 128, 1);
    EXPECT_FALSE(pdo.Preselected());
    // Pre-selection off: PreSelect only clears.
    pdo.PreSelect(sel);
    // A live pre-selection is needed at this point. Without it the final check would pass even if
    // PreSelect did not clear anything while switched off.
    ASSERT_TRUE(pdo.Preselected());
    pdo._preselectOn = false;
    pdo.PreSelect(sel);
    EXPECT_FALSE(pdo.Preselected());
}

// Ranks stored interesting points against each other and against computed ones. Each case puts its
// points on or beside a vertical line at x = 0, aims the cursor, and reads the winner's kind from
// the point record that the pre-selection indexes.
TEST_F(SkePDOPick, InterestingPointPrecedence) {
    struct Case {
        const char* name;
        std::vector<std::pair<gsl_Point, int>> points;  // position, kind
        gsl_Point second;                               // of an extension point
        double cx, cy;
        int mode;
        int expectKind;  // -1: nothing pre-selected
    } cases[] = {
        {"end point beats a nearer middle point", {{P(0.02, 0.5), END_POINT}, {P(0.001, 0.5), MID_POINT}}, P(0, 0), 0, 0.5, 0, END_POINT},
        {"nearest middle point", {{P(0.02, 0.5), MID_POINT}, {P(0.005, 0.5), MID_POINT}}, P(0, 0), 0, 0.5, 0, MID_POINT},
        {"extension point with its end in the window", {{P(0, 0.3), EXTENSION_POINT}}, P(0, 1), 0, 0.3, 0, EXTENSION_POINT},
        {"extension point with its end outside", {{P(0, 0.3), EXTENSION_POINT}}, P(0, 50), 0, 0.3, 0, 7},
        {"extension point gives way to the perpendicular foot", {{P(0, 0.3), EXTENSION_POINT}}, P(0, 1), 0, 0.3, 2, 6},
    };
    for (const Case& c : cases) {
        // A new sketch for each case, since points added for one case would otherwise compete in
        // the next.
        auto s = Bare();
        const int line = s->CreateLine(P(0, -1), P(0, 1), FOREGROUND, 0);
        ASSERT_NE(line, 0);
        ske_Geom* g = s->GetGeomForEdit(line);
        // An extension point carries the end it extends as a second point; the other kinds pass
        // null for it.
        for (const auto& [p, kind] : c.points) s->AddInterestingPoint(p, kind, g, kind == EXTENSION_POINT ? &c.second : nullptr, nullptr);
        ske_SketchPDO pdo(*s, ske_SketchPDO::kOrdinary);
        pdo.SetPickFilter(8, 0, 0);
        pdo._mode = c.mode;
        // The perpendicular from (-2, 0.3) meets the line x = 0 at (0, 0.3), exactly where the
        // extension cases put the cursor. In mode 2 that foot (kind 6) wins; in mode 0 the anchor
        // has no effect on the result and the extension point stays.
        pdo._anchor1 = P(-2, 0.3);
        gdr_ASelector sel;
        Aim(pdo, sel, c.cx, c.cy);
        pdo.PreSelect(sel);
        ASSERT_TRUE(pdo.Preselected()) << c.name;
        EXPECT_EQ(pdo.Preselection().type, 8) << c.name;
        EXPECT_EQ(pdo.PointRecord(pdo.Preselection().index).kind, c.expectKind) << c.name;
        // The end point lies 0.02 from the cursor and the middle point 0.001, so x = 0.02 confirms
        // that the kind outranked the distance.
        if (c.expectKind == END_POINT) {
            EXPECT_NEAR(pdo.Preselection().point.X(), 0.02, 1e-12) << c.name;
        }
        // Both candidates are middle points here, so the kind cannot tell them apart. The position
        // does: 0.005 is the nearer one, 0.02 the other.
        if (c.expectKind == MID_POINT) {
            EXPECT_NEAR(pdo.Preselection().point.X(), 0.005, 1e-12) << c.name;
        }
    }
}

// Covers points that PreSelect works out itself because the sketch has none stored: nearest point,
// crossing, perpendicular foot, tangent point and grid crossing. The y values in the table are
// relative to y0, which is added both when aiming and when comparing.
TEST_F(SkePDOPick, ComputedPoints) {
    struct Case {
        const char* name;
        int mode;
        bool snap, guides, circle;
        double cx, cy;
        int expectKind;  // -1: nothing
        double ex, ey;
    } cases[] = {
        {"one curve: its nearest point", 0, false, false, false, 0.5, 0.01, 7, 0.5, 0.0},
        {"two curves crossing within 2 pixels", 0, false, false, false, 1.01, 0.01, 1, 1.0, 0.0},
        {"two guides crossing: no crossing point", 0, false, true, false, 1.01, 0.01, 7, 1.0, 0.01},
        {"perpendicular foot from the anchor in line mode", 2, false, false, false, 0.3, 0.015, 6, 0.3, 0.0},
        {"tangent point on a circle", 2, false, false, true, 0.5, 0.866025 + 0.01, 4, 0.5, 0.866025},
        {"grid crossing within 3 pixels", 0, true, false, false, 3.01, 0.005, 8, 3.0, 0.0},
        {"grid crossing farther: nearest point", 0, true, false, false, 3.45, 0.005, 7, 3.45, 0.0},
        {"nothing under the cursor", 0, false, false, false, 0.5, 0.5, -1, 0, 0},
    };
    for (const Case& c : cases) {
        auto s = Bare();
        const DrawType type = c.guides ? TEMP_CONSTRUCTION : FOREGROUND;
        // The line runs at y = 0.3, off the grid line y = 0, so that only the vertical grid
        // line can cross it.
        const double y0 = c.circle ? 0.0 : 0.3;
        int id = 0;
        if (c.circle) {
            id = s->CreateCircle(P(0, 0), P(1, 0), FOREGROUND);
        } else {
            id = s->CreateLine(P(-1, y0), P(5, y0), type, 0);
            // The case name takes part in the setup: names that begin with "two" get the vertical
            // line at x = 1, so renaming such a case changes what it tests. The lines then cross
            // at (1, 0.3), and the cursor at (1.01, 0.31) is about 0.014 away, inside the 0.02
            // tolerance. As guides the two yield no crossing, and the nearest point on the
            // vertical one, (1, 0.31), is expected.
            if (std::string(c.name).rfind("two", 0) == 0) AddLine(*s, P(1, -1), P(1, 1), type);
        }
        ASSERT_NE(id, 0) << c.name;
        ske_SketchPDO pdo(*s, ske_SketchPDO::kOrdinary);
        pdo.SetPickFilter(8, 0, 0);
        pdo._mode = c.mode;
        // With the snap on, the cursor (3.01, 0.305) is about 0.011 from the grid crossing (3,
        // 0.3), inside 0.03, so kind 8 wins. At x = 3.45 the nearest grid line is 0.45 away and
        // the result falls back to the nearest point, kind 7.
        pdo._snapOn = c.snap;
        // For the unit circle, a tangent from (2, 0) touches where the cosine of the angle is 1/2,
        // that is at (0.5, 0.866025). For the line, the foot of the perpendicular from (0.3, 2) is
        // (0.3, 0.3). The anchor matters in the mode 2 cases.
        pdo._anchor1 = c.circle ? P(2, 0) : P(0.3, 2);
        gdr_ASelector sel;
        Aim(pdo, sel, c.cx, c.cy + y0);
        pdo.PreSelect(sel);
        if (c.expectKind < 0) {
            EXPECT_FALSE(pdo.Preselected()) << c.name;
            continue;
        }
        ASSERT_TRUE(pdo.Preselected()) << c.name;
        EXPECT_EQ(pdo.Preselection().type, 8) << c.name;
        EXPECT_EQ(pdo.Preselection().index, 0) << c.name;
        EXPECT_EQ(pdo.PointRecord(0).kind, c.expectKind) << c.name;
        // The position is computed from the cursor and the curves, so it is compared to 1e-4, not
        // to the 1e-12 used for points stored in the sketch.
        EXPECT_NEAR(pdo.Preselection().point.X(), c.ex, 1e-4) << c.name;
        EXPECT_NEAR(pdo.Preselection().point.Y(), c.ey + y0, 1e-4) << c.name;
        // A computed point still names a curve it was derived from.
        EXPECT_NE(pdo.Preselection().geomId, 0) << c.name;
    }
}

// Uses one spot, which has a vertex at its position, and changes nothing but the filter between
// the two halves. Bit 2 is left out of both, so the spot itself cannot answer in place of its
// vertex.
TEST_F(SkePDOPick, WithPointsInTheFilterAVertexOrDimensionAloneIsNotPreselected) {
    auto s = Bare();
    ASSERT_NE(s->CreateSpot(P(0, 0), CONSTRUCTION), 0);
    ske_SketchPDO pdo(*s, ske_SketchPDO::kOrdinary);
    pdo.SetPickFilter(8 | 1 | 4, 0, 0);
    gdr_ASelector sel;
    Aim(pdo, sel, 0, 0);
    pdo.PreSelect(sel);
    EXPECT_FALSE(pdo.Preselected());
    // Without points the vertex is found.
    pdo.SetPickFilter(1 | 4, 0, 0);
    pdo.PreSelect(sel);
    ASSERT_TRUE(pdo.Preselected());
    EXPECT_EQ(pdo.Preselection().type, 1);
}

// Stacks a spot, a line with its end vertices and a dimension on y = 0, so that several kinds lie
// under the cursor at once. The table gives the order: spot, then vertex, then other curve, then
// dimension.
TEST_F(SkePDOPick, PrecedenceWithoutPoints) {
    // A spot at (1, 0) on the line's end vertex region, the line, and a horizontal dimension.
    auto s = Bare();
    const int line = s->CreateLine(P(0, 0), P(1, 0), FOREGROUND, 0);
    ASSERT_NE(line, 0);
    // Made before the spot, while the line's two ends are the sketch's only vertices, so indices 0
    // and 1 are certain to mean them. Placing it at y = 0 puts it under the same cursor positions
    // as the line.
    ASSERT_NE(s->CreateDimHor(s->VertexAt(0)->GetID(), s->VertexAt(1)->GetID(), P(0.5, 0.0)), 0);
    const int spot = s->CreateSpot(P(0.6, 0.0), CONSTRUCTION);
    ASSERT_NE(spot, 0);
    struct Case {
        double cx, cy;
        unsigned filter;
        int type;
    } cases[] = {
        {0.6, 0.0, 1 | 2 | 4, 2},  // the spot
        {0.0, 0.0, 1 | 2 | 4, 1},  // the vertex over the curve
        {0.3, 0.0, 2 | 4, 2},      // the curve over the dimension
        {0.3, 0.0, 4, 4},          // the dimension alone
    };
    ske_SketchPDO pdo(*s, ske_SketchPDO::kOrdinary);
    for (const Case& c : cases) {
        pdo.SetPickFilter(c.filter, 0, 0);
        gdr_ASelector sel;
        Aim(pdo, sel, c.cx, c.cy);
        pdo.PreSelect(sel);
        ASSERT_TRUE(pdo.Preselected()) << c.cx;
        EXPECT_EQ(pdo.Preselection().type, c.type) << c.cx;
        // Spot and line both report type 2, so the id is needed to show that the spot was chosen.
        // The exact comparison holds because both sides are the same literal.
        if (c.cx == 0.6) {
            EXPECT_EQ(pdo.GeomRecord(pdo.Preselection().index).id, spot);
        }
    }
    // Dimensions count whether the sketch shows them or not.
    s->SetDisplayDimensions(false);
    // Rebuilds the records after the display setting has changed, so the check covers what a fresh
    // load makes of hidden dimensions.
    pdo.Load();
    pdo.SetPickFilter(4, 0, 0);
    gdr_ASelector sel;
    Aim(pdo, sel, 0.3, 0.0);
    pdo.PreSelect(sel);
    EXPECT_TRUE(pdo.Preselected());
}

// Puts one line of each type at its own height (0 background, 1 guide, 2 construction), so the y
// given to the two helpers selects the type. PreSelect and Pick are asked separately because their
// rules differ.
TEST_F(SkePDOPick, BackgroundTemporaryAndConstructionCurves) {
    auto s = Bare();
    AddLine(*s, P(0, 0), P(1, 0), BACKGROUND);
    AddLine(*s, P(0, 1), P(1, 1), TEMP_CONSTRUCTION);
    AddLine(*s, P(0, 2), P(1, 2), CONSTRUCTION);
    ske_SketchPDO pdo(*s, ske_SketchPDO::kOrdinary);
    const auto preselected = [&](double y, unsigned flags, int mode) {
        pdo.SetPickFilter(2, flags, 0);
        pdo._mode = mode;
        gdr_ASelector sel;
        Aim(pdo, sel, 0.5, y);
        pdo.PreSelect(sel);
        return pdo.Preselected();
    };
    const auto picked = [&](double y, unsigned flags) {
        pdo.SetPickFilter(2, flags, 0);
        pdo._mode = 0;
        gdr_ASelector sel;
        Aim(pdo, sel, 0.5, y);
        // Switched off so that Pick searches under the cursor by its own rules, and switched on
        // again afterwards because the preselected helper depends on it.
        pdo._preselectOn = false;
        gru_HitList hits;
        pdo.Pick(sel, hits);
        pdo._preselectOn = true;
        return hits.GetNumHits();
    };
    EXPECT_FALSE(preselected(0, 0, 0));
    // Modes 26 and 27 admit background curves to pre-selection without any flag, while Pick in
    // mode 0 needs flag 4 for them.
    EXPECT_TRUE(preselected(0, 0, 26));
    EXPECT_TRUE(preselected(0, 0, 27));
    EXPECT_EQ(picked(0, 0), 0);
    EXPECT_EQ(picked(0, 4), 1);
    EXPECT_EQ(picked(0, 8), 0) << "flag 8 lets background through but only arcs";
    EXPECT_FALSE(preselected(1, 0, 0));
    EXPECT_EQ(picked(1, 0), 1) << "a guide is reported by Pick";
    EXPECT_TRUE(preselected(2, 0, 0));
    // Takes effect on the existing display object: neither helper calls Load, yet the construction
    // line can no longer be pre-selected or picked.
    s->SetConstructionsDisplayOn(false);
    EXPECT_FALSE(preselected(2, 0, 0));
    EXPECT_EQ(picked(2, 0), 0);
}

// Checks which hits Pick puts in the list, with and without pre-selection, for a computed point, a
// free point and coincident vertices.
TEST_F(SkePDOPick, PickHits) {
    auto s = Bare();
    const int line = s->CreateLine(P(0, 0), P(1, 0), FOREGROUND, 0);
    ASSERT_NE(line, 0);
    ASSERT_NE(s->CreateLine(P(0, 0), P(0, 1), BACKGROUND, 0), 0);  // its own vertex at (0, 0)
    ske_SketchPDO pdo(*s, ske_SketchPDO::kOrdinary);
    // A pre-selected computed point: one hit of type 8, index 0.
    {
        pdo.SetPickFilter(8, 0, 0);
        gdr_ASelector sel;
        Aim(pdo, sel, 0.3, 0.01);
        gru_HitList hits;
        // There is no PreSelect call before this: with pre-selection on, Pick finds the computed
        // point, one pixel below the cursor, by itself.
        pdo.Pick(sel, hits);
        ASSERT_EQ(hits.GetNumHits(), 1);
        EXPECT_EQ(HitAt(hits, 0).GetComponent().type, 8);
        EXPECT_EQ(HitAt(hits, 0).GetComponent().index, 0);
    }
    // Pre-selection off, nothing under the cursor: one free point at the cursor, snapped with
    // the snap on.
    for (const bool snap : {false, true}) {
        pdo._preselectOn = false;
        pdo._snapOn = snap;
        pdo.SetPickFilter(8, 0, 0);
        gdr_ASelector sel;
        Aim(pdo, sel, 2.01, 3.0);
        gru_HitList hits;
        pdo.Pick(sel, hits);
        ASSERT_EQ(hits.GetNumHits(), 1);
        const ske_SketchPDO::Component& c = HitAt(hits, 0).GetComponent();
        // The largest 32-bit int stands in for a record index, as a free point belongs to no
        // record. Code that uses the index must test for it first.
        EXPECT_EQ(c.index, 2147483647);
        EXPECT_NEAR(c.point.X(), snap ? 2.0 : 2.01, 1e-4);
    }
    pdo._snapOn = false;
    // Two coincident vertices: one hit without duplicates, two with.
    for (const unsigned duplicates : {0u, 1u}) {
        // The two lines each have their own vertex at (0, 0). The third argument decides whether
        // the second one at the same place is reported too.
        pdo.SetPickFilter(1, 0, duplicates);
        gdr_ASelector sel;
        Aim(pdo, sel, 0, 0);
        gru_HitList hits;
        pdo.Pick(sel, hits);
        EXPECT_EQ(hits.GetNumHits(), duplicates ? 2 : 1);
    }
    pdo._preselectOn = true;
}

// Follows one display object from a chain pick through selecting, growing, removing and
// repopulating hits. The steps share its selection list and records, so their order matters.
TEST_F(SkePDOPick, ChainPickAndSelectionList) {
    auto s = Bare();
    const int last = s->CreateRectangle(P(0, 0), P(2, 1), 0.0, FOREGROUND);
    ASSERT_NE(last, 0);
    ske_SketchPDO pdo(*s, ske_SketchPDO::kOrdinary);
    pdo._chain = true;
    pdo.SetPickFilter(2, 0, 0);
    gdr_ASelector sel;
    Aim(pdo, sel, 1.0, 0.0);
    pdo.PreSelect(sel);
    ASSERT_TRUE(pdo.Preselected());
    gru_HitList hits;
    pdo.Pick(sel, hits);
    ASSERT_EQ(hits.GetNumHits(), 4);
    const cow_List<int> chain = s->ChainThroughGeom(pdo.GeomRecord(pdo.Preselection().index).id);
    ASSERT_EQ(chain.Size(), 4);
    // The hits must follow the order of ChainThroughGeom, not just contain the same four sides.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(pdo.GeomRecord(HitAt(hits, i).GetComponent().index).id, chain.ConstGet(i));

    // Select on an index-form hit of record 3 appends the geometry's id; the hit takes the id too,
    // so that its highlight finds the same record.
    ske_SketchPDO::Hit hit({2, 3, P(0, 0), 0}, pdo, true);
    const int id = pdo.GeomRecord(3).id;
    // Guards the checks below: if the id happened to equal the record index, index form and id
    // form could not be told apart.
    ASSERT_NE(id, 3);
    hit.Select();
    ASSERT_EQ(pdo.GetNumSelected(), 1);
    EXPECT_EQ(pdo.GetSelection(0)->index, id);
    EXPECT_EQ(pdo.GetSelection(1), nullptr);
    EXPECT_FALSE(hit.IndexForm());
    hit.Highlight(true);
    EXPECT_TRUE(pdo.GeomRecord(3).selected);

    // The ninth append doubles the array, keeping the first eight.
    for (int i = 1; i < 8; ++i) pdo.AppendSelection({1, 100 + i, P(i, 0), 0});
    EXPECT_EQ(pdo.SelectionCapacity(), 8);
    pdo.AppendSelection({4, 999, P(0, 0), 0});
    EXPECT_EQ(pdo.SelectionCapacity(), 16);
    EXPECT_EQ(pdo.GetNumSelected(), 9);
    EXPECT_EQ(pdo.GetSelection(0)->index, id);
    for (int i = 1; i < 8; ++i) EXPECT_EQ(pdo.GetSelection(i)->index, 100 + i);
    EXPECT_EQ(pdo.GetSelection(8)->index, 999);

    // RemoveSelection removes each hit at most once, however many of the other list match.
    gru_HitList list, other;
    list.SelectAll();
    list.Add(new ske_SketchPDO::Hit({2, 1, P(0, 0), 0}, pdo, true));
    list.Add(new ske_SketchPDO::Hit({2, 2, P(0, 0), 0}, pdo, true));
    list.Add(new ske_SketchPDO::Hit({2, 1, P(0, 0), 0}, pdo, true));
    other.Add(new ske_SketchPDO::Hit({2, 1, P(0, 0), 0}, pdo, true));
    other.Add(new ske_SketchPDO::Hit({2, 1, P(0, 0), 0}, pdo, true));
    // The lists hold records 1, 2, 1 and 1, 1, which gives four matching pairs but two hits to
    // remove. Removing once per match would take too many; record 2 must remain.
    pdo.RemoveSelection(list, other);
    ASSERT_EQ(list.GetNumHits(), 1);
    EXPECT_EQ(HitAt(list, 0).GetComponent().index, 2);

    // Repopulated hits are id-form and find their records again after a load; one whose entity
    // is gone names nothing.
    pdo.ClearSelection();
    pdo.AppendSelection({2, id, P(0, 0), 0});
    pdo.AppendSelection({2, 123456, P(0, 0), 0});
    gru_HitList again;
    pdo.RepopulateHitlist(again);
    ASSERT_EQ(again.GetNumHits(), 2);
    // Rebuilds the records between making the hits and using them, so they have to be found by id
    // and not by a remembered position.
    pdo.Load();
    auto& found = *dynamic_cast<ske_SketchPDO::Hit*>(again.GetHit(0));
    auto& gone = *dynamic_cast<ske_SketchPDO::Hit*>(again.GetHit(1));
    found.Highlight(true);
    EXPECT_TRUE(pdo.GeomRecord(3).selected);
    gone.Highlight(true);
    EXPECT_FALSE(gone.HitDetected(sel));
    // HitDetected: the pre-selection names the record.
    pdo.PreSelect(sel);
    ASSERT_TRUE(pdo.Preselected());
    ske_SketchPDO::Hit pre(pdo.Preselection(), pdo, true);
    EXPECT_TRUE(pre.HitDetected(sel));
}

}  // namespace CAE_TEST_FILE
