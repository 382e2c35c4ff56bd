// Back pointers (split, merge, tolerant replacement, the pieces of a split entity, the flat
// interface) and tracing marks through real kernel splits.

#include <gtest/gtest.h>

#include <cstring>

#include "aci/impl/aci_BackPointer.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_TracingMark.h"
#include "aci/impl/aci_TracingMark1.h"
#include "aci/impl/aci_caxBackPointer.h"
#include "app/mem/mem_Alloc.h"
#include "attrib_test_util.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/geometry.h"
#include "kernel/cells/ct_api.h"
#include "kernel/kernel_api.h"
#include "kernel/ops_bool/bool_api.h"

namespace CAE_TEST_FILE {

using namespace attrib_test;

namespace {

class BackPointers : public ::testing::Test {
protected:
    void SetUp() override {
        Start();
        // The error text outlives a call, and tests here compare it with exact strings, so each
        // one starts from an empty text.
        cax_ClearError();
        body_ = kernel_fixtures::make_cuboid();
        ASSERT_NE(body_, nullptr);
    }
    // Every face, or every coedge, gets a back pointer with its own interface objects.
    void MarkAll(const ENTITY_LIST& list) {
        int i = 0;
        // i moves on only after both addresses are taken, so entity k gets current_[k] and
        // original_[k]. No two entities share an original, and that keeps neighbours from counting
        // as pieces of each other before a split.
        for (ENTITY* e : list) aci_BackPointer::SetOnEntity(e, &current_[i], &original_[i]), ++i;
    }
    ENTITY_LIST Coedges() {
        ENTITY_LIST l;
        api_get_coedges(body_, l);
        return l;
    }
    // A vertex at the middle of the edge.
    static VERTEX* MidVertex(EDGE* edge) {
        APOINT* p = nullptr;
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns one.
        EXPECT_TRUE(api_create_point(edge->mid_pos(), p).ok());
        return new VERTEX(p);
    }
    BODY* body_ = nullptr;
    int current_[64] = {};
    int original_[64] = {};
};

// Calls the split notification directly on two faces that already exist, so no geometry changes.
// All faces must be marked first: GetSplitGCs looks at the neighbours and gives up with count 0 if
// one of them has no back pointer.
TEST_F(BackPointers, SplitFaceAnswersBothPiecesOwnFirst) {
    ENTITY_LIST faces = Faces(body_);
    MarkAll(faces);
    FACE *a, *b;
    AdjacentFaces(body_, a, b);
    // b still carries its own back pointer from MarkAll. With that gone, the one found after the
    // split can only come from a.
    b->lose_attrib();
    split_attrib(a, b);   // b now stands for the new piece of a
    aci_BackPointer* bp = aci_BackPointer::Find(b);
    ASSERT_NE(bp, nullptr);
    // The new piece inherits the original of a, which ties the two together, but has no current
    // object until someone assigns one. That is why a null entry is a valid answer in the lists
    // below.
    EXPECT_EQ(bp->Current(), nullptr);
    EXPECT_EQ(bp->Original(), aci_BackPointer::GetGC(a, true));
    EXPECT_FALSE(bp->Changed());

    int n = 0;
    void** items = nullptr;
    aci_BackPointer::GetSplitGCs(a, &n, &items);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(items[0], aci_BackPointer::GetGC(a, false));
    EXPECT_EQ(items[1], nullptr);
    // The array belongs to the caller and goes back through mem_Free; the flat interface below
    // hands its array over in the same way.
    mem_Free(items);

    cax_ENTITY h = CaxEntity(b);
    cax_VoidArray pieces{0, nullptr};
    EXPECT_EQ(cax_BackPointer_GetSplitGCs(&h, &pieces), 0);
    ASSERT_EQ(pieces.count, 2);
    // Asked from b, the same two pieces come in the opposite order: b's own null first, then the
    // current object of a.
    EXPECT_EQ(pieces.items[0], nullptr);
    EXPECT_EQ(pieces.items[1], aci_BackPointer::GetGC(a, false));
    mem_Free(pieces.items);
}

// Here the kernel itself splits the edge, and the back pointers sit on its coedges. The new coedge
// gets the original of c and no current object, so c answers with its own object and a null.
TEST_F(BackPointers, SplitEdgeGivesTheCoedgePieces) {
    MarkAll(Coedges());
    EDGE* edge = static_cast<EDGE*>(Edges(body_)[0]);
    COEDGE* c = edge->coedge();
    void* cur = aci_BackPointer::GetGC(c, false);
    EDGE* piece = nullptr;
    ASSERT_TRUE(api_split_edge_at_vertex(edge, MidVertex(edge), piece).ok());
    int n = 0;
    void** items = nullptr;
    aci_BackPointer::GetSplitGCs(c, &n, &items);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(items[0], cur);
    EXPECT_EQ(items[1], nullptr);
    mem_Free(items);
}

// n is preset to 5 before the calls so that a count of 0 proves it was written. The error text
// tells apart a missing back pointer on the entity itself and one missing on a neighbouring face
// or coedge.
TEST_F(BackPointers, MissingBackPointersAreReportedWithCountZero) {
    FACE *a, *b;
    AdjacentFaces(body_, a, b);
    COEDGE* c = a->loop()->start();
    int n = 5;
    void** items = nullptr;
    aci_BackPointer::GetSplitGCs(a, &n, &items);
    EXPECT_EQ(n, 0);
    EXPECT_STREQ(aci_GetErrorText(), "aci_BackPointer::GetSplitGCs ERROR - entity has no BPA");
    // Only the entity itself carries one: its neighbours are reported.
    struct Case {
        ENTITY* entity;
        const char* text;
    } cases[] = {{a, "aci_BackPointer::GetSplitGCs ERROR - face has no BPA"},
                 {c, "aci_BackPointer::GetSplitGCs ERROR - coedge has no BPA"}};
    for (const Case& k : cases) {
        cax_ClearError();
        aci_BackPointer::SetOnEntity(k.entity, &current_[0], &original_[0]);
        n = 5;
        aci_BackPointer::GetSplitGCs(k.entity, &n, &items);
        EXPECT_EQ(n, 0);
        EXPECT_STREQ(aci_GetErrorText(), k.text);
    }
    // No original: an empty answer without an error.
    cax_ClearError();
    // The neighbours still have no back pointer, and with an original set this same call reported
    // an error. A null original means there is nothing to match, so the answer is a quiet 0.
    aci_BackPointer::SetOnEntity(a, &current_[0], nullptr);
    n = 5;
    aci_BackPointer::GetSplitGCs(a, &n, &items);
    EXPECT_EQ(n, 0);
    EXPECT_STREQ(aci_GetErrorText(), "");
}

// Calls the merge notification directly, so b stays alive and its attribute can be inspected
// afterwards. While a has its own back pointer, pb is left on b; once pa is gone, the second merge
// moves pb to a, marks it changed and keeps its current object.
TEST_F(BackPointers, MergeKeepsTheSurvivorsOwnOrMovesTheOther) {
    FACE *a, *b;
    AdjacentFaces(body_, a, b);
    aci_BackPointer* pa = aci_BackPointer::SetOnEntity(a, &current_[0], &original_[0]);
    aci_BackPointer* pb = aci_BackPointer::SetOnEntity(b, &current_[1], &original_[1]);
    merge_attrib(a, b, TRUE);
    EXPECT_EQ(aci_BackPointer::Find(a), pa);
    EXPECT_EQ(pb->entity(), b);
    pa->lose();
    merge_attrib(a, b, TRUE);
    EXPECT_EQ(aci_BackPointer::Find(a), pb);
    EXPECT_TRUE(pb->Changed());
    EXPECT_EQ(pb->Current(), &current_[1]);
}

// The kind of the new owner decides the outcome: moving to a TVERTEX, TEDGE or TCOEDGE clears the
// current object, while moving to a plain VERTEX keeps it. The original survives in all four
// cases, so the link to the source entity is not lost.
TEST_F(BackPointers, ATolerantReplacementDropsTheCurrentObject) {
    struct Case {
        ENTITY* from;
        ENTITY* to;
        bool cleared;
    };
    EDGE* edge = static_cast<EDGE*>(Edges(body_)[0]);
    VERTEX* v = edge->start();
    Case cases[] = {
        {v, new TVERTEX(), true},
        {edge, new TEDGE(), true},
        {edge->coedge(), new TCOEDGE(), true},
        {Vertices(body_)[3], new VERTEX(), false},
    };
    for (Case& c : cases) {
        aci_BackPointer* bp = aci_BackPointer::SetOnEntity(c.from, &current_[0], &original_[0]);
        bp->move(c.to);
        EXPECT_EQ(bp->entity(), c.to);
        EXPECT_EQ(bp->Current(), c.cleared ? nullptr : &current_[0]);
        EXPECT_EQ(bp->Original(), &original_[0]);
    }
}

TEST_F(BackPointers, FlatInterfaceAndRollBack) {
    FACE *a, *b;
    AdjacentFaces(body_, a, b);
    cax_ENTITY h = CaxEntity(a);
    EXPECT_EQ(cax_BackPointer_Create(&h, &current_[0], &original_[0]), 0);
    void* got = nullptr;
    EXPECT_EQ(cax_BackPointer_Get(&h, &got), 0);
    EXPECT_EQ(got, &current_[0]);
    EXPECT_EQ(cax_BackPointer_GetOriginal(&h, &got), 0);
    EXPECT_EQ(got, &original_[0]);
    EXPECT_EQ(cax_BackPointer_Change(&h, &current_[1], &original_[1], 1), 0);
    EXPECT_EQ(aci_BackPointer::GetGC(a, false), &current_[1]);
    // Both depths must be back at 0 after the flat calls; a bracket left open would swallow the
    // changes of whoever calls next.
    EXPECT_EQ(aci_GetModifyBracketDepth(), 0);
    EXPECT_EQ(cax_GetApiDepth(), 0);
    cax_ENTITY none = CaxEntity(nullptr);
    // A handle without an entity is not an error: the call answers 0 and overwrites got, which
    // still held the address of original_[0], with null.
    EXPECT_EQ(cax_BackPointer_Get(&none, &got), 0);
    EXPECT_EQ(got, nullptr);

    // The change succeeds inside a bracket that then fails. The roll-back has to restore both
    // pointers to the values set by the earlier Change, not to those given at creation.
    InFailingBracket([&] { cax_BackPointer_Change(&h, &current_[2], &original_[2], 0); });
    EXPECT_EQ(aci_BackPointer::GetGC(a, false), &current_[1]);
    EXPECT_EQ(aci_BackPointer::GetGC(a, true), &original_[1]);
}

// The copy gets a back pointer of its own with the same two addresses, so two entities now name
// one interface object. The changed flag on the copy, and only there, tells them apart. Index 0
// matches because both bodies list their faces in the same order.
TEST_F(BackPointers, ACopyOfTheOwnerCarriesAChangedBackPointer) {
    aci_BackPointer* bp = aci_BackPointer::SetOnEntity(Faces(body_)[0], &current_[0], &original_[0]);
    BODY* copy = nullptr;
    ASSERT_TRUE(api_copy_body(body_, copy).ok());
    aci_BackPointer* c = aci_BackPointer::Find(Faces(copy)[0]);
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c, bp);
    EXPECT_TRUE(c->Changed());
    EXPECT_FALSE(bp->Changed());
    EXPECT_EQ(c->Current(), &current_[0]);
    EXPECT_EQ(c->Original(), &original_[0]);
}

// The mark lists entities, and each split carries it to the new piece: after the first split the
// list is edge, second; after splitting second it is edge, second, third. The caller's list is
// updated through the pointer given to the mark.
TEST(TracingMarks, AnEdgeSplitIntoThreeEndsWithThreePieces) {
    Start();
    BODY* body = kernel_fixtures::make_cuboid();
    EDGE* edge = static_cast<EDGE*>(Edges(body)[0]);
    aci_DynArray<void*> trace;
    new aci_TracingMark(edge, &trace, 1);
    auto mid = [](EDGE* e) {
        APOINT* p = nullptr;
        EXPECT_TRUE(api_create_point(e->mid_pos(), p).ok());
        return new VERTEX(p);
    };
    EDGE* second = nullptr;
    EDGE* third = nullptr;
    ASSERT_TRUE(api_split_edge_at_vertex(edge, mid(edge), second).ok());
    ASSERT_TRUE(api_split_edge_at_vertex(second, mid(second), third).ok());
    ASSERT_EQ(trace.Count(), 3);
    EXPECT_EQ(trace[0], edge);
    EXPECT_EQ(trace[1], second);
    EXPECT_EQ(trace[2], third);
    // A piece that goes away leaves the list.
    ASSERT_TRUE(api_merge_edges(second, third).ok());
    ASSERT_EQ(trace.Count(), 2);
    EXPECT_EQ(trace[0], edge);
    EXPECT_EQ(trace[1], second);
    // Removal needs the right key as well as the entity. Key 1 matches and takes edge out of the
    // list; key 2 does not match the mark on second, so the answer is false and second stays
    // listed.
    EXPECT_TRUE(aci_TracingMark::RemoveMark(edge, 1));
    EXPECT_FALSE(aci_TracingMark::RemoveMark(second, 2));
    ASSERT_EQ(trace.Count(), 1);
    EXPECT_EQ(trace[0], second);
}

// Unlike the first kind, this list holds the marks and not their owners, so the owner is reached
// through entity(). Copying the body copies the mark, which joins the same list with the same key.
TEST(TracingMarks, MarksOfTheSecondKindListThemselvesAndTheirCopies) {
    Start();
    BODY* body = kernel_fixtures::make_cuboid();
    EDGE* edge = static_cast<EDGE*>(Edges(body)[0]);
    aci_DynArray<void*> trace;
    aci_TracingMark1* mark = new aci_TracingMark1(edge, &trace, 7);
    BODY* copy = nullptr;
    ASSERT_TRUE(api_copy_body(body, copy).ok());
    ASSERT_EQ(trace.Count(), 2);
    EXPECT_EQ(trace[0], mark);
    // The list stores plain void pointers. This cast is valid only because each entry was put in
    // as an aci_TracingMark1 pointer.
    aci_TracingMark1* copied = static_cast<aci_TracingMark1*>(trace[1]);
    EXPECT_EQ(copied->entity(), Edges(copy)[0]);
    EXPECT_EQ(copied->Key(), 7);
    // Losing every mark of the list empties it.
    while (trace.Count() > 0) static_cast<aci_TracingMark1*>(trace[0])->lose();
    EXPECT_EQ(find_leaf_attrib(edge, aci_TracingMark1::TypeNumber()), nullptr);
    EXPECT_EQ(find_leaf_attrib(Edges(copy)[0], aci_TracingMark1::TypeNumber()), nullptr);
}

}  // namespace

namespace {

// A 10 x 10 x 10 block partitioned at x = 4 into two cells of one lump.
BODY* TwoCellBlock() {
    BODY* a = kernel_fixtures::make_cuboid(4, 10, 10);
    BODY* b = kernel_fixtures::make_cuboid(6, 10, 10);
    // The blocks are centred on the origin, so each shift is half the size, plus 4 in x for the
    // second: 2 puts a at x 0 to 4, and 4 + 3 = 7 puts b at 4 to 10. They meet in one full face.
    EXPECT_TRUE(api_apply_transf(a, translate_transf(SPAvector(2, 5, 5))).ok());
    EXPECT_TRUE(api_apply_transf(b, translate_transf(SPAvector(7, 5, 5))).ok());
    // The non-regularised union keeps the common face as a partition; a regular union would remove
    // it and leave one cell. The result is in a, the second argument, and attaching the cell data
    // afterwards makes the two cells available.
    EXPECT_TRUE(api_boolean(b, a, NONREG_UNION).ok());
    EXPECT_TRUE(api_ct_attach(a).ok());
    return a;
}

TEST(BackPointerCells, SplitCellAnswersTheNeighbourFromTheSameOriginal) {
    Start();
    cax_ClearError();
    BODY* body = TwoCellBlock();
    ENTITY_LIST in, cells;
    in.add(body);
    ASSERT_TRUE(api_ct_get_all_cells(in, cells).ok());
    ASSERT_EQ(cells.count(), 2);

    int current[2] = {}, original = 0;
    // Both cells get the address of the same original, as two pieces of one split cell would. They
    // are neighbours through the shared face at x = 4.
    aci_BackPointer::SetOnEntity(cells[0], &current[0], &original);
    aci_BackPointer::SetOnEntity(cells[1], &current[1], &original);
    int n = 0;
    void** items = nullptr;
    aci_BackPointer::GetSplitGCs(cells[1], &n, &items);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(items[0], &current[1]) << "the cell's own object comes first";
    EXPECT_EQ(items[1], &current[0]);
    mem_Free(items);

    // A neighbour from another original is not a piece; one without a back pointer is an error.
    int other = 0;
    aci_BackPointer::SetOnEntity(cells[0], &current[0], &other);
    aci_BackPointer::GetSplitGCs(cells[1], &n, &items);
    ASSERT_EQ(n, 1);
    mem_Free(items);

    // Only the neighbour loses its back pointer. The queried cell still has one, so the error must
    // name the neighbour.
    aci_BackPointer::Find(cells[0])->lose();
    aci_BackPointer::GetSplitGCs(cells[1], &n, &items);
    EXPECT_EQ(n, 0);
    EXPECT_STREQ(aci_GetErrorText(), "aci_BackPointer::GetSplitGCs ERROR - cell has no BPA");
}

}  // namespace

}  // namespace CAE_TEST_FILE
