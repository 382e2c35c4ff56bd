/*
 * Tests the mesh records: flat node and element arrays, edge records with their own node lists,
 * and optional native data per node. The plain and native calls work on the same struct, and a
 * non-null nativeKinds marks a mesh that carries native data. Each test builds a mesh, usually
 * with Triangle, edits or queries it, and then inspects the fields directly. Meshes returned by
 * the copy and merge calls belong to the caller and are deleted like the others. The last test
 * counts live blocks to confirm that this ownership balances.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "app/mem/mem_Alloc.h"
#include "cax/impl/cax_Arrays.h"
#include "cax/impl/cax_DisplayMesh.h"

namespace CAE_TEST_FILE {

namespace {

// Makes distinct non-null pointers, such as 0x1010 for 1, that point at no real object. They can
// be stored and compared but must not be dereferenced.
ENTITY* FakeEntity(int i) { return reinterpret_cast<ENTITY*>(static_cast<std::uintptr_t>(0x1000 + 16 * i)); }

// The block comes back uninitialised, so an Init call has to run before anything else reads it,
// Delete included.
cax_DisplayMesh* NewMesh() { return static_cast<cax_DisplayMesh*>(mem_Malloc(sizeof(cax_DisplayMesh))); }

// One right triangle (legs along x and y) shifted by dx, with one edge record on nodes 0, 1.
cax_DisplayMesh* Triangle(double dx, double scale, ENTITY* edgeEntity, bool native = false) {
    // The area is scale * scale / 2, so a scale of 2 gives 2.0. The caller owns the mesh.
    cax_DisplayMesh* m = NewMesh();
    if (native)
        cax_Mesh_Init(m, 3, 1, 1);
    else
        cax_DisplayMesh_Init(m, 3, 1, 1);
    const double p[3][3] = {{dx, 0, 0}, {dx + scale, 0, 0}, {dx, scale, 0}};
    const double n[3] = {0, 0, 1};
    for (int i = 0; i < 3; ++i) {
        // The second parameter component becomes 0, 10 and 20, which lets the singular node test
        // single out node 1.
        const double uv[3] = {double(i), 10.0 * i, 0};
        cax_DisplayMesh_SetNode(m, i, p[i], n, uv);
    }
    cax_DisplayMesh_SetElement(m, 0, 0, 1, 2);
    // The returned list belongs to the mesh and has room for the two nodes requested; the caller
    // fills it in.
    int* list = cax_DisplayMesh_SetEdgeData(m, 0, 2, edgeEntity);
    list[0] = 0;
    list[1] = 1;
    return m;
}

TEST(DisplayMesh, InitSetsDefaultsAndNullArraysForZeroCounts) {
    cax_DisplayMesh* m = NewMesh();
    std::memset(m, 0x5a, sizeof(*m));  // garbage: Init must set every field it owns
    ASSERT_EQ(cax_DisplayMesh_Init(m, 0, 0, 0), 0);
    EXPECT_EQ(m->nodeCount, 0);
    EXPECT_EQ(m->positions, nullptr);
    EXPECT_EQ(m->elements, nullptr);
    EXPECT_EQ(m->edgeNodeCounts, nullptr);
    EXPECT_EQ(m->edgeEntities, nullptr);
    EXPECT_EQ(m->common, 1);
    EXPECT_EQ(m->refPointSet, 0);
    EXPECT_EQ(m->hasSingular, 0);
    EXPECT_DOUBLE_EQ(m->initReal, -1.0);
    EXPECT_EQ(m->nativeKinds, nullptr);
    // Node 0 does not exist here, yet it counts as interior because no edge record lists it.
    EXPECT_TRUE(cax_DisplayMesh_IsNodeInterior(m, 0));
    EXPECT_DOUBLE_EQ(cax_DisplayMesh_GetArea(m), 0.0);
    EXPECT_EQ(cax_DisplayMesh_AreaGreaterThan(m, -1.0), 0);  // no elements: never exceeds
    // The count of 7 is a leftover value that the call must overwrite even when there are no
    // elements.
    cax_PointArray centroids{7, nullptr};
    cax_DisplayMeshGetCentroidPoints(m, &centroids);
    EXPECT_EQ(centroids.count, 0);
    EXPECT_EQ(centroids.values, nullptr);
    cax_DisplayMesh_Delete(m);
    EXPECT_EQ(cax_DisplayMesh_Delete(nullptr), 0);
}

TEST(DisplayMesh, MeasuresAndQueries) {
    cax_DisplayMesh* m = Triangle(0.0, 2.0, FakeEntity(1));
    EXPECT_DOUBLE_EQ(cax_DisplayMesh_GetElementArea(m, 0), 2.0);
    EXPECT_DOUBLE_EQ(cax_DisplayMesh_GetArea(m), 2.0);
    EXPECT_EQ(cax_DisplayMesh_AreaGreaterThan(m, 1.9), 1);
    // The comparison is strict: an area equal to the limit does not exceed it.
    EXPECT_EQ(cax_DisplayMesh_AreaGreaterThan(m, 2.0), 0);
    EXPECT_EQ(cax_DisplayMesh_AreaGreaterThan(m, -1.0), 1);
    cax_Point c{};
    cax_DisplayMesh_GetElementCentroid(&c, m, 0);
    // The corner x values 0, 2 and 0 average to 2/3. The tolerance leaves room for single
    // precision, which misses 2/3 by about 2e-8.
    EXPECT_NEAR(c.x, 2.0 / 3.0, 1e-7);
    EXPECT_NEAR(c.y, 2.0 / 3.0, 1e-7);
    cax_Point a{}, b{}, d{};
    EXPECT_EQ(cax_DisplayMesh_GetElementInfo(m, 0, &a, &b, &d), 0);
    EXPECT_DOUBLE_EQ(b.x, 2.0);
    EXPECT_DOUBLE_EQ(d.y, 2.0);
    // These calls return 0 on success and 1 when the index is out of range.
    EXPECT_EQ(cax_DisplayMesh_GetElementInfo(m, 1, &a, &b, &d), 1);  // no element 1
    EXPECT_DOUBLE_EQ(cax_DisplayMesh_GetElementArea(m, -1), 0.0);

    cax_PointArray centroids{};
    cax_DisplayMeshGetCentroidPoints(m, &centroids);
    // The count is in doubles, not points: one element gives three coordinates.
    ASSERT_EQ(centroids.count, 3);
    EXPECT_NEAR(centroids.values[0], c.x, 1e-12);
    cax_ClearPointArray(&centroids);

    // Interior means absent from the edge records. The single record lists nodes 0 and 1, so node
    // 2 is the interior one even though it is a corner of the triangle.
    EXPECT_FALSE(cax_DisplayMesh_IsNodeInterior(m, 0));
    EXPECT_FALSE(cax_DisplayMesh_IsNodeInterior(m, 1));
    EXPECT_TRUE(cax_DisplayMesh_IsNodeInterior(m, 2));
    EXPECT_EQ(cax_DisplayMesh_FindEdge(m, FakeEntity(1)), 0);
    EXPECT_EQ(cax_DisplayMesh_FindEdge(m, FakeEntity(2)), -1);

    // The bogus pointer shows that old contents are overwritten, not freed or read.
    cax_IntArray nodes{5, reinterpret_cast<int*>(1)};
    // A miss returns the number of edges, one past the last valid index, whereas FindEdge returns
    // -1. A hit returns the index, 0 below.
    EXPECT_EQ(cax_DisplayMesh_GetEdgeNodes(m, FakeEntity(2), &nodes), 1);  // the edge count
    EXPECT_EQ(nodes.count, 0);
    EXPECT_EQ(nodes.items, nullptr);
    EXPECT_EQ(cax_DisplayMesh_GetEdgeNodes(m, FakeEntity(1), &nodes), 0);
    ASSERT_EQ(nodes.count, 2);
    EXPECT_EQ(nodes.items[1], 1);

    // Out-of-range writes are refused and change nothing.
    const double p[3] = {9, 9, 9};
    EXPECT_EQ(cax_DisplayMesh_SetNode(m, 3, p, nullptr, nullptr), 1);
    EXPECT_EQ(cax_DisplayMesh_SetElement(m, 1, 0, 1, 2), 1);
    EXPECT_EQ(cax_DisplayMesh_SetEdgeData(m, 1, 3, nullptr), nullptr);
    // Component 3 is refused because a node's parameters have components 0 to 2.
    EXPECT_EQ(cax_DisplayMesh_MarkSingularNodes(m, 0.0, 3, 0.1), 1);
    cax_DisplayMesh_Delete(m);
}

TEST(DisplayMesh, EditsGrowAndReorganise) {
    cax_DisplayMesh* m = Triangle(0.0, 1.0, FakeEntity(1));
    const double p[3] = {5, 6, 7};
    ASSERT_EQ(cax_DisplayMesh_AddNode(m, p, nullptr, nullptr), 0);
    ASSERT_EQ(m->nodeCount, 4);
    // Coordinates are stored three per node, so node 3 starts at index 9, and index 11 below is
    // the z of its normal. The null normal is stored as zeros.
    EXPECT_FLOAT_EQ(m->positions[9], 5.0f);
    EXPECT_FLOAT_EQ(m->positions[3], 1.0f);  // old nodes kept
    EXPECT_FLOAT_EQ(m->normals[11], 0.0f);
    EXPECT_EQ(m->nodeFlags[3], 0);

    // Singular nodes: parameter component 1 equals 10 * i.
    cax_DisplayMesh_MarkSingularNodes(m, 10.0, 1, 0.5);
    EXPECT_EQ(m->hasSingular, 1);
    EXPECT_EQ(m->nodeFlags[0], 0);
    EXPECT_EQ(m->nodeFlags[1], 1);
    EXPECT_EQ(m->nodeFlags[2], 0);

    // A second edge record, then the first appended to it.
    cax_DisplayMesh_InitEdgeData(m, 2);  // fresh (empty) records
    int* l0 = cax_DisplayMesh_SetEdgeData(m, 0, 2, FakeEntity(1));
    l0[0] = 0;
    l0[1] = 1;
    int* l1 = cax_DisplayMesh_SetEdgeData(m, 1, 1, FakeEntity(2));
    l1[0] = 3;
    // The first index is the source and the second the target: {3} followed by {0, 1} gives {3, 0,
    // 1}.
    ASSERT_EQ(cax_DisplayMesh_AddEdgeNodes(m, 0, 1), 0);
    ASSERT_EQ(m->edgeNodeCounts[1], 3);
    EXPECT_EQ(m->edgeNodes[1][0], 3);
    EXPECT_EQ(m->edgeNodes[1][1], 0);
    EXPECT_EQ(m->edgeNodes[1][2], 1);
    EXPECT_EQ(m->edgeNodeCounts[0], 2);  // source unchanged

    // Coedge reset: only as many items as edge records are taken.
    ENTITY* items[3] = {FakeEntity(7), FakeEntity(8), FakeEntity(9)};
    cax_ENTITY_LIST list{items, 3};
    cax_DisplayMesh_ResetCoedges(m, &list);
    EXPECT_EQ(m->edgeEntities[0], FakeEntity(7));
    EXPECT_EQ(m->edgeEntities[1], FakeEntity(8));
    cax_DisplayMesh_Delete(m);
}

TEST(DisplayMesh, MergeKeepsEveryNodeAndElementOnce) {
    cax_DisplayMesh* a = Triangle(0.0, 1.0, FakeEntity(1));
    cax_DisplayMesh* b = Triangle(5.0, 1.0, FakeEntity(2));
    b->common = 0;
    b->refPointSet = 1;
    b->refPoint = cax_Point{1, 2, 3};
    b->hasSingular = 1;
    // The null entry must be skipped without shifting the numbering of the mesh after it.
    void* items[3] = {a, nullptr, b};
    cax_VoidArray list{3, items};
    cax_DisplayMesh* m = cax_DisplayMesh_AddMeshes(&list);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->nodeCount, 6);
    EXPECT_EQ(m->elementCount, 2);
    EXPECT_EQ(m->edgeCount, 2);
    // Node numbers of the second mesh move up by the three nodes before it, so its element {0, 1,
    // 2} becomes {3, 4, 5}. Its edge nodes shift the same way.
    EXPECT_EQ(m->elements[3], 3);
    EXPECT_EQ(m->elements[4], 4);
    EXPECT_EQ(m->elements[5], 5);
    EXPECT_FLOAT_EQ(m->positions[9], 5.0f);
    EXPECT_EQ(m->edgeNodes[1][0], 3);
    EXPECT_EQ(m->edgeNodes[1][1], 4);
    EXPECT_EQ(m->edgeEntities[1], FakeEntity(2));
    // One input with common at 0 clears the flag in the result, while one input with hasSingular
    // set is enough to set it. The reference point comes from b, as a has none.
    EXPECT_EQ(m->common, 0);
    EXPECT_EQ(m->hasSingular, 1);
    EXPECT_EQ(m->refPointSet, 1);
    EXPECT_DOUBLE_EQ(m->refPoint.z, 3.0);
    EXPECT_DOUBLE_EQ(cax_DisplayMesh_GetArea(m), 1.0);
    EXPECT_EQ(m->nativeKinds, nullptr);
    // The inputs are untouched and independent of the result.
    EXPECT_EQ(b->elements[0], 0);
    cax_DisplayMesh_Delete(a);
    cax_DisplayMesh_Delete(b);
    // Read after both inputs are gone, so a node list shared with them would be freed memory by
    // now.
    EXPECT_EQ(m->edgeNodes[0][1], 1);
    cax_DisplayMesh_Delete(m);

    cax_VoidArray empty{0, nullptr};
    // An empty list still yields a mesh, not null, and it has to be deleted too.
    cax_DisplayMesh* none = cax_DisplayMesh_AddMeshes(&empty);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->nodeCount, 0);
    EXPECT_EQ(none->common, 1);
    cax_DisplayMesh_Delete(none);
}

TEST(DisplayMesh, CopyIsDeepAndOptionallyKeepsEntities) {
    cax_DisplayMesh* a = Triangle(0.0, 1.0, FakeEntity(1));
    a->initReal = 4.5;
    cax_DisplayMesh* with = cax_DisplayMesh_Copy(a, 1);
    cax_DisplayMesh* without = cax_DisplayMesh_Copy(a, 0);
    EXPECT_EQ(with->edgeEntities[0], FakeEntity(1));
    EXPECT_EQ(without->edgeEntities[0], nullptr);
    EXPECT_DOUBLE_EQ(with->initReal, 4.5);
    EXPECT_NE(with->positions, a->positions);
    EXPECT_NE(with->edgeNodes[0], a->edgeNodes[0]);
    // Changing the source after copying shows that the copy has its own positions.
    a->positions[0] = 99.0f;
    EXPECT_FLOAT_EQ(with->positions[0], 0.0f);
    EXPECT_EQ(without->edgeNodes[0][1], 1);
    cax_DisplayMesh_Delete(a);
    cax_DisplayMesh_Delete(with);
    cax_DisplayMesh_Delete(without);
    EXPECT_EQ(cax_DisplayMesh_Copy(nullptr, 1), nullptr);
}

TEST(Mesh, NativeNodes) {
    cax_Mesh* m = NewMesh();
    cax_Mesh_Init(m, 2, 1, 0, 42);
    int kind = 0;
    // A non-null start value proves that the call writes null for a node without an entity.
    void* entity = reinterpret_cast<void*>(1);
    double param = 0.0;
    ASSERT_EQ(cax_Mesh_GetNativeNode(m, 1, nullptr, nullptr, nullptr, &kind, &entity, &param), 0);
    EXPECT_EQ(kind, 3);
    EXPECT_EQ(entity, nullptr);
    // A node never set reads -1000, while one set with kind 2 reads -1e8 further down, so the two
    // cases stay distinguishable.
    EXPECT_DOUBLE_EQ(param, -1000.0);

    const double p[3] = {1, 2, 3};
    const double t = 0.25;
    cax_Mesh_SetNativeNode(m, 0, p, nullptr, nullptr, 1, FakeEntity(3), &t);
    // The parameter is passed but not kept for this kind.
    cax_Mesh_SetNativeNode(m, 1, p, nullptr, nullptr, 2, FakeEntity(4), &t);  // kind 2: no parameter
    double pos[3], nrm[3] = {7, 7, 7};
    cax_Mesh_GetNativeNode(m, 0, pos, nrm, nullptr, &kind, &entity, &param);
    EXPECT_DOUBLE_EQ(pos[2], 3.0);
    EXPECT_DOUBLE_EQ(nrm[0], 0.0);
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(entity, FakeEntity(3));
    EXPECT_DOUBLE_EQ(param, 0.25);
    cax_Mesh_GetNativeNode(m, 1, nullptr, nullptr, nullptr, &kind, &entity, &param);
    EXPECT_EQ(kind, 2);
    EXPECT_DOUBLE_EQ(param, -1e8);

    cax_Mesh_SetElement(m, 0, 0, 1, 1);
    // Corner 2 changes from node 1 to node 0, turning {0, 1, 1} into {0, 1, 0}. Corner 3 is
    // refused next, as a triangle has corners 0 to 2.
    cax_Mesh_SetNodeIdAtElemIdIndex(m, 0, 2, 0);
    EXPECT_EQ(cax_Mesh_SetNodeIdAtElemIdIndex(m, 0, 3, 0), 1);
    int a = -1, b = -1, c = -1;
    cax_Mesh_GetElementIds(m, 0, &a, &b, &c);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(c, 0);
    double q[3];
    EXPECT_EQ(cax_Mesh_GetNode(m, 1, q), 0);
    EXPECT_DOUBLE_EQ(q[1], 2.0);
    EXPECT_EQ(cax_Mesh_GetNode(m, 2, q), 1);

    // A node added to a cax_Mesh gets native defaults.
    cax_DisplayMesh_AddNode(m, p, nullptr, nullptr);
    cax_Mesh_GetNativeNode(m, 2, nullptr, nullptr, nullptr, &kind, &entity, &param);
    EXPECT_EQ(kind, 3);
    EXPECT_DOUBLE_EQ(param, -1000.0);

    cax_Mesh* copy = cax_Mesh_Copy(m, 1);
    ASSERT_NE(copy->nativeKinds, nullptr);
    EXPECT_NE(copy->nativeKinds, m->nativeKinds);
    EXPECT_EQ(copy->nativeEntities[0], FakeEntity(3));
    // The plain copy drops the native arrays even though its source has them.
    cax_DisplayMesh* plain = cax_DisplayMesh_Copy(m, 1);
    EXPECT_EQ(plain->nativeKinds, nullptr);

    // Merge: native values follow their nodes; a plain mesh's nodes keep the defaults.
    cax_DisplayMesh* other = Triangle(0.0, 1.0, nullptr);
    // The plain mesh comes first, so node 0 of m becomes node 3 of the result and node 1 becomes
    // node 4. The element {0, 1, 0} becomes {3, 4, 3}.
    void* items[2] = {other, m};
    cax_VoidArray list{2, items};
    cax_Mesh* merged = cax_Mesh_AddMeshes(&list);
    ASSERT_EQ(merged->nodeCount, 6);
    EXPECT_EQ(merged->nativeKinds[0], 3);
    EXPECT_EQ(merged->nativeKinds[3], 1);
    EXPECT_EQ(merged->nativeEntities[4], FakeEntity(4));
    EXPECT_DOUBLE_EQ(merged->nativeParams[3], 0.25);
    EXPECT_EQ(merged->elements[3], 3);
    EXPECT_EQ(merged->elements[4], 4);

    cax_Mesh_Delete(merged);
    cax_DisplayMesh_Delete(other);
    cax_DisplayMesh_Delete(plain);
    cax_Mesh_Delete(copy);
    cax_Mesh_Delete(m);
}

TEST(DisplayMesh, NoLeaks) {
    const long before = mem_LiveBlockCount();
    {
        cax_DisplayMesh* a = Triangle(0.0, 1.0, FakeEntity(1), true);
        cax_DisplayMesh* b = Triangle(1.0, 1.0, FakeEntity(2));
        const double p[3] = {0, 0, 0};
        cax_DisplayMesh_AddNode(a, p, p, p);
        // Source and target are the same record, so the old list must outlive the copying from it.
        cax_DisplayMesh_AddEdgeNodes(a, 0, 0);
        void* items[2] = {a, b};
        cax_VoidArray list{2, items};
        // The inputs stay alive across both merges, since a merge does not take ownership of them.
        cax_DisplayMesh_Delete(cax_Mesh_AddMeshes(&list));
        cax_DisplayMesh_Delete(cax_DisplayMesh_AddMeshes(&list));
        cax_DisplayMesh_Delete(cax_Mesh_Copy(a, 1));
        cax_PointArray c{};
        cax_DisplayMeshGetCentroidPoints(b, &c);
        cax_ClearPointArray(&c);
        cax_DisplayMesh_Delete(a);
        cax_DisplayMesh_Delete(b);
    }
    EXPECT_EQ(mem_LiveBlockCount(), before);
}

}  // namespace

}  // namespace CAE_TEST_FILE
