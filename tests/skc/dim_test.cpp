// Linear dimensions: placement of horizontal, vertical, oblique and distance labels, the solver
// binding of driving and reference dimensions, label texts, placement codes and dimensions
// driving a solved rectangle.
#include <gtest/gtest.h>

#include <cmath>

#include "app/gsl/gsl_Util.h"
#include "skc/impl/skc_Callbacks.h"
#include "skc/impl/skc_DimDist.h"
#include "skc/impl/skc_DimHor.h"
#include "skc/impl/skc_DimObl.h"
#include "skc/impl/skc_DimVer.h"
#include "skc/impl/skc_Parameter.h"
#include "skc_fixture.h"

namespace CAE_TEST_FILE {

using namespace skc_test;

namespace {

// Adds the dimension to the sketch first and then to its solver, and hands the pointer back in its
// own type so that a test can use kind-specific calls such as GetShape. The checks are EXPECT
// because ASSERT returns without a value and would not compile in this function. AddToDcm also
// reports true for a reference dimension that gets no solver node.
template <class D>
D* AddDim(skc_Sketch& s, D* d) {
    EXPECT_TRUE(s.AddDimension(d));
    EXPECT_TRUE(d->AddToDcm(s));
    return d;
}

// Compares X and Y within an absolute 1e-12 and leaves Z out; the last argument names the point in
// a failure message.
void ExpectAt(const gsl_Point& p, double x, double y, const char* what) {
    EXPECT_NEAR(p.X(), x, 1e-12) << what;
    EXPECT_NEAR(p.Y(), y, 1e-12) << what;
}

}  // namespace

TEST(SkcDimHorVer, ShapeOffsetAndTextPosition) {
    skc_Sketch s;
    skc_Vertex* a = AddVertex(s, 0, 0);
    skc_Vertex* b = AddVertex(s, 10, 20);
    // A horizontal dimension takes just the height from the requested label position: x = 100 is
    // replaced by the middle of the vertices, (0 + 10) / 2 = 5. Height 30 lies above the higher
    // vertex at 20, which gives HORABOVE and the offset 30 - 20 = 10.
    skc_DimHor h(*a, *b, gsl_Point(100, 30, 0), false);
    EXPECT_EQ(h.GetValue(), 10.0);
    EXPECT_EQ(h.GetShape(), skc_DimHorShapeType::HORABOVE);
    EXPECT_EQ(h.GetTextOffset(), 10.0);
    ExpectAt(h.GetTextPosition(), 5, 30, "above");

    // Exactly at the height of one vertex: between; below both: below, offset from the lower.
    h.SetTextPosition(gsl_Point(3, 20, 0));
    EXPECT_EQ(h.GetShape(), skc_DimHorShapeType::HORBETWEEN);
    ExpectAt(h.GetTextPosition(), 5, 20, "between");
    h.SetTextPosition(gsl_Point(-40, -4, 0));
    EXPECT_EQ(h.GetShape(), skc_DimHorShapeType::HORBELOW);
    // The offset comes out positive, 0 - (-4) = 4, so the side has to be read from the shape and
    // not from a sign.
    EXPECT_EQ(h.GetTextOffset(), 4.0);
    ExpectAt(h.GetTextPosition(), 5, -4, "below, moved sideways");

    // Leader and extension lines for a unit of 3 (gap 1): from the vertices towards the label.
    gsl_Point e1, e2, anchor, p1, p2, p3, p4;
    int code = 0;
    h.SetTextPosition(gsl_Point(0, 30, 0));
    // The dimension line stays at height 30 while the text anchor sits one gap higher, 30 + 1 =
    // 31. Code 1 goes with a label above the line; the vertical label on the left gives 3 below.
    h.GetLeaderPoints(3.0, e1, e2, anchor, code);
    ExpectAt(e1, 0, 30, "end1");
    ExpectAt(e2, 10, 30, "end2");
    ExpectAt(anchor, 5, 31, "anchor");
    EXPECT_EQ(code, 1);
    // Each extension line leaves one gap free at its vertex (0 + 1 and 20 + 1) and runs one gap
    // past the dimension line, to 31. The second line comes label end first, so p3 and p4 are in
    // the opposite order to p1 and p2.
    EXPECT_TRUE(h.GetExtensionLines(3.0, p1, p2, p3, p4));
    ExpectAt(p1, 0, 1, "p1");
    ExpectAt(p2, 0, 31, "p2");
    ExpectAt(p3, 10, 31, "p3");
    ExpectAt(p4, 10, 21, "p4");

    // Vertical: the same with the axes exchanged.
    skc_DimVer v(*a, *b, gsl_Point(30, 100, 0), false);
    EXPECT_EQ(v.GetValue(), 20.0);
    EXPECT_EQ(v.GetShape(), skc_DimVerShapeType::VERRIGHT);
    // The offset is measured from the larger x of the two vertices: 30 - 10 = 20. The requested y
    // = 100 is dropped for the middle, 10.
    EXPECT_EQ(v.GetTextOffset(), 20.0);
    ExpectAt(v.GetTextPosition(), 30, 10, "right");
    v.SetTextPosition(gsl_Point(10, -7, 0));
    EXPECT_EQ(v.GetShape(), skc_DimVerShapeType::VERBETWEEN);
    v.SetTextPosition(gsl_Point(-2, 50, 0));
    EXPECT_EQ(v.GetShape(), skc_DimVerShapeType::VERLEFT);
    ExpectAt(v.GetTextPosition(), -2, 10, "left");
    v.GetLeaderPoints(3.0, e1, e2, anchor, code);
    ExpectAt(e1, -2, 0, "v end1");
    ExpectAt(e2, -2, 20, "v end2");
    // The gap points away from the vertices, so on the left it is subtracted: -2 - 1 = -3.
    ExpectAt(anchor, -3, 10, "v anchor");
    EXPECT_EQ(code, 3);
}

TEST(SkcDim, PositionCodes) {
    const double t = 5.0 * gsl_Util::GetTolerance();
    const gsl_Point b(1, 1, 0);
    // The code tells where the first point lies as seen from b: 1 above, 3 left, 5 below, 7 right,
    // and 9 when the two coincide within the tolerance, as at half of t on both axes. The three
    // diagonal cases follow the side in x: (3, -3) gives 1 although it is lower than b, and (-3,
    // -3) gives 5.
    const struct {
        gsl_Point a;
        int code;
    } cases[] = {
        {{1 + 0.5 * t, 1 - 0.5 * t, 0}, 9}, {{3, 1, 0}, 7}, {{-3, 1, 0}, 3}, {{1, 4, 0}, 1},
        {{1, -4, 0}, 5},                    {{3, 3, 0}, 1}, {{-3, -3, 0}, 5}, {{3, -3, 0}, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(skc_Dim::GetPositionCode(c.a, b), c.code) << c.a;
}

TEST(SkcDim, LabelTexts) {
    skc_Sketch s;
    skc_Vertex* a = AddVertex(s, 0, 0);
    skc_Vertex* b = AddVertex(s, 7.5, 10);
    skc_Line* l = AddLine(s, a, b);
    skc_Vertex* c = AddVertex(s, 20, 0);
    // The last constructor argument makes a reference dimension, whose label is put in brackets.
    // Horizontal and vertical labels also carry an H or V prefix, while oblique and distance
    // labels show the bare number. The second argument of GetLabelText is the number of decimals.
    skc_DimHor h(*a, *b, gsl_Point(0, 30, 0), false);
    skc_DimVer v(*a, *b, gsl_Point(30, 0, 0), true);
    skc_DimObl o(*a, *b, gsl_Point(0, 30, 0), true);
    skc_DimDist d(*c, *l, gsl_Point(0, 30, 0), false);
    EXPECT_EQ(h.GetLabelText(s, 2, false), "H 7.50");
    EXPECT_EQ(v.GetLabelText(s, 1, false), "( V 10.0 )");
    EXPECT_EQ(o.GetValue(), 12.5);
    EXPECT_EQ(o.GetLabelText(s, 2, false), "( 12.50 )");
    EXPECT_NEAR(d.GetValue(), 16.0, 1e-12);  // 20 sin(atan2(10, 7.5))
    EXPECT_EQ(d.GetLabelText(s, 3, false), "16.000");
    // From here on o is a driving dimension, so its text loses the brackets, and the clone added
    // to the sketch below is driving as well.
    o.SetReference(false);
    EXPECT_EQ(o.FormatLabel(""), "");
    EXPECT_EQ(h.FormatLabel(""), "H ");
    // An empty text leaves just the decoration. The two blanks are the one after the prefix and
    // the one before the closing bracket.
    EXPECT_EQ(v.FormatLabel(""), "( V  )");

    // A bound parameter's name replaces the number when names are shown.
    skc_Dim* stored = o.Clone();
    ASSERT_TRUE(s.AddDimension(stored));
    auto* p = new skc_Parameter("width", stored->GetID());
    ASSERT_TRUE(s.AddParameter(p, ""));
    // The parameter was built from the dimension's ID alone; this call resolves the ID against the
    // sketch, so the dimension must have been added before it.
    p->RecoverPointersFromIds(s);
    EXPECT_EQ(stored->GetLabelText(s, 2, true), "width");
    EXPECT_EQ(stored->GetLabelText(s, 2, false), "12.50");
    stored->SetReference(true);
    EXPECT_EQ(stored->GetLabelText(s, 2, true), "( width )");
}

TEST(SkcDim, ReferenceDimensionsAndTheSolver) {
    skc_Sketch s;
    skc_Vertex* a = AddVertex(s, 0, 0);
    skc_Vertex* b = AddVertex(s, 4, 3);
    // With a fixed, a new width can be reached just by moving b.
    Constrain(s, new skc_Constraint(a, skc_ConstraintType::FIXED));
    auto* ref = AddDim(s, new skc_DimObl(*a, *b, gsl_Point(0, 5, 0), true));
    EXPECT_EQ(ref->GetDcmNode(), nullptr);  // left out of the solver
    auto* drive = AddDim(s, new skc_DimHor(*a, *b, gsl_Point(2, 9, 0), false));
    const DCM_node node = drive->GetDcmNode();
    ASSERT_NE(node, nullptr);
    // With the reference flag unchanged this call must keep the existing node, not erase it and
    // add a new one.
    drive->UpdateIfRefChanged(s);
    EXPECT_EQ(drive->GetDcmNode(), node);

    // SetValue only stores; the evaluation moves b, the label follows, the reference re-measures.
    drive->SetValue(8.0);
    EXPECT_EQ(b->Coords().X(), 4.0);
    ASSERT_TRUE(s.Evaluate(skc_FullEvaluation));
    EXPECT_NEAR(b->Coords().X(), 8.0, 1e-9);
    EXPECT_NEAR(drive->GetTextPosition().X(), 4.0, 1e-9);
    // Nothing fixes the height of b, so the expected length is taken from the solved coordinates
    // and not from a number written here.
    EXPECT_NEAR(ref->GetValue(), b->Coords().GetDistance(a->Coords()), 1e-12);

    // Switching to reference erases the node and leaves the dimension VALID; back adds it again.
    drive->SetStatus(skc_RelationStatus::INVALID);
    drive->SetReference(true);
    // SetReference changes the flag; this call then brings the solver into line with it. The
    // status was made INVALID beforehand so that the VALID found below can be put down to the
    // switch.
    drive->UpdateIfRefChanged(s);
    EXPECT_EQ(drive->GetDcmNode(), nullptr);
    EXPECT_EQ(drive->GetStatus(), skc_RelationStatus::VALID);
    drive->SetReference(false);
    drive->UpdateIfRefChanged(s);
    EXPECT_NE(drive->GetDcmNode(), nullptr);

    // A bound parameter puts a reference dimension into the solver.
    auto* bound = new skc_Parameter("d", ref->GetID());
    ASSERT_TRUE(s.AddParameter(bound, ""));
    bound->RecoverPointersFromIds(s);
    // The same call on the same dimension gave no node at the top of the test. The flag is still
    // set, so the resolved parameter makes the difference.
    EXPECT_TRUE(ref->AddToDcm(s));
    EXPECT_NE(ref->GetDcmNode(), nullptr);

    // A copy has no entity pointers and no node until resolved against a sketch.
    std::unique_ptr<skc_Dim> copy(drive->Clone());
    EXPECT_EQ(copy->GetDcmNode(), nullptr);
    EXPECT_EQ(copy->GetEntity(0), nullptr);
    EXPECT_EQ(copy->GetEntity(1), nullptr);
    EXPECT_EQ(copy->GetValue(), drive->GetValue());
    copy->RecoverPointersFromIds(s);
    EXPECT_EQ(copy->GetEntity(1), b);
    // The table maps the ID of b to that of a, and the other table stays empty. The first entity's
    // ID is not a key and is kept, so after the pointers are recovered again both ends are a.
    omi_IntTable<int> none, vertices;
    vertices.Insert(b->GetID(), a->GetID());
    copy->RemapIds(none, vertices);
    copy->RecoverPointersFromIds(s);
    EXPECT_EQ(copy->GetEntity(0), a);
    EXPECT_EQ(copy->GetEntity(1), a);
}

TEST(SkcDimObl, OffsetSidesAndMirror) {
    skc_Sketch s;
    skc_Vertex* a = AddVertex(s, 0, 0);
    skc_Vertex* b = AddVertex(s, 10, 0);
    skc_DimObl o(*a, *b, gsl_Point(3, 4, 0), false);
    // The offset is signed here, unlike the horizontal and vertical kinds: negative to the left of
    // the direction from a to b, positive to the right. The label's position along the line, x =
    // 3, has no effect on it.
    EXPECT_EQ(o.GetTextOffset(), -4.0);  // left of the way from a to b
    ExpectAt(o.DimensionEnd1(), 0, 4, "end1");
    ExpectAt(o.DimensionEnd2(), 10, 4, "end2");
    gsl_Point e1, e2, anchor;
    int code = 0;
    o.GetLeaderPoints(3.0, e1, e2, anchor, code);
    ExpectAt(anchor, 5, 5, "anchor lifted by the gap");
    EXPECT_EQ(code, 1);
    // Mirroring flips the sign of the offset and keeps the value, so the dimension line moves from
    // y = 4 to y = -4.
    o.Mirror();
    EXPECT_EQ(o.GetTextOffset(), 4.0);
    EXPECT_EQ(o.GetValue(), 10.0);
    ExpectAt(o.DimensionEnd1(), 0, -4, "mirrored end1");
    // Scaling changes the stored value, 10 * 2 = 20, although the test leaves both vertices 10
    // apart.
    o.Scale(2.0);
    EXPECT_EQ(o.GetValue(), 20.0);

    // Coincident vertices: zero direction, the dimension line falls on them.
    skc_DimObl z(*a, *a, gsl_Point(3, 4, 0), false);
    EXPECT_EQ(z.GetValue(), 0.0);
    ExpectAt(z.DimensionEnd2(), 0, 0, "degenerate");
}

TEST(SkcDimDist, ExtensionStartsAndUpdates) {
    skc_Sketch s;
    skc_Vertex* a = AddVertex(s, 0, 0);
    skc_Vertex* b = AddVertex(s, 10, 0);
    skc_Line* l = AddLine(s, a, b);
    skc_Vertex* p = AddVertex(s, 14, 6);

    // The foot of the label lies beyond the line's end: extension 2 starts at the nearer end.
    skc_DimDist d(*p, *l, gsl_Point(13, 3, 0), false);
    EXPECT_EQ(d.GetValue(), 6.0);
    // The offset runs along the line from its middle: the label's foot is (13, 0) and the middle
    // (5, 0), so 13 - 5 = 8.
    EXPECT_EQ(d.GetTextOffset(), 8.0);
    ExpectAt(d.ExtensionStart1(), 14, 6, "from the vertex");
    ExpectAt(d.DimensionEnd1(), 13, 6, "end1");
    ExpectAt(d.DimensionEnd2(), 13, 0, "end2");
    ExpectAt(d.ExtensionStart2(), 10, 0, "nearer end vertex");
    d.SetTextPosition(gsl_Point(4, 3, 0));
    // With the foot at x = 4, between the ends 0 and 10, the extension starts at the foot itself.
    ExpectAt(d.ExtensionStart2(), 4, 0, "within the segment");

    // Between two lines, and against a construction line (which has no ends).
    skc_Vertex* c = AddVertex(s, -5, 2);
    skc_Vertex* e = AddVertex(s, -1, 2);
    skc_Line* m = AddLine(s, c, e);
    skc_DimDist dl(*m, *l, gsl_Point(3, 1, 0), true);
    EXPECT_EQ(dl.GetValue(), 2.0);
    // The label's x = 3 lies beyond the first line, which spans -5 to -1, so the same rule picks
    // its end at -1.
    ExpectAt(dl.ExtensionStart1(), -1, 2, "nearer end of the first line");
    skc_ConstructionLine* cl = AddConstructionLine(s, gsl_Point(0, 5, 0), gsl_Point(1, 5, 0));
    skc_DimDist dc(*m, *cl, gsl_Point(-30, 3, 0), false);
    ExpectAt(dc.ExtensionStart2(), -30, 5, "on the construction line");

    // Moving a vertex of the first line asks for an update; a reference re-measures from the
    // label's offset along the curve.
    EXPECT_FALSE(dl.NeedsUpdate());
    c->UpdatePoint(gsl_Point(-5, 3, 0));
    // Both ends go to y = 3 so that the first line stays parallel to the second. The dimension was
    // not added to the sketch, which is why the test calls Update itself.
    e->UpdatePoint(gsl_Point(-1, 3, 0));
    e->SetMovedFlag(true);
    EXPECT_TRUE(dl.NeedsUpdate());
    dl.Update();
    EXPECT_EQ(dl.GetValue(), 3.0);
    ExpectAt(dl.DimensionEnd1(), 3, 3, "end1 after the move");  // offset -2 along l from (5, 0)
}

TEST(SkcDim, SolverSlotsOfLinearKinds) {
    skc_Sketch s;
    DCM_frustum_functions t{};
    DCM_enquire_frustum_functions(s.GetDcmSystem(), &t);
    // Fills the table with the sketch module's own callbacks on top of what the solver reports.
    // The loop then calls them directly, without any of the dimensions being in the solver, after
    // casting each slot to its real signature.
    skc_FillFrustumFunctions(t);
    skc_Vertex* a = AddVertex(s, 0, 0);
    skc_Vertex* b = AddVertex(s, 4, 3);
    skc_DimHor h(*a, *b, gsl_Point(0, 9, 0), false);
    skc_DimVer v(*a, *b, gsl_Point(9, 0, 0), false);
    skc_DimObl o(*a, *b, gsl_Point(0, 9, 0), false);
    const struct {
        skc_Relation* d;
        int answer;
        double x, y, value;
    } cases[] = {{&h, 1, 1, 0, 4}, {&v, 1, 0, 1, 3}, {&o, 0, -7, -7, 5}};
    for (const auto& c : cases) {
        // The -7 marks untouched output. Horizontal and vertical dimensions answer 1 and write
        // their axis; the oblique one answers 0 and must leave both numbers alone.
        double out[2] = {-7, -7};
        EXPECT_EQ(reinterpret_cast<DCM_d_direction_fn>(t.slot[19])(c.d, out), c.answer);
        EXPECT_EQ(out[0], c.x);
        EXPECT_EQ(out[1], c.y);
        EXPECT_EQ(reinterpret_cast<DCM_d_kind_fn>(t.slot[13])(c.d), 0);
        EXPECT_EQ(reinterpret_cast<DCM_d_value_fn>(t.slot[14])(c.d), c.value);
    }
}

TEST(SkcDim, DimensionsDriveARectangle) {
    skc_Sketch s;
    // The corners start skewed, so the solver has to square the shape up as well as resize it.
    const gsl_Point corners[4] = {{0, 0, 0}, {9, 0.5, 0}, {9.5, 6, 0}, {0.2, 5, 0}};
    const Rectangle r = AddRectangle(s, corners);
    skc_ConstructionLine* x = AddConstructionLine(s, gsl_Point(0, 0, 0), gsl_Point(20, 0, 0));
    Constrain(s, new skc_Constraint(x, skc_ConstraintType::FIXED));
    Constrain(s, new skc_Constraint(r.v[0], skc_ConstraintType::FIXED));
    // The fixed corner stops the rectangle from sliding and the parallel to the fixed line stops
    // it from turning. Width and height take what is left, hence 0 degrees of freedom below.
    Constrain(s, r.l[0], x, skc_ConstraintType::PARALLEL);
    auto* w = AddDim(s, new skc_DimHor(*r.v[0], *r.v[1], gsl_Point(5, -3, 0), false));
    auto* h = AddDim(s, new skc_DimVer(*r.v[1], *r.v[2], gsl_Point(13, 3, 0), false));
    w->SetValue(12.0);
    h->SetValue(7.0);
    ASSERT_TRUE(s.Evaluate(skc_FullEvaluation));
    // Starting at -1 keeps an output that was not written from passing as 0.
    int freedom = -1, redundant = -1, over = -1;
    s.GetDegreesofFreedom(freedom, redundant, over);
    EXPECT_EQ(freedom, 0);
    ExpectAt(r.v[2]->Coords(), 12, 7, "far corner");
    EXPECT_EQ(w->GetShape(), skc_DimHorShapeType::HORBELOW);
    // The label returns to the middle of the new width, 12 / 2 = 6, and keeps its distance of 3
    // below the lower vertex.
    ExpectAt(w->GetTextPosition(), 6, -3, "width label follows");

    // A new height moves only the top side.
    h->SetValue(4.0);
    ASSERT_TRUE(s.Evaluate(skc_FullEvaluation));
    ExpectAt(r.v[1]->Coords(), 12, 0, "bottom right kept");
    ExpectAt(r.v[3]->Coords(), 0, 4, "top left moved");
}

TEST(SkcDim, StoredNamesOfTheNewEnumerations) {
    EXPECT_STREQ(skc_DimHorShapeTypeName(skc_DimHorShapeType::HORBETWEEN), "HORBETWEEN");
    EXPECT_STREQ(skc_DimVerShapeTypeName(skc_DimVerShapeType::VERLEFT), "VERLEFT");
    EXPECT_STREQ(skc_DimAngShapeTypeName(skc_DimAngShapeType::FOURTHQUAD), "FOURTHQUAD");
    EXPECT_STREQ(skc_DimRadDimTypeName(skc_DimRadDimType::MINOR_RADIUS), "MINOR_RADIUS");
    EXPECT_STREQ(skc_ArcTypeName(skc_ArcType::THREEPOINTSARC), "THREEPOINTSARC");
    // A value outside the enumeration gives a null pointer and not an empty text, so a caller has
    // to check before using the name. The next line does the same below zero.
    EXPECT_EQ(skc_DimHorShapeTypeName(static_cast<skc_DimHorShapeType>(3)), nullptr);
    EXPECT_EQ(skc_ArcTypeName(static_cast<skc_ArcType>(-1)), nullptr);

    // A shape outside the table changes nothing.
    skc_Sketch s;
    skc_Vertex* a = AddVertex(s, 0, 0);
    skc_Vertex* b = AddVertex(s, 10, 20);
    skc_DimHor h(*a, *b, gsl_Point(100, 30, 0), false);
    h.SetShape(static_cast<skc_DimHorShapeType>(7));
    EXPECT_EQ(h.GetShape(), skc_DimHorShapeType::HORABOVE);
    h.SetShape(skc_DimHorShapeType::HORBELOW);
    // The offset 30 - 20 = 10 survives the change of shape but now counts down from the lower
    // vertex: 0 - 10 = -10.
    ExpectAt(h.GetTextPosition(), 5, -10, "below by the same offset");
}

}  // namespace CAE_TEST_FILE
