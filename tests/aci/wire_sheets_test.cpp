// Wire edges taken out of bodies and sheets made from wires.
#include <gtest/gtest.h>

#include <vector>

#include "aci/impl/aci_BodyWrapper.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_EntityList.h"
#include "aci/impl/aci_Feature.h"
#include "aci/impl/aci_Handles.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_ValidMesh.h"
#include "aci/impl/aci_WireSheets.h"
#include "attrib_test_util.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/delta_state.h"
#include "kernel/entity_list.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/ops_bool/bool_api.h"
#include "kernel/topology.h"

namespace CAE_TEST_FILE {

namespace {

// Both depth counters must be back at 0 after each test. A call that returns early, on failure
// too, without closing what it opened is caught here even if its result looked right.
class WireSheets : public ::testing::Test {
protected:
    static void SetUpTestSuite() { attrib_test::Start(); }
    void SetUp() override { cax_ClearError(); }
    void TearDown() override {
        EXPECT_EQ(cax_GetApiDepth(), 0);
        EXPECT_EQ(bb_depth(), 0);
    }
};

// The points are taken by value because the kernel call wants a pointer it may write through. The
// wire closes if the last point repeats the first, as in Square.
BODY* Polyline(std::vector<SPAposition> pts) {
    BODY* b = nullptr;
    EXPECT_TRUE(api_make_wire(nullptr, static_cast<int>(pts.size()), pts.data(), b).ok());
    return b;
}

// The side is twice half: Square(2, 1) runs from (-1, -1) to (1, 1) at z = 2.
BODY* Square(double z, double half, double cx = 0) {
    return Polyline({SPAposition(cx - half, -half, z), SPAposition(cx + half, -half, z), SPAposition(cx + half, half, z),
                     SPAposition(cx - half, half, z), SPAposition(cx - half, -half, z)});
}

// A face has one loop for its outer boundary and one for each hole, so a square with a square hole
// gives 2.
int Loops(const FACE* f) {
    int n = 0;
    for (LOOP* l = f->loop(); l; l = l->next()) ++n;
    return n;
}

// A cuboid that also holds a two-edge wire.
BODY* CuboidWithWire(ENTITY_LIST& wireEdges) {
    BODY* box = kernel_fixtures::make_cuboid();
    BODY* wire = Polyline({SPAposition(20, 0, 0), SPAposition(21, 0, 0), SPAposition(21, 1, 0)});
    // The wire's edges are collected before the merge, while they are the only edges in its body.
    // Combining moves them into the box, so the pointers stay valid, the box then has 12 + 2
    // edges, and wire is not used again.
    api_get_edges(wire, wireEdges);
    EXPECT_TRUE(api_combine_body(wire, box).ok());
    return box;
}

TEST_F(WireSheets, OnlyWireEdgesLeaveTheBodyAndTheListComesBackReversed) {
    ENTITY_LIST wireEdges;
    BODY* body = CuboidWithWire(wireEdges);
    ASSERT_EQ(wireEdges.iteration_count(), 2);
    ENTITY_LIST faceEdges = attrib_test::Edges(body);
    EDGE* f1 = static_cast<EDGE*>(faceEdges[0]);
    EDGE* f2 = static_cast<EDGE*>(faceEdges[1]);
    ASSERT_TRUE(aci_IsWireEdge(wireEdges[0]));
    ASSERT_FALSE(aci_IsWireEdge(f1));

    cax_ENTITY_LIST flat{nullptr, 0};
    ENTITY_LIST mixed;
    // Face and wire edges alternate on purpose. Taking the wire edges out of f1, w0, f2, w1 leaves
    // f1, f2, and the list returns as f2, f1, so a caller must not rely on its order.
    mixed.add(f1);
    mixed.add(static_cast<EDGE*>(wireEdges[0])->coedge());   // a coedge stands for its edge
    mixed.add(f2);
    mixed.add(wireEdges[1]);
    Cax(mixed, &flat);
    cax_BODY hb = CaxBody(body);
    EXPECT_EQ(cax_Wire_RemoveWireEdges(&hb, &flat), 0);
    ASSERT_EQ(flat.count, 2);
    EXPECT_EQ(flat.items[0], f2);
    EXPECT_EQ(flat.items[1], f1);
    EXPECT_TRUE(wireEdges[0]->is_deleted());
    EXPECT_TRUE(wireEdges[1]->is_deleted());
    // The body had 14 edges; without the two of the wire, the cuboid's own 12 are left.
    EXPECT_EQ(attrib_test::Edges(body).iteration_count(), 12);

    // only face edges: nothing removed, the order kept
    ENTITY_LIST faces;
    faces.add(f1);
    faces.add(f2);
    EXPECT_TRUE(aci_RemoveWireEdges(body, faces));
    EXPECT_EQ(faces[0], f1);
    EXPECT_EQ(faces.count(), 2);
    cax_ClearEntityList(&flat);
    api_del_entity(body);
}

TEST_F(WireSheets, RemovedWireEdgesKeepTheirAttributesButNotTheirMeshMarks) {
    ENTITY_LIST wireEdges;
    BODY* body = CuboidWithWire(wireEdges);
    EDGE* edge = static_cast<EDGE*>(wireEdges[0]);
    aci_InModifyBracket([&](outcome&) {
        // Attributes attach themselves to the owner passed to the constructor, so the results of
        // new are not stored. Adding them changes the model, hence the bracket around them.
        new aci_ValidMesh(edge->coedge(), nullptr, 2, true, true);
        new aci_Feature(edge->coedge(), 77);
    });
    cax_ENTITY_LIST flat{nullptr, 0};
    ENTITY_LIST list;
    list.add(edge->coedge());
    Cax(list, &flat);
    cax_BODY hb = CaxBody(body), collected = CaxBody(nullptr);
    EXPECT_EQ(cax_Wire_RemoveWiresReturnBody(&hb, &flat, &collected), 0);
    BODY* out = Acis(&collected);
    ASSERT_NE(out, nullptr);   // a new body was made and handed back
    ENTITY_LIST edges;
    api_get_edges(out, edges);
    ASSERT_EQ(edges.iteration_count(), 1);
    // The coedge is fetched afresh from the collected body, because the one marked above need not
    // be the one the edge has after the move.
    COEDGE* c = static_cast<EDGE*>(edges[0])->coedge();
    const aci_Feature* f = static_cast<aci_Feature*>(find_leaf_attrib(c, aci_Feature::TypeNumber()));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetFeatureId(0), 77);
    EXPECT_EQ(find_leaf_attrib(c, aci_ValidMesh::TypeNumber()), nullptr);
    EXPECT_EQ(attrib_test::Edges(body).iteration_count(), 13);   // the other wire edge stays
    cax_ClearEntityList(&flat);
    api_del_entity(out);
    api_del_entity(body);
}

TEST_F(WireSheets, SeparatingAWireOnlyBodyChangesNothing) {
    BODY* wire = Square(0, 1);
    const int edges = attrib_test::Edges(wire).iteration_count();
    BODY* collected = nullptr;
    EXPECT_TRUE(aci_SeparateWireEdges(wire, collected));
    // Success with a null body: when there are no faces to separate the wire from, nothing is
    // collected. Callers have to allow for null even when the result is true.
    EXPECT_EQ(collected, nullptr);
    EXPECT_EQ(attrib_test::Edges(wire).iteration_count(), edges);
    api_del_entity(wire);
}

TEST_F(WireSheets, SheetFromAPlanarClosedWire) {
    BODY* wire = Square(2, 1);
    cax_ENTITY hw = CaxEntity(wire);
    cax_BODY out = CaxBody(nullptr);
    ASSERT_EQ(cax_Modeling_MakeSheetFromWire(&hw, nullptr, nullptr, &out), 0);
    BODY* sheet = Acis(&out);
    // Since both handles name one body, it is deleted once, through the sheet.
    EXPECT_EQ(sheet, wire);   // the wire's own body became the sheet
    ENTITY_LIST faces = attrib_test::Faces(sheet);
    ASSERT_EQ(faces.iteration_count(), 1);
    FACE* f = static_cast<FACE*>(faces[0]);
    EXPECT_EQ(f->sides(), DOUBLE_SIDED);
    EXPECT_EQ(f->geometry()->identity(2), PLANE_TYPE);
    api_del_entity(sheet);
}

TEST_F(WireSheets, AFailedSheetLeavesTheWireAsItWas) {
    BODY* open = Polyline({SPAposition(0, 0, 0), SPAposition(1, 0, 0), SPAposition(1, 1, 0)});
    const int edges = attrib_test::Edges(open).iteration_count();
    cax_ENTITY hw = CaxEntity(open);
    // The output starts with a valid body, so the null found below shows that a failing call
    // resets the handle without touching the body it named.
    cax_BODY out = CaxBody(open);
    EXPECT_EQ(cax_Modeling_MakeSheetFromWire(&hw, nullptr, nullptr, &out), 1);
    EXPECT_EQ(Acis(&out), nullptr);
    EXPECT_FALSE(open->is_deleted());
    // The same number of edges and no faces show that nothing half-built stays in the wire, which
    // can still be used after the failure.
    EXPECT_EQ(attrib_test::Edges(open).iteration_count(), edges);
    EXPECT_EQ(attrib_test::Faces(open).iteration_count(), 0);
    // The expected text ends with a tab, and the comparison is exact.
    EXPECT_STREQ(cax_GetErrorString(), "failed to turn wire into sheet - error:\t");
    api_del_entity(open);
}

TEST_F(WireSheets, NestedPlanarWiresBecomeOneSheet) {
    BODY* outer = Square(0, 5);
    BODY* inner = Square(0, 1);
    // The square of side 2 moves into the body of the square of side 10, so one body holds both
    // wires and inner is not used again.
    ASSERT_TRUE(api_combine_body(inner, outer).ok());
    cax_BODY in = CaxBody(outer), out = CaxBody(nullptr);
    ASSERT_EQ(cax_Modeling_PlanarWireSheetBody(&in, &out), 0);
    BODY* sheet = Acis(&out);
    ASSERT_NE(sheet, nullptr);
    ENTITY_LIST faces = attrib_test::Faces(sheet);
    ASSERT_EQ(faces.iteration_count(), 1);
    // One face with two loops means that the inner square became a hole; two separate faces would
    // have had one loop each.
    EXPECT_EQ(Loops(static_cast<FACE*>(faces[0])), 2);
    api_del_entity(sheet);
    // The test leaves open whether the sheet took over the outer body, so that body is deleted
    // here just when it still exists.
    if (!outer->is_deleted()) api_del_entity(outer);
}

}  // namespace

}  // namespace CAE_TEST_FILE
