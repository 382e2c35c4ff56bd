// Copying, transforming, mirroring and deleting selections of a sketch.
#include <vector>

#include <gtest/gtest.h>

#include "app/cmdC/cmdC_WIP.h"
#include "skc/impl/skc_DimAng.h"
#include "skc/impl/skc_DimFactory.h"
#include "skc/impl/skc_Parameter.h"
#include "skc_fixture.h"

namespace CAE_TEST_FILE {

using namespace skc_test;

namespace {

// Keeps a copy of each posted event in order, so a test can run a whole operation and count its
// messages afterwards.
struct RecordingSink : cmdC_WIPSink {
    std::vector<cmdC_WIPEvent> events;
    void Post(const cmdC_WIPEvent& e) override { events.push_back(e); }
};

// A scoped recorder of the work-in-progress messages.
struct Recorder {
    // The singleton gets the address of this member. The destructor body runs before members are
    // destroyed, so the sink is unhooked while it still exists. It resets to null instead of
    // restoring an earlier sink, so two recorders must not overlap.
    RecordingSink sink;
    Recorder() { cmdC_WIP::Get().SetSink(&sink); }
    ~Recorder() { cmdC_WIP::Get().SetSink(nullptr); }
    // Both the kind and the complete text have to match, letter for letter. The comparison adds 1
    // or 0 to the count.
    int Count(cmdC_WIPEvent::Kind kind, const char* text) const {
        int n = 0;
        for (const auto& e : sink.events) n += e.kind == kind && e.text.View() == std::string_view(text);
        return n;
    }
};

// A 10 x 5 rectangle of four lines sharing corners, its sides HORIZONTAL and VERTICAL to two
// fixed axes that are not selected.
struct Box {
    // The sketch is declared first because the initialisers of the two axes below already add
    // geometry to it.
    skc_Sketch s;
    skc_ConstructionLine* xAxis = AddConstructionLine(s, gsl_Point(0, 0, 0), gsl_Point(1, 0, 0));
    skc_ConstructionLine* yAxis = AddConstructionLine(s, gsl_Point(0, 0, 0), gsl_Point(0, 1, 0));
    skc_Vertex* v[4];
    skc_Line* l[4];
    // The first set holds the four sides once the constructor has run. The second stays empty and
    // fills the id-set arguments a test has no use for.
    omi_BlkBitVect geoms, none;
    // The corners run anticlockwise from (x, y). Side i goes from corner i to corner (i + 1) % 4,
    // so side 3 closes the loop from corner 3 back to corner 0.
    explicit Box(double x = 0, double y = 0) {
        const double p[4][2] = {{x, y}, {x + 10, y}, {x + 10, y + 5}, {x, y + 5}};
        Constrain(s, new skc_Constraint(xAxis, skc_ConstraintType::FIXED));
        Constrain(s, new skc_Constraint(yAxis, skc_ConstraintType::FIXED));
        for (int i = 0; i < 4; ++i) v[i] = AddVertex(s, p[i][0], p[i][1]);
        for (int i = 0; i < 4; ++i) l[i] = AddLine(s, v[i], v[(i + 1) % 4]);
        // Sides 0 and 2 run along x and pair with the x axis, sides 1 and 3 with the y axis. With
        // the two FIXED ones this makes six constraints.
        for (int i = 0; i < 4; ++i)
            Constrain(s, l[i], i % 2 ? yAxis : xAxis, i % 2 ? skc_ConstraintType::VERTICAL : skc_ConstraintType::HORIZONTAL);
        // The axes stay out of the selection, so each side constraint has one selected and one
        // unselected member.
        for (int i = 0; i < 4; ++i) geoms.Set(l[i]->GetID());
    }
    int Count(skc_ConstraintType type) const {
        int n = 0;
        for (int id : s.GetConstraintIds(true)) n += s.ConstGetConstraint(id)->GetType() == type;
        return n;
    }
};

} // namespace

TEST(SkcTransform, CopyTranslateRectangleWithItsDimension) {
    Box b;
    skc_DimFactory f(b.s);
    // The distance between the bottom and top sides, 5. Both sides are selected, so the dimension
    // can be copied with them.
    const int d = f.CreateDistanceDimension(*b.l[0], *b.l[2], gsl_Point(12, 2, 0), false);
    ASSERT_GE(d, 0);
    omi_IntTable<int> vm, gm;
    // Source and destination are the same sketch. The two tables come back mapping old vertex and
    // curve ids to the new ones.
    b.s.CopyTransform(&b.s, b.geoms, gsl_Matrix::Translation(gsl_Vector(20, 0, 0)), skc_Translate, vm, gm, b.none, 1.0);
    // Two axes, four sides and four copied sides. The copies share corners as the originals do,
    // hence 4 + 4 vertices and not 4 + 8.
    EXPECT_EQ(b.s.NmrGeoms(true), 10);
    EXPECT_EQ(b.s.NmrVertices(), 8);
    // A translation keeps directions, so the copied sides are constrained to the same uncopied
    // axes: 2 + 2 of each type.
    EXPECT_EQ(b.Count(skc_ConstraintType::HORIZONTAL), 4);
    EXPECT_EQ(b.Count(skc_ConstraintType::VERTICAL), 4);
    EXPECT_EQ(gm.Size(), 4);
    EXPECT_EQ(vm.Size(), 4);
    ASSERT_EQ(b.s.NmrDimensions(), 2);
    // Index 1 relies on the ids being listed with the original dimension first and its copy
    // second.
    const skc_Dim* copy = b.s.ConstGetDimension(b.s.GetDimensionIds()[1]);
    EXPECT_NEAR(copy->GetValue(), 5.0, 1e-12);
    int newFirst = -1;
    ASSERT_TRUE(gm.Lookup(b.l[0]->GetID(), newFirst));
    // The copy must refer to the new bottom side and not the old one; the order of its two
    // entities is left open.
    EXPECT_EQ(copy->GetEntity(0)->GetID() == newFirst || copy->GetEntity(1)->GetID() == newFirst, true);
    // Corner 2 stood at (10, 5), and 20 further along x puts its copy at (30, 5).
    EXPECT_TRUE(b.s.GetVertex(*vm.Find(b.v[2]->GetID()))->Coords().IsOn(gsl_Point(30, 5, 0)));
    ASSERT_TRUE(b.s.Evaluate(skc_FullEvaluation));
    EXPECT_FALSE(b.s.IsOverdefined());
}

TEST(SkcTransform, InPlaceScaleRotateAndTranslate) {
    Box b;
    skc_DimFactory f(b.s);
    const int width = f.CreateHorizontalDimension(*b.v[0], *b.v[1], gsl_Point(5, -2, 0), false);
    skc_Vertex* o = AddVertex(b.s, 0, 20);
    skc_Line* a1 = AddLine(b.s, o, AddVertex(b.s, 4, 20));
    skc_Line* a2 = AddLine(b.s, o, AddVertex(b.s, 0, 24));
    const int angle = f.CreateAngularDimension(*a1, *a2, gsl_Point(1, 21, 0), false);
    atr_String message;
    ASSERT_TRUE(f.AddParameter("w", "", cow_String("d[" + std::to_string(width) + "]"), "", message));
    // The scaling also takes the two lines of the angle, while the later moves use the box alone.
    omi_BlkBitVect all = b.geoms;
    all.Set(a1->GetID());
    all.Set(a2->GetID());

    b.s.Scale(all, gsl_Point(0, 0, 0), 2.0, false, b.none);
    // The width doubles from 10 to 20 with the geometry, but an angle does not change under
    // uniform scaling and stays 90.
    EXPECT_NEAR(b.s.GetDimension(width)->GetValue(), 20.0, 1e-9);
    EXPECT_NEAR(b.s.GetDimension(angle)->GetValue(), 90.0, 1e-9);
    // The parameter is tied to the width through its path, so its expression has to follow the new
    // value as text.
    EXPECT_EQ(b.s.GetParameter("w")->GetExpression(), "20");
    EXPECT_NEAR(b.v[2]->Coords().X(), 20.0, 1e-7);

    b.s.Translate(b.geoms, gsl_Vector(1, 1, 0), false, b.none);
    // Sliding the box leaves its sides parallel to the unselected axes, so both constraints
    // survive.
    EXPECT_EQ(b.Count(skc_ConstraintType::HORIZONTAL), 2);
    // A quarter turn sets the former horizontal sides upright while the axes stay, so the
    // constraints to the axes no longer hold and are dropped.
    b.s.Rotate(b.geoms, gsl_Point(0, 0, 0), 90, false, b.none);
    EXPECT_EQ(b.Count(skc_ConstraintType::HORIZONTAL), 0);
    EXPECT_EQ(b.Count(skc_ConstraintType::VERTICAL), 0);
}

// In both constraints below one member is selected and the other is not. The copy may keep such a
// constraint to the unselected member only where the transform leaves it true.
TEST(SkcTransform, PartlySelectedConstraintsInCopies) {
    const struct {
        skc_TransformOp op;
        double degrees;
        int parallels;
    } cases[] = {{skc_Translate, 0, 2}, {skc_Rotate, 45, 1}};
    for (const auto& c : cases) {
        skc_Sketch s;
        skc_Vertex* p = AddVertex(s, 0, 0);
        skc_Line* a = AddLine(s, p, AddVertex(s, 4, 0));
        skc_Line* b = AddLine(s, AddVertex(s, 0, 3), AddVertex(s, 4, 3));
        skc_Vertex* loose = AddVertex(s, 0, 0);
        Constrain(s, a, b, skc_ConstraintType::PARALLEL);
        // The translated copy of p lands at (0, 10) while the loose vertex stays at (0, 0), so no
        // second COINCIDENT is expected.
        Constrain(s, p, loose, skc_ConstraintType::COINCIDENT);
        omi_BlkBitVect geoms, none;
        geoms.Set(a->GetID());
        gsl_Matrix m = gsl_Matrix::Translation(gsl_Vector(0, 10, 0));
        if (c.op == skc_Rotate) m.AxisRotation(gsl_Point(0, 0, 0), gsl_Vector(0, 0, 1), c.degrees * M_PI / 180);
        omi_IntTable<int> vm, gm;
        s.CopyTransform(&s, geoms, m, c.op, vm, gm, none, 1.0);
        int parallels = 0, coincidents = 0;
        for (int id : s.GetConstraintIds(true)) {
            parallels += s.GetConstraint(id)->GetType() == skc_ConstraintType::PARALLEL;
            coincidents += s.GetConstraint(id)->GetType() == skc_ConstraintType::COINCIDENT;
        }
        // The original PARALLEL always counts. A translated copy is still parallel to the
        // unselected line, giving 2; one turned by 45 degrees is not, giving 1.
        EXPECT_EQ(parallels, c.parallels) << c.op;
        EXPECT_EQ(coincidents, 1) << c.op;
    }
}

TEST(SkcTransform, MirrorCopiesAndRefusesACurvedLine) {
    skc_Sketch s;
    skc_Line* axis = AddLine(s, AddVertex(s, 0, -10), AddVertex(s, 0, 10));
    skc_Vertex* c = AddVertex(s, 5, 0);
    skc_Vertex* e1 = AddVertex(s, 7, 0);
    skc_Vertex* e2 = AddVertex(s, 5, 2);
    // A quarter of radius 2 about (5, 0), anticlockwise from (7, 0) to (5, 2). The line below
    // starts at the same vertex as the arc, so that vertex must be mirrored once, not twice.
    skc_Arc* arc = AddCurve(s, new skc_Arc(*e1, *e2, *c, skc_ArcType::CENTERSTARTEND, true));
    skc_Line* l = AddLine(s, e1, AddVertex(s, 9, 0));
    skc_DimFactory f(s);
    ASSERT_GE(f.CreateObliqueDimension(*l->GetVertex1(), *l->GetVertex2(), false), 0);
    omi_BlkBitVect geoms, none;
    geoms.Set(arc->GetID());
    geoms.Set(l->GetID());

    {  // a curve that is not a line: an error and nothing changes
        Recorder r;
        const int curves = s.NmrGeoms(true);
        s.Mirror(geoms, arc->GetID(), true, none);
        EXPECT_EQ(r.Count(cmdC_WIPEvent::kError, "The mirror line should be straight"), 1);
        EXPECT_EQ(s.NmrGeoms(true), curves);
        EXPECT_TRUE(e1->Coords().IsOn(gsl_Point(7, 0, 0)));
    }
    // Counted after the refused call, so that the differences below belong to the accepted mirror
    // alone.
    const int dims = s.NmrDimensions(), constraints = s.NmrConstraints(true);
    const gsl_Point a0 = axis->GetVertex1()->Coords(), a1 = axis->GetVertex2()->Coords();
    s.Mirror(geoms, axis->GetID(), true, none);
    EXPECT_EQ(s.NmrDimensions(), dims);  // no dimension is mirrored
    // The axis, the two originals and their two mirror images.
    EXPECT_EQ(s.NmrGeoms(true), 5);
    // Four vertices (centre, two arc ends, line end) and two curves: six symmetries.
    int symmetric = 0;
    for (int id : s.GetConstraintIds(true)) symmetric += s.GetConstraint(id)->GetType() == skc_ConstraintType::SYMMETRY;
    EXPECT_EQ(symmetric, 6);
    // The symmetries account for the whole increase, so nothing else was constrained.
    EXPECT_EQ(s.NmrConstraints(true), constraints + 6);
    EXPECT_TRUE(axis->GetVertex1()->Coords().IsOn(a0));
    EXPECT_TRUE(axis->GetVertex2()->Coords().IsOn(a1));
    // In id order the axis, arc and line come first, which puts the mirrored arc at index 3. The
    // cast confirms that it is an arc.
    const auto* copy = dynamic_cast<const skc_Arc*>(s.ConstGetGeom(s.GetGeomIds(true)[3]));
    ASSERT_NE(copy, nullptr);
    // The mirrored quarter runs the other way round: same ends, clockwise.
    EXPECT_TRUE(copy->GetVertex1()->Coords().IsOn(gsl_Point(-7, 0, 0)));
    EXPECT_TRUE(copy->GetVertex2()->Coords().IsOn(gsl_Point(-5, 2, 0)));
    EXPECT_TRUE(arc->IsAntiClockwiseFlag());
    EXPECT_FALSE(copy->IsAntiClockwiseFlag());
}

TEST(SkcTransform, DeletingOneSideKeepsSharedCorners) {
    Box b;
    skc_DimFactory f(b.s);
    f.CreateHorizontalDimension(*b.v[0], *b.v[1], gsl_Point(5, -2, 0), false);
    f.CreateVerticalDimension(*b.v[1], *b.v[2], gsl_Point(12, 2, 0), false);
    omi_BlkBitVect side, none;
    side.Set(b.l[0]->GetID());
    // Corners 0 and 1 are each still used by a neighbouring side, so deleting the bottom side must
    // not take them along.
    b.s.Delete(side, none, none, none);
    EXPECT_EQ(b.s.NmrGeoms(true), 5);
    EXPECT_EQ(b.s.NmrVertices(), 4);
    // Two FIXED and four side constraints make six, less one.
    EXPECT_EQ(b.s.NmrConstraints(true), 5);  // the side's HORIZONTAL went with it
    EXPECT_EQ(b.Count(skc_ConstraintType::HORIZONTAL), 1);
    // The width ran between the side's two corners: both still stand, so it stays.
    EXPECT_EQ(b.s.NmrDimensions(), 2);
    // Of its two owners the deleted side is gone, leaving the side that closes the loop.
    EXPECT_EQ(b.v[0]->NmrOwners(), 1);
    EXPECT_EQ(b.s.GetCommonOwner(b.v[1], b.v[2]), b.l[1]);
    EXPECT_EQ(b.s.GetCommonOwner(b.v[0], b.v[1]), nullptr);
}

TEST(SkcTransform, WholeSketchCopyBringsParametersOnce) {
    Box src;
    skc_DimFactory f(src.s);
    const int width = f.CreateHorizontalDimension(*src.v[0], *src.v[1], gsl_Point(5, -2, 0), false);
    const int height = f.CreateVerticalDimension(*src.v[1], *src.v[2], gsl_Point(12, 2, 0), false);
    atr_String message;
    ASSERT_TRUE(f.AddParameter("w", "", cow_String("d[" + std::to_string(width) + "]"), "", message));
    ASSERT_TRUE(f.AddParameter("h", "w", cow_String("d[" + std::to_string(height) + "]"), "", message));

    Box dst(50, 50);
    skc_DimFactory g(dst.s);
    // Three dimensions first, so that the copies get other ids than the source's.
    for (int i = 0; i < 3; ++i) g.CreateObliqueDimension(*dst.v[0], *dst.v[2], true);
    // Takes the name w in advance, so that the copy meets a clash on one parameter and none on the
    // other.
    ASSERT_TRUE(g.AddParameter("w", "", "", "1", message));

    omi_BlkBitVect all, none;
    src.s.GetGeomIds(all, true);
    omi_IntTable<int> vm, gm;
    Recorder r;
    // The identity leaves positions alone, and the selection is the whole source, its axes
    // included.
    dst.s.CopyTransform(&src.s, all, gsl_Matrix::Identity(), skc_Translate, vm, gm, none, 1.0);
    EXPECT_EQ(r.Count(cmdC_WIPEvent::kWarning,
                      "The parameter w alreay exists in the destination sketch and will not be copied."),
              1);
    // The destination's own w and the copied h.
    ASSERT_EQ(dst.s.NmrParameters(), 2);
    const skc_Parameter* h = dst.s.GetParameter("h");
    ASSERT_NE(h, nullptr);
    ASSERT_NE(h->GetDimension(), nullptr);
    // The parameter must be tied to the copied dimension: its id differs from the source's, and
    // its path is rewritten to that new id.
    EXPECT_NE(h->GetDimensionId(), height);
    EXPECT_EQ(h->GetDimensionPath(), cow_String("d[" + std::to_string(h->GetDimensionId()) + "]"));
    EXPECT_NEAR(h->GetDimension()->GetValue(), 5.0, 1e-12);
    // The copied parameter must also be known to the solver, not just listed in the sketch.
    EXPECT_NE(h->GetDcmVariable(), nullptr);
}

}  // namespace CAE_TEST_FILE
