// The check of what an operation changed: a shell whose faces use an edge the same way is found
// from the faces the operation changed (those and their neighbours across their edges), without
// a look at the rest of the shell; a shell in two pieces, or a lump whose second shell is no void
// of its first, is found from one changed face of it, and a real void is no fault.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <TopoDS_Shape.hxx>

#include "fixtures/body_measures.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/api_bracket.h"
#include "kernel/geometry.h"
#include "kernel/helpers/topo_edit.h"
#include "kernel/kernel_api.h"
#include "kernel/ops_bool/bool_api.h"
#include "kernel/query/query_occ.h"
#include "kernel/topology.h"

namespace CAE_TEST_FILE {

namespace {

// A case's name as a test name.
template <class C>
std::string case_name(const ::testing::TestParamInfo<C>& i) {
    std::string n = i.param.name;
    for (char& ch : n)
        if (ch == ' ') ch = '_';
    return n;
}

// The faces of the 10-cube whose outward normal is the axis direction given (+z, -z, +x).
FACE* face_along(BODY* b, const SPAunit_vector& n) {
    FACE* f = kernel_fixtures::planar_face_with_normal(b, n);
    EXPECT_NE(f, nullptr);
    return f;
}

struct shell_case {
    const char* name;
    bool turn_top;                // the top face turned over (its edges then used as its neighbours use them)
    std::vector<int> changed;     // faces reported changed: 0 top, 1 bottom, 2 side +x
    bool shell_fault;
    query_occ::face_change how = query_occ::face_change::whole;
};

const shell_case kCases[] = {
    {"turned face changed", true, {0}, true},
    {"neighbour of the turned face changed", true, {2}, true},
    {"sound body with every listed face changed", false, {0, 1, 2}, false},
    // The bottom shares no edge with the top: the turned top is not looked at.
    {"only a face away from the turned one changed", true, {1}, false},
    // A face whose edges alone changed still counts in its shell.
    {"turned face with only its edges changed", true, {0}, true, query_occ::face_change::new_edges},
    {"sound faces with only their edges changed", false, {0, 1, 2}, false, query_occ::face_change::new_edges},
};

class ChangedFacesCheckTest : public ::testing::TestWithParam<shell_case> {
protected:
    void SetUp() override { kernel_fixtures::start_modeller(); }
};

TEST_P(ChangedFacesCheckTest, AShellUsingAnEdgeTwiceTheSameWayIsFoundFromTheChangedFaces) {
    const shell_case& c = GetParam();
    BODY* body = kernel_fixtures::make_cuboid(10, 10, 10);
    FACE* faces[3] = {face_along(body, SPAunit_vector(0, 0, 1)), face_along(body, SPAunit_vector(0, 0, -1)),
                      face_along(body, SPAunit_vector(1, 0, 0))};
    if (c.turn_top) topo_edit::reverse_face_entity(faces[0], true);
    query_occ::changed_parts changed;
    changed.face = [&](FACE* f, const TopoDS_Shape&) {
        for (int i : c.changed)
            if (faces[i] == f) return c.how;
        return query_occ::face_change::none;
    };
    changed.new_edge = [](const TopoDS_Shape&) { return true; };
    ENTITY_LIST bad;
    query_occ::check_changed_faces(body, changed, bad);
    bool shell_bad = false;
    for (ENTITY* e : bad) shell_bad = shell_bad || is_SHELL(e);
    EXPECT_EQ(shell_bad, c.shell_fault);
}

INSTANTIATE_TEST_SUITE_P(Cases, ChangedFacesCheckTest, ::testing::ValuesIn(kCases), case_name<shell_case>);


// A face whose edges alone changed is still checked: a vertex moved off the edges it ends is
// found from the face that holds it, not from a face away from it.
TEST(ChangedFacesCheck, ANewEdgeOfAFaceWhoseEdgesAloneChangedIsChecked) {
    kernel_fixtures::start_modeller();
    BODY* body = kernel_fixtures::make_cuboid(10, 10, 10);
    FACE* top = face_along(body, SPAunit_vector(0, 0, 1));
    FACE* bottom = face_along(body, SPAunit_vector(0, 0, -1));
    VERTEX* corner = top->loop()->start()->start();
    API_BEGIN
        corner->geometry()->set_coords(corner->position() + SPAvector(0, 0, 0.01));
    API_END
    ASSERT_TRUE(result.ok());
    for (FACE* f : {top, bottom}) {
        query_occ::changed_parts changed;
        changed.face = [&](FACE* g, const TopoDS_Shape&) {
            return g == f ? query_occ::face_change::new_edges : query_occ::face_change::none;
        };
        changed.new_edge = [](const TopoDS_Shape&) { return true; };
        ENTITY_LIST bad;
        query_occ::check_changed_faces(body, changed, bad);
        EXPECT_EQ(bad.iteration_count() > 0, f == top);
    }
}

// The faults the check names when every face of the body counts as changed, or only the faces
// the predicate picks.
ENTITY_LIST changed_faults(BODY* body, const std::function<bool(FACE*)>& changed_face = {}) {
    query_occ::changed_parts changed;
    changed.face = [&](FACE* f, const TopoDS_Shape&) {
        return !changed_face || changed_face(f) ? query_occ::face_change::whole : query_occ::face_change::none;
    };
    changed.new_edge = [](const TopoDS_Shape&) { return false; };
    ENTITY_LIST bad;
    query_occ::check_changed_faces(body, changed, bad);
    return bad;
}

bool names(const ENTITY_LIST& bad, bool (*kind)(const ENTITY*)) {
    for (ENTITY* e : bad)
        if (kind(e)) return true;
    return false;
}

// How the second block's faces join the first block's lump.
enum class joined { own_lump, into_first_shell, as_second_shell, as_second_shell_turned };

struct pieces_case {
    const char* name;
    joined how;
    double side, x;             // the second block: a cube of the side centred at (x, 5, 5) (the first is [0, 10]^3)
    bool shell_fault, lump_fault;
};

const pieces_case kPieces[] = {
    {"two lumps are sound", joined::own_lump, 10, 25, false, false},
    {"one shell of two blocks apart", joined::into_first_shell, 10, 25, true, false},
    // Material beside the lump counted as a void of it: no free edge, no edge used twice one way.
    {"second shell outside the first", joined::as_second_shell, 10, 25, false, true},
    {"void facing outwards inside the block", joined::as_second_shell, 3, 5, false, true},
    {"void inside the block", joined::as_second_shell_turned, 3, 5, false, false},
};

class ShellPiecesCheckTest : public ::testing::TestWithParam<pieces_case> {
protected:
    void SetUp() override { kernel_fixtures::start_modeller(); }
};

TEST_P(ShellPiecesCheckTest, AShellInTwoPiecesOrAShellOutsideItsLumpIsFound) {
    const pieces_case& c = GetParam();
    BODY* body = kernel_fixtures::make_block(0, 10);
    BODY* other = kernel_fixtures::make_cuboid(c.side, c.side, c.side);
    ASSERT_NE(body, nullptr);
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(api_apply_transf(other, translate_transf(SPAvector(c.x, 5, 5))).ok());
    ASSERT_TRUE(api_change_body_trans(other, nullptr).ok());
    if (c.how == joined::as_second_shell_turned) kernel_fixtures::turn_inside_out(other);
    const std::vector<FACE*> others = kernel_fixtures::faces_of(other);
    topo_edit::move_contents(other, body);
    api_del_entity(other);
    LUMP* first = body->lump();
    LUMP* second = first->next();
    ASSERT_NE(second, nullptr);
    if (c.how == joined::into_first_shell) {
        FACE* last = first->shell()->first_face();
        while (last->next_face()) last = last->next_face();
        for (FACE* f : others) {
            topo_edit::unhook_face(f);
            f->set_shell(first->shell());
            last->set_next(f);
            last = f;
        }
    } else if (c.how != joined::own_lump) {
        SHELL* sh = second->shell();
        second->set_shell(nullptr);
        sh->set_lump(first);
        first->shell()->set_next(sh);
    }
    topo_edit::drop_empty_containers(body);
    // One face of the second block changed is enough to find what its shells are.
    const ENTITY_LIST bad = changed_faults(body, [&](FACE* f) { return f == others.front(); });
    EXPECT_EQ(names(bad, is_SHELL), c.shell_fault);
    EXPECT_EQ(names(bad, is_LUMP), c.lump_fault);
    // A changed face of the first block, in the same shell or lump, finds the same.
    FACE* first_face = body->lump()->shell()->first_face();
    ASSERT_EQ(std::find(others.begin(), others.end(), first_face), others.end());
    const ENTITY_LIST from_first = changed_faults(body, [&](FACE* f) { return f == first_face; });
    EXPECT_EQ(names(from_first, is_SHELL), c.shell_fault);
    EXPECT_EQ(names(from_first, is_LUMP), c.lump_fault);
}

INSTANTIATE_TEST_SUITE_P(Cases, ShellPiecesCheckTest, ::testing::ValuesIn(kPieces), case_name<pieces_case>);

// A ball subtracted from inside a block leaves a void, a second shell of the block's lump: the
// cut is done, and its result checked afresh with every face changed is sound.
TEST(ShellPiecesCheck, ACutThatLeavesAVoidIsDoneAndChecksClean) {
    kernel_fixtures::start_modeller();
    BODY* block = kernel_fixtures::make_block(0, 10);
    BODY* ball = nullptr;
    ASSERT_TRUE(api_make_sphere(2.0, ball).ok());
    ASSERT_TRUE(api_apply_transf(ball, translate_transf(SPAvector(5, 5, 5))).ok());
    ASSERT_TRUE(api_boolean(ball, block, SUBTRACTION).ok());
    ASSERT_NE(block->lump(), nullptr);
    ASSERT_NE(block->lump()->shell(), nullptr);
    EXPECT_NE(block->lump()->shell()->next(), nullptr);
    EXPECT_EQ(changed_faults(block).iteration_count(), 0);
}
}  // namespace

}  // namespace CAE_TEST_FILE
