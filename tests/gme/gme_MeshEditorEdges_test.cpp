/*
 * Checks the editing operations that work on the elements sharing an edge: splitting them at a new
 * node, choosing the corner a quadrilateral is cut to, merging two triangles into a quadrilateral,
 * and swapping the diagonal of a triangle pair. The picked edge is passed as a hit record together
 * with its two end nodes. Results are read back as connectivity rows, where node order matters
 * because it fixes the orientation of an element. Refusals come in two forms, a thrown assertion
 * or a quiet return, and the mesh must be unchanged after either.
 */
#include <gtest/gtest.h>

#include "app/gsl/gsl_Point.h"
#include "app/nex/nex_AssertException.h"
#include "gme_EditorFixture.h"

namespace CAE_TEST_FILE {

namespace {

// The record names instance 1, so each test has to add its mesh under that number.
bmg_HitRecord EdgeHit(unsigned element, unsigned edge) { return bmg_HitRecord(1, bme_EncodedEdge(element, 0, edge).Code()); }

TEST(GmeMeshEditorEdges, SplitFirstOrderTriangle) {
    tst_Editor t;
    gme_Mesh* mesh = t.Add(1, tst_GmeMesh({0, 0, 0, 2, 0, 0, 0, 2, 0, 1, 0, 0}, {{"S3", {0, 1, 2}}}));
    const bmg_HitRecord edge = EdgeHit(0, 0);
    t.editor.SplitElementsAroundEdge(&edge, 0, 1, false, cow_List<int>{3}, {}, gsl_Point(1, 0, 0));
    ASSERT_EQ(mesh->GetNumElems(), 2u);
    // Node 3 replaces corner 0 in the old element, and the new element takes the other half, (2,
    // 0, 3). Both rows run counter-clockwise like the original (0, 1, 2).
    EXPECT_EQ(tst_Row(*mesh, 0), (std::vector<int>{3, 1, 2}));
    EXPECT_EQ(tst_Row(*mesh, 1), (std::vector<int>{2, 0, 3}));
}

TEST(GmeMeshEditorEdges, BestSplitCorner) {
    tst_Editor t;
    auto square = tst_GmeMesh({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, {{"S4R", {0, 1, 2, 3}}});
    EXPECT_EQ(t.editor.GetBestSplitNode(square.get(), 0, 1, 0, false, gsl_Point(0.5, 0, 0)), 2u);  // tie: R
    // Naming the ends in the other order does not change which corner wins the tie.
    EXPECT_EQ(t.editor.GetBestSplitNode(square.get(), 1, 0, 0, false, gsl_Point(0.5, 0, 0)), 2u);
    EXPECT_EQ(t.editor.GetBestSplitNode(square.get(), 0, 1, 0, true, gsl_Point(0.5, 0, 0)), 2u);
    // A long thin quadrilateral over a short edge: the cost picks the corner whose cut keeps the
    // angles nearest their ideals, which flips with the end the split lies near.
    auto thin = tst_GmeMesh({0, 0, 0, 1, 0, 0, 1, 10, 0, 0, 10, 0}, {{"S4R", {0, 1, 2, 3}}});
    // Cutting from x = 0.1 to corner 2 gives the triangle the 0.9 long piece of the edge; corner 3
    // would leave it a sliver with a base of 0.1. At x = 0.9 the same reasoning gives corner 3.
    EXPECT_EQ(t.editor.GetBestSplitNode(thin.get(), 0, 1, 0, false, gsl_Point(0.1, 0, 0)), 2u);
    EXPECT_EQ(t.editor.GetBestSplitNode(thin.get(), 0, 1, 0, false, gsl_Point(0.9, 0, 0)), 3u);
}

// A second-order split needs two midside nodes for the halves of the edge and one more inside each
// element on it, so a quadrilateral and a triangle take 2 + 2 = 4 nodes.
TEST(GmeMeshEditorEdges, SplitSecondOrderQuadrilateralAndTriangle) {
    tst_Editor t;
    // S8R (0, 1, 2, 3 | 4, 5, 6, 7) and STRI65 (1, 0, 8 | 4, 9, 10) on edge 0-1 (mid-side 4);
    // new nodes 11 (m1), 12 (m2), 13 (inside the quadrilateral), 14 (inside the triangle).
    std::vector<float> xyz = {0, 0, 0, 2, 0, 0, 2, 2, 0, 0, 2, 0, 1, 0, 0, 2, 1, 0, 1, 2, 0, 0, 1, 0,
                              1, -2, 0, 1.5f, -1, 0, 0.5f, -1, 0, 0.5f, 0, 0, 1.5f, 0, 0, 1, 1, 0, 1, -1, 0};
    gme_Mesh* mesh = t.Add(1, tst_GmeMesh(xyz, {{"S8R", {0, 1, 2, 3, 4, 5, 6, 7}}, {"STRI65", {1, 0, 8, 4, 10, 9}}}));
    const bmg_HitRecord edge = EdgeHit(0, 0);
    // Too few nodes for the second-order shells: refused before anything changes.
    EXPECT_THROW(t.editor.SplitElementsAroundEdge(&edge, 0, 1, false, cow_List<int>{11, 12, 13}, {}, gsl_Point(1, 0, 0)),
                 nex_AssertException);
    EXPECT_EQ(mesh->GetNumElems(), 2u);
    EXPECT_EQ(t.Commits(), 0u);

    t.editor.SplitElementsAroundEdge(&edge, 0, 1, false, cow_List<int>{11, 12, 13, 14}, {}, gsl_Point(1, 0, 0));
    ASSERT_EQ(mesh->GetNumElems(), 4u);
    auto has = [&](unsigned e, int n) {
        const std::vector<int> r = tst_Row(*mesh, e);
        return std::find(r.begin(), r.end(), n) != r.end();
    };
    // An inner node is the midside of the cut, so both pieces of its element must hold it: 13 in
    // elements 0 and 2, 14 in elements 1 and 3. The old elements keep their indices and the new
    // pieces are appended in the same order.
    EXPECT_TRUE(has(0, 13));
    EXPECT_TRUE(has(2, 13));  // the quadrilateral's new triangle comes first
    EXPECT_TRUE(has(1, 14));
    EXPECT_TRUE(has(3, 14));
    EXPECT_FALSE(has(0, 14));
    // The old mid-side node 4 is now a corner of every piece.
    for (unsigned e = 0; e < 4; ++e) EXPECT_TRUE(has(e, 4)) << e;
    EXPECT_EQ(tst_Row(*mesh, 0)[0], 0);
}

TEST(GmeMeshEditorEdges, TriangleAdjacencyAndMerging) {
    tst_Editor t;
    // 0: (0, 1, 2); 1: (1, 0, 3) consistent; 2: (0, 1, 4) inconsistent with 0; 3: (0, 2, 5) on edge 2.
    gme_Mesh* mesh = t.Add(1, tst_GmeMesh({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, -1, 0, 0, -1, 0, -1, 1, 0},
                                          {{"S3", {0, 1, 2, 1, 0, 3, 0, 1, 4, 0, 2, 5}, {20, 10, 30, 40}}}));
    // Neighbours agree when they run along the shared edge in opposite directions: element 0 goes
    // 0 to 1 and element 1 goes 1 to 0. Element 2 also goes 0 to 1, so it disagrees.
    EXPECT_FALSE(t.editor.TrisHaveInconsistentNormals(0, 1, 1));
    EXPECT_TRUE(t.editor.TrisHaveInconsistentNormals(0, 2, 1));
    unsigned k1 = 9, k2 = 9;
    EXPECT_TRUE(t.editor.GetTriAdjacencyInfo(0, 3, 1, k1, k2));
    // The shared edge 2-0 is the closing edge of triangle (0, 1, 2), which has local index 2.
    EXPECT_EQ(k1, 2u);
    cow_List<int> quad, dropped;
    t.editor.GetQuadNodesBoundingMergedTris(0, 1, 1, quad, dropped);
    // The far corner 3 of the second triangle is inserted between the ends 0 and 1 of the shared
    // edge, which keeps the orientation of the first triangle.
    EXPECT_EQ(std::vector<int>(quad.begin(), quad.end()), (std::vector<int>{0, 3, 1, 2}));
    cow_List<int> last;
    t.editor.GetQuadNodesBoundingMergedTris(0, 3, 1, last, dropped);
    // Here the shared edge closes the first triangle, so the far corner 5 goes at the end of the
    // list.
    EXPECT_EQ(std::vector<int>(last.begin(), last.end()), (std::vector<int>{0, 1, 2, 5}));
    EXPECT_TRUE(dropped.IsEmpty());

    // The call only appends the quadrilateral, as the count of 5 shows; removing the triangles is
    // left to the caller. The new element takes label 10 from the pair's 20 and 10.
    t.editor.CreateQuadToReplaceTris(0, 1, 1, true, -1);
    ASSERT_EQ(mesh->GetNumElems(), 5u);
    EXPECT_EQ(mesh->GetElementData().GetElemLabel(4), 10);
    EXPECT_EQ(tst_Row(*mesh, 4), (std::vector<int>{0, 3, 1, 2}));
    EXPECT_EQ(tst_Row(*mesh, 0), (std::vector<int>{0, 1, 2}));  // both triangles stay
}

// All coordinates are zero, so the result can come from connectivity alone. The midsides follow
// the edges of the quadrilateral 0-3, 3-1, 1-2 and 2-0, giving 7, 8, 5, 6; node 4 lay on the
// removed edge and is reported as dropped.
TEST(GmeMeshEditorEdges, SecondOrderMergeDropsTheSharedMidside) {
    tst_Editor t;
    // (A, B, C | mAB, mBC, mCA) = (0, 1, 2 | 4, 5, 6) and (B, A, g | mAB, mAg, mgB) = (1, 0, 3 | 4, 7, 8).
    t.Add(1, tst_GmeMesh(std::vector<float>(27, 0.0f), {{"STRI65", {0, 1, 2, 4, 5, 6, 1, 0, 3, 4, 7, 8}}}));
    cow_List<int> quad, dropped;
    t.editor.GetQuadNodesBoundingMergedTris(0, 1, 1, quad, dropped);
    EXPECT_EQ(std::vector<int>(quad.begin(), quad.end()), (std::vector<int>{0, 3, 1, 2, 7, 8, 5, 6}));
    EXPECT_EQ(std::vector<int>(dropped.begin(), dropped.end()), (std::vector<int>{4}));
}

TEST(GmeMeshEditorEdges, SwapDiagonal) {
    tst_Editor t;
    // A (0,0), B (2,0), C (1,1), D (1,-1); mAB 4, mBC 5, mCA 6, mAD 7, mDB 8.
    std::vector<float> xyz = {0, 0, 0, 2, 0, 0, 1, 1, 0, 1, -1, 0, 1, 0, 0, 1.5f, .5f, 0, .5f, .5f, 0, .5f, -.5f, 0,
                              1.5f, -.5f, 0};
    gme_Mesh* mesh = t.Add(1, tst_GmeMesh(xyz, {{"STRI65", {0, 1, 2, 4, 5, 6, 1, 0, 3, 4, 7, 8}}}));
    const bmg_HitRecord edge = EdgeHit(0, 0);
    cow_List<int> corners;
    unsigned first = 9;
    int mid = 0;
    t.editor.SwapDiagonal(&edge, 0, 1, corners, first, mid);
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(mid, 4);
    // The corners come back as the ends of the old diagonal, A and B, followed by the ends of the
    // new one, C and D.
    EXPECT_EQ(std::vector<int>(corners.begin(), corners.end()), (std::vector<int>{0, 1, 2, 3}));
    // Node 4 is reused as the midside of the new diagonal C-D, so it appears in both rows, while
    // each outer midside stays with its own edge: 7 on A-D, 6 on C-A, 5 on B-C and 8 on D-B.
    EXPECT_EQ(tst_Row(*mesh, 0), (std::vector<int>{0, 3, 2, 7, 4, 6}));
    EXPECT_EQ(tst_Row(*mesh, 1), (std::vector<int>{1, 2, 3, 5, 4, 8}));
    // The midpoint of C (1, 1) and D (1, -1) is (1, 0), which is where node 4 has to lie after the
    // swap.
    EXPECT_FLOAT_EQ(mesh->GetNodeData().Coord(4)[0], 1.0f);
    EXPECT_FLOAT_EQ(mesh->GetNodeData().Coord(4)[1], 0.0f);
    EXPECT_EQ(mesh->GetChangeCounter(), 1u);

    // First order: the corners swap, no mid-side node.
    tst_Editor f;
    gme_Mesh* flat = f.Add(1, tst_GmeMesh(xyz, {{"S3", {0, 1, 2, 1, 0, 3}}}));
    cow_List<int> c2;
    f.editor.SwapDiagonal(&edge, 0, 1, c2, first, mid);
    EXPECT_EQ(mid, -1);
    EXPECT_EQ(tst_Row(*flat, 0), (std::vector<int>{0, 3, 2}));
    EXPECT_EQ(tst_Row(*flat, 1), (std::vector<int>{1, 2, 3}));
}

// A swap needs exactly two triangles with matching orientation. A mixed pair or an inconsistent
// pair returns without an exception, so a caller cannot rely on a throw to learn that nothing was
// swapped; a lone triangle does throw.
TEST(GmeMeshEditorEdges, SwapDiagonalRefusals) {
    const std::vector<float> xyz = {0, 0, 0, 2, 0, 0, 1, 1, 0, 1, -1, 0, 2, -1, 0};
    const bmg_HitRecord edge = EdgeHit(0, 0);
    cow_List<int> corners;
    unsigned first = 0;
    int mid = 0;
    {  // triangle and quadrilateral on the edge
        tst_Editor t;
        gme_Mesh* mesh = t.Add(1, tst_GmeMesh(xyz, {{"S3", {0, 1, 2}}, {"S4R", {1, 0, 3, 4}}}));
        t.editor.SwapDiagonal(&edge, 0, 1, corners, first, mid);
        EXPECT_EQ(tst_Row(*mesh, 0), (std::vector<int>{0, 1, 2}));
        EXPECT_EQ(mesh->GetChangeCounter(), 0u);
    }
    {  // a lone triangle: the list's range error, nothing changed
        tst_Editor t;
        gme_Mesh* mesh = t.Add(1, tst_GmeMesh(xyz, {{"S3", {0, 1, 2}}}));
        EXPECT_THROW(t.editor.SwapDiagonal(&edge, 0, 1, corners, first, mid), nex_AssertException);
        EXPECT_EQ(tst_Row(*mesh, 0), (std::vector<int>{0, 1, 2}));
    }
    {  // inconsistently oriented triangles stay as they are
        tst_Editor t;
        gme_Mesh* mesh = t.Add(1, tst_GmeMesh(xyz, {{"S3", {0, 1, 2, 0, 1, 3}}}));
        t.editor.SwapDiagonal(&edge, 0, 1, corners, first, mid);
        EXPECT_EQ(tst_Row(*mesh, 1), (std::vector<int>{0, 1, 3}));
        EXPECT_EQ(mesh->GetChangeCounter(), 0u);
    }
}

TEST(GmeMeshEditorEdges, ElementsAroundAnEdgeOnceOwnFirst) {
    tst_Editor t;
    t.Add(1, tst_GmeMesh({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, -1, 0, 0, -1, 0},
                         {{"S3", {0, 1, 2}}, {"S4R", {1, 0, 4, 3}}, {"S3", {1, 0, 3}}}));
    const bmg_HitRecord edge = EdgeHit(2, 0);
    cow_List<int> quads, tris;
    t.editor.GetQuadsAndTrisAroundEdge(&edge, 1, 0, quads, tris);
    // The picked element 2 leads the list although element 0 has the lower index, and it is not
    // listed again when the other elements on the edge are gathered.
    EXPECT_EQ(std::vector<int>(tris.begin(), tris.end()), (std::vector<int>{2, 0}));
    EXPECT_EQ(std::vector<int>(quads.begin(), quads.end()), (std::vector<int>{1}));
}

}  // namespace

}  // namespace CAE_TEST_FILE
