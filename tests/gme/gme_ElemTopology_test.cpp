// The parts of one element: face edges, mid-side and corner nodes, face records and the searches
// within an element, over single elements and small hand-built meshes.
#include <gtest/gtest.h>

#include <vector>

#include "app/bme/bme_FEMList.h"
#include "fixtures/mesh_grids.h"
#include "gme/impl/gme_ElemTopology.h"
#include "gme_TestMeshes.h"

namespace CAE_TEST_FILE {

namespace {

// Checks lookups inside one element: edge ends and mid-side nodes, face corner records, and
// searches for an edge or face from given nodes. Each test builds a small mesh, makes an
// element/face/edge reference and compares node numbers or another reference with values worked
// out by hand. References count elements, faces and edges from zero. Output references are usually
// preset with the mark set, so the comparison also shows whether a search keeps or clears it. They
// are reset between searches so that an earlier result cannot pass for a new one.
const bme_ElementClass* Class0(const bme_Mesh& m) { return m.GetElementData().GetClass(0); }
ElementFaceEdge Ref(unsigned element, unsigned face, unsigned edge = 0, bool mark = false) {
    return ElementFaceEdge(element, face, edge, mark);
}

// Each row fixes the answers for edge 0 of face 0 of one element type, and the loop puts several
// functions to the same edge so that they must agree with each other. For C3D20R the edge runs 0,
// 11, 3: ends 0 and 3, mid-side node 11, three nodes in all. B32 has its middle node second in the
// connectivity, so its ends are 0 and 2 and its mid-side node is 1.
TEST(GmeElemTopology, EdgeAndCornerPartsOfEachShape) {
    struct Case {
        const char* type;
        bool hasMid;        // edge (0, 0) has a mid-side node
        unsigned mid;       // which one
        int corners;        // gme_GetNumCornerNodes
        unsigned first, last;  // ends of edge (0, 0)
    };
    const Case cases[] = {
        {"S4R", false, 0, 4, 0, 1},  {"S8R", true, 4, 4, 0, 1},     {"S3", false, 0, 3, 0, 1},
        {"STRI65", true, 3, 3, 0, 1}, {"C3D8R", false, 0, 8, 0, 3},  {"C3D20R", true, 11, 8, 0, 3},
        {"C3D4", false, 0, 4, 0, 2}, {"C3D10M", true, 6, 4, 0, 2},   {"C3D15", true, 8, 6, 0, 2},
        {"B31", false, 0, 2, 0, 1},  {"B32", true, 1, 2, 0, 2},
    };
    for (const Case& c : cases) {
        auto mesh = mesh_grids::SingleElement(c.type);
        const bme_ElementClass* cls = Class0(*mesh);
        // 99 is no node of these elements, so an output that was not written cannot match the
        // table by chance.
        unsigned mid = 99, first = 99, last = 99;
        EXPECT_EQ(gme_GetMidNodeOnEdge(cls, 0, Ref(0, 0, 0), mid), c.hasMid) << c.type;
        if (c.hasMid) {
            // The mid-side number is compared only when the edge has one; for first-order types
            // nothing is assumed about the output.
            EXPECT_EQ(mid, c.mid) << c.type;
        }
        EXPECT_EQ(gme_GetNumCornerNodes(*cls), c.corners) << c.type;
        gme_GetElemEdgeEndNodes(cls, 0, Ref(0, 0, 0), first, last);
        EXPECT_EQ(first, c.first) << c.type;
        EXPECT_EQ(last, c.last) << c.type;
        EXPECT_EQ(gme_GetNumNodesOnElemEdge(mesh.get(), Ref(0, 0, 0)), c.hasMid ? 3u : 2u) << c.type;
        EXPECT_EQ(gme_GetOtherEdgeEndNode(cls, 0, Ref(0, 0, 0), c.first), c.last) << c.type;
        EXPECT_EQ(gme_GetOtherEdgeEndNode(cls, 0, Ref(0, 0, 0), c.last), c.first) << c.type;
        // The end nodes are passed last first, since the match must not depend on the direction of
        // the edge.
        EXPECT_TRUE(gme_ElemEdgeHasNodes(mesh.get(), Ref(0, 0, 0), c.last, c.first)) << c.type;
        if (c.hasMid) {
            EXPECT_TRUE(gme_NodeIsOnElemEdge(cls, 0, Ref(0, 0, 0), c.mid)) << c.type;
        }
    }
}

TEST(GmeElemTopology, FaceCentreNodeAndEdgeNodesIntoAList) {
    // The eighteen-node gasket hexahedron has a centre node on its two in-plane faces.
    auto gasket = mesh_grids::SingleElement("GK3D18");
    const bme_ElementClass* cls = Class0(*gasket);
    unsigned centre = 0;
    ASSERT_TRUE(gme_GetFaceCentreNode(cls, 0, Ref(0, 0), centre));
    EXPECT_EQ(centre, 16u);
    ASSERT_TRUE(gme_GetFaceCentreNode(cls, 0, Ref(0, 1), centre));
    EXPECT_EQ(centre, 17u);
    // Face 2 is a side face with no centre node. Only the return value is checked, because centre
    // still holds a number from the call before.
    EXPECT_FALSE(gme_GetFaceCentreNode(cls, 0, Ref(0, 2), centre));
    auto hex20 = mesh_grids::SingleElement("C3D20R");
    EXPECT_FALSE(gme_GetFaceCentreNode(Class0(*hex20), 0, Ref(0, 0), centre));  // eight face nodes

    bme_FEMNodeList nodes(hex20.get());
    // Node 19 is set beforehand and is not on the edge. The count of 4 shows that the three edge
    // nodes were added to the list and the earlier entry was kept.
    nodes.Set(19);
    gme_AddElemEdgeNodes(Class0(*hex20), 0, Ref(0, 0, 0), nodes);  // 0, 11, 3
    EXPECT_EQ(nodes.Count(), 4u);
    EXPECT_TRUE(nodes.Test(0) && nodes.Test(11) && nodes.Test(3) && nodes.Test(19));
}

TEST(GmeElemTopology, OppositeQuadEdgeClearsTheMarkAndRefusesTriangles) {
    auto hex = mesh_grids::SingleElement("C3D8R");
    ElementFaceEdge out = Ref(0, 0, 0, true);
    // In a four-edged face the opposite edge lies two steps on, modulo four: edge 3 gives (3 + 2)
    // % 4 = 1, and edge 0 below gives 2.
    ASSERT_TRUE(gme_GetOppositeQuadEdge(hex.get(), Ref(0, 2, 3, true), out));
    EXPECT_EQ(out, Ref(0, 2, 1));  // same element and face, mark cleared
    ASSERT_TRUE(gme_GetOppositeQuadEdge(Class0(*hex), Ref(0, 4, 0), out));
    EXPECT_EQ(out.Edge(), 2u);

    auto tet = mesh_grids::SingleElement("C3D4");
    const ElementFaceEdge before = Ref(0, 1, 1, true);
    // Every part of this reference differs from what a plain first match would leave, except the
    // element, so the comparison after the call shows that a refusal leaves the output as it was.
    out = before;
    EXPECT_FALSE(gme_GetOppositeQuadEdge(tet.get(), Ref(0, 0, 0), out));
    EXPECT_EQ(out, before);
    // A wedge has both kinds of face, so the answer must come from the face in the reference and
    // not from the element's shape as a whole.
    auto wedge = mesh_grids::SingleElement("C3D6");
    EXPECT_FALSE(gme_GetOppositeQuadEdge(wedge.get(), Ref(0, 0, 1), out));  // triangular end
    EXPECT_TRUE(gme_GetOppositeQuadEdge(wedge.get(), Ref(0, 2, 1), out));   // quadrilateral side
}

TEST(GmeElemTopology, ElementFaceNeedsFourFaceNodesOnLargeShapes) {
    auto hex8 = mesh_grids::SingleElement("C3D8R");
    bme_FEMNodeList three(hex8.get());
    // Face 0 of the hexahedron runs 0, 3, 2, 1, so these three corners belong to it. For the
    // eight-node shape three nodes are enough to settle the face.
    for (unsigned n : {0u, 3u, 2u}) three.Set(n);
    ElementFaceEdge out = Ref(0, 5, 2, true);
    ASSERT_TRUE(gme_SetElementFace(hex8.get(), 0, three, out));
    EXPECT_EQ(out, Ref(0, 0, 2, true));  // face 0, edge and mark kept

    auto hex20 = mesh_grids::SingleElement("C3D20R");
    bme_FEMNodeList corners(hex20.get());
    for (unsigned n : {0u, 3u, 2u}) corners.Set(n);
    // The same three corners are refused here, because a twenty-node element needs four of a
    // face's nodes in the list.
    EXPECT_FALSE(gme_SetElementFace(hex20.get(), 0, corners, out));
    corners.Set(11);  // the mid-side node between 0 and 3: four nodes of face 0
    ASSERT_TRUE(gme_SetElementFace(hex20.get(), 0, corners, out));
    EXPECT_EQ(out.Face(), 0u);
}

TEST(GmeElemTopology, NodesOnFaceCountFacesFromOneAndRefuseLines) {
    auto hex = mesh_grids::SingleElement("C3D8R");
    const bme_ElementClass* cls = Class0(*hex);
    cow_List<int> nodes;
    nodes.Append(-7);  // appended to, not replaced
    // The face argument counts from one here, unlike in the references: 1 gives the nodes of
    // reference face 0 (0, 3, 2, 1), and 2 gives those of face 1.
    ASSERT_TRUE(gme_GetNodesOnElemFace(cls->GetShape(), cls->GetElemConnectivity(0), 1, nodes));
    EXPECT_EQ(std::vector<int>(nodes.begin(), nodes.end()), (std::vector<int>{-7, 0, 3, 2, 1}));
    nodes = cow_List<int>();
    ASSERT_TRUE(gme_GetNodesOnElemFace(cls->GetShape(), cls->GetElemConnectivity(0), 2, nodes));
    EXPECT_EQ(std::vector<int>(nodes.begin(), nodes.end()), (std::vector<int>{4, 5, 6, 7}));

    auto quad8 = mesh_grids::SingleElement("S8R");
    nodes = cow_List<int>();
    ASSERT_TRUE(gme_GetNodesOnElemFace(Class0(*quad8)->GetShape(), Class0(*quad8)->GetElemConnectivity(0), 1, nodes));
    // The corners come first and the mid-side nodes after them, not in walking order around the
    // edge.
    EXPECT_EQ(std::vector<int>(nodes.begin(), nodes.end()), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));

    for (const char* line : {"B31", "B32"}) {
        auto beam = mesh_grids::SingleElement(line);
        nodes = cow_List<int>();
        EXPECT_FALSE(gme_GetNodesOnElemFace(Class0(*beam)->GetShape(), Class0(*beam)->GetElemConnectivity(0), 1, nodes))
            << line;
        // A line element has no face to list, so the call returns false and must not leave a
        // partial list behind.
        EXPECT_TRUE(nodes.IsEmpty());
    }
}

TEST(GmeElemTopology, FaceCornerRecords) {
    // A triangle (nodes 0..2) and a quadrilateral (nodes 1, 3, 4, 2) sharing an edge.
    auto mesh = tst_GmeMesh({0, 0, 0, 1, 0, 0, 0, 1, 0, 2, 0, 0, 2, 1, 0},
                            {{"S3", {0, 1, 2}}, {"S4R", {1, 3, 4, 2}}});
    // A record is five ints: the corner count, then up to four node numbers. The last slot starts
    // at 99 to show that a triangle writes only four ints.
    int rec[5] = {9, 9, 9, 9, 99};
    EXPECT_EQ(gme_GetElemFaceCorners(mesh.get(), 0, 0, rec), 3);
    EXPECT_EQ(std::vector<int>(rec, rec + 5), (std::vector<int>{3, 0, 1, 2, 99}));  // fifth int untouched
    EXPECT_EQ(gme_GetElemFaceCorners(mesh.get(), 1, 0, rec), 4);
    EXPECT_EQ(std::vector<int>(rec, rec + 5), (std::vector<int>{4, 1, 3, 4, 2}));

    std::vector<int> records(15, -5);
    cow_List<int> elements;
    elements.Append(1).Append(0);
    // The final argument is the record to start at, so with 1 the first five ints stay at -5.
    // Records follow the order of the element list: element 1 fills ints 5 to 9 and element 0
    // starts at int 10, where the triangle leaves int 14 alone.
    gme_SetConnectivityFromElem2D(mesh.get(), elements, records.data(), 1);
    EXPECT_EQ(records, (std::vector<int>{-5, -5, -5, -5, -5, 4, 1, 3, 4, 2, 3, 0, 1, 2, -5}));

    bme_FEMFaceList faces(mesh.get());
    // A face number is the element times eight plus the face within it, so 1 * 8 is face 0 of
    // element 1. The faces are set in descending order to show that the output order does not
    // follow the calls.
    faces.Set(1 * 8);
    faces.Set(0 * 8);
    std::vector<int> byFace(10, -5);
    gme_SetConnectivityFromElemFaces(mesh.get(), faces, byFace.data(), 0);  // ascending face order
    EXPECT_EQ(byFace, (std::vector<int>{3, 0, 1, 2, -5, 4, 1, 3, 4, 2}));

    EXPECT_TRUE(gme_ConnectivitiesMatch(rec, rec, 0));
    const int a[3] = {1, 2, 3}, b[3] = {1, 2, 4};
    // The last argument is how many leading ints to compare. The arrays differ only in the third,
    // so 2 matches and 3 does not; zero and negative counts compare nothing and match.
    EXPECT_TRUE(gme_ConnectivitiesMatch(a, b, 2));
    EXPECT_FALSE(gme_ConnectivitiesMatch(a, b, 3));
    EXPECT_TRUE(gme_ConnectivitiesMatch(a, b, -1));
}

// Two unit quadrilaterals side by side whose shared side is a seam: the right one (element 1)
// has its own copies 5 and 6 of the left one's nodes 1 and 2.
std::unique_ptr<gme_Mesh> Seam() {
    // The right element is listed as 5, 4, 7, 6, so its edge 3 runs from 6 to 5 along the seam,
    // against the direction of edge 1 of the left element.
    return tst_GmeMesh({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0,  // 0..3
                        2, 0, 0, 1, 0, 0, 1, 1, 0, 2, 1, 0},  // 4, 5 (= 1), 6 (= 2), 7
                       {{"S4R", {0, 1, 2, 3, 5, 4, 7, 6}}});
}

TEST(GmeElemTopology, EdgeFromEndNodesByIdAndByPosition) {
    auto mesh = Seam();
    const bme_ElementClass* cls = Class0(*mesh);
    // By id, in either order: edge 1 (1 -> 2) of the left element.
    for (const auto& ab : {std::pair<unsigned, unsigned>{1, 2}, std::pair<unsigned, unsigned>{2, 1}}) {
        ElementFaceEdge out = Ref(0, 0, 0, true);
        ASSERT_TRUE(gme_FindElemEdgeFromEndNodes(cls, 0, 0, ab.first, ab.second, out));
        EXPECT_EQ(out, Ref(0, 0, 1, true));
        out = Ref(0, 0, 0);
        ASSERT_TRUE(gme_FindElemEdgeFromEndNodes(mesh.get(), 0, ab.first, ab.second, out, false));
        EXPECT_EQ(out, Ref(0, 0, 1));
    }
    // The right element holds only copies of 1 and 2: its edge 3 (6 -> 5) is found by position.
    ElementFaceEdge out = Ref(0, 0, 0, true);
    // This call and the next compare node numbers only, and element 1 does not hold 1 or 2. The
    // mark set above must survive both failures, since the result after them still expects it.
    EXPECT_FALSE(gme_FindElemEdgeFromEndNodes(cls, 1, 1, 1, 2, out));
    EXPECT_FALSE(gme_FindElemEdgeFromEndNodes(mesh.get(), 1, 1, 2, out, false));
    ASSERT_TRUE(gme_FindElemEdgeFromEndNodes(mesh.get(), 1, 1, 2, out, true));
    EXPECT_EQ(out, Ref(1, 0, 3, true));
    out = Ref(0, 0, 0, true);
    // The remaining overloads take the element or the face in other forms. They must reach the
    // same edge, with the two nodes given in either order.
    ASSERT_TRUE(gme_FindElemEdgeFromEndNodes(mesh.get(), cls, 1, 1u, 2, 1, out));
    EXPECT_EQ(out, Ref(1, 0, 3, true));
    out = Ref(0, 0, 0, true);
    ASSERT_TRUE(gme_FindElemEdgeFromEndNodes(mesh.get(), cls, 1, Ref(1, 0), 1, 2, out));
    EXPECT_EQ(out, Ref(1, 0, 3, true));
    out = Ref(0, 0, 0, true);
    ASSERT_TRUE(gme_FindElemEdgeFromEndNodes(mesh.get(), 1, 2, 1, 0u, out));
    EXPECT_EQ(out, Ref(1, 0, 3, true));
    // Nodes that are neither the ends nor their copies are not found.
    EXPECT_FALSE(gme_FindElemEdgeFromEndNodes(mesh.get(), 1, 0, 3, out, true));
}

TEST(GmeElemTopology, SearchesWithinASolidKeepTheMark) {
    auto hex = mesh_grids::SingleElement("C3D8R");
    const bme_ElementClass* cls = Class0(*hex);
    // Face 0 runs 0, 3, 2, 1: edge 0 is 0 -> 3, edge 3 is 1 -> 0. Face 5 runs 4, 7, 3, 0.
    ElementFaceEdge out = Ref(0, 0, 0, true);
    // The search leaves face 0 and finds the same two nodes on face 5, where edge 2 runs 3 -> 0,
    // so an edge has to be matched in both directions.
    ASSERT_TRUE(gme_FindSameEdgeOnOtherFace(cls, 0, Ref(0, 0, 0), out));
    EXPECT_EQ(out, Ref(0, 5, 2, true));
    out = Ref(0, 0, 0, true);
    ASSERT_TRUE(gme_FindOtherFaceEdgeAtNode(cls, 0, Ref(0, 0, 0), 0, out));
    EXPECT_EQ(out, Ref(0, 0, 3, true));
    out = Ref(0, 0, 0, true);
    // The last node number rules out an edge whose far end it is. The neighbour at node 0 ends at
    // 1, so passing 3 accepts it and passing 1, below, leaves no candidate.
    ASSERT_TRUE(gme_FindAdjacentEdgeOnFace(cls, 0, Ref(0, 0, 0), 0, 3, out));  // 1 -> 0
    EXPECT_EQ(out, Ref(0, 0, 3, true));
    EXPECT_FALSE(gme_FindAdjacentEdgeOnFace(cls, 0, Ref(0, 0, 0), 0, 1, out));  // its far end is 1
    out = Ref(0, 0, 0, true);
    // Node 0 has edges to 1, 3 and 4. The given edge goes to 3 and the argument excludes 1, which
    // leaves the edge to 4.
    ASSERT_TRUE(gme_FindEdgeAtNodeOnOtherFace(cls, 0, Ref(0, 0, 0), 0, 1, out));  // 0 -> 4 on face 2
    EXPECT_EQ(out, Ref(0, 2, 3, true));
    out = Ref(0, 0, 0, true);
    // The nodes are given out of face order, and the edge and mark of the output are kept.
    ASSERT_TRUE(gme_FindElemFaceWithThreeNodes(cls, 0, 6, 4, 5, out));
    EXPECT_EQ(out, Ref(0, 1, 0, true));
    unsigned far = 0;
    out = Ref(0, 0, 0, true);
    ASSERT_TRUE(gme_FindElemEdgeAtNode(hex.get(), 6, 0, out, far));
    EXPECT_EQ(out, Ref(0, 1, 1, true));  // 5 -> 6 on face 1
    EXPECT_EQ(far, 5u);

    unsigned a = 0, b = 0;
    // Neighbours come in the order in which the edges are met, not as next and previous. Edge 0 (0
    // -> 3) comes before edge 3 (1 -> 0), giving 3 then 1; at node 6 the edge 5 -> 6 comes before
    // 6 -> 7, giving 5 then 7.
    ASSERT_TRUE(gme_GetFaceEdgeNbrsAtNode(cls, 0, Ref(0, 0), 0, a, b));
    EXPECT_EQ(std::vector<unsigned>({a, b}), (std::vector<unsigned>{3, 1}));
    ASSERT_TRUE(gme_GetElemEdgeNbrsAtNode(hex.get(), 6, 0, a, b));
    EXPECT_EQ(std::vector<unsigned>({a, b}), (std::vector<unsigned>{5, 7}));
    EXPECT_FALSE(gme_GetFaceEdgeNbrsAtNode(cls, 0, Ref(0, 1), 0, a, b));  // node 0 is not on face 1

    // Three edges meet at a hexahedron corner, one for each slot. Only the third slot is preset
    // with the mark, and it is the only one expected to hold it afterwards.
    ElementFaceEdge slots[3] = {Ref(0, 0, 0), Ref(0, 0, 0), Ref(0, 0, 0, true)};
    gme_CollectElemEdgesAtNode(cls, 0, 0, 0, slots);
    EXPECT_EQ(slots[0], Ref(0, 0, 0));        // 0 -> 3
    EXPECT_EQ(slots[1], Ref(0, 0, 3));        // 1 -> 0
    EXPECT_EQ(slots[2], Ref(0, 2, 3, true));  // 4 -> 0; 0 -> 1 on face 2 was met already
}

TEST(GmeElemTopology, SharedNodesOfTwoElements) {
    mesh_grids::Grid grid(mesh_grids::Cell::kHex, 2, 1, 1);
    const bme_Mesh* mesh = &grid.Mesh();
    unsigned a = 0, b = 0;
    // The two hexahedra share a whole face of four nodes, yet the call reports just two of them,
    // while the three-node check below is satisfied by any three or more.
    ASSERT_TRUE(gme_GetTwoSharedNodes(mesh, 0, 1, a, b));
    EXPECT_EQ(a, grid.Node(1, 0, 0));
    EXPECT_EQ(b, grid.Node(1, 1, 0));
    EXPECT_TRUE(gme_ElemsShareThreeNodes(mesh, 0, 1));

    // Two triangles sharing one edge share two nodes but not three.
    auto tris = tst_GmeMesh({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}, {{"S3", {0, 1, 2, 1, 3, 2}}});
    ASSERT_TRUE(gme_GetTwoSharedNodes(tris.get(), 0, 1, a, b));
    EXPECT_EQ(std::vector<unsigned>({a, b}), (std::vector<unsigned>{1, 2}));
    EXPECT_FALSE(gme_ElemsShareThreeNodes(tris.get(), 0, 1));
    // A degenerate element listing one node three times shares it once only.
    auto degenerate = tst_GmeMesh({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}, {{"S3", {0, 0, 0, 0, 1, 2}}});
    // Counting matches by position would reach three here, since node 0 fills all of element 0;
    // distinct nodes have to be counted.
    EXPECT_FALSE(gme_ElemsShareThreeNodes(degenerate.get(), 0, 1));
}

}  // namespace

}  // namespace CAE_TEST_FILE
