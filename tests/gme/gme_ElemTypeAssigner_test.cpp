// Element-type assignment to selections of a mesh.
#include <gtest/gtest.h>

#include <vector>

#include "gme/impl/gme_ElemTypeAssigner.h"
#include "gme_TestMeshes.h"

namespace CAE_TEST_FILE {

namespace {

// Assigns element types to chosen elements of small meshes and reads back the resulting classes.
// Elements are selected by class index and index within the class, then one call receives three
// candidate types with their parameters and rewrites, splits or renumbers the classes. Each step
// selects afresh with a new assigner, because an assignment can move classes to other indices. Row
// and Type show the connectivity and type of a class after the change.
std::vector<int> Row(const bme_Mesh& m, unsigned cls, unsigned i) {
    const bme_ElementClass* c = m.GetElementData().GetClass(cls);
    return std::vector<int>(c->GetElemConnectivity(i), c->GetElemConnectivity(i) + c->NumNodesPerElem());
}
std::string Type(const bme_Mesh& m, unsigned cls) { return m.GetElementData().GetClass(cls)->GetElemType().c_str(); }

// Three quadrilaterals in a row (class 0) and two triangles (class 1).
std::unique_ptr<gme_Mesh> QuadsAndTriangles() {
    // Two rows of four points make node j * 4 + i, so the first quadrilateral is 0, 1, 5, 4. The
    // last two points lie above nodes 4 and 5 and carry the triangles, which therefore share an
    // edge with the first quadrilateral.
    std::vector<float> p;
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 4; ++i) p.insert(p.end(), {static_cast<float>(i), static_cast<float>(j), 0});
    p.insert(p.end(), {0, 2, 0, 1, 2, 0});  // nodes 8, 9
    return tst_GmeMesh(p, {{"S4R", {0, 1, 5, 4, 1, 2, 6, 5, 2, 3, 7, 6}}, {"S3", {4, 5, 8, 5, 9, 8}}});
}

// The three names and parameter sets go together by position: the first is applied to the
// quadrilaterals here and also to the line elements further down. The real value is the same in
// all three sets, and a different one makes an assignment distinguishable even when the type name
// is equal.
struct Target {
    cow_String names[3];
    bme_ElemCtrlParams params[3];
    Target(const char* family0, const char* family1 = "S3", const char* family2 = "C3D4", double real = 0.25) {
        names[0] = family0;
        names[1] = family1;
        names[2] = family2;
        for (auto& p : params) p.SetReal(0, real);
    }
};

// Control parameters can carry a mark that the assigner recognises. It must not remain in any
// class once an assignment is over, so every class is checked, including those that were not
// selected.
void ExpectNoMarker(const bme_Mesh& m) {
    for (unsigned c = 0; c < m.GetElementData().GetNumClasses(); ++c)
        EXPECT_FALSE(gme_ElemTypeAssigner::IsMarked(m.GetElementData().GetClass(c)->GetElemControlParams())) << c;
}

TEST(GmeElemTypeAssigner, AddToSelection) {
    cow_List<gme_ScopedElemSelection> none;
    // Grouping needs only the indices, so no mesh is given. Entries appear in the order their
    // class was first named, and the elements within an entry keep the order of the calls.
    gme_ElemTypeAssigner a(0, nullptr, none);
    a.AddToSelection(1, 4);
    a.AddToSelection(0, 2);
    a.AddToSelection(1, 0);
    ASSERT_EQ(a.Selections().Size(), 2);
    EXPECT_EQ(a.Selections()[0].ClassIndex(), 1);
    EXPECT_EQ(std::vector<int>(a.Selections()[0].ClassIndices().begin(), a.Selections()[0].ClassIndices().end()),
              (std::vector<int>{4, 0}));
    EXPECT_EQ(a.Selections()[1].ClassIndex(), 0);
}

TEST(GmeElemTypeAssigner, WholeClassOrSplit) {
    auto mesh = QuadsAndTriangles();
    cow_List<gme_ScopedElemSelection> none;
    const Target target("S4", "S3", "C3D4");
    {
        gme_ElemTypeAssigner all(0, mesh.get(), none);
        // All three elements are selected, out of order. The class must be recognised as complete,
        // so it is changed in place and the class count stays at 2.
        for (int i : {2, 0, 1}) all.AddToSelection(0, i);
        all.AssignElemType(target.names, target.params, true, false);
    }
    ASSERT_EQ(mesh->GetElementData().GetNumClasses(), 2u);
    EXPECT_EQ(Type(*mesh, 0), "S4");
    EXPECT_EQ(mesh->GetElementData().GetClass(0)->GetElemControlParams(), target.params[0]);
    EXPECT_EQ(Type(*mesh, 1), "S3");
    ExpectNoMarker(*mesh);

    // Element 1 alone: the class splits, the new classes stand where it stood.
    const Target other("S4R", "S3", "C3D4", 0.5);
    gme_ElemTypeAssigner some(0, mesh.get(), none);
    some.AddToSelection(0, 1);
    some.AssignElemType(other.names, other.params, true, false);
    // The selected element comes first as its own class, the two others keep S4 in the next one,
    // and the triangles move from index 1 to 2.
    ASSERT_EQ(mesh->GetElementData().GetNumClasses(), 3u);
    EXPECT_EQ(Type(*mesh, 0), "S4R");
    EXPECT_EQ(Row(*mesh, 0, 0), (std::vector<int>{1, 2, 6, 5}));
    EXPECT_EQ(Type(*mesh, 1), "S4");
    EXPECT_EQ(mesh->GetElementData().GetClass(1)->GetNumElems(), 2u);
    EXPECT_EQ(Type(*mesh, 2), "S3");
    ExpectNoMarker(*mesh);

    // Nothing to do: the mesh is not changed.
    const unsigned counter = mesh->GetChangeCounter();
    gme_ElemTypeAssigner same(0, mesh.get(), none);
    // Class 0 now holds the split-off element, which already has both this type and the real value
    // 0.5, so neither differs from the target.
    same.AddToSelection(0, 0);
    same.AssignElemType(other.names, other.params, true, false);
    EXPECT_EQ(mesh->GetChangeCounter(), counter);
    EXPECT_EQ(mesh->GetElementData().GetNumClasses(), 3u);
}

TEST(GmeElemTypeAssigner, ConversionsFollowTheTarget) {
    auto mesh = QuadsAndTriangles();
    cow_List<gme_ScopedElemSelection> none;
    // Regular to gasket.
    {
        gme_ElemTypeAssigner a(0, mesh.get(), none);
        for (int i = 0; i < 3; ++i) a.AddToSelection(0, i);
        const Target gk("GK3D4L");
        a.AssignElemType(gk.names, gk.params, true, true);
    }
    EXPECT_EQ(Type(*mesh, 0), "GK3D4L");
    // The gasket type lists its two opposite sides in the same direction, so the last two nodes
    // swap: 0, 1, 5, 4 becomes 0, 1, 4, 5. The conversion back has to undo exactly this.
    EXPECT_EQ(Row(*mesh, 0, 0), (std::vector<int>{0, 1, 4, 5}));
    // Gasket to regular.
    {
        gme_ElemTypeAssigner a(0, mesh.get(), none);
        for (int i = 0; i < 3; ++i) a.AddToSelection(0, i);
        const Target s4("S4R");
        a.AssignElemType(s4.names, s4.params, true, false);
    }
    EXPECT_EQ(Type(*mesh, 0), "S4R");
    EXPECT_EQ(Row(*mesh, 0, 0), (std::vector<int>{0, 1, 5, 4}));
    // Second order of the same kind: only the order changes (the triangles stay).
    const unsigned nodes = mesh->GetNumNodes();
    {
        gme_ElemTypeAssigner a(0, mesh.get(), none);
        for (int i = 0; i < 3; ++i) a.AddToSelection(0, i);
        const Target s8("S8R");
        a.AssignElemType(s8.names, s8.params, false, false);
    }
    EXPECT_EQ(Type(*mesh, 0), "S8R");
    // Three quadrilaterals in a row have 3 + 3 + 4 = 10 distinct edges, so sides shared by two of
    // them receive one mid-side node and not two.
    EXPECT_EQ(mesh->GetNumNodes(), nodes + 10);
    EXPECT_EQ(Type(*mesh, 1), "S3");
    // And back: the assigner keeps the deleted nodes.
    gme_ElemTypeAssigner back(0, mesh.get(), none);
    for (int i = 0; i < 3; ++i) back.AddToSelection(0, i);
    const Target s4("S4R");
    back.AssignElemType(s4.names, s4.params, true, false);
    EXPECT_EQ(back.GetDeletedNodes().Size(), 10);
    EXPECT_EQ(back.GetDeletedNodes()[0], static_cast<int>(nodes));
    EXPECT_EQ(mesh->GetNumNodes(), nodes);
    ExpectNoMarker(*mesh);
}

TEST(GmeElemTypeAssigner, AcousticInterfaceLines) {
    auto mesh = tst_GmeMesh({0, 0, 0, 1, 0, 0, 2, 0, 0}, {{"B32", {0, 1, 2}}});
    cow_List<gme_ScopedElemSelection> none;
    {
        gme_ElemTypeAssigner a(0, mesh.get(), none);
        a.AddToSelection(0, 0);
        const Target acin("ACIN2D3");
        a.AssignElemType(acin.names, acin.params, false, false);
    }
    EXPECT_EQ(Type(*mesh, 0), "ACIN2D3");
    // B32 keeps its middle node second and the interface type keeps it last, so 0, 1, 2 becomes 0,
    // 2, 1.
    EXPECT_EQ(Row(*mesh, 0, 0), (std::vector<int>{0, 2, 1}));
    {
        gme_ElemTypeAssigner a(0, mesh.get(), none);
        a.AddToSelection(0, 0);
        const Target ax("ACINAX3");
        a.AssignElemType(ax.names, ax.params, false, false);
    }
    EXPECT_EQ(Type(*mesh, 0), "ACINAX3");
    // Both types use the same node order, so the row must stay as it is; a second swap would give
    // 0, 1, 2.
    EXPECT_EQ(Row(*mesh, 0, 0), (std::vector<int>{0, 2, 1}));
    ExpectNoMarker(*mesh);
}

}  // namespace

}  // namespace CAE_TEST_FILE
