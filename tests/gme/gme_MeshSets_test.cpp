// Node, edge and face sets: node sets standing for elements, faces and edges, unshared nodes,
// free and non-manifold edges, domains of faces, mid-side nodes, hits and list utilities.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/bme/bme_FEMList.h"
#include "app/gdy/gdy_CompositeHit.h"
#include "gme/impl/gme_Utils.h"
#include "gme_CornerMeshes.h"

namespace CAE_TEST_FILE {

namespace {

// Collects the entries in walk order; a negative index ends the walk. The walk goes upward, so
// expected vectors are written in ascending order, whatever order the entries were set in.
std::vector<int> Codes(const bme_FEMList& list) {
    std::vector<int> out;
    for (int i = list.First(); i >= 0; i = list.Next(i)) out.push_back(i);
    return out;
}

bme_FEMNodeList Nodes(const bme_Mesh* mesh, std::initializer_list<unsigned> ids) {
    bme_FEMNodeList n(mesh);
    for (unsigned i : ids) n.Set(i);
    return n;
}

// Quadrilaterals 0 (0, 1, 4, 3) and 1 (1, 2, 5, 4) of a 2 x 1 grid.
std::unique_ptr<gme_Mesh> TwoQuads() {
    // Nodes are numbered along x first: 0, 1, 2 on the lower row and 3, 4, 5 above it. The two
    // elements share edge 1-4.
    return tst_CornerMesh(tst_BlockPoints(2, 1, 0), {{"S4R", {0, 1, 4, 3}}, {"S4R", {1, 2, 5, 4}}});
}

// Turns a mesh-wide edge code into its two end nodes, smaller first, so that one edge reported by
// different elements compares equal.
std::pair<unsigned, unsigned> Ends(const bme_Mesh& mesh, int code) {
    const ElementFaceEdge e = ElementFaceEdge::FromEdgeCode(static_cast<std::uint32_t>(code));
    const bme_ElementClass* cls = mesh.GetElementData().GetElemClass(e.Element());
    unsigned a = 0, b = 0;
    // The class counts its elements from 0, so its first element index is taken off the index in
    // the mesh.
    gme_GetElemEdgeEndNodes(cls, e.Element() - cls->GetFirstElemIndex(), e, a, b);
    return {std::min(a, b), std::max(a, b)};
}

TEST(GmeMeshSets, NodesRepresentingElements) {
    auto mesh = TwoQuads();
    bme_FEMElemList* elems = nullptr;
    unsigned kind = 9;
    ASSERT_TRUE(gme_NodesRepresentElements(Nodes(mesh.get(), {0, 1, 4, 3}), elems, kind));
    // A successful call hands over a list that the caller must delete. The owner takes it before
    // the pointer is used again, because the failing call below sets that pointer to null.
    std::unique_ptr<bme_FEMElemList> owned(elems);
    EXPECT_EQ(kind, 2u);
    // Element 1 has nodes 1 and 4 in the set but not 2 and 5, so it is not represented.
    EXPECT_EQ(Codes(*elems), (std::vector<int>{0}));
    // A fifth node of the neighbour: nothing is represented.
    EXPECT_FALSE(gme_NodesRepresentElements(Nodes(mesh.get(), {0, 1, 4, 3, 2}), elems, kind));
    EXPECT_EQ(elems, nullptr);

    // Element edges: both ends of the shared edge.
    bme_FEMEdgeList* edges = nullptr;
    ASSERT_TRUE(gme_NodesRepresentElemEdges(Nodes(mesh.get(), {1, 4}), edges, kind));
    std::unique_ptr<bme_FEMEdgeList> ownedEdges(edges);
    EXPECT_EQ(kind, 2u);
    EXPECT_EQ(edges->Count(), 2u);  // one reference per element holding it
    for (int c : Codes(*edges)) EXPECT_EQ(Ends(*mesh, c), (std::pair<unsigned, unsigned>{1, 4}));
    // Nodes 0 and 2 lie in different elements and are the ends of no edge.
    EXPECT_FALSE(gme_NodesRepresentElemEdges(Nodes(mesh.get(), {0, 2}), edges, kind));
    EXPECT_EQ(edges, nullptr);

    bme_FEMEdgeList fromNodes(mesh.get());
    gme_GetElemEdgesFromNodes(Nodes(mesh.get(), {0, 1, 4}), fromNodes);
    EXPECT_EQ(fromNodes.Count(), 3u);  // 0-1, and 1-4 in both elements
}

TEST(GmeMeshSets, KindRuleRefusesShellsWithSolids) {
    // The shell lies on the cube's bottom face and uses its four nodes, so the full node set
    // covers a solid and a shell at once.
    auto mesh = tst_CornerMesh(tst_BlockPoints(1, 1, 1), {{"C3D8", tst_BlockCube(1, 1, 0, 0, 0)}, {"S4R", {0, 1, 3, 2}}});
    bme_FEMNodeList all(mesh.get());
    all.SetAll();
    bme_FEMElemList* elems = nullptr;
    bme_FEMFaceList* faces = nullptr;
    unsigned kind = 0;
    EXPECT_FALSE(gme_NodesRepresentElements(all, elems, kind));
    EXPECT_FALSE(gme_NodesRepresentElemFaces(all, faces, kind));
    EXPECT_EQ(faces, nullptr);
    // The second face form has no kind rule.
    bme_FEMFaceList mixed(mesh.get());
    EXPECT_TRUE(gme_NodesRepresentElemFaces(all, mixed, false));
    // Six cube faces and the shell's own face.
    EXPECT_EQ(mixed.Count(), 7u);
}

TEST(GmeMeshSets, SecondOrderCornersRepresentFacesByEdges) {
    std::vector<std::vector<int>> rows;
    auto mesh = tst_CornerMesh(tst_BlockPoints(1, 1, 1), {{"C3D20", tst_BlockCube(1, 1, 0, 0, 0)}}, &rows);
    const bme_FEMNodeList corners = Nodes(mesh.get(), {0, 1, 2, 3, 4, 5, 6, 7});
    bme_FEMElemList* elems = nullptr;
    unsigned kind = 0;
    EXPECT_FALSE(gme_NodesRepresentElements(corners, elems, kind));
    bme_FEMFaceList byEdges(mesh.get());
    // With the last argument true the corner nodes are enough for a face; with false the missing
    // mid-side nodes make the same set fail.
    ASSERT_TRUE(gme_NodesRepresentElemFaces(corners, byEdges, true));
    EXPECT_EQ(byEdges.Count(), 6u);
    bme_FEMFaceList byNodes(mesh.get());
    byNodes.Set(3);
    EXPECT_FALSE(gme_NodesRepresentElemFaces(corners, byNodes, false));
    EXPECT_TRUE(byNodes.IsEmpty());  // cleared on failure
    // With every node listed the first face form takes all six faces as solid faces.
    bme_FEMNodeList all(mesh.get());
    all.SetAll();
    bme_FEMFaceList* faces = nullptr;
    ASSERT_TRUE(gme_NodesRepresentElemFaces(all, faces, kind));
    std::unique_ptr<bme_FEMFaceList> owned(faces);
    EXPECT_EQ(kind, 3u);
    EXPECT_EQ(faces->Count(), 6u);
}

TEST(GmeMeshSets, SolidFacesOfInteriorNodesAreRefused) {
    // In a 3 x 3 x 3 block the nodes (1..2, 1..2, 1) lie inside: the face they span is no
    // surface face. In a stack of two cubes the face between them has its nodes on the surface.
    std::vector<tst_CornerElement> els;
    for (int k = 0; k < 3; ++k)
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i) els.push_back({"C3D8", tst_BlockCube(3, 3, i, j, k)});
    auto block = tst_CornerMesh(tst_BlockPoints(3, 3, 3), els);
    // Four nodes lie along each direction, so (1, 1, 1) is 1 + 4 * (1 + 4 * 1) = 21.
    auto id = [](int i, int j, int k) { return static_cast<unsigned>(i + 4 * (j + 4 * k)); };
    bme_FEMFaceList* faces = nullptr;
    unsigned kind = 0;
    EXPECT_FALSE(gme_NodesRepresentElemFaces(Nodes(block.get(), {id(1, 1, 1), id(2, 1, 1), id(2, 2, 1), id(1, 2, 1)}),
                                             faces, kind));
    auto stack = tst_CornerMesh(tst_BlockPoints(1, 1, 2), {{"C3D8", tst_BlockCube(1, 1, 0, 0, 0)},
                                                           {"C3D8", tst_BlockCube(1, 1, 0, 0, 1)}});
    ASSERT_TRUE(gme_NodesRepresentElemFaces(Nodes(stack.get(), {4, 5, 6, 7}), faces, kind));
    std::unique_ptr<bme_FEMFaceList> owned(faces);
    // Both elements' references to the inner face are returned, coded as element * 8 + face: face
    // 1 of element 0 is 1 and face 0 of element 1 is 8.
    EXPECT_EQ(Codes(*faces), (std::vector<int>{0 * 8 + 1, 1 * 8 + 0}));
}

TEST(GmeMeshSets, NodesUsedOnlyByTheListedElements) {
    std::vector<float> pts = tst_BlockPoints(2, 1, 0);
    pts.insert(pts.end(), {5, 5, 5});  // node 6, used by no element
    auto mesh = tst_CornerMesh(pts, {{"S4R", {0, 1, 4, 3}}, {"S4R", {1, 2, 5, 4}}});
    bme_FEMElemList first(mesh.get());
    first.Set(0);
    bme_FEMNodeList out(mesh.get());
    out.Set(5);  // replaced
    gme_GetNodesFromElemUnshared(first, out);
    // Nodes 1 and 4 also belong to element 1, which is not listed, so they are left out.
    EXPECT_EQ(Codes(out), (std::vector<int>{0, 3}));
    bme_FEMElemList all(mesh.get());
    all.SetAll();
    gme_GetNodesFromElemUnshared(all, out);
    // With both elements listed no outside user remains; node 6 is still absent because no element
    // uses it.
    EXPECT_EQ(Codes(out), (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

TEST(GmeMeshSets, FreeAndNonManifoldEdges) {
    // A closed solid surface: no free or non-manifold edge.
    auto cube = tst_CornerMesh(tst_BlockPoints(1, 1, 1), {{"C3D8", tst_BlockCube(1, 1, 0, 0, 0)}});
    bme_FEMEdgeList none(cube.get());
    EXPECT_FALSE(gme_FreeNonManifoldEdges(cube.get(), none));
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_FALSE(gme_FreeNonManifoldEdges(nullptr, none));

    // Two cubes touching along one edge only: four free faces meet there.
    auto touching = tst_CornerMesh(tst_BlockPoints(2, 2, 1), {{"C3D8", tst_BlockCube(2, 2, 0, 0, 0)},
                                                              {"C3D8", tst_BlockCube(2, 2, 1, 1, 0)}});
    bme_FEMEdgeList out(touching.get());
    ASSERT_TRUE(gme_FreeNonManifoldEdges(touching.get(), out));
    // Both cubes hold this edge, yet it is listed once, under a single code.
    ASSERT_EQ(out.Count(), 1u);
    // A layer has 3 x 3 nodes, so (1, 1, 0) is 1 + 3 * 1 = 4 and the node above it is 9 more.
    const unsigned centre = 4, above = 4 + 9;  // nodes (1, 1, 0) and (1, 1, 1)
    EXPECT_EQ(Ends(*touching, out.First()), (std::pair<unsigned, unsigned>{centre, above}));

    // Three cubes in an L around a vertical edge: a concave corner, two free faces there.
    auto corner = tst_CornerMesh(tst_BlockPoints(2, 2, 1), {{"C3D8", tst_BlockCube(2, 2, 0, 0, 0)},
                                                            {"C3D8", tst_BlockCube(2, 2, 1, 0, 0)},
                                                            {"C3D8", tst_BlockCube(2, 2, 1, 1, 0)}});
    bme_FEMEdgeList cornerOut(corner.get());
    EXPECT_FALSE(gme_FreeNonManifoldEdges(corner.get(), cornerOut));

    // Three shells on one edge (odd count) and a beam: the shells' outer edges are free too.
    std::vector<float> pts = {0, 0, 0, 0, 0, 1, 1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1, -1, 0, 0, -1, 0, 1, 5, 5, 5, 6, 5, 5};
    // Nodes 0 and 1 carry the common edge, from which the shells go off along +x, +y and -x. The
    // beam stands apart on nodes 8 and 9.
    auto fan = tst_CornerMesh(pts, {{"S4R", {0, 2, 3, 1}}, {"S4R", {0, 1, 5, 4}}, {"S4R", {0, 6, 7, 1}}, {"B31", {8, 9}}});
    bme_FEMEdgeList fanOut(fan.get());
    ASSERT_TRUE(gme_FreeNonManifoldEdges(fan.get(), fanOut));
    std::vector<std::pair<unsigned, unsigned>> ends;
    for (int c : Codes(fanOut)) ends.push_back(Ends(*fan, c));
    // The test does not fix which element reports an edge, so it counts end pairs: three shells
    // hold 0-1, but it may appear just once.
    EXPECT_EQ(std::count(ends.begin(), ends.end(), std::make_pair(0u, 1u)), 1);
    EXPECT_EQ(std::count(ends.begin(), ends.end(), std::make_pair(8u, 9u)), 1);
    EXPECT_EQ(ends.size(), 1u + 9u + 1u);  // the shared edge, three outer edges per shell, the beam
}

TEST(GmeMeshSets, FreeBoundaryOfADomain) {
    auto mesh = TwoQuads();
    bme_FEMFaceList one(mesh.get());
    one.Set(0);
    bme_FEMNodeList nodes(mesh.get());
    gme_BuildFreeNodeListWrtDomain(mesh.get(), one, nodes);
    // Free is judged against the listed faces, not the mesh: with element 0 alone, 1 and 4 are
    // boundary nodes although element 1 adjoins them.
    EXPECT_EQ(Codes(nodes), (std::vector<int>{0, 1, 3, 4}));
    bme_FEMEdgeList edges(mesh.get());
    gme_BuildFreeEdgeListWrtDomain(mesh.get(), one, edges);
    EXPECT_EQ(edges.Count(), 4u);

    bme_FEMFaceList both(mesh.get());
    both.SetAll();
    bme_FEMEdgeList boundary(mesh.get());
    gme_BuildFreeEdgeListWrtDomain(mesh.get(), both, boundary);
    EXPECT_EQ(boundary.Count(), 6u);  // the shared edge 1-4 is inside the domain
    for (int c : Codes(boundary)) EXPECT_NE(Ends(*mesh, c), (std::pair<unsigned, unsigned>{1, 4}));
    const ElementFaceEdge shared(0u, 0u, 1u);  // element 0's edge 1-4
    // The same edge changes from free to inside once element 1 joins the domain.
    EXPECT_TRUE(gme_EdgeIsFreeWrtDomain(shared, mesh->GetElementData().GetClass(0), mesh.get(), one));
    EXPECT_FALSE(gme_EdgeIsFreeWrtDomain(shared, mesh->GetElementData().GetClass(0), mesh.get(), both));
}

TEST(GmeMeshSets, MidSideNodes) {
    std::vector<std::vector<int>> rows;
    auto mesh = tst_CornerMesh(tst_BlockPoints(1, 1, 0), {{"S8R", {0, 1, 3, 2}}}, &rows);
    // The first four entries of the row are the corners, so entry 4 is the first mid-side node.
    // One such node among corners is enough for a true result.
    const unsigned mid = static_cast<unsigned>(rows[0][4]);
    EXPECT_TRUE(gme_HasMidSideNodes(Nodes(mesh.get(), {0, mid})));
    EXPECT_FALSE(gme_HasMidSideNodes(Nodes(mesh.get(), {0, 1, 2, 3})));

    // A zero-thickness twenty-node element: the top lies 1e-7 above the bottom.
    std::vector<float> pts = tst_BlockPoints(1, 1, 1);
    // Coordinates are x, y, z triples: the four bottom points fill 0 to 11, the top ones start at
    // 12, and i + 2 is their z.
    for (std::size_t i = 12; i < 24; i += 3) pts[i + 2] = 1e-7f;
    auto flat = tst_CornerMesh(pts, {{"C3D20", tst_BlockCube(1, 1, 0, 0, 0)}}, &rows);
    const shp_Topology* s = flat->GetElementData().GetClass(0)->GetShape();
    // Both mesh builds append to rows: entry 0 is the shell, entry 1 this element.
    const std::vector<int>& row = rows[1];
    bme_FEMNodeList out(flat.get());
    gme_GetMidSideNodesAroundPivots(Nodes(flat.get(), {0}), out);
    // MidSideNode gives a position within the element, which the row turns into a mesh node
    // number.
    auto midOf = [&](int a, int b) { return row[static_cast<std::size_t>(s->MidSideNode(a, b))]; };
    // Corner 4 lies 1e-7 above pivot 0 and counts as the same place, so the mid-side nodes of the
    // top edges at corner 4 join those of the bottom edges at 0. The one on edge 0-4, through the
    // thickness, is not expected.
    std::vector<int> expected = {midOf(0, 1), midOf(0, 3), midOf(4, 5), midOf(4, 7)};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Codes(out), expected);
}

TEST(GmeMeshSets, HitsIntoLists) {
    auto mesh = TwoQuads();
    // The set mixes hits on nodes, edges, elements and later faces; a reader must pick out its own
    // kind and pass over the others.
    gdy_CompositeHitSet hits;
    auto* nodes = new gdy_BitVecCompHit(gdy_HITREC_MESH, gdy_COMPHIT_NODES, gdy_SURF_NONE, 1);
    nodes->AddHit(4);
    nodes->AddHit(2);
    auto* edges = new gdy_BitVecCompHit(gdy_HITREC_MESH, gdy_COMPHIT_ELEMENT_EDGES, gdy_SURF_NONE, 1);
    edges->AddHit(static_cast<int>(bme_EncodedEdge(1, 0, 3).Code()));
    auto* elems = new gdy_BitVecCompHit(gdy_HITREC_MESH, gdy_COMPHIT_ELEMENTS, gdy_SURF_NONE, 1);
    elems->AddHit(1);
    hits.AddHit(nodes);
    hits.AddHit(edges);
    hits.AddHit(elems);
    cow_List<int> ids{7};
    gme_GetNodeIdsFromHits(&hits, ids);
    // The nodes found are appended after the 7 already there and come out ascending, though 4 was
    // added before 2.
    EXPECT_EQ(std::vector<int>(ids.begin(), ids.end()), (std::vector<int>{7, 2, 4}));
    bme_FEMEdgeList edgeList(mesh.get());
    gme_GetElemEdgesFromHits(&hits, edgeList);
    // Element 1, face 0, edge 3 has code 1 * 32 + 3 = 35.
    EXPECT_EQ(Codes(edgeList), (std::vector<int>{1 * 32 + 3}));
    gme_GetNodeIdsFromHits(nullptr, ids);
    // Null hits leave the list as it was.
    EXPECT_EQ(ids.Size(), 3);
    cow_List<int> elemIds;
    gme_GetElementIdsFromHits(&hits, elemIds);
    EXPECT_EQ(std::vector<int>(elemIds.begin(), elemIds.end()), (std::vector<int>{1}));
    auto* faces = new gdy_BitVecCompHit(gdy_HITREC_MESH, gdy_COMPHIT_ELEMENT_FACES, gdy_SURF_NONE, 1);
    faces->AddHit(8);
    faces->AddHit(999);  // beyond the mesh: passed over
    hits.AddHit(faces);
    bme_FEMFaceList faceList(mesh.get());
    gme_GetElemFacesFromHits(&hits, faceList);
    EXPECT_EQ(Codes(faceList), (std::vector<int>{8}));
}

TEST(GmeMeshSets, ListUtilitiesAndPredicates) {
    auto mesh = TwoQuads();
    bme_FEMEdgeList edges(mesh.get());
    edges.Set(0 * 32 + 2);  // element 0's edge 4-3
    edges.Set(1 * 32 + 2);  // element 1's edge 5-4
    ElementFaceEdge out(0u, 0u, 0u, true);
    const bme_ElementClass* cls = nullptr;
    unsigned row = 9;
    // Node 4 is an end of both listed edges; the one with the lower code, element 0's edge 2, is
    // expected.
    ASSERT_TRUE(gme_FindEdgeInListAtNode(edges, 4, out, cls, row));
    EXPECT_EQ(out, ElementFaceEdge(0u, 0u, 2u, true));
    EXPECT_EQ(row, 0u);
    // The edge to skip is element 0's edge 0, which is not in the list, yet element 0's listed
    // edge 2 is not returned: the search leaves out the whole element, not just the edge passed.
    ASSERT_TRUE(gme_FindOtherElemEdgeInListAtNode(edges, 4, ElementFaceEdge(0u, 0u, 0u), out, cls, row));
    EXPECT_EQ(out.EdgeCode(), 1u * 32 + 2);
    EXPECT_EQ(cls, mesh->GetElementData().GetClass(1));
    // Node 0 belongs to element 0 but is not an end of either listed edge.
    EXPECT_FALSE(gme_FindEdgeInListAtNode(edges, 0, out, cls, row));
    gme_ClearEdgeList(edges);
    EXPECT_TRUE(edges.IsEmpty());

    auto mixed = tst_CornerMesh(tst_BlockPoints(2, 1, 1), {{"C3D8", tst_BlockCube(2, 1, 0, 0, 0)},
                                                           {"C3D20", tst_BlockCube(2, 1, 1, 0, 0)},
                                                           {"S3", {0, 1, 4}}});
    bme_FEMElemList elems(mixed.get());
    // An empty set satisfies these predicates, so a caller that needs at least one entry must
    // check for that separately.
    EXPECT_TRUE(gme_ElemsAreUniformSolids(elems));  // empty
    EXPECT_TRUE(gme_AllElemsHaveSixFaces(elems));
    elems.Set(0);
    elems.Set(1);
    // Node counts do not matter here: the 20-node brick has six faces like the 8-node one.
    EXPECT_TRUE(gme_AllElemsHaveSixFaces(elems));
    EXPECT_FALSE(gme_ElemsAreUniformSolids(elems));  // 8 and 20 nodes
    elems.Reset(1);
    EXPECT_TRUE(gme_ElemsAreUniformSolids(elems));
    elems.Set(2);
    EXPECT_FALSE(gme_AllElemsHaveSixFaces(elems));
    gme_ClearElemList(elems);
    EXPECT_TRUE(elems.IsEmpty());

    bme_FEMFaceList faces(mixed.get());
    EXPECT_TRUE(gme_AllFacesAreQuads(faces));
    EXPECT_TRUE(gme_AllFacesHaveSameNodeCount(faces));
    faces.Set(0 * 8 + 1);
    faces.Set(1 * 8 + 2);
    // A face counts as a quadrilateral by its corners, so the 8-node face of the second brick
    // qualifies.
    EXPECT_TRUE(gme_AllFacesAreQuads(faces));
    EXPECT_FALSE(gme_AllFacesHaveSameNodeCount(faces));  // 4 against 8 nodes
    // Element 2 is the three-node shell, whose single face is a triangle.
    faces.Set(2 * 8);
    EXPECT_FALSE(gme_AllFacesAreQuads(faces));
    gme_ClearFaceList(faces);
    EXPECT_TRUE(faces.IsEmpty());

    // Duplicates are kept, and the negative number sorts first.
    cow_List<int> list{5, -2, 5, 0};
    gme_SortIntList(list);
    EXPECT_EQ(std::vector<int>(list.begin(), list.end()), (std::vector<int>{-2, 0, 5, 5}));
    int values[4] = {3, -1, 2, 3};
    std::qsort(values, 4, sizeof(int), gme_CompareInts);
    EXPECT_EQ(std::vector<int>(values, values + 4), (std::vector<int>{-1, 2, 3, 3}));
}

}  // namespace

}  // namespace CAE_TEST_FILE
