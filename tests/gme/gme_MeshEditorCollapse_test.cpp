#include <gtest/gtest.h>

#include <algorithm>

#include "app/nex/nex_AssertException.h"
#include "app/nex/nex_TextException.h"
#include "gme_EditorFixture.h"

namespace CAE_TEST_FILE {

namespace {

bmg_HitRecord EdgeHit(unsigned element, unsigned edge) { return bmg_HitRecord(1, bme_EncodedEdge(element, 0, edge).Code()); }

std::vector<int> Sorted(const cow_List<int>& list) {
    std::vector<int> v(list.begin(), list.end());
    std::sort(v.begin(), v.end());
    return v;
}

std::vector<float> At(const bme_Mesh& m, unsigned node) {
    const float* c = m.GetNodeData().Coord(node);
    return {c[0], c[1], c[2]};
}

// The lists of one collapse; First runs the first call with them.
struct Collapse {
    cow_List<int> quads, tris, nodesToDelete, moved;
    void First(tst_Editor& t, const bmg_HitRecord& edge, unsigned a, unsigned b, bool toMidpoint = false,
               bool keepA = false) {
        t.editor.CollapseMeshEdgePrecursor(&edge, a, b, toMidpoint, keepA, false, quads, tris, nodesToDelete, moved);
    }
};

// Two first-order triangles on edge a(0)-b(1), (0, 1, 2) and (1, 0, 3), and two more around a;
// node 3 is used only by the second triangle on the edge.
std::unique_ptr<gme_Mesh> TwoTriangles() {
    return tst_GmeMesh({0, 0, 0, 2, 0, 0, 1, 1, 0, 1, -1, 0, -1, 0.5f, 0, -1, -1, 0},
                       {{"S3", {0, 1, 2, 1, 0, 3, 0, 2, 4, 0, 4, 5}}});
}

TEST(GmeMeshEditorCollapse, FirstOrderTrianglesMoveRewireAndList) {
    struct Case {
        bool toMidpoint, keepA;
        std::vector<float> a, b;
    } cases[] = {
        {false, false, {2, 0, 0}, {2, 0, 0}},  // a onto b
        {true, false, {1, 0, 0}, {1, 0, 0}},   // both to the old midpoint
        {false, true, {0, 0, 0}, {0, 0, 0}},   // b onto a
    };
    for (const Case& c : cases) {
        tst_Editor t;
        gme_Mesh* mesh = t.Add(1, TwoTriangles());
        const unsigned counter = mesh->GetChangeCounter();
        const bmg_HitRecord edge = EdgeHit(0, 0);
        Collapse r;
        r.First(t, edge, 0, 1, c.toMidpoint, c.keepA);
        EXPECT_TRUE(r.quads.IsEmpty());
        EXPECT_EQ(Sorted(r.tris), (std::vector<int>{0, 1}));
        EXPECT_EQ(At(*mesh, 0), c.a);
        EXPECT_EQ(At(*mesh, 1), c.b);
        // The neighbours use b; the triangles on the edge stay for the caller.
        EXPECT_EQ(tst_Row(*mesh, 2), (std::vector<int>{1, 2, 4}));
        EXPECT_EQ(tst_Row(*mesh, 3), (std::vector<int>{1, 4, 5}));
        EXPECT_EQ(tst_Row(*mesh, 0), (std::vector<int>{0, 1, 2}));
        EXPECT_EQ(tst_Row(*mesh, 1), (std::vector<int>{1, 0, 3}));
        EXPECT_EQ(mesh->GetNumElems(), 4u);
        EXPECT_EQ(Sorted(r.nodesToDelete), (std::vector<int>{0, 3}));
        EXPECT_TRUE(r.moved.IsEmpty());
        EXPECT_GT(mesh->GetChangeCounter(), counter);
        EXPECT_GE(t.Commits(), 1u);

        // The second call has no quadrilaterals to turn and only commits.
        t.editor.CollapseMeshEdge(&edge, 0, 1, false, r.quads, r.tris, {}, {});
        EXPECT_EQ(mesh->GetNumElems(), 4u);
        EXPECT_FALSE(mesh->IsEdited());
    }
}

TEST(GmeMeshEditorCollapse, RefusesNodesThatAreNotTheEdgesEnds) {
    tst_Editor t;
    gme_Mesh* mesh = t.Add(1, TwoTriangles());
    const bmg_HitRecord edge = EdgeHit(0, 0);
    Collapse r;
    EXPECT_THROW(r.First(t, edge, 0, 2), nex_AssertException);
    EXPECT_THROW(r.First(t, edge, 0, 99), nex_AssertException);
    EXPECT_EQ(At(*mesh, 0), (std::vector<float>{0, 0, 0}));
    EXPECT_EQ(tst_Row(*mesh, 2), (std::vector<int>{0, 2, 4}));
    EXPECT_EQ(t.Commits(), 0u);
    EXPECT_TRUE(r.tris.IsEmpty());
}

TEST(GmeMeshEditorCollapse, SecondOrderTriangleMovesAndMergesMidsides) {
    tst_Editor t;
    // STRI65 (a 0, b 1, c 2 | 3, 4, 5) on the edge; its neighbour across a-c is (0, 6, 2 | 8, 7, 5).
    gme_Mesh* mesh = t.Add(1, tst_GmeMesh({0, 0, 0, 2, 0, 0, 1, 1.5f, 0, 1, 0, 0, 1.5f, 0.75f, 0, 0.5f, 0.75f, 0,
                                           -1, 1, 0, 0, 1.25f, 0, -0.5f, 0.5f, 0},
                                          {{"STRI65", {0, 1, 2, 3, 4, 5, 0, 6, 2, 8, 7, 5}}}));
    const bmg_HitRecord edge = EdgeHit(0, 0);
    Collapse r;
    r.First(t, edge, 0, 1);
    // The neighbour uses b for a and M(b, c) for M(a, c).
    EXPECT_EQ(tst_Row(*mesh, 1), (std::vector<int>{1, 6, 2, 8, 7, 4}));
    // The mid-sides of the edges at a sit halfway between b and the edges' other ends.
    EXPECT_EQ(Sorted(r.moved), (std::vector<int>{3, 5, 8}));
    EXPECT_EQ(At(*mesh, 3), (std::vector<float>{2, 0, 0}));
    EXPECT_EQ(At(*mesh, 5), (std::vector<float>{1.5f, 0.75f, 0}));
    EXPECT_EQ(At(*mesh, 8), (std::vector<float>{0.5f, 0.5f, 0}));
    EXPECT_EQ(Sorted(r.nodesToDelete), (std::vector<int>{0, 3, 5}));
}

// A first-order quadrilateral (x0 3, a 0, b 1, x3 2) below the edge and the triangle (1, 0, 4)
// above it; the triangle class carries its own element-control parameters.
gme_Mesh* QuadAndTriangle(tst_Editor& t, const bdo_Theory& theory = bdo_Theory()) {
    gme_Mesh* mesh = t.Add(1,
                           tst_GmeMesh({0, 0, 0, 1, 0, 0, 1, -1, 0, 0, -1, 0, 0.5f, 1, 0},
                                       {{"S4R", {3, 0, 1, 2}}, {"S3", {1, 0, 4}}}),
                           theory);
    bme_ElemCtrlParams p;
    p.SetReal(0, 2.5);
    mesh->GetElementDataToModify().GetClassToModify(1)->SetElemControlParams(p);
    return mesh;
}

TEST(GmeMeshEditorCollapse, QuadrilateralRewrittenAsTriangleOfThePopularType) {
    tst_Editor t;
    gme_Mesh* mesh = QuadAndTriangle(t);
    const bmg_HitRecord edge = EdgeHit(1, 0);
    Collapse r;
    r.First(t, edge, 0, 1);
    EXPECT_EQ(Sorted(r.quads), (std::vector<int>{0}));
    EXPECT_EQ(Sorted(r.tris), (std::vector<int>{1}));
    EXPECT_EQ(Sorted(r.nodesToDelete), (std::vector<int>{0, 4}));
    EXPECT_EQ(tst_Row(*mesh, 0), (std::vector<int>{3, 0, 1, 2}));  // still the caller's until the second call

    t.editor.CollapseMeshEdge(&edge, 0, 1, false, r.quads, r.tris, {}, {});
    EXPECT_EQ(tst_Row(*mesh, 0), (std::vector<int>{3, 1, 2, 0}));
    const bme_ElementClass* cls = mesh->GetElementData().GetElemClass(0);
    EXPECT_STREQ(cls->GetElemType().CStr(), "S3");
    EXPECT_DOUBLE_EQ(cls->GetElemControlParams().Real(0), 2.5);  // the triangle class's settings
    EXPECT_TRUE(mesh->IsEdited());
    EXPECT_EQ(mesh->GetNumElems(), 2u);
}

// Two quadrilaterals on edge 0-1: (3, 0, 1, 2) below and (0, 4, 5, 1) above.
std::unique_ptr<gme_Mesh> TwoQuadrilaterals() {
    return tst_GmeMesh({0, 0, 0, 1, 0, 0, 1, -1, 0, 0, -1, 0, 0, 1, 0, 1, 1, 0}, {{"S4R", {3, 0, 1, 2, 0, 4, 5, 1}}});
}

TEST(GmeMeshEditorCollapse, QuadrilateralsWithoutTrianglesGetTheDefaultType) {
    tst_Editor t;
    gme_Mesh* mesh = t.Add(1, TwoQuadrilaterals());
    const bmg_HitRecord edge = EdgeHit(0, 1);
    Collapse r;
    r.First(t, edge, 0, 1);
    EXPECT_EQ(Sorted(r.quads), (std::vector<int>{0, 1}));
    EXPECT_EQ(Sorted(r.nodesToDelete), (std::vector<int>{0}));
    t.editor.CollapseMeshEdge(&edge, 0, 1, false, r.quads, r.tris, {}, {});
    EXPECT_EQ(tst_Row(*mesh, 0), (std::vector<int>{3, 1, 2, 0}));
    EXPECT_EQ(tst_Row(*mesh, 1), (std::vector<int>{4, 5, 1, 0}));
    for (unsigned e = 0; e < 2; ++e) {
        const bme_ElementClass* cls = mesh->GetElementData().GetElemClass(e);
        EXPECT_STREQ(cls->GetElemType().CStr(), "S3");
        EXPECT_TRUE(cls->GetElemControlParams() == bme_ElemCtrlParams());
    }
}

TEST(GmeMeshEditorCollapse, NoDefaultTriangleTypeRefusedBeforeAnyChange) {
    // A theory without a default triangle type: neither the rewrite nor new triangles may take the
    // text of "no default" as a type name.
    for (const bool createNew : {false, true}) {
        tst_Editor t;
        gme_Mesh* mesh = t.Add(1, tst_GmeMesh({0, 0, 0, 1, 0, 0, 1, -1, 0, 0, -1, 0}, {{"S4R", {3, 0, 1, 2}}}),
                               bdo_Theory(static_cast<bdo_Space>(2003), bdo_ANALYSIS_DEFORMABLE));
        const bmg_HitRecord edge = EdgeHit(0, 1);
        Collapse r;
        r.First(t, edge, 0, 1);
        const unsigned commits = t.Commits(), counter = mesh->GetChangeCounter();
        try {
            t.editor.CollapseMeshEdge(&edge, 0, 1, createNew, r.quads, r.tris, cow_List<int>{-1}, cow_List<int>{0});
            FAIL() << createNew;
        } catch (const nex_TextException& e) {
            EXPECT_STREQ(e.Text().c_str(), "Unknown element type.");
        }
        EXPECT_EQ(tst_Row(*mesh, 0), (std::vector<int>{3, 0, 1, 2}));
        EXPECT_STREQ(mesh->GetElementData().GetClass(0)->GetElemType().CStr(), "S4R");
        EXPECT_EQ(mesh->GetElementData().GetNumClasses(), 1u);
        EXPECT_FALSE(mesh->IsEdited());
        EXPECT_EQ(t.Commits(), commits);
        EXPECT_EQ(mesh->GetChangeCounter(), counter);
    }
}

TEST(GmeMeshEditorCollapse, NewTriangleLeavesTheQuadrilateral) {
    tst_Editor t;
    gme_Mesh* mesh = QuadAndTriangle(t);
    const bmg_HitRecord edge = EdgeHit(1, 0);
    Collapse r;
    r.First(t, edge, 0, 1);
    t.editor.CollapseMeshEdge(&edge, 0, 1, true, r.quads, r.tris, cow_List<int>{-1}, cow_List<int>{0});
    ASSERT_EQ(mesh->GetNumElems(), 3u);
    EXPECT_EQ(tst_Row(*mesh, 2), (std::vector<int>{3, 1, 2}));
    EXPECT_STREQ(mesh->GetElementData().GetElemClass(2)->GetElemType().CStr(), "S3");
    EXPECT_EQ(tst_Row(*mesh, 0), (std::vector<int>{3, 0, 1, 2}));
    EXPECT_STREQ(mesh->GetElementData().GetElemClass(0)->GetElemType().CStr(), "S4R");
    EXPECT_TRUE(mesh->IsEdited());
}

TEST(GmeMeshEditorCollapse, ShortOrWrongClassListsRefusedBeforeAnyChange) {
    struct Case {
        cow_List<int> classes, keys;
    } cases[] = {
        {{}, {}},              // no entry for the quadrilateral
        {{-1}, {}},            // no group key
        {{7}, {0}},            // not a class of the mesh
        {{0}, {0}},            // the quadrilateral class cannot take triangles
    };
    for (const Case& c : cases) {
        tst_Editor t;
        gme_Mesh* mesh = QuadAndTriangle(t);
        const bmg_HitRecord edge = EdgeHit(1, 0);
        Collapse r;
        r.First(t, edge, 0, 1);
        const unsigned commits = t.Commits();
        EXPECT_THROW(t.editor.CollapseMeshEdge(&edge, 0, 1, true, r.quads, r.tris, c.classes, c.keys),
                     nex_AssertException);
        EXPECT_EQ(mesh->GetNumElems(), 2u);
        EXPECT_EQ(mesh->GetElementData().GetNumClasses(), 2u);
        EXPECT_FALSE(mesh->IsEdited());
        EXPECT_EQ(t.Commits(), commits);
    }
    // A list naming an element that is no quadrilateral on the edge is refused the same way.
    tst_Editor t;
    gme_Mesh* mesh = QuadAndTriangle(t);
    const bmg_HitRecord edge = EdgeHit(1, 0);
    EXPECT_THROW(t.editor.CollapseMeshEdge(&edge, 0, 1, false, cow_List<int>{1}, {}, {}, {}), nex_AssertException);
    EXPECT_EQ(tst_Row(*mesh, 1), (std::vector<int>{1, 0, 4}));
}

// A second-order quadrilateral (a 0, x1 1, x2 2, b 3 | 4, 5, 6, 7) on edge b-a (its edge 3).
std::unique_ptr<gme_Mesh> SecondOrderQuad() {
    return tst_GmeMesh({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0.5f, 0, 0, 1, 0.5f, 0, 0.5f, 1, 0, 0, 0.5f, 0},
                       {{"S8R", {0, 1, 2, 3, 4, 5, 6, 7}}});
}

TEST(GmeMeshEditorCollapse, SecondOrderQuadrilateralBecomesSixNodeTriangle) {
    for (const bool createNew : {false, true}) {
        tst_Editor t;
        gme_Mesh* mesh = t.Add(1, SecondOrderQuad());
        const bmg_HitRecord edge = EdgeHit(0, 3);
        Collapse r;
        r.First(t, edge, 0, 3);
        // a and the quadrilateral's mid-side of a-b, used by nothing else, go.
        EXPECT_EQ(Sorted(r.nodesToDelete), (std::vector<int>{0, 7}));
        EXPECT_EQ(Sorted(r.moved), (std::vector<int>{4, 7}));
        EXPECT_EQ(At(*mesh, 4), (std::vector<float>{0.5f, 0.5f, 0}));
        t.editor.CollapseMeshEdge(&edge, 0, 3, createNew, r.quads, r.tris, cow_List<int>{-1}, cow_List<int>{0});
        // (x1, x2, b) with the mid-sides of x1-x2, x2-b and b-x1 (the old M(a, x1)).
        if (createNew) {
            ASSERT_EQ(mesh->GetNumElems(), 2u);
            EXPECT_EQ(tst_Row(*mesh, 1), (std::vector<int>{1, 2, 3, 5, 6, 4}));
            EXPECT_STREQ(mesh->GetElementData().GetElemClass(1)->GetElemType().CStr(), "STRI65");
        } else {
            EXPECT_EQ(tst_Row(*mesh, 0), (std::vector<int>{1, 2, 3, 5, 6, 4, 0, 0}));
            EXPECT_STREQ(mesh->GetElementData().GetElemClass(0)->GetElemType().CStr(), "STRI65");
        }
    }
}

TEST(GmeMeshEditorCollapse, GroupKeysGatherNewTrianglesInOneClass) {
    struct Case {
        cow_List<int> keys;
        unsigned classes;  // afterwards
    } cases[] = {{{7, 7}, 2u}, {{7, 8}, 3u}};
    for (const Case& c : cases) {
        tst_Editor t;
        gme_Mesh* mesh = t.Add(1, TwoQuadrilaterals());
        const bmg_HitRecord edge = EdgeHit(0, 1);
        Collapse r;
        r.First(t, edge, 0, 1);
        t.editor.CollapseMeshEdge(&edge, 0, 1, true, r.quads, r.tris, cow_List<int>{-1, -1}, c.keys);
        ASSERT_EQ(mesh->GetNumElems(), 4u);
        EXPECT_EQ(mesh->GetElementData().GetNumClasses(), c.classes);
        EXPECT_EQ(tst_Row(*mesh, 2), (std::vector<int>{3, 1, 2}));
        EXPECT_EQ(tst_Row(*mesh, 3), (std::vector<int>{4, 5, 1}));
    }
}

}  // namespace

}  // namespace CAE_TEST_FILE
