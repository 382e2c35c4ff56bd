// The check of what an operation changed: a shell whose faces use an edge the same way is found
// from the faces the operation changed (those and their neighbours across their edges), without
// a look at the rest of the shell.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <TopoDS_Shape.hxx>

#include "fixtures/body_measures.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/helpers/topo_edit.h"
#include "kernel/kernel_api.h"
#include "kernel/query/query_occ.h"
#include "kernel/topology.h"

namespace CAE_TEST_FILE {

namespace {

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
};

const shell_case kCases[] = {
    {"turned face changed", true, {0}, true},
    {"neighbour of the turned face changed", true, {2}, true},
    {"sound body with every listed face changed", false, {0, 1, 2}, false},
    // The bottom shares no edge with the top: the turned top is not looked at.
    {"only a face away from the turned one changed", true, {1}, false},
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
            if (faces[i] == f) return query_occ::face_change::whole;
        return query_occ::face_change::none;
    };
    changed.new_edge = [](const TopoDS_Shape&) { return false; };
    ENTITY_LIST bad;
    query_occ::check_changed_faces(body, changed, bad);
    bool shell_bad = false;
    for (ENTITY* e : bad) shell_bad = shell_bad || is_SHELL(e);
    EXPECT_EQ(shell_bad, c.shell_fault);
}

INSTANTIATE_TEST_SUITE_P(Cases, ChangedFacesCheckTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<shell_case>& i) {
                             std::string n = i.param.name;
                             for (char& ch : n)
                                 if (ch == ' ') ch = '_';
                             return n;
                         });

}  // namespace

}  // namespace CAE_TEST_FILE
