// Face topology and cell sides: loops, coedges and vertices of faces, partner coedges, shared
// coedges, sides and the 3-D cells on either side (block [0,10]^3 partitioned at x = 4), and the
// copy of a face into a body of its own.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "aci/impl/aci_BackPointer.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_Face.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_Util.h"
#include "app/mem/mem_Alloc.h"
#include "attrib_test_util.h"
#include "fixtures/body_measures.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/bulletin.h"
#include "kernel/cells/ct_api.h"
#include "kernel/entity_list.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/ops_bool/bool_api.h"
#include "kernel/topology.h"

namespace CAE_TEST_FILE {

namespace {

// Gives every entity of the list an interface object of its own (its own address).
void Tag(const ENTITY_LIST& list) {
    aci_InModifyBracket([&](outcome&) {
        for (ENTITY* e : list) aci_BackPointer::SetOnEntity(e, e, e);
    });
}

ENTITY_LIST All(ENTITY* e, int filter) {
    ENTITY_LIST l;
    api_get_entities(e, l, filter);
    return l;
}



FACE* FaceWhere(BODY* body, bool (*pred)(const FACE*)) {
    for (ENTITY* e : All(body, topo_filter::FACE))
        if (pred(static_cast<FACE*>(e))) return static_cast<FACE*>(e);
    return nullptr;
}

class FaceTopology : public ::testing::Test {
protected:
    static void SetUpTestSuite() { attrib_test::Start(); }
    void SetUp() override { cax_ClearError(); }
};

TEST_F(FaceTopology, LoopsOfFacesWithoutOneAndSeveralLoops) {
    // A face without loops.
    FACE* bare = nullptr;
    aci_InModifyBracket([&](outcome&) { bare = new FACE(); });
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(aci_Face::CountLoops(bare), 0);
    EXPECT_EQ(aci_Face::GetOutsideLoopIndex(bare), 0);
    EXPECT_EQ(aci_Face::GetLoop(bare, 1), nullptr);
    api_del_entity(bare);

    // A plate with a hole: the face with two loops, the outer one found by the kernel.
    BODY* plate = kernel_fixtures::make_plate_with_hole();
    ASSERT_NE(plate, nullptr);
    FACE* top = kernel_fixtures::planar_face_with_normal(plate, SPAunit_vector(0, 0, 1));
    ASSERT_NE(top, nullptr);
    ASSERT_EQ(aci_Face::CountLoops(top), 2);
    Tag(All(plate, topo_filter::COEDGE));
    const int outside = aci_Face::GetOutsideLoopIndex(top);
    ASSERT_TRUE(outside == 1 || outside == 2);
    LOOP* outer = aci_Face::GetNthLoop(top, outside);
    EXPECT_EQ(outer->count_coedges(), 4);   // the square boundary

    struct Case {
        int n;
        ENTITY* expected;
    };
    LOOP* first = top->loop();
    LOOP* second = first->next();
    for (const Case& c : {Case{-3, first->start()}, Case{0, first->start()}, Case{1, first->start()},
                          Case{2, second->start()}, Case{3, nullptr}}) {
        EXPECT_EQ(aci_Face::GetLoop(top, c.n), c.expected) << "n = " << c.n;
        EXPECT_EQ(aci_Face::GetLoopVertex(top, c.n), nullptr) << "n = " << c.n;
    }

    // One loop: index 1 (the kernel is not asked: a loop it could not test still gives 1).
    FACE* side = kernel_fixtures::planar_face_with_normal(plate, SPAunit_vector(1, 0, 0));
    ASSERT_EQ(aci_Face::CountLoops(side), 1);
    EXPECT_EQ(aci_Face::GetOutsideLoopIndex(side), 1);

    // Shared coedges: the top and the side share one edge; the hole's wall shares none with the side.
    int count = -1;
    void** array = nullptr;
    ASSERT_TRUE(aci_Face::InBetween(top, side, &count, &array));
    ASSERT_EQ(count, 1);
    ASSERT_NE(array, nullptr);
    const COEDGE* shared = static_cast<COEDGE*>(array[0]);
    EXPECT_EQ(shared->loop()->face(), top);
    EXPECT_EQ(shared->partner()->loop()->face(), side);
    mem_Free(array);
    FACE* wall = kernel_fixtures::first_face_of_type(plate, CONE_TYPE);
    ASSERT_NE(wall, nullptr);
    void** untouched = reinterpret_cast<void**>(0x1);
    count = -1;
    EXPECT_FALSE(aci_Face::InBetween(wall, side, &count, &untouched));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(untouched, reinterpret_cast<void**>(0x1));

    // Partner coedges: a coedge on the face gives itself; the partner on the side gives the
    // top's coedge; a wire coedge gives null.
    EXPECT_EQ(aci_Face::GetPartnerCoedge(top, shared), shared);
    EXPECT_EQ(aci_Face::GetPartnerCoedge(top, shared->partner()), shared);
    BODY* wire = nullptr;
    const SPAposition pts[] = {SPAposition(0, 0, 0), SPAposition(1, 0, 0)};
    ASSERT_TRUE(api_make_wire(nullptr, 2, pts, wire).ok());
    COEDGE* wc = static_cast<COEDGE*>(All(wire, topo_filter::COEDGE)[0]);
    Tag(All(wire, topo_filter::COEDGE));
    EXPECT_EQ(aci_Face::GetPartnerCoedge(top, wc), nullptr);
    EXPECT_FALSE(aci_Entity::HasFreeCoedges(plate));
    EXPECT_TRUE(aci_Entity::HasFreeCoedges(wire));
    EXPECT_FALSE(aci_Face::HasTolerantCoedges(top));
    api_del_entity(wire);
    api_del_entity(plate);
}

TEST_F(FaceTopology, ConeApexAndSeamEdge) {
    BODY* cone = nullptr;
    ASSERT_TRUE(api_make_frustum(5, 2, 2, 0, cone).ok());
    FACE* lateral = kernel_fixtures::first_face_of_type(cone, CONE_TYPE);
    ASSERT_NE(lateral, nullptr);
    Tag(All(cone, topo_filter::COEDGE | topo_filter::VERTEX));

    // The apex loop: a coedge without curve that starts and ends at the apex.
    int apexLoop = 0;
    VERTEX* apex = nullptr;
    for (int n = 1; n <= aci_Face::CountLoops(lateral); ++n) {
        const COEDGE* c = aci_Face::GetNthLoop(lateral, n)->start();
        if (!c->edge()->geometry() && c->start() == c->end()) apexLoop = n, apex = c->start();
    }
    ASSERT_NE(apexLoop, 0) << "the cone face has no apex point loop";
    EXPECT_EQ(aci_Face::GetLoop(lateral, apexLoop), nullptr);
    EXPECT_EQ(aci_Face::GetLoopVertex(lateral, apexLoop), apex);
    ENTITY_LIST vertices;
    aci_Face::GetVertices(lateral, vertices);
    EXPECT_TRUE(vertices.contains(apex));
    ENTITY_LIST coedges;
    aci_Face::GetCoedges(lateral, coedges);
    for (ENTITY* e : coedges) EXPECT_NE(static_cast<COEDGE*>(e)->edge()->geometry(), nullptr);
    const COEDGE* apexCoedge = aci_Face::GetNthLoop(lateral, apexLoop)->start();
    EXPECT_FALSE(coedges.contains(apexCoedge));

    api_del_entity(cone);
}

TEST_F(FaceTopology, EdgeUsedTwiceByOneFace) {
    // A loop that runs along the seam edge twice: bottom, seam up, top back, seam down (the
    // kernel keeps periodic faces without seams, so the loop is built by hand, then rolled back).
    EDGE* bottom = nullptr;
    EDGE* seam = nullptr;
    ASSERT_TRUE(api_mk_ed_line(SPAposition(0, 0, 0), SPAposition(1, 0, 0), bottom).ok());
    ASSERT_TRUE(api_mk_ed_line(SPAposition(1, 0, 0), SPAposition(1, 1, 0), seam).ok());
    aci_InQueryBracket([&](outcome&) {
        COEDGE* c1 = new COEDGE(bottom, FORWARD);
        COEDGE* c2 = new COEDGE(seam, FORWARD, c1);
        COEDGE* c3 = new COEDGE(bottom, REVERSED, c2);
        COEDGE* c4 = new COEDGE(seam, REVERSED, c3, c1);
        FACE* face = new FACE(new LOOP(c1));
        ENTITY_LIST coedges, unique;
        aci_Face::GetCoedges(face, coedges);
        aci_Face::GetCoedgesUnique(face, unique);
        ASSERT_EQ(coedges.iteration_count(), 4);
        EXPECT_EQ(coedges[1], c2);
        EXPECT_EQ(coedges[3], c4);
        ASSERT_EQ(unique.iteration_count(), 2);
        EXPECT_EQ(unique[0], c1);
        EXPECT_EQ(unique[1], c2);
        aci_BackPointer::SetOnEntity(c4, c4, c4);
        EXPECT_EQ(aci_Face::GetPartnerCoedge(face, c4), c4);   // on the face: itself
    });
    api_del_entity(bottom);
    api_del_entity(seam);
}


bool IsInternal(const FACE* f) { return f->sides() == DOUBLE_SIDED && f->cont() == BOTH_INSIDE; }
bool IsBoundary(const FACE* f) { return f->sides() == SINGLE_SIDED; }

TEST_F(FaceTopology, SidesAndCellsOfAPartitionedBlockAndASheet) {
    BODY* body = kernel_fixtures::make_partitioned_block();
    FACE* internal = FaceWhere(body, IsInternal);
    FACE* boundary = FaceWhere(body, IsBoundary);
    ASSERT_NE(internal, nullptr);
    ASSERT_NE(boundary, nullptr);

    EXPECT_TRUE(aci_Face::IsSolidOutside(boundary));
    EXPECT_FALSE(aci_Face::IsShell(boundary));
    EXPECT_EQ(aci_Face::FrontCell(boundary), nullptr);
    EXPECT_STREQ(aci_GetErrorText(), "");
    CELL3D* behind = aci_Face::BackCell(boundary);
    ASSERT_NE(behind, nullptr);
    EXPECT_TRUE(aci_Face::HasBackCell(boundary));
    CELL3D* front = nullptr;
    CELL3D* back = nullptr;
    EXPECT_EQ(aci_GetFaceCellSides(boundary, &front, &back), 1);
    EXPECT_EQ(front, nullptr);
    EXPECT_EQ(back, behind);
    EXPECT_FALSE(aci_Face::IsNormalInwards(behind, boundary));   // the cell lies behind it

    EXPECT_TRUE(aci_Face::IsSolidInside(internal));
    EXPECT_FALSE(aci_Face::IsSolidOutside(internal));
    CELL3D* f = aci_Face::FrontCell(internal);
    CELL3D* b = aci_Face::BackCell(internal);
    ASSERT_NE(f, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(f, b);
    EXPECT_TRUE(aci_Face::HasBothCells(internal));
    EXPECT_EQ(aci_GetFaceCellSides(internal, &front, &back), 2);
    EXPECT_EQ(front, f);
    EXPECT_EQ(back, b);
    EXPECT_TRUE(aci_Face::IsNormalInwards(f, internal));
    EXPECT_FALSE(aci_Face::IsNormalInwards(b, internal));
    EXPECT_FALSE(aci_Face::IsNormalInwards(nullptr, internal));
    EXPECT_STREQ(aci_GetErrorText(), "");

    // A missing front cell face: null and the message (the change is rolled back).
    aci_InQueryBracket([&](outcome&) {
        ATTRIB_FACECFACE* a =
            static_cast<ATTRIB_FACECFACE*>(find_attrib(internal, ATTRIB_CT_TYPE, ATTRIB_FACECFACE_TYPE));
        a->set_front_cface(nullptr);
        EXPECT_EQ(aci_Face::FrontCell(internal), nullptr);
        EXPECT_STREQ(aci_GetErrorText(), "FrontCell error - front cface of an internal face is NULL");
    });
    cax_ClearError();
    EXPECT_EQ(aci_Face::FrontCell(internal), f);

    // Invalidated cells do not count.
    ASSERT_TRUE(aci_InQueryBracket([&](outcome&) {
                    EXPECT_TRUE(aci_InvalidateCells(body).ok());
                    EXPECT_EQ(aci_GetFaceCellSides(internal, &front, &back), -1);
                    EXPECT_EQ(front, nullptr);
                    EXPECT_EQ(back, nullptr);
                    EXPECT_TRUE(aci_Face::HasNoCells(internal));
                }).ok());
    EXPECT_EQ(aci_GetFaceCellSides(internal, nullptr, nullptr), 2);

    // A face without cell topology.
    BODY* plain = kernel_fixtures::make_cuboid();
    FACE* pf = static_cast<FACE*>(All(plain, topo_filter::FACE)[0]);
    front = back = reinterpret_cast<CELL3D*>(0x1);
    EXPECT_EQ(aci_GetFaceCellSides(pf, &front, &back), -1);
    EXPECT_EQ(front, nullptr);
    EXPECT_EQ(back, nullptr);
    EXPECT_TRUE(aci_Face::HasNoCells(pf));
    EXPECT_FALSE(aci_Face::IsNormalInwards(behind, pf));   // no cell-face attribute: false
    EXPECT_EQ(aci_Face::BackCell(pf), nullptr);

    // A sheet face.
    ASSERT_TRUE(api_body_to_2d(plain).ok());
    EXPECT_TRUE(aci_Face::IsShell(pf));
    EXPECT_FALSE(aci_Face::IsSolidOutside(pf));
    EXPECT_FALSE(aci_Face::IsSolidInside(pf));
    EXPECT_FALSE(aci_Face::IsShell(nullptr));
    EXPECT_EQ(aci_Face::FrontCell(pf), nullptr);
    EXPECT_EQ(aci_Face::BackCell(pf), nullptr);
    EXPECT_STREQ(aci_GetErrorText(), "");
    int sides = -1, cont = -1;
    aci_Face::GetSides(pf, &sides, &cont);
    EXPECT_EQ(sides, 1);
    EXPECT_EQ(cont, 0);
    EXPECT_EQ(aci_Face::GetSense(pf), pf->sense() == FORWARD ? 1 : 0);

    api_del_entity(plain);
    api_del_entity(body);
}

TEST_F(FaceTopology, CopyOfAFaceWithAHoleIntoABodyOfItsOwn) {
    BODY* plate = kernel_fixtures::make_plate_with_hole();
    ASSERT_NE(plate, nullptr);
    FACE* top = kernel_fixtures::planar_face_with_normal(plate, SPAunit_vector(0, 0, 1));
    ASSERT_NE(top, nullptr);

    BODY* copy = aci_Face::CopyToBody(top);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(kernel_fixtures::count(copy, topo_filter::LUMP), 1);
    EXPECT_EQ(kernel_fixtures::count(copy, topo_filter::SHELL), 1);
    ASSERT_EQ(kernel_fixtures::count(copy, topo_filter::FACE), 1);
    FACE* f = copy->lump()->shell()->first_face();
    EXPECT_NE(f, top);
    EXPECT_TRUE(aci_Face::IsShell(f));
    ASSERT_EQ(aci_Face::CountLoops(f), 2);
    for (int n = 1; n <= 2; ++n)
        EXPECT_EQ(aci_Face::GetNthLoop(f, n)->count_coedges(), aci_Face::GetNthLoop(top, n)->count_coedges());
    EXPECT_EQ(aci_GetOwningBody(f), copy);
    EXPECT_EQ(aci_GetOwningBody(top), plate);   // the original stays where it was
    EXPECT_EQ(kernel_fixtures::count(plate, topo_filter::FACE), 7);
    api_del_entity(copy);

    // A failed copy: null, the kernel error stored, nothing left in the model.
    const std::size_t before = kernel_live_entity_count();
    EXPECT_EQ(aci_Face::CopyToBody(nullptr), nullptr);
    int number = 0;
    cax_GetErrorNumber(&number);
    EXPECT_EQ(number, kernel_err::NULL_ENTITY);
    EXPECT_EQ(kernel_live_entity_count(), before);
    api_del_entity(plate);
}

}  // namespace

}  // namespace CAE_TEST_FILE
