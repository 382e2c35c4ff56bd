/*
 * Checks how the mesh editor picks an element type or class and how it adds elements. The static
 * lookups come first: the default type for a shape and theory, then the class of a mesh that holds
 * the largest number of elements of a shape. The creation tests share one pattern: tst_Editor owns
 * a mesh under instance 1, CreateElement is called on that instance, and the test then reads back
 * element index, class, label, commits and change counter. Refused calls must leave those counts
 * as they were. Midside node lookup for shells closes the set.
 */
#include <gtest/gtest.h>

#include "app/nex/nex_TextException.h"
#include "gme_EditorFixture.h"

namespace CAE_TEST_FILE {

namespace {

// The shape alone does not settle the default: an axisymmetric LINE2 with the flag set gives MGAX1
// for analysis 4001 and nothing for 4002.
TEST(GmeMeshEditorCreate, DefaultElementTypes) {
    struct Case {
        gme_ElementTypeValues shape;
        bdo_Space space;
        bool flag;
        int analysis;
        const char* name;  // null: no default
    } cases[] = {
        {QUAD8, bdo_SPACE_THREE_D, false, 4002, nullptr},
        {LINE2, bdo_SPACE_AXISYMMETRIC, true, 4002, nullptr},
        {LINE2, bdo_SPACE_AXISYMMETRIC, true, 4001, "MGAX1"},
        {HEX8, bdo_SPACE_TWO_D_PLANAR, false, 4001, nullptr},
        {TRI6, bdo_SPACE_THREE_D, false, 4001, "STRI65"},
        {HEX8, bdo_SPACE_THREE_D, false, 4004, "EC3D8R"},
        {QUAD4, bdo_SPACE_AXISYMMETRIC, false, 4001, "CAX4R"},
        {QUAD4, static_cast<bdo_Space>(2003), false, 4001, nullptr},
        {LINE3, bdo_SPACE_TWO_D_PLANAR, false, 4003, "B22"},
        {TET10, bdo_SPACE_THREE_D, false, 4001, "C3D10M"},
        {TRI3, bdo_SPACE_THREE_D, false, 4002, "R3D3"},
    };
    for (const Case& c : cases) {
        const bdo_Theory theory(c.space, static_cast<bdo_Analysis>(c.analysis), bdo_TYPE_PART, c.flag);
        const gme_ElementType shape(c.shape);
        // With no default the name lookup still returns text, the error message itself, so a
        // caller has to ask HasDefaultElementType before using the result as a type name.
        EXPECT_STREQ(gme_MeshEditor::GetDefaultElementType(shape, theory).CStr(), c.name ? c.name : "Unknown element type.")
            << c.shape << " " << c.space << " " << c.analysis;
        EXPECT_EQ(gme_MeshEditor::HasDefaultElementType(shape, theory), c.name != nullptr);
    }
}

// Popularity counts the elements of one class and does not add up classes of equal type: the S4R
// classes hold 10 and 20 quadrilaterals, so class 2 wins, although the 50 triangles of class 1
// outnumber both. A shape the mesh lacks gives -1.
TEST(GmeMeshEditorCreate, MostPopularClass) {
    std::vector<int> a, b, c;
    for (int i = 0; i < 10; ++i) a.insert(a.end(), {0, 1, 2, 3});
    for (int i = 0; i < 50; ++i) b.insert(b.end(), {0, 1, 2});
    for (int i = 0; i < 20; ++i) c.insert(c.end(), {0, 1, 2, 3});
    auto mesh = tst_GmeMesh(tst_StripNodes(1), {{"S4R", a}, {"S3", b}, {"S4R", c}});
    EXPECT_EQ(gme_MeshEditor::GetMostPopularClassIndex(mesh.get(), gme_ElementType(QUAD4)), 2);
    EXPECT_EQ(gme_MeshEditor::GetMostPopularClassIndex(mesh.get(), gme_ElementType(TRI3)), 1);
    EXPECT_EQ(gme_MeshEditor::GetMostPopularClassIndex(mesh.get(), gme_ElementType(HEX8)), -1);
    // Equal groups: the earlier wins.
    auto tie = tst_GmeMesh(tst_StripNodes(1), {{"S4R", {0, 1, 2, 3}}, {"CPS4R", {0, 1, 2, 3}}});
    EXPECT_EQ(gme_MeshEditor::GetMostPopularClassIndex(tie.get(), gme_ElementType(QUAD4)), 0);
}

// Three refusals run against one mesh whose elements carry labels 5 and 6; the counts at the end
// prove that none of them added an element or a class, or committed.
TEST(GmeMeshEditorCreate, RefusalsLeaveTheMeshAlone) {
    tst_Editor t;
    gme_Mesh* mesh = t.Add(1, tst_GmeMesh(tst_StripNodes(2), {{"S4R", tst_StripConnectivity(2), {5, 6}}}));
    try {
        t.editor.CreateElement(gme_ElementType(TRI3), cow_List<int>{0, 1, 2, 3}, 1, -1, false, -1, false);
        FAIL();
    } catch (const nex_TextException& e) {
        EXPECT_STREQ(e.Text().c_str(), "Incorrect number of nodes: expected 3, got 4.");
    }
    try {
        t.editor.CreateElement(gme_ElementType(TRI3), cow_List<int>{0, 1, 2}, 1, 6, true, -1, true);
        FAIL();
    } catch (const nex_TextException& e) {
        EXPECT_STREQ(e.Text().c_str(), "Error: The given label is either invalid or it already exists.");
    }
    // No default type for a rigid second-order quadrilateral: no class named by the message.
    t.list.AddInstance(1, bdo_Theory(bdo_SPACE_THREE_D, bdo_ANALYSIS_DISCRETE_RIGID));
    try {
        t.editor.CreateElement(gme_ElementType(QUAD8), cow_List<int>{0, 1, 2, 3, 4, 5, 0, 1}, 1, -1, false, -1, false);
        FAIL();
    } catch (const nex_TextException& e) {
        EXPECT_STREQ(e.Text().c_str(), "Unknown element type.");
    }
    // Without a default type this call reports by returning null, where CreateElement throws.
    EXPECT_EQ(t.editor.CreateDefaultClass(1, gme_ElementType(QUAD8), cow_List<int>{0, 1, 2, 3, 4, 5, 0, 1}, {}), nullptr);
    EXPECT_EQ(mesh->GetNumElems(), 2u);
    EXPECT_EQ(mesh->GetElementData().GetNumClasses(), 1u);
    EXPECT_EQ(t.Commits(), 0u);
}

TEST(GmeMeshEditorCreate, CreatingElements) {
    tst_Editor t;
    gme_Mesh* mesh = t.Add(1, tst_GmeMesh(tst_StripNodes(2), {{"S4R", {0, 2, 3, 1}, {7}}, {"S3", {2, 4, 5}}}));
    bme_ElemCtrlParams params;
    params.SetInt(1, 4);
    mesh->GetElementDataToModify().GetClassToModify(0)->SetElemControlParams(params);
    // Into class 0 of two: a third class with class 0's type and settings.
    EXPECT_EQ(t.editor.CreateElement(gme_ElementType(QUAD4), cow_List<int>{2, 4, 5, 3}, 1, -1, false, 0, true), 2u);
    // Class 0 is not the last class, so the quadrilateral goes into a new class at the end. The
    // triangle of class 1 keeps its index 1 and the new element gets index 2.
    ASSERT_EQ(mesh->GetElementData().GetNumClasses(), 3u);
    const bme_ElementClass* made = mesh->GetElementData().GetClass(2);
    EXPECT_STREQ(made->GetElemType().CStr(), "S4R");
    EXPECT_TRUE(made->GetElemControlParams() == params);
    EXPECT_EQ(mesh->GetElementData().GetElemLabel(2), 8);  // the target class has labels
    EXPECT_EQ(t.Commits(), 1u);
    EXPECT_EQ(mesh->GetChangeCounter(), 1u);
    // Into the last class: appended there.
    EXPECT_EQ(t.editor.CreateElement(gme_ElementType(QUAD4), cow_List<int>{0, 2, 3, 1}, 1, 40, true, 2, true), 3u);
    // Class 2 is now the last one, so it grows in place and the class count stays at 3.
    EXPECT_EQ(mesh->GetElementData().GetNumClasses(), 3u);
    EXPECT_EQ(mesh->GetElementData().GetElemLabel(3), 40);

    // Default class; the mesh's nodes carry labels, so the element takes the next free label.
    std::vector<int> nodeLabels = {1, 2, 3, 4, 5, 6};
    mesh->GetNodeDataToModify().SetUserNodeLabels(nodeLabels.data(), 6);
    EXPECT_EQ(t.editor.CreateElement(gme_ElementType(TRI3), cow_List<int>{0, 2, 1}, 1, -1, false, -1, false), 4u);
    // Class 1 is already S3, yet asking for no class makes a new S3 class at index 3 instead of
    // reusing it.
    EXPECT_STREQ(mesh->GetElementData().GetClass(3)->GetElemType().CStr(), "S3");
    // The highest label so far is the 40 given above, so the next one is 41.
    EXPECT_EQ(mesh->GetElementData().GetElemLabel(4), 41);

    // Nine nodes hold one whole six-node triangle; the three left over make no element. The class
    // is not added to the mesh, and the caller owns it and has to delete it.
    bme_ElementClass* cls =
        t.editor.CreateDefaultClass(1, gme_ElementType(TRI6), cow_List<int>{0, 1, 2, 3, 4, 5, 0, 1, 2}, {});
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->GetNumElems(), 1u);
    EXPECT_STREQ(cls->GetElemType().CStr(), "STRI65");
    delete cls;
}

TEST(GmeMeshEditorCreate, MidsideNodesOfShells) {
    tst_Editor t;
    t.Add(1, tst_GmeMesh(tst_StripNodes(4), {{"S8R", {0, 1, 2, 3, 4, 5, 6, 7}}, {"S3", {0, 1, 2}}}));
    cow_List<int> out;
    t.editor.GetMidsideNodesOfShellElem(0, 1, out);
    EXPECT_EQ(std::vector<int>(out.begin(), out.end()), (std::vector<int>{4, 5, 6, 7}));
    // A first-order triangle has no midside nodes to add, and the list is not cleared first, so
    // the four from the call above remain.
    t.editor.GetMidsideNodesOfShellElem(1, 1, out);
    EXPECT_EQ(out.Size(), 4);
}

}  // namespace

}  // namespace CAE_TEST_FILE
