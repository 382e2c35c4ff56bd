// The sketch undo store: its stack array, recording with the limit and the one-shot switch,
// stepping back and forward with the same ids and a rebuilt dimension system, the history's
// owner (id and the sketch's own identity), and the store's life with the module.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "app/mem/mem_Alloc.h"
#include "cae/impl/CAE_Module.h"
#include "skc/impl/skc_GeomFactory.h"
#include "skc/impl/skc_SessionOptions.h"
#include "skc/impl/skc_UndoRedoStack.h"
#include "skc_fixture.h"

namespace CAE_TEST_FILE {

namespace {

// Each test starts with a fresh, empty store and recording switched on.
class SkcUndo : public ::testing::Test {
protected:
    void SetUp() override {
        skc_UndoRedoStack::CreateStore();
        omi_Singleton<skc_SessionOptions>::Instance().m_RecordUndo = true;
    }
    void TearDown() override { skc_UndoRedoStack::FreeStore(); }
    static skc_UndoRedoStack& Store() { return omi_Singleton<skc_UndoRedoStack>::Instance(); }

    // A line from (n, 0) to (n, 10): the n-th edit of a sketch.
    static int AddLine(skc_Sketch& s, int n) {
        skc_GeomFactory f(&s, skc_NotBackground);
        return f.CreateLine(gsl_Point(n, 0, 0), gsl_Point(n, 10, 0), skc_DrawType::FG, false);
    }
    // The curve counts of the stack's states, bottom to top.
    static std::vector<int> Curves(const skc_SketchStack& stack) {
        std::vector<int> out;
        for (int i = 0; i < stack.Count(); ++i) out.push_back(stack.Get(i)->NmrGeoms(true));
        return out;
    }
};

}  // namespace

TEST(SkcSketchStack, GrowsBeforeTheLastEntryIsFilled) {
    skc_SketchStack stack;
    EXPECT_EQ(stack.Capacity(), 16);
    EXPECT_EQ(stack.Pop(), nullptr);
    // Distinct pointers that are never followed.
    char marks[16];
    for (int i = 0; i < 15; ++i) ASSERT_TRUE(stack.Push(reinterpret_cast<skc_Sketch*>(marks + i)));
    EXPECT_EQ(stack.Capacity(), 16);
    ASSERT_TRUE(stack.Push(reinterpret_cast<skc_Sketch*>(marks + 15)));
    EXPECT_EQ(stack.Capacity(), 32);
    EXPECT_EQ(stack.Count(), 16);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(stack.Get(i), reinterpret_cast<skc_Sketch*>(marks + i)) << i;

    // Removing from the middle moves the entries above down; the top pops.
    skc_Sketch* out = nullptr;
    EXPECT_FALSE(stack.RemoveAt(-1, &out));
    EXPECT_FALSE(stack.RemoveAt(16, &out));
    ASSERT_TRUE(stack.RemoveAt(3, &out));
    EXPECT_EQ(out, reinterpret_cast<skc_Sketch*>(marks + 3));
    EXPECT_EQ(stack.Get(3), reinterpret_cast<skc_Sketch*>(marks + 4));
    EXPECT_EQ(stack.Count(), 15);
    ASSERT_TRUE(stack.RemoveAt(14, nullptr));
    EXPECT_EQ(stack.Top(), reinterpret_cast<skc_Sketch*>(marks + 14));

    // At the count, At pushes a null entry first.
    skc_Sketch** slot = stack.At(14);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(*slot, nullptr);
    EXPECT_EQ(stack.Count(), 15);
    EXPECT_EQ(stack.At(16), nullptr);

    stack.Clear();
    EXPECT_TRUE(stack.IsEmpty());
    EXPECT_EQ(stack.Capacity(), 32);
    stack.Free();
    EXPECT_EQ(stack.Capacity(), 0);
    ASSERT_TRUE(stack.Push(nullptr));  // grows from nothing
    EXPECT_EQ(stack.Count(), 1);
}

TEST_F(SkcUndo, KeepsTheNewestStatesUpToTheLimit) {
    skc_Sketch s;
    EXPECT_EQ(Store().GetMaxUndoLimit(), 10);
    EXPECT_EQ(Store().CurrentSketchId(), -1);
    for (int n = 0; n < 11; ++n) {
        Store().AddUndoState(&s);
        AddLine(s, n);
    }
    EXPECT_EQ(Curves(Store().UndoStack()), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(Store().CurrentSketchId(), 0);

    // A lower limit keeps the newest; raising it again brings nothing back.
    for (int n = 11; n < 14; ++n) ASSERT_TRUE(Store().UndoSketch(s));
    EXPECT_EQ(Curves(Store().RedoStack()), (std::vector<int>{11, 10, 9}));
    Store().SetMaxUndoLimit(3);
    EXPECT_EQ(Curves(Store().UndoStack()), (std::vector<int>{5, 6, 7}));
    EXPECT_EQ(Curves(Store().RedoStack()), (std::vector<int>{11, 10, 9}));
    Store().SetMaxUndoLimit(2);
    EXPECT_EQ(Curves(Store().RedoStack()), (std::vector<int>{10, 9}));
    Store().SetMaxUndoLimit(20);
    EXPECT_EQ(Curves(Store().UndoStack()), (std::vector<int>{6, 7}));
    EXPECT_EQ(Store().GetMaxUndoLimit(), 20);
}

TEST_F(SkcUndo, LimitOfThreeWithSevenStates) {
    skc_Sketch s;
    for (int n = 0; n < 7; ++n) {
        Store().AddUndoState(&s);
        AddLine(s, n);
    }
    Store().SetMaxUndoLimit(3);
    EXPECT_EQ(Curves(Store().UndoStack()), (std::vector<int>{4, 5, 6}));
    Store().SetMaxUndoLimit(20);
    EXPECT_EQ(Curves(Store().UndoStack()), (std::vector<int>{4, 5, 6}));
}

TEST_F(SkcUndo, UndoAndRedoRestoreIdsAndRebuildTheSolver) {
    skc_Sketch s;
    const int first = AddLine(s, 0);
    Store().AddUndoState(&s);
    const int second = AddLine(s, 5);
    const int vertices = s.NmrVertices();
    EXPECT_FALSE(Store().HasRedoState());
    EXPECT_FALSE(Store().RedoSketch(s));

    ASSERT_TRUE(Store().UndoSketch(s));
    EXPECT_TRUE(Store().HasRedoState());
    EXPECT_FALSE(Store().HasUndoState());
    EXPECT_FALSE(Store().UndoSketch(s));  // nothing left to undo
    EXPECT_EQ(s.GetGeomIds(true), cow_List<int>{first});
    ASSERT_NE(s.GetDcmSystem(), nullptr);
    EXPECT_NE(s.GetGeom(first)->GetDcmNode(), nullptr);

    ASSERT_TRUE(Store().RedoSketch(s));
    EXPECT_EQ(s.GetGeomIds(true), (cow_List<int>{first, second}));
    EXPECT_EQ(s.NmrVertices(), vertices);
    EXPECT_EQ(s.LastGeomId(), second + 1);
    ASSERT_NE(s.GetDcmSystem(), nullptr);
    for (int id : s.GetGeomIds(true)) EXPECT_NE(s.GetGeom(id)->GetDcmNode(), nullptr) << id;
    for (int id : s.GetVertexIds()) EXPECT_NE(s.GetVertex(id)->GetDcmNode(), nullptr) << id;
    EXPECT_TRUE(s.Evaluate(skc_ReEvaluation));
    EXPECT_TRUE(Store().HasUndoState());
    EXPECT_FALSE(Store().HasRedoState());

    // A recording after an undo ends the redo history.
    ASSERT_TRUE(Store().UndoSketch(s));
    EXPECT_TRUE(Store().HasRedoState());
    Store().AddUndoState(&s);
    EXPECT_FALSE(Store().HasRedoState());
    EXPECT_FALSE(Store().RedoSketch(s));
}

TEST_F(SkcUndo, ClearedRecordSwitchSkipsExactlyOneRecording) {
    skc_Sketch s;
    auto& options = omi_Singleton<skc_SessionOptions>::Instance();
    options.m_RecordUndo = false;
    Store().AddUndoState(&s);
    EXPECT_FALSE(Store().HasUndoState());
    EXPECT_TRUE(options.m_RecordUndo);
    Store().AddUndoState(&s);
    EXPECT_EQ(Store().UndoStack().Count(), 1);
}

TEST_F(SkcUndo, DeleteLastUndoStateRestoresWithoutARedoState) {
    skc_Sketch s;
    AddLine(s, 0);
    Store().AddUndoState(&s);
    AddLine(s, 1);
    Store().AddUndoState(&s);
    AddLine(s, 2);
    ASSERT_TRUE(Store().UndoSketch(s));  // undo: [1 curve], redo: [3 curves]; s has 2
    AddLine(s, 3);                       // an edit abandoned: back to the newest undo state
    Store().DeleteLastUndoState(s);
    EXPECT_EQ(s.NmrGeoms(true), 1);
    EXPECT_NE(s.GetDcmSystem(), nullptr);
    EXPECT_FALSE(Store().HasUndoState());
    EXPECT_EQ(Curves(Store().RedoStack()), std::vector<int>{3});

    // Nothing when there is no undo state.
    Store().DeleteLastUndoState(s);
    EXPECT_EQ(s.NmrGeoms(true), 1);
}

TEST_F(SkcUndo, HistoryBelongsToOneSketchByIdAndIdentity) {
    skc_Sketch a, b;
    a.SetID(1);
    b.SetID(2);
    AddLine(a, 0);
    Store().AddUndoState(&a);
    AddLine(a, 1);
    Store().AddUndoState(&b);  // another sketch: a's states go
    EXPECT_EQ(Store().UndoStack().Count(), 1);
    EXPECT_EQ(Store().CurrentSketchId(), 2);
    EXPECT_FALSE(Store().UndoSketch(a));
    EXPECT_EQ(a.NmrGeoms(true), 2);

    // Two sketches nobody numbered (both id 0) keep apart: recording for the second starts a new
    // history, and undo in the first neither steps nor takes the second's state.
    skc_Sketch c, d;
    AddLine(c, 0);
    AddLine(c, 1);
    Store().AddUndoState(&c);
    AddLine(c, 2);
    Store().AddUndoState(&d);
    EXPECT_EQ(Store().UndoStack().Count(), 1);
    EXPECT_FALSE(Store().UndoSketch(c));
    EXPECT_EQ(c.NmrGeoms(true), 3);
    AddLine(d, 0);
    ASSERT_TRUE(Store().UndoSketch(d));
    EXPECT_EQ(d.NmrGeoms(true), 0);
    ASSERT_TRUE(Store().RedoSketch(d));
    EXPECT_EQ(d.NmrGeoms(true), 1);

    // A copy of d is another sketch, though it has d's id.
    std::unique_ptr<skc_Sketch> copy(d.Copy(false));
    EXPECT_FALSE(Store().UndoSketch(*copy));
    EXPECT_EQ(copy->NmrGeoms(true), 1);
}

TEST(SkcUndoModule, StopFreesTheStoreAndTheNextStartMakesAnEmptyOne) {
    int counter = 0;
    skc_initialize(counter);
    ASSERT_NE(omi_SingletonBase<skc_UndoRedoStack>::Instance(), nullptr);
    skc_UndoRedoStack& store = *omi_SingletonBase<skc_UndoRedoStack>::Instance();
    omi_Singleton<skc_SessionOptions>::Instance().m_RecordUndo = true;
    skc_Sketch s;
    for (int i = 0; i < 3; ++i) store.AddUndoState(&s);
    ASSERT_EQ(store.UndoStack().Count(), 3);
    const long blocks = mem_LiveBlockCount();
    skc_finalize(counter);
    EXPECT_EQ(omi_SingletonBase<skc_UndoRedoStack>::Instance(), nullptr);
    EXPECT_LT(mem_LiveBlockCount(), blocks);  // the states and the arrays went with it

    skc_initialize(counter);
    ASSERT_NE(omi_SingletonBase<skc_UndoRedoStack>::Instance(), nullptr);
    EXPECT_FALSE(omi_SingletonBase<skc_UndoRedoStack>::Instance()->HasUndoState());
    EXPECT_EQ(omi_SingletonBase<skc_UndoRedoStack>::Instance()->CurrentSketchId(), -1);
    skc_finalize(counter);
    EXPECT_EQ(counter, 0);
}

}  // namespace CAE_TEST_FILE
