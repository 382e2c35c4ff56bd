// Body validity and integrity: the integrity test at each debug level, persistent-id
// assignment, the mapping of checked entities (with attachment vertices passed over), the
// face check for self-intersection, the kernel entity check and the cell check after a split.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "aci/impl/aci_BackPointer.h"
#include "aci/impl/aci_BodyValidity.h"
#include "aci/impl/aci_BoolMark.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_Handles.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_ModOpAttrib.h"
#include "aci/impl/aci_PersAttrib.h"
#include "app/aio/aio_Streams.h"
#include "attrib_test_util.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/cells/cellular_topology.h"
#include "kernel/cells/ct_api.h"
#include "kernel/geom/geom_curve.h"
#include "kernel/geom/geom_surface.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/topology.h"

namespace CAE_TEST_FILE {

namespace {

// The debug level and the environment variable belong to the process and not to a test. They are
// reset in TearDown, which also runs after a failed ASSERT has ended a test early, so no later
// test inherits them.
class BodyValidity : public ::testing::Test {
protected:
    static void SetUpTestSuite() { attrib_test::Start(); }
    void TearDown() override {
        cax_SetDebugFlag(nullptr);
        unsetenv("WPJ_PERSID_INTEGRITY");
    }
};

// Every face, coedge and vertex of the body gets a back pointer.
void AddBackPointers(BODY* body) {
    // A new attribute attaches itself to the entity given to its constructor, so the pointers are
    // not kept here. Edges are left out: the strict integrity test passes without a back pointer
    // on them.
    aci_InModifyBracket([&](outcome&) {
        for (int filter : {topo_filter::FACE, topo_filter::COEDGE, topo_filter::VERTEX}) {
            ENTITY_LIST l;
            api_get_entities(body, l, filter);
            for (ENTITY* e : l) new aci_BackPointer(e, e, false, e);
        }
    });
}

// Gives two faces of the body the same persistent id.
void DuplicatePersIds(BODY* body) {
    ENTITY_LIST faces = attrib_test::Faces(body);
    aci_InModifyBracket([&](outcome&) {
        aci_PersAttrib::Create(faces[0], 7, 3, 7, 3);
        aci_PersAttrib::Create(faces[1], 7, 3, 7, 3);
    });
}

// Runs the work while aio_cout writes into a local string stream. The old buffer must be put back
// before the function returns, because the local buffer is destroyed then and the stream would be
// left with a dangling pointer.
std::string Captured(const std::function<void()>& work) {
    std::ostringstream captured;
    std::streambuf* old = aio_cout.rdbuf(captured.rdbuf());
    work();
    aio_cout.rdbuf(old);
    return captured.str();
}

}  // namespace

TEST_F(BodyValidity, IntegrityOnlyAtTheDetailedLevel) {
    BODY* box = kernel_fixtures::make_cuboid();
    DuplicatePersIds(box);
    // The cast gives all items of the braced list the type const char*; a bare nullptr has a type
    // of its own and the element type could not be deduced.
    for (const char* level : {static_cast<const char*>(nullptr), "cax_GENERAL_DEBUG", "cax_SPECIFIC_DEBUG",
                              "cax_OVERKILL_DEBUG", "cax_PRINT"}) {
        cax_SetDebugFlag(level);
        setenv("WPJ_PERSID_INTEGRITY", "", 1);
        // The box has duplicate ids with the variable set, and no back pointers for the strict
        // test. A result of true therefore shows that neither is looked at on these levels, while
        // a null or an entity that is not a body is still refused.
        EXPECT_TRUE(aci_CheckBodyIntegrity(box, true)) << (level ? level : "none");
        EXPECT_FALSE(aci_CheckBodyIntegrity(nullptr, false));
        EXPECT_FALSE(aci_CheckBodyIntegrity(box->lump(), false));
    }
    cax_SetDebugFlag("cax_DETAILED_DEBUG");
    EXPECT_FALSE(aci_CheckBodyIntegrity(box->lump(), false));
    int ok = -1;
    cax_BODY handle{box};
    // The return value and the verdict are separate: the call succeeds with 0 and the failed test
    // is reported through ok, which starts at -1 so that an unwritten output is noticed.
    EXPECT_EQ(cax_Modeling_Integrity(&handle, 0, &ok), 0);
    EXPECT_EQ(ok, 0) << "duplicates with the variable set";
    unsetenv("WPJ_PERSID_INTEGRITY");
    EXPECT_TRUE(aci_CheckBodyIntegrity(box, false)) << "duplicates only count with the variable set";
    setenv("WPJ_PERSID_INTEGRITY", "", 1);   // presence alone, even empty
    EXPECT_FALSE(aci_CheckBodyIntegrity(box, false));
    api_del_entity(box);
}

TEST_F(BodyValidity, StrictIntegrity) {
    cax_SetDebugFlag("cax_DETAILED_DEBUG");
    BODY* box = kernel_fixtures::make_cuboid();
    EXPECT_TRUE(aci_CheckBodyIntegrity(box, false));
    EXPECT_FALSE(aci_CheckBodyIntegrity(box, true)) << "no back pointers";
    AddBackPointers(box);
    EXPECT_TRUE(aci_CheckBodyIntegrity(box, true));
    // A Boolean mark on an edge (or a face, coedge, vertex) fails the strict test only.
    EDGE* edge = static_cast<EDGE*>(attrib_test::Edges(box)[3]);
    aci_BoolMark* mark = nullptr;
    // The pointer to the mark is kept so that the next bracket can remove exactly this one.
    aci_InModifyBracket([&](outcome&) { mark = new aci_BoolMark(edge, 2, 1, 3); });
    EXPECT_FALSE(aci_CheckBodyIntegrity(box, true));
    EXPECT_TRUE(aci_CheckBodyIntegrity(box, false));
    aci_InModifyBracket([&](outcome&) {
        // The mark on the edge goes first. The vertex mark is then the one Boolean mark left, and
        // the failure below can be put down to it.
        mark->lose();
        new aci_BoolMark(attrib_test::Vertices(box)[2], 2, 1, 3);
    });
    EXPECT_FALSE(aci_CheckBodyIntegrity(box, true));
    api_del_entity(box);
}

TEST_F(BodyValidity, CellStructureAndCellFaces) {
    cax_SetDebugFlag("cax_DETAILED_DEBUG");
    BODY* block = kernel_fixtures::make_partitioned_block();
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(aci_CheckBodyIntegrity(block, false));
    EXPECT_TRUE(aci_CheckCellStructure(block));

    // A cell shell without cell face.
    CELL3D* cell = static_cast<CELL3D*>(find_cell_attrib(block->lump())->cell());
    CSHELL* empty = nullptr;
    aci_InModifyBracket([&](outcome&) {
        empty = new CSHELL(cell);
        // The new shell takes over the rest of the chain before the first shell is pointed at it.
        // In the reverse order, next() would return the new shell itself and the rest of the chain
        // would be lost.
        empty->set_next(cell->cshell()->next());
        cell->cshell()->set_next(empty);
    });
    EXPECT_FALSE(aci_CheckCellStructure(block));
    EXPECT_FALSE(aci_CheckBodyIntegrity(block, false));
    aci_InModifyBracket([&](outcome&) {
        // Undoes the insertion: the first shell gets the rest of the chain back while the empty
        // shell still points to it, and the empty shell lets go after that.
        cell->cshell()->set_next(empty->next());
        empty->set_next(nullptr);
    });
    EXPECT_TRUE(aci_CheckBodyIntegrity(block, false));

    // A solid face whose back cell face is gone fails; as a sheet face it passes.
    ENTITY_LIST faces = attrib_test::Faces(block);
    FACE* face = static_cast<FACE*>(faces[0]);
    ATTRIB_FACECFACE* fc = find_cface_attrib(face);
    ASSERT_NE(fc, nullptr);
    // The back cell face is remembered so that the link can be restored before the block is
    // deleted.
    CFACE* back = fc->back_cface();
    aci_InModifyBracket([&](outcome&) { fc->set_back_cface(nullptr); });
    EXPECT_FALSE(aci_CheckFaceCellFaces(faces));
    EXPECT_FALSE(aci_CheckBodyIntegrity(block, false));
    aci_InModifyBracket([&](outcome&) {
        // Double-sided with both sides outside is how the kernel describes a sheet face, which has
        // no material behind it. The missing back cell face is then accepted.
        face->set_sides(DOUBLE_SIDED);
        face->set_cont(BOTH_OUTSIDE);
    });
    EXPECT_TRUE(aci_CheckFaceCellFaces(faces));
    aci_InModifyBracket([&](outcome&) { fc->set_back_cface(back); });
    api_del_entity(block);
}

TEST_F(BodyValidity, AssignPersIds) {
    BODY* box = kernel_fixtures::make_cuboid();
    ENTITY_LIST faces = attrib_test::Faces(box);
    // The expected modification values are twice the current number plus one: 5 gives 11 here, and
    // 8 gives 17 further down.
    aci_ModOp::SetCurrent(5);
    aci_PersAttrib::SetContext(1);
    int* counter = nullptr;
    // Null is passed for the counters that are not wanted. The returned pointer leads to the live
    // counter, so later reads through it see what the assignments did.
    aci_ModOp::GetGlobalCounters(nullptr, nullptr, &counter, nullptr, nullptr, nullptr);
    // The counter is shared state, so the ids are checked relative to its value at this point and
    // not against fixed numbers.
    const int n = *counter;
    aci_InModifyBracket([&](outcome&) {
        aci_AssignPersId(faces[0], false);
        aci_AssignPersId(faces[1], false);
    });
    const cax_PersId a = aci_PersAttrib::GetEntityPersId(faces[0], false);
    const cax_PersId b = aci_PersAttrib::GetEntityPersId(faces[1], false);
    EXPECT_EQ(a.first, n);
    EXPECT_EQ(b.first, n + 1);
    EXPECT_EQ(a.second, 11);
    EXPECT_EQ(b.second, 11);
    EXPECT_EQ(aci_PersAttrib::GetEntityPersId(faces[0], true).first, n) << "a new attribute's parent is the id";
    ASSERT_NE(aci_ModOp::Find(faces[0]), nullptr);
    EXPECT_EQ(aci_ModOp::Find(faces[0])->Value(), 11);

    // A face with a non-zero entity number keeps it and only gains a modification mark.
    aci_InModifyBracket([&](outcome&) { aci_PersAttrib::Create(faces[2], 40, 3, 40, 3); });
    // Creating a persistent id does not set a modification mark by itself, so the mark found after
    // the next call comes from aci_AssignPersId.
    ASSERT_EQ(aci_ModOp::Find(faces[2]), nullptr);
    aci_InModifyBracket([&](outcome&) { aci_AssignPersId(faces[2], false); });
    EXPECT_EQ(aci_PersAttrib::GetEntityPersId(faces[2], false).first, 40);
    EXPECT_NE(aci_ModOp::Find(faces[2]), nullptr);
    EXPECT_EQ(*counter, n + 2);

    // A zero entity number is replaced, the parent kept.
    aci_InModifyBracket([&](outcome&) {
        aci_PersAttrib::Create(faces[3], 0, 3, 9, 9);
        aci_AssignPersId(faces[3], false);
    });
    // The third number drawn is n + 2: faces 0 and 1 took n and n + 1, and face 2 kept its 40 and
    // took none.
    EXPECT_EQ(aci_PersAttrib::GetEntityPersId(faces[3], false).first, n + 2);
    EXPECT_EQ(aci_PersAttrib::GetEntityPersId(faces[3], true).first, 9);

    // Renew: only the modification value changes; an entity without mark gets one.
    aci_ModOp::SetCurrent(8);
    aci_InModifyBracket([&](outcome&) {
        aci_AssignPersId(faces[0], true);
        aci_AssignPersId(faces[4], true);
    });
    EXPECT_EQ(aci_ModOp::Find(faces[0])->Value(), 17);
    EXPECT_EQ(aci_PersAttrib::GetEntityPersId(faces[0], false).first, n);
    ASSERT_NE(aci_ModOp::Find(faces[4]), nullptr);
    EXPECT_EQ(aci_ModOp::Find(faces[4])->Value(), 17);
    // Renewing sets the modification mark and creates no persistent id, even on a face that had
    // neither.
    EXPECT_EQ(aci_PersAttrib::Find(faces[4]), nullptr);

    // An edge gets entity number 0 and moves no counter.
    const int before = *counter;
    EDGE* edge = static_cast<EDGE*>(attrib_test::Edges(box)[0]);
    aci_InModifyBracket([&](outcome&) { aci_AssignPersId(edge, false); });
    EXPECT_EQ(aci_PersAttrib::GetEntityPersId(edge, false).first, 0);
    EXPECT_EQ(*counter, before);
    // The context is shared as well and stays set until it is changed, so the test sets it to -1
    // before it ends.
    aci_PersAttrib::SetContext(-1);
    api_del_entity(box);
}

TEST_F(BodyValidity, CollectCheckedEntities) {
    BODY* box = kernel_fixtures::make_cuboid();
    ENTITY_LIST list;
    EDGE* edge = static_cast<EDGE*>(attrib_test::Edges(box)[0]);
    FACE* face = static_cast<FACE*>(attrib_test::Faces(box)[0]);
    aci_CollectCheckedEntity(edge, list);
    aci_CollectCheckedEntity(face->loop(), list);
    aci_CollectCheckedEntity(face->shell(), list);
    aci_CollectCheckedEntity(box->lump(), list);
    aci_CollectCheckedEntity(nullptr, list);
    aci_CollectCheckedEntity(face, list);   // already there: once
    // Six calls leave two entries. The edge is entered as its coedge, and the loop, shell, lump
    // and null calls add nothing besides this face.
    ASSERT_EQ(list.iteration_count(), 2);
    EXPECT_EQ(list[0], edge->coedge());
    EXPECT_EQ(list[1], face);

    // A polyline whose first vertex carries an attachment mark.
    const SPAposition pts[4] = {SPAposition(0, 0, 0), SPAposition(0.0015, 0, 0), SPAposition(1, 0, 0),
                                SPAposition(1, 1, 0)};
    BODY* wire = nullptr;
    ASSERT_TRUE(api_make_wire(nullptr, 4, pts, wire).ok());
    ENTITY_LIST vs = attrib_test::Vertices(wire);
    ASSERT_EQ(vs.iteration_count(), 4);
    aci_InModifyBracket([&](outcome&) { new aci_BoolMark(vs[0], aci_BoolMark::kAttachmentPt, -1, -1); });
    ENTITY_LIST found;
    aci_CollectCheckedEntity(vs[0], found);   // carries the mark itself
    // The second vertex lies 0.0015 from the marked one and counts as near it, so it is passed
    // over and the lengths are printed. The third and fourth are at least 1 away and are collected
    // below.
    std::string printed = Captured([&] { aci_CollectCheckedEntity(vs[1], found); });
    EXPECT_EQ(found.iteration_count(), 0);
    EXPECT_NE(printed.find("len1 0.002\nlen2 0.002\nsumlen 0.0035\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("skipped\n"), std::string::npos);
    // Level with the attachment vertex on y and z but far along x: not near.
    printed = Captured([&] {
        aci_CollectCheckedEntity(vs[2], found);
        aci_CollectCheckedEntity(vs[3], found);
    });
    EXPECT_EQ(printed.find("skipped"), std::string::npos);
    ASSERT_EQ(found.iteration_count(), 2);
    EXPECT_EQ(found[0], vs[2]);
    EXPECT_EQ(found[1], vs[3]);
    api_del_entity(box);
    api_del_entity(wire);
}

TEST_F(BodyValidity, KernelChecks) {
    BODY* box = kernel_fixtures::make_cuboid();
    ENTITY_LIST invalid;
    aci_CollectIfInvalid(box, invalid);
    EXPECT_EQ(invalid.iteration_count(), 0);
    FACE* good = static_cast<FACE*>(attrib_test::Faces(box)[0]);
    EXPECT_FALSE(aci_FaceCheckHasStatus3(good));

    // A vertex moved off its edges: the body is collected, once.
    VERTEX* v = static_cast<VERTEX*>(attrib_test::Vertices(box)[0]);
    aci_InModifyBracket([&](outcome&) {
        const SPAposition p = v->geometry()->coords();
        // The point moves by 0.5 while the curves of the edges stay where they were, so the vertex
        // no longer lies on the edges that end in it.
        v->geometry()->set_coords(SPAposition(p.x() + 0.5, p.y(), p.z()));
    });
    aci_CollectIfInvalid(box, invalid);
    aci_CollectIfInvalid(box, invalid);
    ASSERT_EQ(invalid.iteration_count(), 1);
    EXPECT_EQ(invalid[0], box);

    // A planar face whose loop crosses itself (a bow tie).
    FACE* bowtie = nullptr;
    aci_InModifyBracket([&](outcome&) {
        // In this order the first edge runs from (0,0) to (1,1) and the third from (1,0) to (0,1).
        // These diagonals cross at (0.5, 0.5), away from any vertex; the other two edges are sides
        // of the square.
        const SPAposition p[4] = {SPAposition(0, 0, 0), SPAposition(1, 1, 0), SPAposition(1, 0, 0),
                                  SPAposition(0, 1, 0)};
        VERTEX* vs[4];
        for (int i = 0; i < 4; ++i) vs[i] = new VERTEX(new APOINT(p[i]));
        COEDGE* first = nullptr;
        COEDGE* prev = nullptr;
        for (int i = 0; i < 4; ++i) {
            const SPAposition& a = p[i];
            const SPAposition& b = p[(i + 1) % 4];
            EDGE* e = new EDGE(vs[i], vs[(i + 1) % 4], make_curve(straight(a, normalise(b - a))));
            // The line has a unit direction, so its parameter is a length from a: the range ends
            // at 1 for the two sides and at about 1.414 for the diagonals.
            const SPAinterval r(0.0, (b - a).len());
            e->set_param_range(&r);
            COEDGE* c = new COEDGE(e, FORWARD, prev, nullptr);
            if (!first) first = c;
            prev = c;
        }
        // While the coedges were made, each was given its predecessor, but the first had none yet.
        // The last and first are joined here, which closes the ring that the loop needs.
        prev->set_next(first);
        first->set_previous(prev);
        LOOP* loop = new LOOP(first);
        // The coedges form a ring without a null end, so the test comes after the step. Tested
        // beforehand, it would stop at once and no coedge would get its loop.
        for (COEDGE* c = first;;) {
            c->set_loop(loop);
            c = c->next();
            if (c == first) break;
        }
        bowtie = new FACE(loop, nullptr, make_surface(plane(SPAposition(0, 0, 0), SPAunit_vector(0, 0, 1))));
        loop->set_face(bowtie);
    });
    ASSERT_NE(bowtie, nullptr);
    EXPECT_TRUE(aci_FaceCheckHasStatus3(bowtie));
    api_del_entity(box);
    api_del_entity(bowtie);
}

TEST_F(BodyValidity, CellsAfterSplit) {
    BODY* block = kernel_fixtures::make_partitioned_block();
    ASSERT_NE(block, nullptr);
    ENTITY_LIST cells;
    ENTITY_LIST bodies;
    bodies.add(block);
    ASSERT_TRUE(api_ct_get_all_cells(bodies, cells).ok());
    ASSERT_EQ(cells.iteration_count(), 2);
    EXPECT_TRUE(aci_CheckCellsAfterSplit(cells));

    CELL3D* second = static_cast<CELL3D*>(cells[1]);
    aci_InModifyBracket([&](outcome&) {
        // The two marks differ in their middle value, 1 and 2, so the value read after the check
        // tells which of them is left.
        new aci_BoolMark(second, 2, 1, 3);
        new aci_BoolMark(second, 2, 2, 3);
        second->invalidate();
    });
    bool passed = false;
    // The check removes a mark from the cell while it runs, so it changes the model and is called
    // inside a modify bracket.
    aci_InModifyBracket([&](outcome&) { passed = aci_CheckCellsAfterSplit(cells); });
    EXPECT_TRUE(passed) << "a marked cell passes, valid or not";
    ASSERT_NE(aci_BoolMark::First(second), nullptr);
    EXPECT_EQ(aci_BoolMark::First(second)->GetValue(1), 2) << "only the first mark was lost";
    // With the last mark gone nothing excuses the cell any more, and its invalid state decides the
    // result.
    aci_InModifyBracket([&](outcome&) { aci_BoolMark::First(second)->lose(); });
    EXPECT_FALSE(aci_CheckCellsAfterSplit(cells)) << "an invalid cell fails";
    api_del_entity(block);
}

}  // namespace CAE_TEST_FILE
