// The sketch's display lists: what a load puts in the records and the box.
#include <gtest/gtest.h>

#include <memory>

#include "app/omi/omi_Singleton.h"
#include "skc/impl/skc_DimAng.h"
#include "skc/impl/skc_DimHor.h"
#include "skc/impl/skc_Functions.h"
#include "skc/impl/skc_Parameter.h"
#include "skc/impl/skc_SessionOptions.h"
#include "skc/impl/skc_SketchDO.h"
#include "skc_fixture.h"

namespace CAE_TEST_FILE {

using namespace skc_test;

namespace {

// Switches the display of dimensions for one scope. The options are a singleton shared by the
// tests in this process, so the destructor has to put the old value back or later loads would see
// the changed setting.
struct ShowDimensions {
    // The old value is read in the initializer list, before the body overwrites it.
    explicit ShowDimensions(bool on) : old(Options().m_ShowDimensions) { Options().m_ShowDimensions = on; }
    ~ShowDimensions() { Options().m_ShowDimensions = old; }
    static skc_SessionOptions& Options() { return omi_Singleton<skc_SessionOptions>::Instance(); }
    bool old;
};

// Puts the dimension into the sketch and then into its solver. A failure is recorded but does not
// stop the test, since ASSERT cannot be used in a function that returns a value.
template <class D>
D* AddDim(skc_Sketch& s, D* d) {
    EXPECT_TRUE(s.AddDimension(d));
    EXPECT_TRUE(d->AddToDcm(s));
    return d;
}

}  // namespace

TEST(DisplayLists, OnlyTheAxesGiveNothing) {
    // The function returns a raw pointer that the caller has to delete, hence the unique_ptr.
    std::unique_ptr<skc_Sketch> s(skc_CreateSketchWithXYAxis(nullptr));
    skc_SketchDO lists(s.get());
    lists.Load(s.get());
    EXPECT_TRUE(lists.Geoms().empty());
    EXPECT_TRUE(lists.Box().IsEmpty());
    EXPECT_NE(lists.TrimExtend(), nullptr);
    // The fixings of the axes are internal constraints but still get records.
    EXPECT_EQ(lists.Constraints().size(), 2u);
    EXPECT_TRUE(lists.Points().empty());
}

TEST(DisplayLists, ConstructionLineAndSpotsAndTheBox) {
    skc_Sketch s;
    auto* cl = AddConstructionLine(s, gsl_Point(-1, -1, 0), gsl_Point(1, 1, 0));
    skc_SketchDO lists(&s);
    // A load rebuilds the records from the current sketch, so this test adds entities step by step
    // and loads again after each change.
    lists.Load(&s);
    ASSERT_EQ(lists.Geoms().count(cl->GetID()), 1u);
    EXPECT_EQ(lists.Geoms().at(cl->GetID())->pointCount, 2);
    EXPECT_TRUE(lists.Box().IsEmpty()) << "a construction line adds nothing to the box";

    skc_Vertex* plain = AddVertex(s, 50, 60);
    lists.Load(&s);
    EXPECT_TRUE(lists.Box().IsEmpty()) << "a vertex that is not a spot adds nothing";
    // The vertex still gets its own record; it is just left out of the box.
    EXPECT_EQ(lists.Vertices().at(plain->GetID())->position, g3d_Point(50, 60, 0));

    skc_Vertex* spot = AddVertex(s, 7, -3);
    spot->SetSpot(true);
    skc_Vertex* bg = AddVertex(s, 1, 1, skc_DrawType::BG);
    lists.Load(&s);
    // The box holds the spot alone. Had the plain vertex at (50, 60) or the background one at (1,
    // 1) counted, the upper Y would be 60 or 1 instead of -3.
    EXPECT_NEAR(lists.Box().Min().X(), 7, 1e-6);
    EXPECT_NEAR(lists.Box().Max().Y(), -3, 1e-6);
    EXPECT_EQ(lists.Vertices().at(bg->GetID())->displayKind, 2);
    EXPECT_EQ(lists.Vertices().at(spot->GetID())->displayKind, 1);
    EXPECT_TRUE(lists.Points().empty());
}

TEST(DisplayLists, CurvesColourCodesAndBox) {
    skc_Sketch s;
    skc_Vertex* a = AddVertex(s, 0, 0);
    skc_Vertex* b = AddVertex(s, 10, 4);
    skc_Line* l = AddLine(s, a, b);
    skc_SketchDO lists(&s);
    lists.Load(&s);
    // This reference points into the records and is good until the next load replaces them, so the
    // checks after the second load look the record up again.
    const skc_DisplayGeom& rec = *lists.Geoms().at(l->GetID());
    EXPECT_EQ(rec.colorCode, l->IsWellDefined() ? 4 : 1);
    EXPECT_EQ(rec.colorCode, 1) << "an unconstrained line is not well defined";
    EXPECT_EQ(rec.curve, l);
    EXPECT_EQ(rec.drawType, skc_DrawType::FG);
    ASSERT_GE(rec.pointCount, 2);
    EXPECT_EQ(rec.points.front(), g3d_Point(0, 0, 0));
    EXPECT_EQ(rec.points[rec.pointCount - 1], g3d_Point(10, 4, 0));
    EXPECT_NEAR(lists.Box().Max().X(), 10, 1e-6);
    EXPECT_NEAR(lists.Box().Max().Y(), 4, 1e-6);

    // Well defined once the line and both its ends are.
    for (skc_Entity* e : {static_cast<skc_Entity*>(l), static_cast<skc_Entity*>(a), static_cast<skc_Entity*>(b)})
        e->SetStatus(skc_Status::WD);
    // The colour is worked out during a load, so the new status shows up in the record after this
    // call.
    lists.Load(&s);
    EXPECT_EQ(lists.Geoms().at(l->GetID())->colorCode, l->IsWellDefined() ? 4 : 1);
    EXPECT_TRUE(l->IsWellDefined());
    EXPECT_EQ(lists.Geoms().at(l->GetID())->colorCode, 4);
}

TEST(DisplayLists, DimensionsHiddenStillGetAnchorsButNoBox) {
    skc_Sketch s;
    skc_Vertex* a = AddVertex(s, 0, 0);
    skc_Vertex* b = AddVertex(s, 10, 0);
    auto* d = AddDim(s, new skc_DimHor(*a, *b, gsl_Point(5, 30, 0), false));
    skc_SketchDO lists(&s);
    {
        // The guard lives just as long as this block, so the setting is back to its old value
        // before the checks run.
        ShowDimensions off(false);
        lists.Load(&s);
    }
    ASSERT_EQ(lists.Dims().count(d->GetID()), 1u);
    // Copied by value because the second load replaces the record, and the anchor is still needed
    // for the last check.
    const g3d_Point anchor = lists.Dims().at(d->GetID())->textAnchor;
    EXPECT_EQ(anchor.W(), 1.0f);
    EXPECT_GT(anchor.Y(), 1.0f);
    // The two vertices are not spots and the dimension is hidden, so nothing is left to fill the
    // box.
    EXPECT_TRUE(lists.Box().IsEmpty());
    EXPECT_EQ(lists.Dims().at(d->GetID())->arcPointCount, 0);
    {
        ShowDimensions on(true);
        lists.Load(&s);
    }
    EXPECT_FALSE(lists.Box().IsEmpty());
    // Once shown, the dimension stretches the box up to its text anchor, the same anchor that the
    // hidden load computed.
    EXPECT_NEAR(lists.Box().Max().Y(), anchor.Y(), 1e-4);
}

TEST(DisplayLists, DimensionColourCodes) {
    skc_Sketch s;
    skc_Vertex* a = AddVertex(s, 0, 0);
    skc_Vertex* b = AddVertex(s, 10, 0);
    auto* d = AddDim(s, new skc_DimHor(*a, *b, gsl_Point(5, 3, 0), false));
    skc_SketchDO lists(&s);
    lists.Load(&s);
    EXPECT_EQ(lists.Dims().at(d->GetID())->colorCode, 0);
    d->SetStatus(skc_RelationStatus::INVALID);
    lists.Load(&s);
    EXPECT_EQ(lists.Dims().at(d->GetID())->colorCode, 3);
    // Valid, but driven by an over-defined parameter.
    d->SetStatus(skc_RelationStatus::VALID);
    auto* p = new skc_Parameter(cow_String("w"), d->GetID(), 10.0);
    ASSERT_TRUE(s.AddParameter(p, cow_String()));
    p->RecoverPointersFromIds(s);
    // Makes sure that the parameter is really bound to the dimension; otherwise the colour check
    // below would fail for the wrong reason.
    ASSERT_EQ(s.GetParameterName(d->GetID()), p);
    p->SetStatus(skc_Status::OD);
    lists.Load(&s);
    // The dimension itself is VALID again, so colour 3 can come from the parameter's status alone.
    EXPECT_EQ(lists.Dims().at(d->GetID())->colorCode, 3);
}

TEST(DisplayLists, AngularDimensionKeepsItsArc) {
    skc_Sketch s;
    skc_Vertex* o = AddVertex(s, 0, 0);
    skc_Line* l1 = AddLine(s, o, AddVertex(s, 10, 0));
    skc_Line* l2 = AddLine(s, o, AddVertex(s, 0, 10));
    auto* d = AddDim(s, new skc_DimAng(*l1, *l2, gsl_Point(4, 4, 0), false));
    skc_SketchDO lists(&s);
    lists.Load(&s);
    const skc_DisplayDim& rec = *lists.Dims().at(d->GetID());
    ASSERT_GE(rec.arcPointCount, 2);
    EXPECT_EQ(static_cast<int>(rec.arcPoints.size()), rec.arcPointCount);
    // The buffer takes three doubles per point, sized by the announced maximum. The call returns
    // the number of doubles written, so dividing by 3 gives the points.
    std::vector<double> direct(3 * d->NmrArcDisplayPoints());
    const int n = d->GetArcDisplayPoints(direct.data(), s) / 3;
    ASSERT_EQ(n, rec.arcPointCount);
    // The record holds floats, so the directly computed doubles are narrowed first and can then be
    // compared exactly. Point n - 1 starts at index 3 * n - 3.
    EXPECT_EQ(rec.arcPoints[n - 1], g3d_Point(float(direct[3 * n - 3]), float(direct[3 * n - 2]), 0));
}

TEST(DisplayLists, DegenerateAngularArcKeepsTheSegment) {
    // Two lines running apart from one vertex: the arc through the ends and the label's middle
    // has all three on one line, and the record keeps the straight segment between the ends.
    skc_Sketch s;
    skc_Vertex* o = AddVertex(s, 0, 0);
    skc_Line* l1 = AddLine(s, o, AddVertex(s, 10, 0));
    skc_Line* l2 = AddLine(s, o, AddVertex(s, -10, 0));
    auto* d = AddDim(s, new skc_DimAng(*l1, *l2, gsl_Point(0, 4, 0), false));
    skc_SketchDO lists(&s);
    lists.Load(&s);
    const skc_DisplayDim& rec = *lists.Dims().at(d->GetID());
    ASSERT_EQ(rec.arcPointCount, 2);
    gsl_Point e1, e2, t;
    int code = 0;
    // The segment's ends are the dimension's leader ends, asked for with the sketch's grid size as
    // the unit. The text point and the code are needed just to make the call.
    d->GetLeaderPoints(s.DisplayOptions()._gridSize, e1, e2, t, code);
    EXPECT_EQ(rec.arcPoints[0], g3d_Point(float(e1.X()), float(e1.Y()), 0));
    EXPECT_EQ(rec.arcPoints[1], g3d_Point(float(e2.X()), float(e2.Y()), 0));
}

TEST(DisplayLists, ConstraintRecordsIncludeInternalOnes) {
    skc_Sketch s;
    const gsl_Point corners[4] = {gsl_Point(0, 0, 0), gsl_Point(10, 0, 0), gsl_Point(10, 5, 0), gsl_Point(0, 5, 0)};
    Rectangle r = AddRectangle(s, corners);
    skc_SketchDO lists(&s);
    lists.Load(&s);
    // All 12 constraints come from AddRectangle, as the test adds none itself.
    EXPECT_EQ(lists.Constraints().size(), 12u);
    // The records are keyed by constraint ID in ascending order, so this invalidates the
    // constraint with the highest ID. The first record must keep colour 0, which shows that the
    // code is set per constraint.
    s.GetConstraint(lists.Constraints().rbegin()->first)->SetStatus(skc_RelationStatus::INVALID);
    lists.Load(&s);
    EXPECT_EQ(lists.Constraints().rbegin()->second->colorCode, 3);
    EXPECT_EQ(lists.Constraints().begin()->second->colorCode, 0);
    EXPECT_EQ(lists.Geoms().size(), 4u);
    (void)r;
}

TEST(DisplayLists, TempConstructionLineIsOwnedAndDeletedByClear) {
    // Counts its deletion.
    struct Counted : skc_ConstructionLine {
        Counted(int* n) : skc_ConstructionLine(gsl_Point(0, 0, 0), gsl_Point(1, 0, 0)), deaths(n) {}
        // Overrides the base destructor, so the count also rises when the object is deleted
        // through a base class pointer.
        ~Counted() override { ++*deaths; }
        int* deaths;
    };
    skc_Sketch s;
    // Declared before the lists and therefore destroyed after them, so the counter is still there
    // if the lists delete a line at the end of the test.
    int deaths = 0;
    skc_SketchDO lists(&s);
    // The lists take over the new object. The second argument becomes the key of its record and
    // the third its flavor; the line is not added to the sketch.
    lists.AddTempConstructionLine(new Counted(&deaths), -7, 3, &s);
    ASSERT_EQ(lists.Geoms().count(-7), 1u);
    const skc_DisplayGeom& rec = *lists.Geoms().at(-7);
    EXPECT_EQ(rec.drawType, skc_DrawType::TEMP_CONS);
    EXPECT_EQ(rec.colorCode, 1);
    EXPECT_EQ(rec.flavor, 3);
    EXPECT_EQ(rec.pointCount, 2);
    // Deletes the line together with its record, so the reference above must not be used after
    // this.
    lists.Clear();
    EXPECT_EQ(deaths, 1);
    EXPECT_TRUE(lists.Geoms().empty());
    lists.AddTempConstructionLine(new Counted(&deaths), 4, 0, &s);
    lists.Load(&s);  // a load clears the old records first
    EXPECT_EQ(deaths, 2);
}

TEST(DisplayLists, SymbolListsRecordOnlyWhileRecording) {
    skc_Sketch s;
    skc_SketchDO lists(&s);
    // Recording is off at first, and a symbol added now is dropped, not kept for later.
    lists.AddAlongXSymbol(1, 10);
    EXPECT_TRUE(lists.AlongXSymbols().empty());
    lists.SetRecording(true);
    lists.AddAlongXSymbol(1, 10);
    lists.AddAlongXSymbol(1, 10);
    lists.AddAlongCurveSymbol(1, 11);
    // The first argument is the key and the second is appended to that key's list. Repeats are
    // kept, so adding 10 twice gives two entries.
    EXPECT_EQ(lists.AlongXSymbols().at(1), (std::vector<int>{10, 10}));
    EXPECT_EQ(lists.AlongCurveSymbols().at(1), (std::vector<int>{11}));
    // A load also ends the recording and empties both symbol lists, so a caller that wants symbols
    // has to switch recording on again afterwards.
    lists.Load(&s);
    EXPECT_FALSE(lists.Recording());
    EXPECT_TRUE(lists.AlongXSymbols().empty());
    EXPECT_TRUE(lists.AlongCurveSymbols().empty());
}

}  // namespace CAE_TEST_FILE
