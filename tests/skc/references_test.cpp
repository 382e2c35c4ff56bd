// Background references: which background curves stay when unused ones are cleared, deleting all
// background geometry around the foreground that uses it, and cutting the model links.
#include <gtest/gtest.h>

#include "app/gsl/gsl_References.h"
#include "skc/impl/skc_DimFactory.h"
#include "skc_fixture.h"

namespace CAE_TEST_FILE {

using skc_test::AddLine;
using skc_test::AddVertex;

namespace {

// A background line linked to a model edge, its vertices linked to model points.
skc_Line* AddReferenceLine(skc_Sketch& s, double x0, double y0, double x1, double y1) {
    skc_Vertex* a = AddVertex(s, x0, y0, skc_DrawType::BG);
    skc_Vertex* b = AddVertex(s, x1, y1, skc_DrawType::BG);
    skc_Line* l = AddLine(s, a, b);
    l->SetDrawType(skc_DrawType::BG);
    s.AssociateCoedgeToBackground(l->GetID(), new gsl_StLine());
    s.AssociateVertexToBackground(a->GetID(), new gsl_Dot());
    s.AssociateVertexToBackground(b->GetID(), new gsl_Dot());
    return l;
}

skc_Constraint* Constrain(skc_Sketch& s, skc_Entity* e, skc_ConstraintType type, bool internal) {
    auto* c = new skc_Constraint(e, type);
    c->SetInternal(internal);
    return skc_test::Constrain(s, c);
}

}  // namespace

TEST(SkcReferences, AssociationsSetTheLinks) {
    skc_Sketch s;
    skc_Line* l = AddReferenceLine(s, 0, 0, 10, 0);
    EXPECT_TRUE(l->IsReferenceGeom());
    EXPECT_TRUE(l->GetVertex1()->IsReferenceVertex());
    EXPECT_EQ(s.GetReferenceGeomIds().Size(), 1);
    EXPECT_EQ(s.GetReferenceVertexIds().Size(), 2);
}

TEST(SkcReferences, UnusedReferencesGoUsedOnesStay) {
    skc_Sketch s;
    skc_Line* fg = AddLine(s, AddVertex(s, 0, 5), AddVertex(s, 10, 5));
    skc_Line* dimensioned = AddReferenceLine(s, 0, 0, 10, 0);
    skc_Line* lonely = AddReferenceLine(s, 0, -5, 10, -5);
    skc_Line* partner = AddReferenceLine(s, 20, -5, 30, -5);
    skc_Line* touched = AddReferenceLine(s, 0, 20, 10, 20);
    skc_Line* untouched = AddReferenceLine(s, 0, 30, 10, 30);
    skc_Line* fg2 = AddLine(s, AddVertex(s, 10, 20), AddVertex(s, 10, 25));
    const int dimensionedId = dimensioned->GetID(), lonelyId = lonely->GetID(), partnerId = partner->GetID(),
              touchedId = touched->GetID(), untouchedId = untouched->GetID();

    ASSERT_GE(skc_DimFactory(s).CreateDistanceDimension(*dimensioned, *fg, false), 0);
    skc_Constraint* between = skc_test::Constrain(s, lonely, partner, skc_ConstraintType::PARALLEL);
    const int betweenId = between->GetID();
    skc_test::Constrain(s, touched->GetVertex2(), fg2->GetVertex1(), skc_ConstraintType::COINCIDENT);

    s.DeleteUnusedReferences(0);
    EXPECT_NE(s.GetGeom(dimensionedId), nullptr);
    EXPECT_NE(s.GetGeom(touchedId), nullptr);
    EXPECT_EQ(s.GetGeom(lonelyId), nullptr);
    EXPECT_EQ(s.GetGeom(partnerId), nullptr);
    EXPECT_EQ(s.GetGeom(untouchedId), nullptr);
    EXPECT_EQ(s.GetConstraint(betweenId), nullptr);
    EXPECT_EQ(s.NmrDimensions(), 1);
    // The deleted lines took their vertices with them; the kept ones keep theirs.
    EXPECT_EQ(s.NmrVertices(), 8);
}

TEST(SkcReferences, DeletingBackgroundKeepsTheVertexAForegroundLineEndsOn) {
    skc_Sketch s;
    skc_Line* bg = AddReferenceLine(s, 0, 0, 10, 0);
    skc_Vertex* shared = bg->GetVertex2();
    skc_Vertex* other = bg->GetVertex1();
    const int sharedId = shared->GetID(), otherId = other->GetID();
    skc_Line* fg = AddLine(s, shared, AddVertex(s, 10, 10));
    Constrain(s, shared, skc_ConstraintType::FIXED, true);
    Constrain(s, other, skc_ConstraintType::FIXED, true);
    const int fgId = fg->GetID(), bgId = bg->GetID();

    s.DeleteAllBackgroundEntities();
    EXPECT_EQ(s.GetGeom(bgId), nullptr);
    ASSERT_NE(s.GetGeom(fgId), nullptr);
    ASSERT_NE(s.GetVertex(sharedId), nullptr);
    EXPECT_EQ(s.GetVertex(sharedId)->GetDrawType(), skc_DrawType::FG);
    EXPECT_EQ(s.GetVertex(otherId), nullptr);
    EXPECT_EQ(s.NmrConstraints(true), 0);
}

TEST(SkcReferences, UnhookCutsEveryLinkAndFreesInternalFixes) {
    skc_Sketch s;
    skc_Line* bg = AddReferenceLine(s, 0, 0, 10, 0);
    skc_Vertex* free = AddVertex(s, 20, 0);
    skc_Constraint* onLine = Constrain(s, bg, skc_ConstraintType::FIXED, true);
    skc_Constraint* onFree = Constrain(s, free, skc_ConstraintType::FIXED, true);
    free->SetDrawType(skc_DrawType::FG);

    s.UnhookReferences();
    EXPECT_TRUE(s.GetReferenceGeomIds().IsEmpty());
    EXPECT_TRUE(s.GetReferenceVertexIds().IsEmpty());
    EXPECT_EQ(bg->GetDrawType(), skc_DrawType::BG);
    EXPECT_EQ(bg->GetVertex1()->GetDrawType(), skc_DrawType::BG);
    // A fix on a curve still BG keeps counting as internal; its stored flag is gone, so it stops
    // once the curve is foreground. A fix on an entity that never was a reference keeps its flag.
    EXPECT_TRUE(onLine->IsInternal());
    EXPECT_TRUE(onFree->IsInternal());
    bg->SetDrawType(skc_DrawType::FG);
    EXPECT_FALSE(onLine->IsInternal());
}

}  // namespace CAE_TEST_FILE
