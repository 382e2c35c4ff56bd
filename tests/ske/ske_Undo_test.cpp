// The old sketch's one level of undo: marks, undo and redo alternating, what is not restored, and
// edits that take entities out of their tables.
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "app/gsl/gsl_Matrix.h"
#include "ske_test_support.h"

namespace CAE_TEST_FILE {

namespace {

using namespace ske_test;

// A 100 sheet with a derived grid; the local matrix must not be needed after construction.
std::unique_ptr<ske_Sketch> NewSketch() {
    const gsl_Matrix identity;
    return std::make_unique<ske_Sketch>(&identity, 100.0, -1.0);
}

TEST(SkeUndo, WithoutAMarkNothingHappens) {
    auto s = NewSketch();
    s->CreateLine(P(0, 0), P(1, 0), FOREGROUND, 0);
    const double stamp = s->GetTimeStamp();
    EXPECT_FALSE(s->Undo());
    EXPECT_EQ(s->GetTimeStamp(), stamp);
    s->SetUndoMark();
    // A mark that was set and then dropped must leave the sketch as if none had been set.
    s->DeleteUndoMark();
    EXPECT_FALSE(s->HasUndoMark());
    EXPECT_FALSE(s->Undo());
    EXPECT_EQ(s->NmrVisibleGeoms(), 1);
}

// There is a single level: Undo exchanges the present state with the marked one, so calling it a
// second time brings the edit back.
TEST(SkeUndo, UndoAndRedoAlternate) {
    auto s = NewSketch();
    s->CreateLine(P(0, 0), P(4, 0), FOREGROUND, 0);
    s->SetUndoMark();
    const int id = s->CreateLine(P(4, 0), P(4, 3), FOREGROUND, 0);
    ASSERT_NE(id, 0);
    // Counted after the second line, because Undo leaves that line's new vertex in the table.
    const int vertices = s->NmrVertices();
    const double stamp = s->GetTimeStamp();

    ASSERT_TRUE(s->Undo());
    // The line can still be looked up by its id since it is only doomed; that is what lets the
    // next Undo revive the same object.
    EXPECT_EQ(s->GetGeom(id)->GetDrawType(), DOOMED);
    EXPECT_EQ(s->NmrVisibleGeoms(), 1);
    EXPECT_EQ(s->NmrVertices(), vertices);
    EXPECT_NE(s->GetTimeStamp(), stamp);

    ASSERT_TRUE(s->Undo());
    EXPECT_EQ(s->GetGeom(id)->GetDrawType(), FOREGROUND);
    EXPECT_EQ(s->NmrVisibleGeoms(), 2);
    EXPECT_EQ(s->GetGeom(id)->Start(), P(4, 0));
    EXPECT_EQ(s->GetGeom(id)->End(), P(4, 3));
    // The corner at (4, 0) is shared with the first line, so after the redo both uses must be
    // there again.
    EXPECT_EQ(s->GetGeom(id)->GetHandle1st()->UseCount(), 2);

    ASSERT_TRUE(s->Undo());
    EXPECT_EQ(s->NmrVisibleGeoms(), 1);

    // Ids go on from the counters: the doomed line's id is not handed out again.
    const int next = s->CreateLine(P(9, 9), P(9, 12), FOREGROUND, 0);
    // The doomed line may yet come back by redo, so handing out its id again could give two lines
    // the same one.
    EXPECT_GT(next, id);
}

TEST(SkeUndo, SettingsKeepTheirNewValuesAndTheIdComesBack) {
    auto s = NewSketch();
    s->SetID(7);
    s->SetUndoMark();
    s->SetGridSize(3.5);
    s->SetDimensionTextHeight(20.0);
    s->SetID(9);
    ASSERT_TRUE(s->Undo());
    EXPECT_EQ(s->GetGridSize(), 3.5);
    EXPECT_EQ(s->GetDimensionTextHeight(), 20.0);
    // The sketch's id is part of what the mark restores, unlike the grid size and text height
    // above.
    EXPECT_EQ(s->GetID(), 7u);
}

TEST(SkeUndo, ASecondMarkReplacesTheFirst) {
    auto s = NewSketch();
    s->SetUndoMark();
    s->CreateLine(P(0, 0), P(1, 0), FOREGROUND, 0);
    s->SetUndoMark();
    s->CreateLine(P(0, 5), P(1, 5), FOREGROUND, 0);
    ASSERT_TRUE(s->Undo());
    // Only the line added after the second mark is gone. Going back to the first mark would have
    // left no visible line.
    EXPECT_EQ(s->NmrVisibleGeoms(), 1);
    EXPECT_EQ(s->GeomAt(0)->GetDrawType(), FOREGROUND);
}

TEST(SkeUndo, TakingAMarkedEntityOutOfItsTableDropsTheMark) {
    // Entities the copy holds: the mark goes, and Undo changes nothing.
    auto s = NewSketch();
    const int a = s->CreateLine(P(0, 0), P(4, 0), FOREGROUND, 0);
    s->CreateLine(P(4, 0), P(4, 3), FOREGROUND, 0);
    s->SetUndoMark();
    // This takes the entry out of the table at once. The copy is matched by position, so later
    // entries would be paired with the wrong ones if the mark were kept.
    s->DeleteGeom(a);
    EXPECT_FALSE(s->HasUndoMark());
    EXPECT_FALSE(s->Undo());
    EXPECT_EQ(s->NmrGeoms(), 1);
    // The remaining line must still find its vertices after its neighbour at the shared corner has
    // gone.
    s->GeomAt(0)->Regenerate();

    // Marking for deletion, appending and removing what was appended after the mark keep it.
    auto t = NewSketch();
    const int b = t->CreateLine(P(0, 0), P(4, 0), FOREGROUND, 0);
    t->SetUndoMark();
    const int c = t->CreateLine(P(0, 5), P(4, 5), FOREGROUND, 0);
    // A duplicate of the line just made is refused with 0, and the refusal leaves the mark alone.
    EXPECT_EQ(t->CreateLine(P(0, 5), P(4, 5), FOREGROUND, 0), 0);
    // Delete only dooms the line, so its place in the table and its match in the copy remain.
    t->Delete(b);
    // This one really leaves the table, but it stood behind the marked entries, whose positions do
    // not change.
    t->DeleteGeom(c);
    // With these flags the doomed marked line stays in the table, as the Undo below needs it
    // there.
    t->Tidy(false, true, false, true);
    EXPECT_TRUE(t->HasUndoMark());
    ASSERT_TRUE(t->Undo());
    EXPECT_EQ(t->GetGeom(b)->GetDrawType(), FOREGROUND);
    EXPECT_EQ(t->NmrVisibleGeoms(), 1);

    // A tidy that removes a marked entity drops it too.
    t->SetUndoMark();
    t->Delete(b);
    t->Tidy(true, true, true, true);
    EXPECT_FALSE(t->HasUndoMark());
    EXPECT_EQ(t->NmrGeoms(), 0);
}

// Every edit that takes out an entity the undo copy holds drops the mark; Undo then changes nothing.
TEST(SkeUndo, EveryRemovalOfAMarkedEntityDropsTheMark) {
    // One of each thing the edits can take out, built anew for each edit. The dimension is made
    // after the line because it hangs on the line's two end vertices.
    struct Fixture {
        std::unique_ptr<ske_Sketch> s = NewSketch();
        int line = 0, background = 0, dim = 0, spare = 0;
        Fixture() {
            line = s->CreateLine(P(0, 0), P(4, 0), FOREGROUND, 0);
            background = s->CreateLine(P(0, 9), P(4, 9), BACKGROUND, 0);
            const ske_Geom* g = s->GetGeom(line);
            dim = s->CreateDimHor(static_cast<int>(g->GetHandle1st()->GetID()),
                                  static_cast<int>(g->GetHandle2nd()->GetID()), P(2, 3));
            // A vertex no geometry uses, so that DeleteVertex can be tried without touching a
            // line.
            spare = static_cast<int>(s->AddVertex(P(7, 7), -1)->GetID());  // owned by nothing
        }
    };
    const std::vector<std::pair<const char*, std::function<void(Fixture&)>>> edits = {
        {"DeleteGeom", [](Fixture& f) { f.s->DeleteGeom(f.line); }},
        {"DeleteDim", [](Fixture& f) { f.s->DeleteDim(f.dim); }},
        {"DeleteVertex", [](Fixture& f) { f.s->DeleteVertex(f.spare); }},
        {"DeleteReferences", [](Fixture& f) { f.s->DeleteReferences(); }},
        {"DeleteUnusedReferences", [](Fixture& f) { f.s->DeleteUnusedReferences(0); }},
        {"Tidy of a doomed line", [](Fixture& f) {
             // Dooming alone would keep the mark; it is the Tidy after it that removes the line.
             f.s->Delete(f.line);
             f.s->Tidy(false, false, true, false);
         }},
    };
    for (const auto& [what, edit] : edits) {
        Fixture f;
        // A zero id would mean that the dimension was not created, and the DeleteDim case would
        // then test nothing.
        ASSERT_NE(f.dim, 0);
        f.s->SetUndoMark();
        ASSERT_TRUE(f.s->HasUndoMark());
        // Counted after the mark is set, so the comparison below sees the edit alone.
        const int geoms = f.s->NmrGeoms(), vertices = f.s->NmrVertices(), dims = f.s->NmrDimensions();
        edit(f);
        EXPECT_FALSE(f.s->HasUndoMark()) << what;
        // Counted again after the edit; the refused Undo must leave exactly these numbers.
        const int g = f.s->NmrGeoms(), v = f.s->NmrVertices(), d = f.s->NmrDimensions();
        // The sum is compared because the edits take entities from different tables, and one
        // removal may affect more than one of them.
        EXPECT_LT(g + v + d, geoms + vertices + dims) << what;  // something did go
        EXPECT_FALSE(f.s->Undo()) << what;
        EXPECT_EQ(f.s->NmrGeoms(), g) << what;
        EXPECT_EQ(f.s->NmrVertices(), v) << what;
        EXPECT_EQ(f.s->NmrDimensions(), d) << what;
        // Equal counts would not reveal a survivor that still refers to something removed, so the
        // remaining geometries and dimensions are made to recompute from their vertices.
        for (int i = 0; i < f.s->NmrGeoms(); ++i) EXPECT_TRUE(f.s->GeomAt(i)->Regenerate()) << what;
        for (int i = 0; i < f.s->NmrDimensions(); ++i) f.s->DimAt(i)->Regenerate();
        f.s->RecalculateIPsDims();
    }
}

}  // namespace

}  // namespace CAE_TEST_FILE
