// Persistent-id marks of the instance Booleans: marking, deleting the marks and keeping one
// operand's marks while everything else of the system's family is stripped.
#include <gtest/gtest.h>

#include <vector>

#include "aci/impl/aci_AttribWPJ.h"
#include "aci/impl/aci_Boolean.h"
#include "aci/impl/aci_BoolMark.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_PersAttrib.h"
#include "attrib_test_util.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/attrib.h"
#include "kernel/cells/cellular_topology.h"
#include "kernel/cells/ct_api.h"
#include "kernel/kernel_api.h"
#include "kernel/topology.h"

namespace {

struct Mark {
    int v0, v1, v2;
    bool operator==(const Mark&) const = default;
};

std::vector<Mark> Marks(const ENTITY* e) {
    std::vector<Mark> out;
    for (aci_BoolMark* m = aci_BoolMark::First(e); m; m = aci_BoolMark::Next(m))
        out.push_back({m->GetValue(0), m->GetValue(1), m->GetValue(2)});
    return out;
}

int WPJCount(const ENTITY* e) {
    int n = 0;
    for (ATTRIB* a = find_attrib(e, AttribWPJ::TypeNumber()); a; a = find_next_attrib(a, AttribWPJ::TypeNumber())) ++n;
    return n;
}

ENTITY_LIST Get(ENTITY* body, int filter) {
    ENTITY_LIST l;
    api_get_entities(body, l, filter);
    return l;
}

ENTITY_LIST Cells(BODY* body) {
    ENTITY_LIST bodies, all, cells;
    bodies.add(body);
    api_ct_get_all_cells(bodies, all);
    for (ENTITY* c = all.first(); c; c = all.next())
        if (is_CELL3D(c)) cells.add(c);
    return cells;
}

constexpr int kMarked = topo_filter::FACE | topo_filter::COEDGE | topo_filter::VERTEX;
constexpr int kUnmarked = topo_filter::LUMP | topo_filter::SHELL | topo_filter::LOOP | topo_filter::EDGE;

class BooleanMarks : public ::testing::Test {
protected:
    static void SetUpTestSuite() { attrib_test::Start(); }
};

TEST_F(BooleanMarks, MarkingPutsIdAndTagOnFacesCoedgesVerticesAndCellsOnly) {
    BODY* body = kernel_fixtures::make_partitioned_block();
    ASSERT_NE(body, nullptr);
    ASSERT_EQ(Cells(body).count(), 2);
    EXPECT_TRUE(aci_CreateBoolMarksWithPersId(body, 1001));
    ENTITY_LIST marked = Get(body, kMarked);
    ENTITY_LIST cells = Cells(body);
    for (ENTITY* c = cells.first(); c; c = cells.next()) marked.add(c);
    for (ENTITY* e = marked.first(); e; e = marked.next())
        EXPECT_EQ(Marks(e), (std::vector<Mark>{{0, 0, 1001}})) << e->type_name();
    EXPECT_TRUE(Marks(body).empty());
    ENTITY_LIST unmarked = Get(body, kUnmarked);
    for (ENTITY* e = unmarked.first(); e; e = unmarked.next()) EXPECT_TRUE(Marks(e).empty()) << e->type_name();

    // Marking twice gives two identical marks; the delete removes both and the other kinds.
    aci_CreateBoolMarksWithPersId(body, 1001);
    ENTITY* face = Get(body, topo_filter::FACE).first();
    ENTITY* vertex = Get(body, topo_filter::VERTEX).first();
    EXPECT_EQ(Marks(face), (std::vector<Mark>{{0, 0, 1001}, {0, 0, 1001}}));
    aci_InModifyBracket([&](outcome&) {
        for (int kind = 13; kind <= 16; ++kind) new aci_BoolMark(face, kind, -1, -1);
        new aci_BoolMark(vertex, aci_BoolMark::kAttachmentPt, -1, -1);
        new aci_BoolMark(cells.first(), 0, 0, 10);
    });
    EXPECT_TRUE(aci_DeleteBoolMarks(body));
    for (ENTITY* e = marked.first(); e; e = marked.next()) EXPECT_TRUE(Marks(e).empty()) << e->type_name();
    api_del_entity(body);
}

TEST_F(BooleanMarks, PersistentIdsAreRecorded) {
    BODY* body = kernel_fixtures::make_block(0, 10);
    ASSERT_NE(body, nullptr);
    ENTITY* face = Get(body, topo_filter::FACE).first();
    aci_InModifyBracket([&](outcome&) { aci_PersAttrib::Create(face, 17, 2 * 5 + 1, 0, 0); });
    aci_CreateBoolMarksWithPersId(body, 1003);
    EXPECT_EQ(Marks(face), (std::vector<Mark>{{17, 11, 1003}}));
    api_del_entity(body);
}

TEST_F(BooleanMarks, KeepingOneOperandsMarksStripsEverythingElseButCoedges) {
    BODY* body = kernel_fixtures::make_partitioned_block();
    ASSERT_NE(body, nullptr);
    ENTITY_LIST everything = Get(body, topo_filter::ALL_TOPOLOGY);
    ENTITY_LIST cells = Cells(body);
    for (ENTITY* c = cells.first(); c; c = cells.next()) everything.add(c);
    everything.add(body);
    // Persistent ids and a system attribute on every entity, then the marks of two operands.
    aci_InModifyBracket([&](outcome&) {
        int n = 1;
        for (ENTITY* e = everything.first(); e; e = everything.next()) aci_PersAttrib::Create(e, n++, 4, 0, 0);
        new aci_BoolMark(body, 0, 0, 1001);   // another operand's mark on the body goes
    });
    aci_CreateBoolMarksWithPersId(body, 1001);
    aci_CreateBoolMarksWithPersId(body, 1002);
    std::vector<int> coedgeAttribs;
    ENTITY_LIST coedges = Get(body, topo_filter::COEDGE);
    for (ENTITY* c = coedges.first(); c; c = coedges.next()) coedgeAttribs.push_back(WPJCount(c));

    EXPECT_TRUE(aci_DeleteWPJAttribsExceptBoolMarkType(body, 1002));

    ENTITY_LIST keep = Get(body, topo_filter::FACE | topo_filter::VERTEX);
    for (ENTITY* c = cells.first(); c; c = cells.next()) keep.add(c);
    for (ENTITY* e = keep.first(); e; e = keep.next()) {
        const std::vector<Mark> marks = Marks(e);
        ASSERT_EQ(marks.size(), 1u) << e->type_name();
        EXPECT_EQ(marks[0].v2, 1002);
        EXPECT_EQ(aci_PersAttrib::Find(e), nullptr) << e->type_name();
        EXPECT_EQ(WPJCount(e), 1) << e->type_name();
    }
    ENTITY_LIST bare = Get(body, topo_filter::LUMP | topo_filter::SHELL | topo_filter::LOOP | topo_filter::EDGE);
    bare.add(body);
    for (ENTITY* e = bare.first(); e; e = bare.next()) EXPECT_EQ(WPJCount(e), 0) << e->type_name();
    int i = 0;
    for (ENTITY* c = coedges.first(); c; c = coedges.next(), ++i) {
        EXPECT_EQ(WPJCount(c), coedgeAttribs[i]);
        EXPECT_NE(aci_PersAttrib::Find(c), nullptr);
        EXPECT_EQ(Marks(c).size(), 2u);
    }
    api_del_entity(body);
}

}  // namespace
