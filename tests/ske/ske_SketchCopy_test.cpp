// Copying geometry into the group and pasting one old sketch into another: shared vertices of
// the copies, links that point at copies rather than originals, what pasting leaves behind, and
// the ids of pasted entities.
#include <memory>
#include <set>

#include "app/gsl/gsl_Matrix.h"
#include "ske/impl/ske_Blend.h"
#include "ske/impl/ske_DimHor.h"
#include "ske_test_support.h"

namespace CAE_TEST_FILE {

namespace {

using namespace ske_test;

std::unique_ptr<ske_Sketch> NewSketch() {
    const gsl_Matrix identity;
    return std::make_unique<ske_Sketch>(&identity, 100.0, -1.0);
}

// The small tolerance absorbs rounding in moved or computed coordinates.
void ExpectAt(const gsl_Point& p, double x, double y) {
    EXPECT_NEAR(p.X(), x, 1e-9);
    EXPECT_NEAR(p.Y(), y, 1e-9);
}

// Every id of the sketch's geometry, vertices and dimensions; false when one repeats.
bool IdsUnique(const ske_Sketch& s) {
    // The set drops repeated ids while n counts each entity, so the two sizes agree only when no
    // id occurs twice across the three tables.
    std::set<unsigned int> ids;
    std::size_t n = 0;
    for (int i = 0; i < s.NmrGeoms(); ++i, ++n) ids.insert(s.GeomAt(i)->GetID());
    for (int i = 0; i < s.NmrVertices(); ++i, ++n) ids.insert(s.VertexAt(i)->GetID());
    for (int i = 0; i < s.NmrDimensions(); ++i, ++n) ids.insert(s.DimAt(i)->GetID());
    return ids.size() == n;
}

TEST(SkeCopy, CopyMoveOfTwoLinesGivesTwoLinesOnOneNewSharedVertex) {
    auto s = NewSketch();
    const int ids[] = {s->CreateLine(P(0, 0), P(10, 0), FOREGROUND, 0),
                       s->CreateLine(P(10, 0), P(10, 10), FOREGROUND, 0)};
    ASSERT_EQ(s->NmrVertices(), 3);
    const double stamp = s->GetTimeStamp();
    ASSERT_TRUE(s->CopyMove(2, ids, gsl_Vector(0, 20, 0)));
    EXPECT_GT(s->GetTimeStamp(), stamp);
    ASSERT_EQ(s->NmrGeoms(), 4);
    EXPECT_EQ(s->NmrVertices(), 6);
    // Copies are appended behind the originals in the order of the ids passed in, so indexes 2 and
    // 3 are the copies of the first and second line.
    const ske_Geom* a = s->GeomAt(2);
    const ske_Geom* b = s->GeomAt(3);
    // The corner is shared again among the copies. Two independent lines would have brought four
    // new vertices and a total of 7 instead of 6.
    EXPECT_EQ(a->GetHandle2nd(), b->GetHandle1st());
    EXPECT_EQ(a->GetHandle2nd()->UseCount(), 2);
    ExpectAt(a->Start(), 0, 20);
    ExpectAt(b->End(), 10, 30);
    ExpectAt(s->GetGeom(ids[0])->Start(), 0, 0);
    ExpectAt(s->GetGeom(ids[1])->End(), 10, 10);
    // The original corner still has just its own two uses, so the copies took no use of it.
    EXPECT_EQ(s->GetGeom(ids[0])->GetHandle2nd()->UseCount(), 2);
    ASSERT_EQ(s->NmrGroup(), 2);
    // Either order is accepted in the group.
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(s->GroupEntryAt(i)->geom == a || s->GroupEntryAt(i)->geom == b);
    EXPECT_TRUE(IdsUnique(*s));
}

TEST(SkeCopy, ABlendIsCopiedOnlyWithTheLinesItTrimsAndThenLinksTheCopies) {
    auto s = NewSketch();
    const int a = s->CreateLine(P(-10, 0), P(0, 0), FOREGROUND, 0);
    const int b = s->CreateLine(P(0, 0), P(0, 10), FOREGROUND, 0);
    // With radius 2 in the corner at the origin, the centre lies 2 away from both lines, at (-2,
    // 2).
    const int blend = s->CreateBlendArc(a, b, P(-0.5, 0), P(0, 0.5), 2.0, FOREGROUND);
    ASSERT_NE(blend, 0);
    const int geoms = s->NmrGeoms(), vertices = s->NmrVertices();
    const int alone[] = {blend};
    // Without its two lines the blend has nothing in the copy to link to, so the request is
    // refused before any geometry or vertex is added.
    EXPECT_FALSE(s->IsCopyable(1, alone));
    EXPECT_FALSE(s->CopyMove(1, alone, gsl_Vector(0, 20, 0)));
    EXPECT_EQ(s->NmrGeoms(), geoms);
    EXPECT_EQ(s->NmrVertices(), vertices);

    const int all[] = {a, b, blend};
    ASSERT_TRUE(s->CopyMove(3, all, gsl_Vector(0, 20, 0)));
    ASSERT_EQ(s->NmrGeoms(), geoms + 3);
    // The cast relies on the blend being last in the id list; the next assertion confirms the type
    // before blend members are read.
    const auto* copy = static_cast<const ske_Blend*>(s->GeomAt(geoms + 2));
    ASSERT_EQ(copy->DynTypeId(), ske_Blend::TypeId());
    EXPECT_EQ(copy->TrimmedGeomA(), s->GeomAt(geoms));
    EXPECT_EQ(copy->TrimmedGeomB(), s->GeomAt(geoms + 1));
    const auto& original = static_cast<const ske_Blend&>(*s->GetGeom(blend));
    // Linking the copy must not redirect the original, which still trims the original lines.
    EXPECT_EQ(original.TrimmedGeomA(), s->GetGeom(a));
    ExpectAt(copy->Center(), -2, 22);
}

// A source of two lines with a horizontal and an angular dimension, a DOOMED line and a
// temporary line.
std::unique_ptr<ske_Sketch> PasteSource(int& dim) {
    auto src = NewSketch();
    const int a = src->CreateLine(P(0, 0), P(10, 0), FOREGROUND, 0);
    const int b = src->CreateLine(P(10, 0), P(10, 10), FOREGROUND, 0);
    // The dimension is attached by vertex id, so both ends of the first line are looked up by
    // position. The result goes out through the reference for the test that searches by id.
    dim = src->CreateDimHor(src->LocateVertexOnGeom(a, P(0, 0)), src->LocateVertexOnGeom(a, P(10, 0)), P(5, 3));
    src->CreateDimAng(a, b, P(8, 2));
    const int doomed = src->CreateLine(P(20, 20), P(30, 20), FOREGROUND, 0);
    // Set after creation, so the line is complete in the source and only its draw type marks it
    // for removal.
    src->GetGeomForEdit(doomed)->SetDrawType(DOOMED);
    AddLine(*src, P(40, 40), P(50, 40), TEMP_CONSTRUCTION);
    return src;
}

TEST(SkePaste, NewIdsPasteWhatATidiedSourceKeepsUnderFreshIds) {
    int dim = 0;
    auto src = PasteSource(dim);
    ASSERT_NE(dim, 0);
    auto s = NewSketch();
    s->CreateLine(P(-5, -5), P(-1, -1), FOREGROUND, 0);
    const int sourceGeoms = src->NmrGeoms();
    const double stamp = s->GetTimeStamp();
    // Of the four source lines the DOOMED and the temporary one are left out, so 2 are pasted. The
    // target then has 1 + 2 lines and 2 + 3 vertices, as the pasted pair shares a corner.
    EXPECT_EQ(s->Paste(src.get(), true), 2);
    EXPECT_EQ(s->NmrGeoms(), 3);
    EXPECT_EQ(s->NmrVertices(), 5);
    ASSERT_EQ(s->NmrDimensions(), 2);
    EXPECT_TRUE(IdsUnique(*s));
    EXPECT_GT(s->GetTimeStamp(), stamp);
    // The pasted dimension measures the pasted vertices, which the pasted lines use.
    const ske_Dim* d = s->DimAt(0);
    // Index 0 is the line the target already had; the pasted ones follow at 1 and 2.
    const ske_Geom* line = s->GeomAt(1);
    EXPECT_EQ(d->ReferenceVertexA(), line->GetHandle1st());
    EXPECT_EQ(d->ReferenceVertexB(), line->GetHandle2nd());
    EXPECT_EQ(line->GetHandle2nd(), s->GeomAt(2)->GetHandle1st());
    EXPECT_NEAR(static_cast<const ske_DimHor*>(d)->HorizLength(), 10.0, 1e-9);
    // The angular dimension refers to geometry instead of vertices, and those links must lead to
    // the pasted lines too.
    EXPECT_EQ(s->DimAt(1)->ReferenceGeomA(), line);
    EXPECT_EQ(s->DimAt(1)->ReferenceGeomB(), s->GeomAt(2));
    // The source is untouched.
    EXPECT_EQ(src->NmrGeoms(), sourceGeoms);
    // The pasted line must have a vertex of its own, or editing one sketch would move the other.
    EXPECT_NE(src->GeomAt(0)->GetHandle1st(), line->GetHandle1st());
}

TEST(SkePaste, KeptIdsStayAndLaterCreationsDoNotRepeatThem) {
    int dim = 0;
    auto src = PasteSource(dim);
    AddLine(*src, P(0, -20), P(10, -20), BACKGROUND);  // reference ids
    auto s = NewSketch();
    // With ids kept nothing is filtered: all five lines arrive, the DOOMED and temporary ones
    // included.
    EXPECT_EQ(s->Paste(src.get(), false), src->NmrGeoms());
    for (int i = 0; i < src->NmrGeoms(); ++i) EXPECT_EQ(s->GeomAt(i)->GetID(), src->GeomAt(i)->GetID());
    ASSERT_NE(s->GetDim(dim), nullptr);
    // The target was empty, so index 0 is the first pasted line, and the dimension found under its
    // old id must use that line's vertex.
    EXPECT_EQ(s->GetDim(dim)->ReferenceVertexA(), s->GeomAt(0)->GetHandle1st());
    const int id = s->CreateLine(P(-5, -5), P(-1, -9), FOREGROUND, 0);
    ASSERT_NE(id, 0);
    EXPECT_TRUE(IdsUnique(*s));
    // Had the new line repeated a pasted id, the lookup could return the older line, so the start
    // point is checked as well.
    EXPECT_EQ(s->GetGeom(id)->Start().X(), -5.0);
    // Background lines draw on the reference ids, so these need their own check against the pasted
    // ones.
    AddLine(*s, P(0, -40), P(10, -40), BACKGROUND);
    EXPECT_TRUE(IdsUnique(*s));
}

}  // namespace

}  // namespace CAE_TEST_FILE
