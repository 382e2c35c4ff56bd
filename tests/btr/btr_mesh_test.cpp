/*
 * Checks the triangle mesh from its slot arrays up to its conversion from a display mesh. Nodes
 * and elements are named by slot, so the tests watch that deleting, replacing and growing keep the
 * other slots in place and that ownership passes as expected. Small triangles with known sides
 * check the geometry, and the text written by Debug is captured to check how slots and node types
 * are reported.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "app/mem/mem_Alloc.h"
#include "btr/impl/btr_Mesh.h"
#include "cae/impl/CAE_Module.h"
#include "cax/impl/cax_DisplayMesh.h"
#include "gml/debug_capture.h"

namespace CAE_TEST_FILE {

namespace {

// Five nodes on a line and two triangles over the first four.
std::unique_ptr<btr_Mesh> FiveNodes() {
    auto mesh = std::make_unique<btr_Mesh>(0, 0);
    // The y coordinate alternates between 0 and 1, so triangle 0, 1, 2 has the corners (0, 0), (1,
    // 1) and (2, 0). Node 4 belongs to neither triangle.
    for (int i = 0; i < 5; ++i) mesh->AddNode(new btr_Node(i, i % 2, 0));
    mesh->AddElement(new btr_Element(0, 1, 2));
    mesh->AddElement(new btr_Element(1, 3, 2));
    return mesh;
}

// A right triangle with legs 3 (along x) and 4 (along y).
std::unique_ptr<btr_Mesh> RightTriangle() {
    auto mesh = std::make_unique<btr_Mesh>();
    mesh->AddNode(new btr_Node(0, 0, 0));
    mesh->AddNode(new btr_Node(3, 0, 0));
    mesh->AddNode(new btr_Node(0, 4, 0));
    mesh->AddElement(new btr_Element(0, 1, 2));
    return mesh;
}

// The display mesh comes from mem_Malloc and has arrays of its own, so it is freed through
// cax_Mesh_Delete and not by delete.
struct DisplayMeshDeleter {
    void operator()(cax_Mesh* m) const { cax_Mesh_Delete(m); }
};
using DisplayMeshPtr = std::unique_ptr<cax_Mesh, DisplayMeshDeleter>;

}  // namespace

// A slot number is a node's identity for the elements, so it has to survive growth, deletion and
// refilling. The count of nodes and the length of the array are therefore separate numbers.
TEST(BtrMesh, SlotsNeverRenumber) {
    btr_Mesh empty(0, 0);
    // A requested capacity of 0 is raised to 5, while the default constructor below starts with
    // 100.
    EXPECT_EQ(empty.NodeCapacity(), 5);
    EXPECT_EQ(empty.ElementCapacity(), 5);
    EXPECT_EQ(empty.NumNodes(), 0);
    EXPECT_EQ(empty.NumElements(), 0);
    EXPECT_TRUE(empty.MeshComplete());
    btr_Mesh byDefault;
    EXPECT_EQ(byDefault.NodeCapacity(), 100);

    auto mesh = std::make_unique<btr_Mesh>(0, 0);
    for (int i = 0; i < 3; ++i) mesh->AddNode(new btr_Node(i, 0, 0));
    auto* fourth = new btr_Node(3, 0, 0);
    EXPECT_TRUE(mesh->AddNode(3, fourth));  // i == length appends
    EXPECT_EQ(mesh->Node(3), fourth);
    // One node serves both refusals: a refused node stays with the caller, who deletes it once at
    // the end. Slot 1 is occupied, and slot 9 lies past the length of 4, where only slot 4 itself
    // would append.
    auto* refused = new btr_Node();
    EXPECT_FALSE(mesh->AddNode(1, refused));  // occupied
    EXPECT_EQ(mesh->NumNodes(), 4);
    EXPECT_FALSE(mesh->AddNode(9, refused));  // beyond the array
    delete refused;
    // Growth past the initial capacity of 5 keeps every slot.
    for (int i = 4; i < 40; ++i) mesh->AddNode(new btr_Node(i, 0, 0));
    for (int i = 0; i < 40; ++i) EXPECT_EQ(mesh->Node(i)->Coord().X(), i);

    mesh = FiveNodes();
    // Deleting leaves a hole: the count drops to 4, the length stays 5 and slot 2 reads as null.
    mesh->DeleteNode(2);
    EXPECT_EQ(mesh->NumNodes(), 4);
    EXPECT_EQ(mesh->NodeArrayLength(), 5);
    EXPECT_EQ(mesh->Node(2), nullptr);
    mesh->DeleteNode(2);  // an empty slot is left alone
    EXPECT_EQ(mesh->NumNodes(), 4);
    {
        DebugCapture capture;
        // The hole is left out of the listing, but the totals line still shows the difference
        // between count and length.
        mesh->Debug();
        const std::string text = capture.Text();
        EXPECT_NE(text.find("Node 1\t"), std::string::npos);
        EXPECT_EQ(text.find("Node 2\t"), std::string::npos);
        EXPECT_NE(text.find("No. of nodes = 4\t\tNode array length = 5"), std::string::npos);
    }
    // The empty slot can be filled again.
    EXPECT_TRUE(mesh->AddNode(2, new btr_Node(7, 7, 7)));
    EXPECT_EQ(mesh->NumNodes(), 5);

    auto* outside = new btr_Node(9, 9, 9);
    // Fetched before the replacement, because the mesh no longer gives access to the old node
    // afterwards.
    btr_Node* old = mesh->Node(4);
    EXPECT_TRUE(mesh->ReplaceNode(4, outside));
    EXPECT_EQ(mesh->NumNodes(), 5);
    EXPECT_EQ(mesh->Node(4), outside);
    EXPECT_EQ(old->Coord().X(), 4);  // not deleted: the caller owns it now
    delete old;
    // Replacing needs an occupied slot; an empty one is filled with AddNode. The refused node
    // stays with the caller.
    mesh->DeleteNode(3);
    auto* stray = new btr_Node();
    EXPECT_FALSE(mesh->ReplaceNode(3, stray));
    delete stray;
}

// Elements follow the same rules as nodes: an empty slot refuses a replacement, and a replaced
// element passes to the caller.
TEST(BtrMesh, ReplaceElementOnEmptySlotIsRefused) {
    auto mesh = FiveNodes();
    mesh->DeleteElement(1);
    auto* element = new btr_Element(0, 1, 2);
    EXPECT_FALSE(mesh->ReplaceElement(1, element));
    delete element;
    btr_Element* old = mesh->Element(0);
    auto* replacement = new btr_Element(2, 1, 0);
    EXPECT_TRUE(mesh->ReplaceElement(0, replacement));
    // Two elements less the deleted one leave 1, and the replacement does not change that. Its
    // nodes run 2, 1, 0, so position 0 now gives 2.
    EXPECT_EQ(mesh->NumElements(), 1);
    EXPECT_EQ(mesh->NodeId(0, 0), 2);
    delete old;
}

TEST(BtrMesh, ReplacingANodeByNullEmptiesItsSlot) {
    // The count stays the number of occupied slots, so that filling the slot again counts once.
    btr_Mesh mesh;
    for (int i = 0; i < 3; ++i) mesh.AddNode(new btr_Node(i, 0, 0));
    btr_Node* old = mesh.Node(1);
    EXPECT_TRUE(mesh.ReplaceNode(1, nullptr));
    delete old;
    EXPECT_EQ(mesh.NumNodes(), 2);
    // The slot is already empty, so a second null is refused and the count is not lowered twice.
    EXPECT_FALSE(mesh.ReplaceNode(1, nullptr));
    EXPECT_TRUE(mesh.AddNode(1, new btr_Node(5, 5, 5)));
    EXPECT_EQ(mesh.NumNodes(), 3);
}

TEST(BtrMesh, ElementGeometry) {
    auto mesh = RightTriangle();
    // Angles are taken at the node of the given position: the right angle at (0, 0), then those at
    // (3, 0) and (0, 4).
    EXPECT_NEAR(mesh->ElementAngle(0, 0), std::numbers::pi / 2, 1e-12);
    EXPECT_NEAR(mesh->ElementAngle(0, 1), std::atan2(4.0, 3.0), 1e-12);
    EXPECT_NEAR(mesh->ElementAngle(0, 2), std::atan2(3.0, 4.0), 1e-12);
    // Side i runs from position i to the next one, and side 2 closes the triangle back to position
    // 0. The average is (3 + 5 + 4) / 3 = 4.
    EXPECT_DOUBLE_EQ(mesh->SideLength(0, 0), 3.0);
    EXPECT_DOUBLE_EQ(mesh->SideLength(0, 1), 5.0);
    EXPECT_DOUBLE_EQ(mesh->SideLength(0, 2), 4.0);
    EXPECT_DOUBLE_EQ(mesh->AverageSideLength(0), 4.0);
    double h = -1;
    // The height is dropped from the given position onto the opposite side, which is twice the
    // area over that side's length. Twice the area is 12, so position 0 gives 12 / 5 and position
    // 1 gives 12 / 4 = 3.
    EXPECT_TRUE(mesh->ElementHeight(0, 0, h));
    EXPECT_NEAR(h, 12.0 / 5.0, 1e-12);
    EXPECT_TRUE(mesh->ElementHeight(0, 1, h));
    EXPECT_NEAR(h, 3.0, 1e-12);
    // The nodes run counter-clockwise seen from +z, so the normal points to +z.
    const gsl_Vector n = mesh->UnitNormal(0);
    EXPECT_NEAR(n.GetZ(), 1.0, 1e-12);

    // The side opposite position 0 collapses: no height, h untouched.
    btr_Mesh flat;
    flat.AddNode(new btr_Node(0, 0, 0));
    flat.AddNode(new btr_Node(1, 1, 0));
    flat.AddNode(new btr_Node(1, 1, 0));
    flat.AddElement(new btr_Element(0, 1, 2));
    h = 42;
    EXPECT_FALSE(flat.ElementHeight(0, 0, h));
    EXPECT_EQ(h, 42);
    // From position 1 the opposite side joins (1, 1) and (0, 0) and has a length, so a height
    // exists although the triangle has no area.
    EXPECT_TRUE(flat.ElementHeight(0, 1, h));
}

TEST(BtrMesh, ProjectPointOntoElement) {
    auto mesh = RightTriangle();
    const gsl_Point p(1, 1, 7);
    double dist = -1;
    // Element -1 means no projection: the result is a new copy of the point at distance 0. In both
    // cases the caller owns the returned point.
    std::unique_ptr<gsl_Point> copy(mesh->ProjectPointOntoElement(&p, -1, dist));
    EXPECT_EQ(dist, 0.0);
    EXPECT_NE(copy.get(), &p);
    EXPECT_EQ(copy->Z(), 7.0);
    // The distance is unsigned, so points 2 above and 2 below the plane both give 2.
    for (double z : {2.0, -2.0}) {
        const gsl_Point q(10, -3, z);  // outside the triangle: the plane is not clamped
        std::unique_ptr<gsl_Point> foot(mesh->ProjectPointOntoElement(&q, 0, dist));
        EXPECT_NEAR(dist, 2.0, 1e-12);
        EXPECT_NEAR(foot->X(), 10.0, 1e-12);
        EXPECT_NEAR(foot->Y(), -3.0, 1e-12);
        EXPECT_NEAR(foot->Z(), 0.0, 1e-12);
    }
}

TEST(BtrNativeNode, NormalsAndCopies) {
    const gsl_Vector five(0, 0, 5);
    // The vector serves twice: its address stands in for the parent geometry, which is compared
    // only as a pointer, and its value is the normal, scaled from length 5 to 1.
    btr_NativeNode node(gsl_Point(1, 2, 3), btr_FACE, &five, -1e8, &five);
    ASSERT_NE(node.SurfaceNormal(), nullptr);
    EXPECT_DOUBLE_EQ(node.SurfaceNormal()->StoredZ(), 1.0);
    node.CreateSurfaceNormal(five);  // overwritten as it stands
    EXPECT_DOUBLE_EQ(node.SurfaceNormal()->StoredZ(), 5.0);
    btr_NativeNode bare(gsl_Point(), btr_EDGE, nullptr, 0.5, nullptr);
    EXPECT_EQ(bare.SurfaceNormal(), nullptr);
    bare.CreateSurfaceNormal(five);  // new: made a unit vector
    EXPECT_DOUBLE_EQ(bare.SurfaceNormal()->StoredZ(), 1.0);
    // A zero vector cannot be made a unit vector, yet the node still keeps it. That differs from a
    // null argument, which leaves the node without a normal.
    const gsl_Vector zero(0, 0, 0);
    btr_NativeNode flat(gsl_Point(), btr_FACE, nullptr, 0, &zero);
    ASSERT_NE(flat.SurfaceNormal(), nullptr);
    EXPECT_EQ(flat.SurfaceNormal()->Length(), 0.0);

    // The copy shares the parent pointer but gets its own normal, with the length of 5 that was
    // set above and not scaled again.
    btr_NativeNode copy(&node);
    EXPECT_EQ(copy.ParentType(), btr_FACE);
    EXPECT_EQ(copy.ParentGeom(), &five);
    EXPECT_EQ(copy.CurveParam(), -1e8);
    ASSERT_NE(copy.SurfaceNormal(), nullptr);
    EXPECT_NE(copy.SurfaceNormal(), node.SurfaceNormal());
    EXPECT_DOUBLE_EQ(copy.SurfaceNormal()->StoredZ(), 5.0);
    EXPECT_EQ(copy.Coord().Y(), 2.0);
    EXPECT_TRUE(copy.IsNative());
    btr_Node plain(1, 2, 3);
    EXPECT_FALSE(plain.IsNative());
    EXPECT_EQ(plain.ParentType(), btr_UNKNOWN);
    btr_Element e(4, 5, 4);
    // Node 4 occurs twice and the first position is returned; a node the element lacks gives -1. A
    // default element has -1 for its nodes.
    EXPECT_EQ(e.GetIndex(4), 0);
    EXPECT_EQ(e.GetIndex(6), -1);
    EXPECT_EQ(btr_Element().ElemNode(2), -1);
}

TEST(BtrMesh, FromDisplayMesh) {
    auto* raw = static_cast<cax_Mesh*>(mem_Malloc(sizeof(cax_Mesh)));
    cax_Mesh_Init(raw, 5, 2, 0);
    // Takes over after cax_Mesh_Init, so the deleter never meets an uninitialised mesh. It keeps
    // ownership throughout, as the btr_Mesh below is built from the raw pointer without taking it.
    DisplayMeshPtr dm(raw);
    const double p0[3] = {0, 0, 0}, p1[3] = {1, 0, 0}, p2[3] = {0, 1, 0}, p3[3] = {1, 1, 0}, p4[3] = {2, 2, 2};
    const double up[3] = {0, 0, 3}, zero[3] = {0, 0, 0};
    const double t = 0.25;
    // Only the addresses matter: they stand for the parent entities and are compared later.
    int vertexTag = 0, edgeTag = 0, faceTag = 0;
    // The number after the null argument is the node's kind: 0 vertex, 1 edge, 2 face. The 7 given
    // to node 3 is outside these and has to come out as an unknown parent, still on a native node.
    cax_Mesh_SetNativeNode(raw, 0, p0, up, nullptr, 0, &vertexTag, nullptr);
    cax_Mesh_SetNativeNode(raw, 1, p1, up, nullptr, 1, &edgeTag, &t);
    cax_Mesh_SetNativeNode(raw, 2, p2, zero, nullptr, 2, &faceTag, nullptr);
    cax_Mesh_SetNativeNode(raw, 3, p3, up, nullptr, 7, nullptr, nullptr);
    cax_DisplayMesh_SetNode(raw, 4, p4, nullptr, nullptr);  // kind stays 3
    cax_Mesh_SetElement(raw, 0, 0, 1, 2);
    cax_Mesh_SetElement(raw, 1, 2, 1, 3);
    // This flag becomes MeshComplete, so the mesh built below reports itself incomplete.
    raw->common = 0;

    btr_Mesh mesh(raw);
    EXPECT_FALSE(mesh.MeshComplete());
    ASSERT_EQ(mesh.NumNodes(), 5);
    ASSERT_EQ(mesh.NumElements(), 2);
    EXPECT_EQ(mesh.NodeCapacity(), 5);
    EXPECT_EQ(mesh.NodeId(1, 2), 3);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(mesh.Node(i)->IsNative()) << i;
    EXPECT_FALSE(mesh.Node(4)->IsNative());
    EXPECT_EQ(mesh.Node(4)->Coord().Z(), 2.0);
    EXPECT_EQ(mesh.Node(3)->Coord().X(), 1.0);
    // The downcasts rely on the IsNative checks above; node 4 is a plain btr_Node and must not be
    // cast this way.
    auto* v = static_cast<btr_NativeNode*>(mesh.Node(0));
    EXPECT_EQ(v->ParentType(), btr_VERTEX);
    EXPECT_EQ(v->ParentGeom(), &vertexTag);
    ASSERT_NE(v->SurfaceNormal(), nullptr);
    EXPECT_DOUBLE_EQ(v->SurfaceNormal()->StoredZ(), 1.0);
    auto* e = static_cast<btr_NativeNode*>(mesh.Node(1));
    EXPECT_EQ(e->ParentType(), btr_EDGE);
    EXPECT_EQ(e->CurveParam(), 0.25);
    auto* f = static_cast<btr_NativeNode*>(mesh.Node(2));
    EXPECT_EQ(f->ParentType(), btr_FACE);
    EXPECT_EQ(f->SurfaceNormal(), nullptr);  // zero normal: none
    // No parameter was passed for this node, and -1e8 is what it then holds.
    EXPECT_EQ(f->CurveParam(), -1e8);
    EXPECT_EQ(mesh.Node(3)->ParentType(), btr_UNKNOWN);  // kind 7

    DebugCapture capture;
    mesh.Debug();
    const std::string text = capture.Text();
    // Each piece is searched for by itself, so the wording and tabs are fixed but the order is
    // not. The parameter is printed for the edge node, whose value was given.
    for (const char* line : {"\nStart of Mesh Data\n\n", "The mesh is incomplete!\n",
                             "No. of nodes = 5\t\tNode array length = 5\n",
                             "No. of elements = 2\t\tElement array length = 2\n\n",
                             "Node 0\t\t0\t\t0\t\t0\t\tVertex\n", "Node 1\t\t1\t\t0\t\t0\t\tEdge  param = 0.25\n",
                             "Node 2\t\t0\t\t1\t\t0\t\tFace\n", "Node 3\t\t1\t\t1\t\t0\t\tUnknown Type\n",
                             "Element 1\t2\t1\t3\n", "\nEnd of Mesh Data\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
}

// Two starts leave the counter at 1, and it returns to 0 at the second finish, so starts and
// finishes have to be paired.
TEST(BtrModule, CountersOnly) {
    int counter = 0;
    btr_initialize(counter);
    btr_initialize(counter);
    EXPECT_EQ(counter, 1);
    btr_finalize(counter);
    EXPECT_EQ(counter, 1);
    btr_finalize(counter);
    EXPECT_EQ(counter, 0);
}

}  // namespace CAE_TEST_FILE
