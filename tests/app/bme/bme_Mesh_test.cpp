/*
 * Exercises the mesh data model, mostly on a tiny mesh of two quadrilaterals and a triangle:
 * numbering, neighbour queries, bit lists, shared data, renumbering and storage. Elements are
 * numbered through the classes in order, so the quadrilaterals are 0 and 1 and the triangle is 2.
 * Changes go through the accessors ending in ToModify, which detach data shared with a copy. The
 * inverse connectivity is derived from the elements, is lost when they change and is built again
 * on request. Input that breaks a rule is expected to throw and, where checked, to leave the data
 * as it was.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/bas/bas_Mdb.h"
#include "app/bme/bme_FEMConnect.h"
#include "app/bme/bme_FEMList.h"
#include "app/bme/bme_Mesh.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/dbm/dbm_DatabaseException.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/gsl/gsl_Vector.h"
#include "app/mem/mem_Alloc.h"
#include "app/nex/nex_AssertException.h"
#include "app/uti/uti_CoordCont3D.h"

namespace CAE_TEST_FILE {

namespace {

// Two unit quadrilaterals side by side (nodes 0..5) sharing the edge 1-4, plus a triangle class.
//   3---4---5
//   |   |   |
//   0---1---2
std::unique_ptr<bme_Mesh> TwoQuadsAndTriangle() {
    // Seven nodes of three coordinates each, 21 floats. Node 6 at (3,0,0) belongs to the triangle
    // (2,6,5) alone, which meets the second quadrilateral along 2-5.
    const float xyz[] = {0, 0, 0, 1, 0, 0, 2, 0, 0, 0, 1, 0, 1, 1, 0, 2, 1, 0, 3, 0, 0};
    uti_CoordCont3D coords(xyz, 21, 3);
    bme_ElementClass* classes[2] = {
        bme_ElementClass::ConstructObject(2, "S4R", std::vector<int>{0, 1, 4, 3, 1, 2, 5, 4}.data()),
        bme_ElementClass::ConstructObject(1, "S3", std::vector<int>{2, 6, 5}.data()),
    };
    // The first 7 is the tag and the second is the node count.
    return std::make_unique<bme_Mesh>(7u, 7u, coords, 2u, classes, bme_MESH_ORPHAN, 3u, nullptr);
}

TEST(BmeMesh, BuildsNumberedClasses) {
    auto mesh = TwoQuadsAndTriangle();
    EXPECT_EQ(mesh->GetNumNodes(), 7u);
    EXPECT_EQ(mesh->GetNumElems(), 3u);
    EXPECT_EQ(mesh->Tag(), 7u);
    const bme_ElementData& ed = mesh->GetElementData();
    EXPECT_EQ(ed.GetClass(1)->GetFirstElemIndex(), 2u);
    unsigned c = 0, i = 0;
    // The first class holds elements 0 and 1, so element 2 is number 0 within class 1. Element 3
    // is one past the end and gives false.
    ASSERT_TRUE(ed.GetClassAndElemIndex(2, c, i));
    EXPECT_EQ(c, 1u);
    EXPECT_EQ(i, 0u);
    EXPECT_FALSE(ed.GetClassAndElemIndex(3, c, i));
    EXPECT_EQ(ed.GetElemConnectivity(1)[2], 5);
    // With no labels given, a label is the index plus one: element 2 has label 3, the next free
    // label is 4, and label 2 leads back to index 1. An unknown label gives -1.
    EXPECT_EQ(ed.GetElemLabel(2), 3);
    EXPECT_EQ(ed.GetNextAvailableLabel(), 4);
    EXPECT_EQ(mesh->GetMeshElemIndexFromLabel(2), 1);
    EXPECT_EQ(mesh->GetMeshElemIndexFromLabel(9), -1);
    EXPECT_THROW(ed.GetElemClass(3), nex_AssertException);
    gsl_Vector n;
    // The return value is a status, 0 when the normal was computed. The corners run
    // counter-clockwise in the xy plane, so the normal points along +z.
    ASSERT_EQ(mesh->ComputeFaceNorml(0, 1, 0, n), 0);
    EXPECT_NEAR(n.GetZ(), 1.0, 1e-12);
    EXPECT_EQ(mesh->ComputeFaceNorml(0, 2, 0, n), 1);
}

TEST(BmeMesh, RefusesElementsOutsideTheNodes) {
    const float xyz[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    uti_CoordCont3D coords(xyz, 9, 3);
    // With three nodes the valid indices are 0 to 2. The class accepts node 3 because it knows no
    // node count; the mesh constructor is the one that refuses it.
    bme_ElementClass* classes[1] = {bme_ElementClass::ConstructObject(1, "S3", std::vector<int>{0, 1, 3}.data())};
    EXPECT_THROW(bme_Mesh(0u, 3u, coords, 1u, classes, bme_MESH_ORPHAN, 3u, nullptr), nex_AssertException);
    EXPECT_THROW(bme_ElementClass::ConstructObject(1, "NOSUCH", std::vector<int>{0, 1, 2}.data()), nex_AssertException);
    // Eight floats do not divide into nodes of three coordinates.
    EXPECT_THROW(uti_CoordCont3D(xyz, 8, 3), nex_AssertException);
    // Node arrays handed over whole: whole nodes, and no labels or one per node.
    EXPECT_THROW(bme_NodeData(std::vector<float>(8, 0.0f), {}), nex_AssertException);
    EXPECT_THROW(bme_NodeData(std::vector<float>(xyz, xyz + 9), {5, 6}), nex_AssertException);
    const bme_NodeData taken(std::vector<float>(xyz, xyz + 9), {5, 6, 7});
    EXPECT_EQ(taken.GetNumNodes(), 3u);
    EXPECT_EQ(taken.NodeIndexFromLabel(7), 2);
    EXPECT_FLOAT_EQ(taken.Coord(2)[1], 1.0f);
}

TEST(BmeMesh, ConstructObjectTakesRows) {
    // The table and its rows are separate mem_Malloc blocks, one row per element, giving the lines
    // (0,1) and (1,2).
    int** rows = static_cast<int**>(mem_Malloc(2 * sizeof(int*)));
    for (int e = 0; e < 2; ++e) {
        rows[e] = static_cast<int*>(mem_Malloc(2 * sizeof(int)));
        rows[e][0] = e;
        rows[e][1] = e + 1;
    }
    std::unique_ptr<bme_ElementClass> c(bme_ElementClass::ConstructObject(2, "B31", rows));
    EXPECT_EQ(c->NumNodesPerElem(), 2u);
    EXPECT_EQ(c->GetElemConnectivity(1)[1], 2);
    ASSERT_NE(c->GetShape(), nullptr);
    EXPECT_EQ(c->GetShape()->Primitive(), shp_LINE2);
}

TEST(BmeMesh, SharedEdgeGivesTheNeighbourFaceEdge) {
    auto mesh = TwoQuadsAndTriangle();
    const bme_FEMConnect* connect = mesh->CreateInverseConnectivity();
    // Element 0 (0,1,4,3): edge 1 runs 1 -> 4; element 1 (1,2,5,4): edge 3 runs 4 -> 1.
    const auto found = connect->ElemFacesViaEdge(ElementFaceEdge(0u, 0u, 1u));
    // The neighbours run along the shared edge in opposite directions, so a match depends on the
    // two end nodes and not on their order. The edge asked about is left out of the result.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].Element(), 1u);
    EXPECT_EQ(found[0].Face(), 0u);
    EXPECT_EQ(found[0].Edge(), 3u);
    ElementFaceEdge out[8];
    const bme_ElementClass* classes[8];
    unsigned count = 0;
    connect->GetElemFacesViaEdge(ElementFaceEdge(1u, 0u, 3u), nullptr, count, out, classes);
    ASSERT_EQ(count, 1u);
    // Edge 1 of face 0 of element 0 has the code 0 * 32 + 0 * 4 + 1 = 1. The classes array runs
    // parallel to out and names the class of each hit.
    EXPECT_EQ(out[0].EdgeCode(), 1u);
    EXPECT_EQ(classes[0], mesh->GetElementData().GetClass(0));
    EXPECT_TRUE(connect->ElemFacesViaEdge(ElementFaceEdge(0u, 0u, 0u)).empty());  // free edge
    // Node 4 is in both quadrilaterals, at local positions 2 and 3.
    unsigned n = 0;
    const std::uint32_t* w = connect->NodeElems(4, n);
    ASSERT_EQ(n, 2u);
    EXPECT_EQ(bme_FEMConnect::WordElement(w[0]), 0u);
    EXPECT_EQ(bme_FEMConnect::WordLocalNode(w[0]), 2u);
    EXPECT_EQ(bme_FEMConnect::WordLocalNode(w[1]), 3u);
    EXPECT_EQ(connect->GetCapacity(), 2u);  // at most two elements at a node
}

TEST(BmeMesh, SolidEdgeQueriesIncludeTheElementsOtherFace) {
    const float xyz[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1};
    uti_CoordCont3D coords(xyz, 15, 3);
    bme_ElementClass* classes[1] = {
        bme_ElementClass::ConstructObject(2, "C3D4", std::vector<int>{0, 1, 2, 3, 1, 2, 3, 4}.data())};
    bme_Mesh mesh(0u, 5u, coords, 1u, classes, bme_MESH_ORPHAN, 3u, nullptr);
    // Edge 1-2 of element 0 (face 0 = (0,2,1): edge 1 runs 2 -> 1) lies on face 2 of element 0
    // and on two faces of element 1.
    const auto found = mesh.CreateInverseConnectivity()->ElemFacesViaEdge(ElementFaceEdge(0u, 0u, 1u));
    // A solid's edge also bounds a second face of the same element, which counts as a hit. Leaving
    // out the face asked about gives 1 + 2 = 3, whereas the shell edge above has a single hit.
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].Element(), 0u);
    EXPECT_EQ(found[0].Face(), 2u);
    // Face (1,2,3) is shared by both tetrahedra.
    const auto across = mesh.CreateInverseConnectivity()->ElementsViaFace(ElementFaceEdge(0u, 2u));
    ASSERT_EQ(across.size(), 1u);
    EXPECT_EQ(across[0].Element(), 1u);
}

TEST(BmeMesh, InvalidateDropsInverseConnectivityAndNextUseRebuilds) {
    auto mesh = TwoQuadsAndTriangle();
    const bme_FEMConnect* before = mesh->CreateInverseConnectivity();
    // A repeated request returns the table already built, so callers may ask each time.
    EXPECT_EQ(mesh->CreateInverseConnectivity(), before);
    EXPECT_TRUE(mesh->HasInverseConnectivity());
    // Reordering an element's nodes makes the table stale, and the mesh drops it. A caller has to
    // ask for the table again and not keep using the earlier pointer.
    mesh->GetElementDataToModify().GetClassToModify(0)->InvertElementConnectivity(0);
    EXPECT_FALSE(mesh->HasInverseConnectivity());
    mesh->InvalidateMeshData();
    const bme_FEMConnect* after = mesh->CreateInverseConnectivity();
    ASSERT_NE(after, nullptr);
    // The rebuilt table sees the inverted element (0,3,4,1): node 3 is now its local node 1.
    unsigned n = 0;
    const std::uint32_t* w = after->NodeElems(3, n);
    ASSERT_EQ(n, 1u);
    EXPECT_EQ(bme_FEMConnect::WordLocalNode(w[0]), 1u);
}

TEST(BmeMesh, ListAlgebraThroughNodesAndElements) {
    auto mesh = TwoQuadsAndTriangle();
    bme_FEMElemList elems(mesh.get());
    elems.SetAll();
    EXPECT_EQ(elems.Count(), 3u);
    bme_FEMNodeList nodes(mesh.get());
    nodes.Set(6);
    bme_FEMElemList e2 = elems;
    // Taking nodes from an element list removes the elements that use one of those nodes.
    e2 -= nodes;  // the triangle uses node 6
    EXPECT_EQ(e2.Count(), 2u);
    EXPECT_FALSE(e2.Test(2));
    bme_FEMNodeList all(mesh.get());
    all.SetAll();
    bme_FEMElemList first(mesh.get());
    first.Set(0);
    // The other way round, the nodes of the listed elements are removed, which leaves 2, 5 and 6.
    all -= first;  // removes 0, 1, 4, 3
    EXPECT_EQ(all.Count(), 3u);
    EXPECT_TRUE(all.Test(2) && all.Test(5) && all.Test(6));
    bme_FEMElemList fromNodes(mesh.get());
    // One listed node is enough to take an element: element 1 touches 2 and 5, the triangle uses
    // all three, and element 0 has none.
    fromNodes.SetFromNodeList(all);
    EXPECT_EQ(fromNodes.Count(), 2u);  // elements 1 and 2
    fromNodes |= first;
    EXPECT_EQ(fromNodes.Count(), 3u);
    std::vector<int> order;
    // The walk goes in ascending index order and ends on a negative value, so element 0 comes
    // first although it was added last.
    for (int e = fromNodes.First(); e >= 0; e = fromNodes.Next(e)) order.push_back(e);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    // Lists of another mesh or another kind do not combine.
    auto other = TwoQuadsAndTriangle();
    // The other mesh has the same sizes, so the refusal depends on which mesh a list belongs to
    // and not on its length.
    bme_FEMElemList foreign(other.get());
    EXPECT_THROW(fromNodes |= foreign, nex_AssertException);
    EXPECT_THROW(fromNodes.Set(3), nex_AssertException);
    // Unique edges of the two quadrilaterals: 7 (the shared edge once).
    bme_FEMElemList quads(mesh.get());
    quads.Set(0);
    quads.Set(1);
    bme_FEMEdgeList edges(mesh.get());
    edges.SetFromElemList(quads);
    // Two quadrilaterals have 2 * 4 = 8 edge codes, and the shared edge has two of them. The lower
    // code, 1, is kept and 1 * 32 + 3 = 35 is left out.
    EXPECT_EQ(edges.Count(), 7u);
    EXPECT_TRUE(edges.Test(1));    // element 0, edge 1 (the shared one)
    EXPECT_FALSE(edges.Test(35));  // element 1, edge 3: the same edge
    edges.SetNonUnique();  // adds the second quadrilateral's copy and the triangle's edge 2-5
    EXPECT_EQ(edges.Count(), 9u);
    edges.SetUnique();
    // The two extra copies go again, 9 - 2 = 7.
    EXPECT_EQ(edges.Count(), 7u);
    bme_FEMFaceList faces(mesh.get());
    faces.SetFromElemList(quads);
    // Each quadrilateral contributes one face, and together the two faces use nodes 0 to 5.
    EXPECT_EQ(faces.Count(), 2u);
    bme_FEMNodeList faceNodes(mesh.get());
    faceNodes.SetFromFaceList(faces);
    EXPECT_EQ(faceNodes.Count(), 6u);
    bme_FEMElemList dims(mesh.get());
    dims.SetAll();
    // None of the shell elements matches this choice of flags, so the list ends up empty.
    dims.FilterByDimension(false, false, false, true);
    EXPECT_TRUE(dims.IsEmpty());
}

TEST(BmeMesh, CopiesShareUntilWritten) {
    auto mesh = TwoQuadsAndTriangle();
    bme_Mesh copy(*mesh, 9u);
    // Equal addresses show that the copy holds the very same node data, while its tag is its own.
    EXPECT_EQ(&copy.GetNodeData(), &mesh->GetNodeData());
    EXPECT_EQ(copy.Tag(), 9u);
    // Asking for write access detaches the copy's node data before the change, so node 0 moves in
    // the copy and stays at the origin in the source.
    copy.GetNodeDataToModify().SetNodalCoord(0, 5, 5, 5);
    EXPECT_NE(&copy.GetNodeData(), &mesh->GetNodeData());
    EXPECT_EQ(mesh->GetNodeData().Coord(0)[0], 0.0f);
    EXPECT_EQ(copy.GetNodeData().Coord(0)[0], 5.0f);
    // Element classes are detached in the same way, so the new type name does not reach the source
    // mesh.
    copy.GetElementDataToModify().GetClassToModify(1)->SetElemType("STRI3");
    EXPECT_EQ(std::string(mesh->GetElementData().GetClass(1)->GetElemType().c_str()), "S3");
}

// A type name sets the shape it names, keeps the shape when the dictionary does not know it,
// and is refused, the class unchanged, when it names a shape of another node count.
TEST(BmeMesh, ATypeNameOfAnotherNodeCountIsRefused) {
    // The quadrilaterals' shape stays in every case: the names of known four-node shapes
    // name quadrilaterals too.
    const std::pair<const char*, const char*> kept[] = {{"S4", "S4"}, {"CPS4", "CPS4"}, {"NOSUCH4", "NOSUCH4"},
                                                        {"S3", "S4R"}, {"S8R", "S4R"}, {"C3D10", "S4R"}};
    for (const auto& [type, nameAfter] : kept) {
        SCOPED_TRACE(type);
        // A fresh mesh for each name makes every case start from S4R, whatever an earlier case
        // changed.
        auto mesh = TwoQuadsAndTriangle();
        bme_ElementClass* quads = mesh->GetElementDataToModify().GetClassToModify(0);
        // A pair with two different names is a refused case, and its second name is the S4R the
        // class started with.
        const bool refused = std::string(nameAfter) != type;
        if (refused) EXPECT_THROW(quads->SetElemType(type), nex_AssertException);
        else EXPECT_NO_THROW(quads->SetElemType(type));
        EXPECT_EQ(std::string(quads->GetElemType().c_str()), nameAfter);
        ASSERT_NE(quads->GetShape(), nullptr);
        EXPECT_EQ(quads->GetShape()->Primitive(), shp_QUAD4);
    }
    // A collapsed quadrilateral may be named as the triangle it degenerates to, keeping its
    // shape; a name of more nodes or another dimension is still refused.
    auto mesh = TwoQuadsAndTriangle();
    bme_ElementClass* quads = mesh->GetElementDataToModify().GetClassToModify(0);
    // This call changes the name alone: the class is called S3 but still has the four-node shape.
    // SetElemType refused the same name above.
    quads->SetDegenerateElemType("S3");
    EXPECT_EQ(std::string(quads->GetElemType().c_str()), "S3");
    EXPECT_EQ(quads->GetShape()->Primitive(), shp_QUAD4);
    EXPECT_THROW(quads->SetDegenerateElemType("S8R"), nex_AssertException);
    EXPECT_THROW(quads->SetDegenerateElemType("T3D2"), nex_AssertException);
    EXPECT_EQ(std::string(quads->GetElemType().c_str()), "S3");
}

TEST(BmeMesh, DeleteNodesAndRemoveElementsRenumber) {
    auto mesh = TwoQuadsAndTriangle();
    bme_FEMElemList gone(mesh.get());
    gone.Set(2);
    mesh->GetElementDataToModify().RemoveElements(gone);
    EXPECT_EQ(mesh->GetNumElems(), 2u);
    // The entry at an old node index is the new index, and -1 removes the node. Nodes 0, 1, 3 and
    // 4 therefore become 0, 1, 2 and 3.
    const int map[7] = {0, 1, -1, 2, 3, -1, -1};  // node 2, 5 and 6 go: the second quad uses 2 and 5
    EXPECT_THROW(mesh->GetElementDataToModify().UpdateConnectivity(map, 7), nex_AssertException);
    EXPECT_EQ(mesh->GetElementData().GetElemConnectivity(1)[1], 2);  // untouched
    gone.ClearAll();
    gone.Set(1);
    mesh->GetElementDataToModify().RemoveElements(gone);
    // The element using the removed nodes has to go first, or this call throws as it did above.
    // The same map then serves the connectivity and the nodes, which keeps both in step: element 0
    // changes from (0,1,4,3) to (0,1,3,2), and old node 4 at x = 1 becomes node 3.
    mesh->GetElementDataToModify().UpdateConnectivity(map, 7);
    mesh->GetNodeDataToModify().DeleteNodes(map);
    EXPECT_EQ(mesh->GetNumNodes(), 4u);
    EXPECT_EQ(mesh->GetElementData().GetElemConnectivity(0)[2], 3);
    EXPECT_EQ(mesh->GetNodeData().Coord(3)[0], 1.0f);
    // Old nodes 0 and 1 would both land on new index 0. Such a map is refused and all four nodes
    // stay.
    const int bad[4] = {0, 0, 1, 2};
    EXPECT_THROW(mesh->GetNodeDataToModify().DeleteNodes(bad), nex_AssertException);
    EXPECT_EQ(mesh->GetNumNodes(), 4u);
}

TEST(BmeMesh, SplitAndReplaceClasses) {
    auto mesh = TwoQuadsAndTriangle();
    bme_ElementData& ed = mesh->GetElementDataToModify();
    bme_ElemCtrlParams p;
    p.SetReal(4, 3.127);
    ed.GetClassToModify(0)->SetElemControlParams(p);
    bme_ElementClass *sel = nullptr, *unsel = nullptr;
    cow_List<bme_ElementClass*> all;
    // The indices count within the class, which has elements 0 and 1, so 5 is out of range.
    EXPECT_THROW(ed.GetClassToModify(0)->Split(cow_List<int>{5}, sel, unsel, all), nex_AssertException);
    // Split moves element 1 into sel and element 0 into unsel and leaves the old class empty. The
    // parts join the mesh data when ReplaceElemClasses puts them in the place of class 0.
    ed.GetClassToModify(0)->Split(cow_List<int>{1}, sel, unsel, all);
    ASSERT_EQ(all.Size(), 2);
    EXPECT_EQ(ed.GetClass(0)->GetNumElems(), 0u);
    EXPECT_EQ(sel->GetElemConnectivity(0)[0], 1);
    EXPECT_EQ(unsel->GetElemConnectivity(0)[0], 0);
    EXPECT_TRUE(sel->GetElemControlParams() == p);
    ed.ReplaceElemClasses({{0, {sel, unsel}}});
    EXPECT_EQ(ed.GetNumClasses(), 3u);
    EXPECT_EQ(ed.GetNumElems(), 3u);
    // The order of the replacement list sets the new numbering: the selected element, which begins
    // with node 1, is now element 0. The triangle class moves from position 1 to 2 and still
    // starts at element 2.
    EXPECT_EQ(ed.GetElemConnectivity(0)[0], 1);
    EXPECT_EQ(ed.GetClass(2)->GetFirstElemIndex(), 2u);
    // Three node numbers make one more triangle in class 2, so the mesh goes from 3 to 4 elements.
    ed.AddElements(2, cow_List<int>{5, 6, 2}, cow_List<int>{});
    EXPECT_EQ(ed.GetNumElems(), 4u);
}

TEST(BmeMesh, EncodingsRefuseWhatTheyCannotHold) {
    // Each element has room for 8 faces of 4 edges, 32 codes, so this one is 160 + 12 + 2 = 174.
    EXPECT_EQ(ElementFaceEdge(5u, 3u, 2u).EdgeCode(), 5u * 32 + 3 * 4 + 2);
    // These are the largest values that fit: 26 bits of element, 3 of face and 2 of edge, plus the
    // mark, fill a 32-bit word.
    const ElementFaceEdge r((1u << 26) - 1, 7u, 3u, true);
    EXPECT_EQ(r.Element(), (1u << 26) - 1);
    EXPECT_EQ(r.Face(), 7u);
    EXPECT_EQ(r.Edge(), 3u);
    EXPECT_TRUE(r.Mark());
    // One above a limit throws, since the value would otherwise spill into the neighbouring field.
    EXPECT_THROW(ElementFaceEdge(1u << 26, 0u, 0u), nex_AssertException);
    EXPECT_THROW(ElementFaceEdge(0u, 8u, 0u), nex_AssertException);
    EXPECT_THROW(bme_EncodedEdge(0u, 0u, 4u), nex_AssertException);
}

std::string TempPath(const std::string& stem) {
    // The process id keeps runs at the same time apart, and a file left over from an earlier run
    // is removed before use.
    const std::string p = ::testing::TempDir() + "cae_bme_" + std::to_string(::getpid()) + "_" + stem + ".mdb";
    std::filesystem::remove(p);
    return p;
}

TEST(BmeMesh, StoredRecordRoundTrips) {
    bme_Mesh::RegisterClasses();
    auto mesh = TwoQuadsAndTriangle();
    bme_ElementData& ed = mesh->GetElementDataToModify();
    // These labels differ from the default 1 and 2, so a reload that merely numbered the elements
    // afresh would fail the check for 102.
    const int labels[2] = {101, 102};
    ed.GetClassToModify(0)->SetLabels(labels, 2);
    mesh->GetNodeDataToModify().SetUserNodeLabels(std::vector<int>{10, 11, 12, 13, 14, 15, 16}.data(), 7);
    const gsl_Matrix t = gsl_Matrix::Translation(gsl_Vector(1, 2, 3));
    mesh->SetTransform(&t);
    const std::string path = TempPath("roundtrip");
    {
        // The writing database goes out of scope before the file is opened again, so the load
        // works from a newly opened database.
        auto db = bas_Mdb::Create(path);
        db->Save("mesh", *mesh);
    }
    auto db = bas_Mdb::Open(path);
    std::unique_ptr<bme_Mesh> back(db->LoadRoot<bme_Mesh>("mesh"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Tag(), 7u);
    EXPECT_EQ(back->GetNumNodes(), 7u);
    // Labels 10 to 16 belong to nodes 0 to 6, so index 6 gives 16 and label 13 leads back to index
    // 3.
    EXPECT_EQ(back->GetNodeData().NodeLabelFromIndex(6), 16);
    EXPECT_EQ(back->GetNodeData().NodeIndexFromLabel(13), 3);
    ASSERT_EQ(back->GetElementData().GetNumClasses(), 2u);
    EXPECT_EQ(back->GetElementData().GetElemLabel(1), 102);
    EXPECT_EQ(std::string(back->GetElementData().GetClass(1)->GetElemType().c_str()), "S3");
    EXPECT_EQ(back->GetElementData().GetClass(1)->GetShape()->Primitive(), shp_TRI3);
    ASSERT_NE(back->Transform(), nullptr);
    EXPECT_TRUE(*back->Transform() == t);
    for (unsigned e = 0; e < 3; ++e)
        for (unsigned k = 0; k < back->GetElementData().GetElemClass(e)->NumNodesPerElem(); ++k)
            EXPECT_EQ(back->GetElementData().GetElemConnectivity(e)[k], mesh->GetElementData().GetElemConnectivity(e)[k]);
    std::filesystem::remove(path);
}
}  // namespace

}  // namespace CAE_TEST_FILE
