// Handles, entity lists and counted arrays of the flat interface, their conversions with the
// kernel's types and the kernel layer's growable arrays, and the shared-vertex ordering.

#include <gtest/gtest.h>

#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_CaxArrays.h"
#include "aci/impl/aci_EntityList.h"
#include "aci/impl/aci_EntityRoutines.h"
#include "aci/impl/aci_Handles.h"
#include "app/mem/mem_Alloc.h"
#include "kernel/entity_list.h"
#include "kernel/kernel_api.h"
#include "fixtures/kernel_fixtures.h"

namespace CAE_TEST_FILE {

namespace {

class Handles : public ::testing::Test {
protected:
    void SetUp() override {
        kernel_fixtures::start_modeller();
        // Read after the modeller has started, so that blocks it allocates on starting are not
        // taken for leaks of the test.
        blocks_ = mem_LiveBlockCount();
    }
    // Every array and list released by its own function: no application block left behind.
    void TearDown() override { EXPECT_EQ(mem_LiveBlockCount(), blocks_); }
    long blocks_ = 0;
};

TEST_F(Handles, ConversionsKeepThePointerWithoutTypeTests) {
    BODY* body = kernel_fixtures::make_cuboid();
    ASSERT_NE(body, nullptr);
    ENTITY_LIST faces, edges, vertices;
    api_get_faces(body, faces);
    api_get_edges(body, edges);
    api_get_vertices(body, vertices);
    FACE* face = static_cast<FACE*>(faces[0]);
    EDGE* edge = static_cast<EDGE*>(edges[0]);
    VERTEX* vertex = static_cast<VERTEX*>(vertices[0]);
    COEDGE* coedge = edge->coedge();

    // A handle is a small struct that carries the kernel pointer. Acis takes the address of a
    // handle, which is why each one needs a named variable here.
    cax_BODY hb = CaxBody(body);
    cax_FACE hf = CaxFace(face);
    cax_EDGE he = CaxEdge(edge);
    cax_COEDGE hc = CaxCoedge(coedge);
    cax_VERTEX hv = CaxVertex(vertex);
    EXPECT_EQ(Acis(&hb), body);
    EXPECT_EQ(Acis(&hf), face);
    EXPECT_EQ(Acis(&he), edge);
    EXPECT_EQ(Acis(&hc), coedge);
    EXPECT_EQ(Acis(&hv), vertex);
    // The face is passed as a plain ENTITY, and the same address must come back from the more
    // general handle.
    const cax_ENTITY he2 = CaxEntity(face);
    EXPECT_EQ(Acis(&he2), face);

    EXPECT_EQ(CaxBodyFromEntity(body).body, body);
    EXPECT_EQ(CaxFaceFromEntity(face).face, face);
    EXPECT_EQ(CaxEdgeFromEntity(edge).edge, edge);
    EXPECT_EQ(CaxCoedgeFromEntity(coedge).coedge, coedge);
    EXPECT_EQ(CaxVertexFromEntity(vertex).vertex, vertex);
    // No type test: a face handed as a "vertex" comes back unchanged.
    EXPECT_EQ(static_cast<ENTITY*>(CaxVertexFromEntity(face).vertex), static_cast<ENTITY*>(face));
    // The overload follows the static type: an EDGE pointer gives an edge handle, while the same
    // edge seen as a const ENTITY gives an entity handle.
    EXPECT_EQ(Cax(edge).edge, edge);
    EXPECT_EQ(Cax(static_cast<const ENTITY*>(edge)).entity, edge);

    // Null converts to null and back.
    cax_CELL hcell = CaxCellFromEntity(nullptr);
    EXPECT_EQ(Acis(&hcell), nullptr);
    EXPECT_EQ(CaxEntity(nullptr).entity, nullptr);
    api_del_entity(body);
}

TEST_F(Handles, EntityLists) {
    // A count of 0 gives a null item pointer, so there is no block to release. Clearing such a
    // list, or a null address, is still allowed.
    cax_ENTITY_LIST empty = cax_CreateEntityList(0);
    EXPECT_EQ(empty.items, nullptr);
    EXPECT_EQ(empty.count, 0);
    cax_ClearEntityList(&empty);
    cax_ClearEntityList(nullptr);

    BODY* body = kernel_fixtures::make_cuboid();
    ENTITY_LIST faces;
    api_get_faces(body, faces);
    // The indices 0 to 5 used below rest on the six faces of a cuboid.
    ASSERT_EQ(faces.iteration_count(), 6);

    // {a, b, a, c}: the first index is found; the kernel list keeps one copy of a.
    cax_ENTITY_LIST list = cax_CreateEntityList(4);
    ASSERT_NE(list.items, nullptr);
    list.items[0] = faces[0];
    list.items[1] = faces[1];
    list.items[2] = faces[0];
    list.items[3] = faces[2];
    EXPECT_EQ(cax_IsInList(CaxEntity(faces[0]), &list), 0);
    EXPECT_EQ(cax_IsInList(CaxEntity(faces[2]), &list), 3);
    // Not found is -1, and a null list gives the same answer, so index 0 stays a real position.
    EXPECT_EQ(cax_IsInList(CaxEntity(faces[5]), &list), -1);
    EXPECT_EQ(cax_IsInList(CaxEntity(faces[0]), nullptr), -1);

    ENTITY_LIST kernel;
    kernel.add(faces[2]);
    // The kernel list already holds face 2. From the flat list 0, 1, 0, 2 it takes faces 0 and 1
    // and skips the second 0 and the 2, which gives 2, 0, 1: three entries in order of first
    // arrival.
    Acis(&list, kernel);
    EXPECT_EQ(kernel.iteration_count(), 3);
    EXPECT_EQ(kernel[0], faces[2]);
    EXPECT_EQ(kernel[1], faces[0]);
    EXPECT_EQ(kernel[2], faces[1]);
    EXPECT_EQ(list.count, 4);   // the flat list is not changed

    // Kernel list into a flat list, in order.
    cax_ClearEntityList(&list);
    // The list was cleared first, so its four-item block is released before the six faces are put
    // in.
    Cax(faces, &list);
    ASSERT_EQ(list.count, 6);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(list.items[i], faces[i]);
    cax_ClearEntityList(&list);
    EXPECT_EQ(list.items, nullptr);
    EXPECT_EQ(list.count, 0);

    ENTITY_LIST none;
    // An empty kernel list gives a null pointer and a count of 0, the same state as a cleared
    // list.
    Cax(none, &list);
    EXPECT_EQ(list.items, nullptr);
    EXPECT_EQ(list.count, 0);
    api_del_entity(body);
}

TEST_F(Handles, ArraysAreCreatedAndReleasedByTheirOwnFunctions) {
    cax_IntArray ints = cax_CreateIntArray(0);
    EXPECT_EQ(ints.count, 0);
    // Unlike an entity list of length 0, an int array of length 0 does get a block, so it must be
    // cleared as well or the check in TearDown fails.
    EXPECT_NE(ints.items, nullptr);   // an empty block
    cax_ClearIntArray(&ints);
    EXPECT_EQ(ints.items, nullptr);

    ints = cax_CreateIntArray(5);
    cax_DoubleArray doubles = cax_CreateDoubleArray(3);
    // The argument counts reals and not points, so it should be a multiple of three.
    cax_PointArray points = cax_CreatePointArray(6);
    cax_VoidArray ptrs = cax_CreateVoidArray(2);
    EXPECT_EQ(ints.count, 5);
    EXPECT_EQ(doubles.count, 3);
    EXPECT_EQ(points.count, 6);   // two points
    EXPECT_EQ(ptrs.count, 2);
    for (int i = 0; i < 5; ++i) ints.items[i] = i;   // the storage is really there
    for (int i = 0; i < 6; ++i) points.values[i] = i;
    cax_ClearIntArray(&ints);
    cax_ClearDoubleArray(&doubles);
    cax_ClearPointArray(&points);
    cax_ClearVoidArray(&ptrs);
    EXPECT_EQ(doubles.count, 0);
    EXPECT_EQ(points.values, nullptr);
    EXPECT_EQ(ptrs.items, nullptr);
    // The first clear left a null pointer, so the second has nothing to release.
    cax_ClearPointArray(&points);   // a cleared array may be cleared again
    cax_ClearIntArray(nullptr);

    // Exhaustion throws from the allocator; nothing is handed out.
    mem_SimulateExhaustion(1);
    // The creating call lets the allocator's exception through, so callers get no null array to
    // test for. Simulation is switched off right after, because it would also hit the allocations
    // of later tests.
    EXPECT_ANY_THROW(cax_CreateDoubleArray(4));
    mem_SimulateExhaustion(0);
}

TEST_F(Handles, GrowableArraysToFlatArrays) {
    aci_DynArray<int> ints;
    // An empty growable array converts to a null pointer and not to an empty block. That is why
    // flatInts can be assigned again below without a clear.
    cax_IntArray flatInts = aci_ToCaxIntArray(ints);
    EXPECT_EQ(flatInts.count, 0);
    EXPECT_EQ(flatInts.items, nullptr);
    for (int i = 0; i < 20; ++i) ints.Append(i * 3);
    flatInts = aci_ToCaxIntArray(ints);
    ASSERT_EQ(flatInts.count, 20);
    EXPECT_EQ(flatInts.items[19], 57);

    // Appending back: reserved and in order; a null array adds nothing.
    aci_AppendIntArray(&flatInts, ints);
    ASSERT_EQ(ints.Count(), 40);
    // The flat copy of the 20 items is added behind the originals: index 20 is its first value, 0,
    // and index 39 its last, 19 * 3 = 57.
    EXPECT_EQ(ints[20], 0);
    EXPECT_EQ(ints[39], 57);
    aci_AppendIntArray(nullptr, ints);
    EXPECT_EQ(ints.Count(), 40);
    cax_ClearIntArray(&flatInts);

    aci_DynArray<double> reals;
    reals.Append(1.5);
    reals.Append(-2.0);
    cax_DoubleArray flatReals = aci_ToCaxDoubleArray(reals);
    ASSERT_EQ(flatReals.count, 2);
    EXPECT_DOUBLE_EQ(flatReals.values[1], -2.0);
    cax_ClearDoubleArray(&flatReals);

    int a = 0, b = 0;
    aci_DynArray<void*> ptrs;
    // Starts with a false count of 99 to show that the conversion overwrites the count even when
    // there is nothing to copy.
    cax_VoidArray flatPtrs{99, nullptr};
    aci_ToCaxPtrArray(ptrs, &flatPtrs);
    EXPECT_EQ(flatPtrs.count, 0);
    EXPECT_EQ(flatPtrs.items, nullptr);
    ptrs.Append(&a);
    ptrs.Append(&b);
    aci_ToCaxPtrArray(ptrs, &flatPtrs);
    ASSERT_EQ(flatPtrs.count, 2);
    EXPECT_EQ(flatPtrs.items[1], &b);
    cax_ClearVoidArray(&flatPtrs);

    cax_ENTITY_LIST list = aci_ToCaxEntityList(aci_DynArray<void*>());
    EXPECT_EQ(list.items, nullptr);
    EXPECT_EQ(list.count, 0);
    list = aci_ToCaxEntityList(ptrs);
    EXPECT_EQ(list.count, 2);
    // The items are addresses of two ints and not entities. The conversion moves pointers without
    // looking at what they point to.
    EXPECT_EQ(static_cast<void*>(list.items[0]), &a);
    cax_ClearEntityList(&list);
}

TEST_F(Handles, PointArraysCountThreeRealsPerPoint) {
    const SPAposition p0(1, 2, 3), p1(4, 5, 6), p2(7, 8, 9);
    aci_DynArray<void*> positions;
    // The array stores the addresses of the positions, so p0, p1 and p2 have to outlive it. The
    // const_cast is needed because its items are plain void pointers.
    positions.Append(const_cast<SPAposition*>(&p0));
    positions.Append(const_cast<SPAposition*>(&p1));

    cax_PointArray points{0, nullptr};
    aci_ToCaxPointArray(positions, &points);
    ASSERT_EQ(points.count, 6);
    // Point i starts at value 3 * i, so value 3 is the x of the second point and value 5 its z.
    EXPECT_DOUBLE_EQ(points.values[3], 4.0);
    EXPECT_DOUBLE_EQ(points.values[5], 6.0);

    aci_DynArray<void*> more;
    more.Append(const_cast<SPAposition*>(&p2));
    // The two points already there stay in front and the new one takes values 6 to 8, which raises
    // the count from 6 to 9.
    aci_AppendToCaxPointArray(more, &points);
    ASSERT_EQ(points.count, 9);
    EXPECT_DOUBLE_EQ(points.values[0], 1.0);
    EXPECT_DOUBLE_EQ(points.values[6], 7.0);
    EXPECT_DOUBLE_EQ(points.values[8], 9.0);
    aci_AppendToCaxPointArray(more, nullptr);   // a null array is left alone

    // Back into positions: one copied block of three doubles per point.
    aci_DynArray<void*> copies;
    aci_AppendPointArray(&points, copies);
    ASSERT_EQ(copies.Count(), 3);
    const double* third = static_cast<const double*>(copies[2]);
    EXPECT_DOUBLE_EQ(third[0], 7.0);
    EXPECT_DOUBLE_EQ(third[2], 9.0);
    // The block is separate from the points' own storage, so each side can be released without
    // harming the other.
    EXPECT_NE(static_cast<const void*>(third), static_cast<const void*>(points.values + 6));
    aci_AppendPointArray(nullptr, copies);
    EXPECT_EQ(copies.Count(), 3);
    // The array holds bare pointers and does not free what they point to, so each block is
    // released here before copies goes out of scope.
    for (int i = 0; i < copies.Count(); ++i) mem_Free(copies[i]);
    cax_ClearPointArray(&points);
}

TEST_F(Handles, OrderEdgeVerticesPutsTheSharedVertexInTheMiddle) {
    VERTEX *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr;
    EDGE *ab = nullptr, *bc = nullptr, *cb = nullptr, *ba = nullptr, *cd = nullptr;
    // The bracket ends with a good outcome, so the vertices and edges stay in the model for the
    // cases below.
    const outcome made = aci_InModifyBracket([&](outcome&) {
        a = new VERTEX;
        b = new VERTEX;
        c = new VERTEX;
        d = new VERTEX;
        ab = new EDGE(a, b);
        bc = new EDGE(b, c);
        cb = new EDGE(c, b);
        ba = new EDGE(b, a);
        cd = new EDGE(c, d);
    });
    ASSERT_TRUE(made.ok());

    // The first edge's start and end fill slots 0 and 1, the second edge's fill slots 2 and 3, and
    // a pair is swapped when its shared vertex is not in the middle. For ba and bc the slots start
    // as b, a, b, c, and swapping the first pair gives a, b, b, c.
    const struct {
        EDGE *first, *second;
        int answer;
        VERTEX* expected[4];
    } cases[] = {
        {ab, bc, 1, {a, b, b, c}},   // end to start: unchanged
        {ba, bc, 1, {a, b, b, c}},   // start to start: first pair swapped
        {ab, cb, 1, {a, b, b, c}},   // end to end: second pair swapped
        {bc, ab, 1, {c, b, b, a}},   // start to end: both pairs swapped
        {ab, cd, 0, {a, b, c, d}},   // nothing shared: order as filled
    };
    for (const auto& t : cases) {
        aci_EdgeVertices r{};
        EXPECT_EQ(aci_OrderEdgeVertices(t.first, t.second, &r), t.answer);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(r.vertices[i], t.expected[i]) << i;
        // The second function reports the same finding as a bool, true just for the cases whose
        // answer is 1.
        EXPECT_EQ(aci_OrderSharedVertex(t.first, t.second, &r), t.answer == 1);
    }
    aci_EdgeVertices r{};
    EXPECT_EQ(aci_OrderEdgeVertices(nullptr, ab, &r), 0);
    // With a null first edge the answer is 0, yet the second edge's vertices are still filled in,
    // so its start stands in slot 2.
    EXPECT_EQ(r.vertices[2], a);
}

}  // namespace

}  // namespace CAE_TEST_FILE
