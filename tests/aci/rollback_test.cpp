// Delta-state rollback: marks and roll-backs, commits, named states and their flat interface.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

#include "aci/impl/aci_AttribCleanup.h"
#include "aci/impl/aci_BoolMark.h"
#include "aci/impl/aci_EntityList.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_Rollback.h"
#include "aci/impl/aci_caxEntity.h"
#include "aci/impl/aci_caxRepair.h"
#include "app/aio/aio_Streams.h"
#include "attrib_test_util.h"
#include "cax/impl/cax_String.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/bulletin.h"
#include "kernel/entity_list.h"
#include "kernel/kernel_api.h"
#include "kernel/kernel_attribs.h"
#include "kernel/kernel_base.h"
#include "kernel/topology.h"

namespace CAE_TEST_FILE {

namespace {

// Each test starts with no pending error and with earlier work committed, and has to end with both
// the API depth and the bulletin board depth back at zero. A test that opens a bracket must
// therefore close it itself, or the teardown fails in that test and not in some later one.
class Rollback : public ::testing::Test {
protected:
    static void SetUpTestSuite() { attrib_test::Start(); }
    void SetUp() override {
        cax_ClearError();
        cax_Rollback_CleanDeltaState();   // nothing of an earlier test can be rolled back
    }
    void TearDown() override {
        // The debug flag outlives a test, so it is cleared here even when a fatal assertion ended
        // the test early.
        cax_SetDebugFlag(nullptr);
        EXPECT_EQ(cax_GetApiDepth(), 0);
        EXPECT_EQ(bb_depth(), 0);
    }
};

// Swaps the buffer of aio_cout for a string buffer while the work runs and returns what was
// written. The old buffer goes back before sink is destroyed, as the stream would otherwise keep a
// pointer to a dead buffer. The work has to return normally, because the line after it does the
// restoring.
std::string Captured(const std::function<void()>& work) {
    std::ostringstream sink;
    std::streambuf* old = aio_cout.rdbuf(sink.rdbuf());
    work();
    aio_cout.rdbuf(old);
    return sink.str();
}

TEST_F(Rollback, RollbackRightAfterTheMarkChangesNothing) {
    BODY* body = kernel_fixtures::make_cuboid();
    ASSERT_NE(body, nullptr);
    // Counted after the cuboid is made but before the mark, so the growth of one expected below is
    // the state noted by the mark.
    const int states = get_default_stream(TRUE)->state_count();
    EXPECT_TRUE(aci_RollbackMarkStart());
    EXPECT_NE(aci_GetRollbackMark(), nullptr);
    EXPECT_TRUE(aci_RollbackToMarkStart());
    // A roll-back uses up the mark; a second one needs a new mark start.
    EXPECT_EQ(aci_GetRollbackMark(), nullptr);
    EXPECT_FALSE(body->is_deleted());
    // the empty state noted by the roll-back was deleted, not added
    EXPECT_EQ(get_default_stream(TRUE)->state_count(), states + 1);
}

// The counterpart of the test above: here the body is made after the mark, so it belongs to the
// work that is undone.
TEST_F(Rollback, MarkCreateAndRollBackRemovesTheBody) {
    ASSERT_TRUE(aci_RollbackMarkStart());
    BODY* body = kernel_fixtures::make_cuboid();
    ASSERT_NE(body, nullptr);
    EXPECT_FALSE(body->is_deleted());
    EXPECT_TRUE(aci_RollbackToMarkStart());
    EXPECT_TRUE(body->is_deleted());
}

TEST_F(Rollback, SeveralFlatCallsAfterTheMarkAreAllUndone) {
    BODY* body = kernel_fixtures::make_cuboid();
    ASSERT_NE(body, nullptr);
    FACE* face = static_cast<FACE*>(attrib_test::Faces(body)[0]);
    EDGE* edge = static_cast<EDGE*>(attrib_test::Edges(body)[0]);
    cax_ENTITY hf = CaxEntity(face), he = CaxEntity(edge);

    // The cuboid is committed before the mark is set, so the roll-back can take the marks off its
    // face and edge but not the cuboid itself.
    ASSERT_EQ(cax_Rollback_CleanDeltaState(), 0);
    ASSERT_EQ(cax_Rollback_MarkStart(), 0);
    // The last argument is the number under which aci_FindBoolMark looks the mark up below: 7 on
    // the face, 3 on the edge.
    cax_Entity_CreateBoolMark(&hf, 0, 0, 7);
    cax_Entity_CreateBoolMark(&he, 1, 2, 3);
    BODY* second = kernel_fixtures::make_cylinder();
    ASSERT_NE(second, nullptr);
    // Both marks must be seen to exist first, otherwise the null results after the roll-back would
    // prove nothing.
    ASSERT_NE(aci_FindBoolMark(face, 7), nullptr);
    ASSERT_NE(aci_FindBoolMark(edge, 3), nullptr);

    EXPECT_EQ(cax_Rollback_RollbackToMarkStart(), 0);
    EXPECT_EQ(aci_FindBoolMark(face, 7), nullptr);
    EXPECT_EQ(aci_FindBoolMark(edge, 3), nullptr);
    EXPECT_TRUE(second->is_deleted());
    EXPECT_FALSE(body->is_deleted());
}

TEST_F(Rollback, CleanCommitsWhatCameBeforeIt) {
    ASSERT_EQ(cax_Rollback_MarkStart(), 0);
    BODY* kept = kernel_fixtures::make_cuboid();
    ASSERT_NE(kept, nullptr);
    // The clean makes the cuboid permanent although it was made after the mark. No new mark is
    // set, and the later roll-back reaches only the cylinder.
    EXPECT_EQ(cax_Rollback_CleanDeltaState(), 0);
    BODY* later = kernel_fixtures::make_cylinder();
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(cax_Rollback_RollbackToMarkStart(), 0);
    EXPECT_FALSE(kept->is_deleted());
    EXPECT_TRUE(later->is_deleted());
    // and after a full clean nothing at all can be rolled back
    BODY* third = kernel_fixtures::make_cuboid();
    EXPECT_EQ(cax_Rollback_CleanAllDeltaStates(), 0);
    EXPECT_EQ(get_default_stream(TRUE)->state_count(), 0);
    // With no state left, the flat call still returns 0 and leaves the third body alone.
    EXPECT_EQ(cax_Rollback_RollbackToMarkStart(), 0);
    EXPECT_FALSE(third->is_deleted());
    // the committed bodies are the caller's to delete
    EXPECT_TRUE(api_del_entity(kept).ok());
    EXPECT_TRUE(api_del_entity(third).ok());
}

TEST_F(Rollback, GoToTheStateBeforeANamedState) {
    BODY* before = kernel_fixtures::make_cuboid();
    cax_Rollback_CleanDeltaState();
    BODY* first = kernel_fixtures::make_cuboid();   // closed under "A"
    // Naming closes the changes made since the clean, so "A" holds the first body and the cylinder
    // falls into the state after it.
    ASSERT_EQ(cax_Rollback_NoteNameAndAddState("A"), 0);
    BODY* second = kernel_fixtures::make_cylinder();
    ASSERT_TRUE(first && second && before);

    // Starts at a value no count can have, so a call that never writes it is noticed.
    int changed = -1;
    // Going to the point before "A" undoes the open work with the cylinder and then "A" with the
    // first body. The body named before was committed by the clean and lies in neither state.
    EXPECT_EQ(cax_Rollback_GoToPreviousState("A", 0, &changed), 0);
    EXPECT_EQ(changed, 2);   // the state noted on the way and "A"
    EXPECT_TRUE(first->is_deleted());
    EXPECT_TRUE(second->is_deleted());
    EXPECT_FALSE(before->is_deleted());
    cax_Rollback_CleanAllDeltaStates();
    EXPECT_TRUE(api_del_entity(before).ok());
}

TEST_F(Rollback, GoToTheNamedStateItself) {
    BODY* first = kernel_fixtures::make_cuboid();
    ASSERT_TRUE(aci_NoteNameAndAddState(cax_String("B")));
    BODY* second = kernel_fixtures::make_cylinder();
    int passed = 0;
    // Stopping at "B" itself keeps what "B" closed. Only the state with the cylinder is undone,
    // hence one state passed where the test above counts two.
    EXPECT_TRUE(aci_GoToNamedState(cax_String("B"), &passed));
    EXPECT_EQ(passed, 1);
    EXPECT_FALSE(first->is_deleted());
    EXPECT_TRUE(second->is_deleted());
    cax_Rollback_CleanAllDeltaStates();
    EXPECT_TRUE(api_del_entity(first).ok());
}

TEST_F(Rollback, UnknownNameFailsAndChangesNothing) {
    BODY* body = kernel_fixtures::make_cuboid();
    const int states = get_default_stream(TRUE)->state_count();
    // A nonzero start value shows that the failing call writes 0 and does not merely leave the
    // count alone.
    int changed = 5;
    EXPECT_EQ(cax_Rollback_GoToPreviousState("no such state", 0, &changed), 1);
    EXPECT_EQ(changed, 0);
    int number = 0;
    cax_GetErrorNumber(&number);
    EXPECT_EQ(number, kernel_err::NO_STATE);
    EXPECT_FALSE(body->is_deleted());
    // An equal count shows that the failed search leaves no extra noted state behind in the
    // stream.
    EXPECT_EQ(get_default_stream(TRUE)->state_count(), states);
    EXPECT_FALSE(aci_GoToNamedState("no such state", nullptr));
    EXPECT_EQ(aci_NoteAndGoToPreviousState(nullptr, &changed), 1);   // a null name is refused
}

TEST_F(Rollback, FailedCleanPrintsOnlyAtDetailedDebug) {
    // Inside an open bracket the kernel refuses to note a state.
    auto failingClean = [] {
        api_bb_begin(TRUE);
        // The flat clean returns 0 even when the state cannot be noted, so the printed text is the
        // only sign of the failure checked here.
        EXPECT_EQ(cax_Rollback_CleanDeltaState(), 0);
        // Closes the bracket again; otherwise the depth checks in the teardown would fail.
        api_bb_end(outcome(), TRUE);
    };
    cax_SetDebugFlag("cax_GENERAL_DEBUG");
    EXPECT_EQ(Captured(failingClean), "");
    cax_SetDebugFlag("cax_DETAILED_DEBUG");
    EXPECT_EQ(Captured(failingClean),
              std::string(" Failed to note or delete delta state: ") + find_err_mess(kernel_err::BAD_STATE) + "\n");
    cax_SetDebugFlag(nullptr);
    EXPECT_EQ(Captured([] { cax_Rollback_CleanDeltaState(); }), "");   // a good clean is silent
}

TEST_F(Rollback, AddFaceWithInteriorPointsChangesNothing) {
    BODY* body = kernel_fixtures::make_cuboid();
    ENTITY_LIST faces = attrib_test::Faces(body);
    cax_ENTITY_LIST list{nullptr, 0};
    Cax(faces, &list);
    // Commits the cuboid, so that the state noted further down could hold only changes made by the
    // repair call.
    cax_Rollback_CleanDeltaState();
    const std::size_t live = kernel_live_entity_count();
    EXPECT_EQ(cax_Repair_AddFaceWithInteriorPoints(&list), 0);
    EXPECT_EQ(kernel_live_entity_count(), live);
    EXPECT_EQ(list.count, faces.count());
    DELTA_STATE* noted = nullptr;
    // Any recorded change would yield a delta state here, so a null one complements the entity
    // count, which cannot show a change to an existing entity.
    ASSERT_TRUE(api_note_state(noted, nullptr, TRUE).ok());
    EXPECT_EQ(noted, nullptr);   // nothing was recorded
    // A null list is accepted and reported as success.
    EXPECT_EQ(cax_Repair_AddFaceWithInteriorPoints(nullptr), 0);
    cax_ClearEntityList(&list);
    EXPECT_TRUE(api_del_entity(body).ok());
}

}  // namespace

}  // namespace CAE_TEST_FILE
