// Bulletin boards, failed brackets, nested brackets, delta states and interrupts.
#include <gtest/gtest.h>

#include "fixtures/kernel_fixtures.h"
#include "kernel/api_bracket.h"
#include "kernel/bulletin.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/kernel_attribs.h"
#include "topo_test_util.h"

namespace CAE_TEST_FILE {

using topo_test::event_log;
using topo_test::snapshot;
using topo_test::TEST_ATTRIB;

namespace {

class TransactionTest : public ::testing::Test {
protected:
    void SetUp() override {
        kernel_fixtures::start_modeller();
        // Start every test from a clean history.
        DELTA_STATE* ds = nullptr;
        api_note_state(ds);
        if (ds) api_delete_ds(ds);
    }
};

// A modifying bracket that edits the body in many ways and then fails.
outcome failing_edit(BODY* b, event_log* log) {
    API_BEGIN
        ENTITY_LIST faces, edges, vertices;
        api_get_faces(b, faces);
        api_get_edges(b, edges);
        api_get_vertices(b, vertices);
        // New entities, linked into the model.
        EDGE* e = static_cast<EDGE*>(edges[0]);
        new TEST_ATTRIB(e, log, 99);
        APOINT* p = new APOINT(SPAposition(7, 7, 7));
        static_cast<VERTEX*>(vertices[0])->set_geometry(p);
        // Link edits and attribute field edits.
        COEDGE* c = static_cast<FACE*>(faces[0])->loop()->start();
        COEDGE* n = c->next();
        c->set_next(c->previous());
        n->set_sense(!n->sense());
        static_cast<FACE*>(faces[2])->set_sides(DOUBLE_SIDED);
        static_cast<TEST_ATTRIB*>(find_leaf_attrib(faces[1], TEST_ATTRIB::type_no()))->set_value(-5);
        static_cast<ATTRIB_GEN_INTEGER*>(find_named_attrib(b, "id"))->set_value(1234);
        // A deleted face (inner bracket that succeeds) and a lost attribute.
        check_outcome(api_del_entity(faces[3]));
        find_leaf_attrib(faces[4], TEST_ATTRIB::type_no())->lose();
        // A copy of a face and a moved body.
        ENTITY* copy = nullptr;
        check_outcome(api_copy_entity(faces[5], copy));
        check_outcome(api_apply_transf(b, translate_transf(SPAvector(1, 2, 3))));
        sys_error(kernel_err::API_FAILED);
    API_END
    return result;
}

TEST_F(TransactionTest, FailedBracketLeavesTheModelExactlyAsBefore) {
    event_log log;
    BODY* b = kernel_fixtures::make_cuboid(10, 20, 30);
    ENTITY_LIST faces;
    api_get_faces(b, faces);
    for (ENTITY* f : faces) new TEST_ATTRIB(f, &log, 1);
    ASSERT_TRUE(api_add_generic_named_attribute(b, "id", 42).ok());
    const std::string before = snapshot(b);
    const std::size_t live = kernel_live_entity_count();

    outcome r = failing_edit(b, &log);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.error_number(), kernel_err::API_FAILED);
    EXPECT_EQ(snapshot(b), before);
    EXPECT_EQ(kernel_live_entity_count(), live);   // what the bracket created is gone
    EXPECT_EQ(b->transform(), nullptr);
    EXPECT_EQ(bb_depth(), 0);
    api_del_entity(b);
}

TEST_F(TransactionTest, FailedInnerBracketUndoesOnlyItsOwnChanges) {
    BODY* b = kernel_fixtures::make_cuboid(1, 1, 1);
    ENTITY_LIST faces;
    api_get_faces(b, faces);
    FACE* f0 = static_cast<FACE*>(faces[0]);
    FACE* f1 = static_cast<FACE*>(faces[1]);
    outcome inner_result;
    API_BEGIN
        f0->set_sides(DOUBLE_SIDED);
        f1->set_cont(BOTH_INSIDE);   // changed in both brackets
        {
            API_BEGIN
                f1->set_cont(BOTH_OUTSIDE);
                f1->set_sides(DOUBLE_SIDED);
                new TEST_ATTRIB(f0, nullptr, 5);
                sys_error(kernel_err::BAD_ARGUMENT);
            API_END
            inner_result = result;
        }
        EXPECT_FALSE(inner_result.ok());
        EXPECT_EQ(f1->cont(), BOTH_INSIDE);          // the outer change survives the inner failure
        EXPECT_EQ(f1->sides(), SINGLE_SIDED);
        EXPECT_EQ(find_leaf_attrib(f0, TEST_ATTRIB::type_no()), nullptr);
    API_END
    EXPECT_TRUE(result.ok());
    EXPECT_EQ(f0->sides(), DOUBLE_SIDED);
    EXPECT_EQ(f1->cont(), BOTH_INSIDE);

    // A successful inner bracket inside a failing outer one is undone with it.
    const std::string before = snapshot(b);
    {
        API_BEGIN
            check_outcome(api_body_to_2d(b));
            sys_error(kernel_err::API_FAILED);
        API_END
        EXPECT_FALSE(result.ok());
    }
    EXPECT_EQ(snapshot(b), before);
    api_del_entity(b);
}

TEST_F(TransactionTest, GeometryErrorsAndForeignExceptionsRollBack) {
    BODY* b = kernel_fixtures::make_cuboid(1, 1, 1);
    const std::string before = snapshot(b);
    {
        API_BEGIN
            check_outcome(api_body_to_2d(b));
            throw geom_error(geom_error::bad_input, "degenerate");
        API_END
        EXPECT_EQ(result.error_number(), kernel_err::DEGENERATE);
    }
    EXPECT_EQ(snapshot(b), before);
    struct foreign {};
    EXPECT_THROW(
        {
            API_BEGIN
                check_outcome(api_body_to_2d(b));
                throw foreign();
            API_END
        },
        foreign);
    EXPECT_EQ(snapshot(b), before);
    EXPECT_EQ(bb_depth(), 0);
    api_del_entity(b);
}

TEST_F(TransactionTest, QueryBracketAlwaysRollsBack) {
    BODY* b = kernel_fixtures::make_cuboid(1, 1, 1);
    const std::size_t live = kernel_live_entity_count();
    {
        API_NOP_BEGIN
            APOINT* p = nullptr;
            check_outcome(api_create_point(SPAposition(0, 0, 0), p));
            check_outcome(api_body_to_2d(b));
        API_NOP_END
        EXPECT_TRUE(result.ok());
    }
    EXPECT_EQ(kernel_live_entity_count(), live);
    EXPECT_EQ(kernel_fixtures::first_face_of_type(b, PLANE_TYPE)->sides(), SINGLE_SIDED);
    api_del_entity(b);
}

// Entities made (and some deleted again) inside a query bracket, with inner brackets that keep
// or fail, leave nothing behind once the history around them is rolled and pruned: what the
// query made is freed when it closes, and pruning frees what the kept states deleted.
TEST_F(TransactionTest, QueryBracketWorkIsFreedAcrossNotingRollingAndPruning) {
    const std::size_t live = kernel_live_entity_count();
    auto query = [](EDGE* model) {
        API_NOP_BEGIN
            EDGE* copy = nullptr;
            check_outcome(api_edge(model, copy));
            EDGE* kept = nullptr;
            check_outcome(api_edge(copy, kept));
            check_outcome(api_del_entity(copy));
            // An inner bracket that fails after making and deleting entities of its own.
            API_BEGIN
                EDGE* inner = nullptr;
                check_outcome(api_mk_ed_line(SPAposition(0, 0, 0), SPAposition(0, 0, 1), inner));
                check_outcome(api_del_entity(kept));
                sys_error(kernel_err::API_FAILED);
            API_END
            EXPECT_FALSE(result.ok());
            EXPECT_FALSE(kept->is_deleted());
        API_NOP_END
        return result;
    };
    EDGE* model = nullptr;
    ASSERT_TRUE(api_mk_ed_line(SPAposition(0, 0, 0), SPAposition(1, 0, 0), model).ok());
    const std::size_t with_model = kernel_live_entity_count();
    EXPECT_TRUE(query(model).ok());
    EXPECT_EQ(kernel_live_entity_count(), with_model);

    // Roll a state holding the model back and forward with queries in between, then prune.
    DELTA_STATE* made = nullptr;
    ASSERT_TRUE(api_note_state(made).ok());
    EXPECT_TRUE(query(model).ok());
    ASSERT_TRUE(api_change_state(made).ok());
    EXPECT_TRUE(model->is_deleted());
    ASSERT_TRUE(api_change_state(made).ok());
    EXPECT_FALSE(model->is_deleted());
    EXPECT_TRUE(query(model).ok());
    DELTA_STATE* queried = nullptr;
    ASSERT_TRUE(api_note_state(queried).ok());
    ASSERT_TRUE(api_delete_ds(queried).ok());
    EXPECT_EQ(kernel_live_entity_count(), with_model);

    // A state that deleted the model frees it when pruned.
    ASSERT_TRUE(api_del_entity(model).ok());
    DELTA_STATE* deleted = nullptr;
    ASSERT_TRUE(api_note_state(deleted).ok());
    ASSERT_TRUE(api_delete_ds(deleted).ok());
    EXPECT_EQ(kernel_live_entity_count(), live);
}

// An entity freed by its owner rather than by the history (one built on the stack, or deleted
// directly) is forgotten by every board that recorded it: committing, rolling and pruning the
// history afterwards never touches or frees it again.
TEST_F(TransactionTest, EntityFreedByItsOwnerIsForgottenByTheHistory) {
    const std::size_t live = kernel_live_entity_count();
    {   // on the stack, lost, then gone with its scope: recorded as created and deleted
        APOINT p(SPAposition(1, 2, 3));
        p.lose();
    }
    {   // created and deleted directly inside a bracket that then fails
        API_BEGIN
            delete new APOINT(SPAposition(0, 0, 0));
            sys_error(kernel_err::API_FAILED);
        API_END
        EXPECT_FALSE(result.ok());
    }
    DELTA_STATE* made = nullptr;
    APOINT* q = nullptr;
    ASSERT_TRUE(api_create_point(SPAposition(4, 5, 6), q).ok());
    ASSERT_TRUE(api_note_state(made).ok());
    {   // changed in a kept bracket, then deleted directly
        API_BEGIN
            q->set_coords(SPAposition(7, 8, 9));
        API_END
        ASSERT_TRUE(result.ok());
    }
    delete q;
    EXPECT_EQ(kernel_live_entity_count(), live);
    // Roll the creation back and forward, then prune everything.
    ASSERT_TRUE(api_change_state(made).ok());
    ASSERT_TRUE(api_change_state(made).ok());
    DELTA_STATE* last = nullptr;
    ASSERT_TRUE(api_note_state(last).ok());
    ASSERT_TRUE(api_delete_ds(last).ok());
    EXPECT_EQ(kernel_live_entity_count(), live);
}

TEST_F(TransactionTest, RollBackAndForwardAlongTheHistory) {
    DELTA_STATE* start = nullptr;
    ASSERT_TRUE(api_note_state(start).ok());
    BODY* b = nullptr;
    ASSERT_TRUE(api_make_cuboid(2, 2, 2, b).ok());
    ASSERT_TRUE(api_add_generic_named_attribute(b, "tag", "box").ok());
    DELTA_STATE* made = nullptr;
    ASSERT_TRUE(api_note_state(made).ok());
    ASSERT_NE(made, nullptr);
    const std::string with_body = snapshot(b);

    ASSERT_TRUE(api_change_state(made).ok());   // back
    EXPECT_TRUE(b->is_deleted());
    EXPECT_FALSE(made->applied());
    ASSERT_TRUE(api_change_state(made).ok());   // forward
    EXPECT_FALSE(b->is_deleted());
    EXPECT_EQ(snapshot(b), with_body);
    ATTRIB_GEN_NAME* tag = find_named_attrib(b, "tag");
    ASSERT_NE(tag, nullptr);
    EXPECT_STREQ(static_cast<ATTRIB_GEN_STRING*>(tag)->value(), "box");

    // Changes after the note roll back to the noted state; change_to_state counts the states.
    ASSERT_TRUE(api_body_to_2d(b).ok());
    DELTA_STATE* sheet = nullptr;
    ASSERT_TRUE(api_note_state(sheet).ok());
    ASSERT_TRUE(api_name_state("sheet").ok());
    DELTA_STATE_LIST found;
    ASSERT_TRUE(api_find_named_state("sheet", nullptr, found).ok());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], sheet);
    int passed = 0;
    ASSERT_TRUE(api_change_to_state(nullptr, found[0]->prev()->prev(), passed).ok());
    EXPECT_EQ(passed, 2);
    EXPECT_TRUE(b->is_deleted());
    ASSERT_TRUE(api_change_to_state(nullptr, sheet, passed).ok());
    EXPECT_EQ(passed, 2);
    EXPECT_EQ(kernel_fixtures::first_face_of_type(b, PLANE_TYPE)->sides(), DOUBLE_SIDED);

    DELTA_STATE_LIST none;
    EXPECT_FALSE(api_find_named_state("nothing", nullptr, none).ok());
    EXPECT_TRUE(none.empty());
    api_del_entity(b);
}

TEST_F(TransactionTest, NewWorkAfterARollBackDiscardsTheRolledBackStates) {
    const std::size_t live = kernel_live_entity_count();
    DELTA_STATE* ds = nullptr;
    BODY* b = nullptr;
    ASSERT_TRUE(api_make_cuboid(1, 1, 1, b).ok());
    ASSERT_TRUE(api_note_state(ds).ok());
    ASSERT_TRUE(api_change_state(ds).ok());
    EXPECT_TRUE(b->is_deleted());
    // The rolled-back state (and its body) goes when new work is kept.
    BODY* other = nullptr;
    ASSERT_TRUE(api_make_sphere(1, other).ok());
    DELTA_STATE_LIST states;
    get_default_stream()->list_delta_states(states);
    for (DELTA_STATE* s : states) EXPECT_NE(s, ds);
    EXPECT_FALSE(api_change_state(ds).ok());
    // Deleting the sphere and pruning the history frees everything.
    ASSERT_TRUE(api_del_entity(other).ok());
    DELTA_STATE* last = nullptr;
    ASSERT_TRUE(api_note_state(last).ok());
    ASSERT_TRUE(api_delete_ds(last).ok());
    EXPECT_EQ(kernel_live_entity_count(), live);
    // Deleting a state twice is refused, not a crash.
    EXPECT_FALSE(api_delete_ds(last).ok());
}

TEST_F(TransactionTest, MarkAndRollBackToTheMark) {
    DELTA_STATE* mark = nullptr;
    ASSERT_TRUE(api_note_state(mark).ok());
    // Nothing changed: noting with delete-if-empty gives nothing.
    DELTA_STATE* empty = nullptr;
    ASSERT_TRUE(api_note_state(empty, nullptr, TRUE).ok());
    EXPECT_EQ(empty, nullptr);
    BODY* b = nullptr;
    ASSERT_TRUE(api_make_cuboid(1, 1, 1, b).ok());
    DELTA_STATE* since = nullptr;
    ASSERT_TRUE(api_note_state(since, nullptr, TRUE).ok());
    ASSERT_NE(since, nullptr);
    ASSERT_TRUE(api_change_state(since).ok());
    EXPECT_TRUE(b->is_deleted());
    // Noting inside a bracket is refused.
    {
        API_BEGIN
            DELTA_STATE* inside = nullptr;
            check_outcome(api_note_state(inside));
        API_END
        EXPECT_FALSE(result.ok());
    }
}

TEST_F(TransactionTest, RemovedAndAddedStateKeepsItsPlace) {
    BODY* b = nullptr;
    ASSERT_TRUE(api_make_cuboid(1, 1, 1, b).ok());
    DELTA_STATE* ds = nullptr;
    ASSERT_TRUE(api_note_state(ds).ok());
    ASSERT_TRUE(api_name_state("A").ok());
    ASSERT_TRUE(api_remove_state(ds).ok());
    EXPECT_FALSE(get_default_stream()->contains(ds));
    ASSERT_TRUE(api_add_state(ds).ok());
    EXPECT_TRUE(get_default_stream()->contains(ds));
    DELTA_STATE_LIST found;
    ASSERT_TRUE(api_find_named_state("A", nullptr, found).ok());
    int n = 0;
    ASSERT_TRUE(api_change_to_state(nullptr, found[0]->prev(), n).ok());
    EXPECT_EQ(n, 1);
    EXPECT_TRUE(b->is_deleted());
}

// The interrupt checker stops kernel work: the bracket rolls back and the interrupt leaves it.
int g_checks = 0;
void interrupting_checker(const char* where) {
    (void)where;
    if (++g_checks == 2) interrupt_acis("stop");
}

TEST_F(TransactionTest, InterruptRollsBackAndLeavesTheBracket) {
    BODY* b = kernel_fixtures::make_cuboid(1, 1, 1);
    const std::string before = snapshot(b);
    acis_interrupt_checker old = set_acis_interrupt_checker(interrupting_checker);
    g_checks = 0;
    bool raised = false;
    try {
        API_BEGIN
            API_BEGIN
                check_outcome(api_body_to_2d(b));
                acis_check_interrupt("first");
                acis_check_interrupt("second");
            API_END
            ADD_FAILURE() << "the interrupt must leave the inner bracket";
        API_END
    } catch (const acis_exception& e) {
        raised = true;
        EXPECT_EQ(e.error_number(), kernel_err::INTERRUPT);
    }
    set_acis_interrupt_checker(old);
    EXPECT_TRUE(raised);
    EXPECT_TRUE(acis_interrupted());
    EXPECT_EQ(snapshot(b), before);
    EXPECT_EQ(bb_depth(), 0);
    // The next bracket starts afresh.
    EXPECT_TRUE(api_body_to_2d(b).ok());
    EXPECT_FALSE(acis_interrupted());
    api_del_entity(b);
}

TEST_F(TransactionTest, WithoutLoggingCommittedWorkIsNotKept) {
    set_logging(FALSE);
    BODY* b = nullptr;
    ASSERT_TRUE(api_make_cuboid(1, 1, 1, b).ok());
    DELTA_STATE* ds = nullptr;
    ASSERT_TRUE(api_note_state(ds, nullptr, TRUE).ok());
    EXPECT_EQ(ds, nullptr);
    // A failed bracket still rolls back.
    const std::string before = snapshot(b);
    {
        API_BEGIN
            check_outcome(api_body_to_2d(b));
            sys_error(kernel_err::API_FAILED);
        API_END
    }
    EXPECT_EQ(snapshot(b), before);
    set_logging(TRUE);
    api_del_entity(b);
}

}  // namespace

}  // namespace CAE_TEST_FILE
