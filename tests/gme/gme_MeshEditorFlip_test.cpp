/*
 * Checks reversing the direction of shells and lines, along with the editor's queries on picked
 * elements and nodes. Picks arrive as composite hit sets, one hit per instance. A plain flip turns
 * each flippable pick; a flip with a reference element walks from it across shared edges and turns
 * the picks that disagree with it, with IsIncomplete telling afterwards whether some were not
 * reached. Connectivity rows, commits and the change counter show what was altered. The last tests
 * cover normals along z, the coordinate summary of picked nodes, and the nodes orphaned by a node
 * deletion.
 */
#include <gtest/gtest.h>

#include "app/bme/bme_FEMList.h"
#include "app/cmdC/cmdC_WIP.h"
#include "app/dtu/dtu_DatumCsys.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/gsl/gsl_Point.h"
#include "app/nex/nex_TextException.h"
#include "app/uti/uti_InterruptedException.h"
#include "gme_EditorFixture.h"

namespace CAE_TEST_FILE {

namespace {

// Shells flip by normals and lines by tangents; a line also flips by normals when the axisymmetric
// flag is set. A flip type outside the two known ones is refused.
TEST(GmeMeshEditorFlip, FlippableByClassDimension) {
    tst_Editor t;
    auto line = tst_MakeClasses({{"B31", {0, 1}}});
    auto shell = tst_MakeClasses({{"S3", {0, 1, 2}}});
    // The helper hands back raw pointers, so the test takes ownership here.
    std::unique_ptr<bme_ElementClass> l(line[0]), s(shell[0]);
    struct Case {
        const bme_ElementClass* cls;
        bool axi;
        gme_FlipType type;
        bool expect;
    } cases[] = {{s.get(), false, gme_FLIP_NORMALS, true},   {l.get(), false, gme_FLIP_NORMALS, false},
                 {l.get(), true, gme_FLIP_NORMALS, true},    {l.get(), false, gme_FLIP_TANGENTS, true},
                 {s.get(), true, gme_FLIP_TANGENTS, false},  {s.get(), false, static_cast<gme_FlipType>(3), false}};
    for (const Case& c : cases) EXPECT_EQ(t.editor.ElementFlippable(*c.cls, c.axi, c.type), c.expect);
}

TEST(GmeMeshEditorFlip, PlainFlip) {
    tst_Editor t;
    gme_Mesh* mesh = t.Add(1, tst_GmeMesh(tst_StripNodes(2), {{"S4R", tst_StripConnectivity(2)}, {"B31", {0, 1}}}));
    gdy_CompositeHitSet nodesOnly;
    nodesOnly.AddHit(tst_Hit(gdy_COMPHIT_NODES, 1, {0, 1}));
    // Node hits contain no elements to flip, so the call returns 0 and neither commits nor touches
    // the change counter.
    EXPECT_EQ(t.editor.FlipElements(&nodesOnly, gme_FLIP_NORMALS), 0u);
    EXPECT_EQ(t.Commits(), 0u);
    EXPECT_EQ(mesh->GetChangeCounter(), 0u);

    gdy_CompositeHitSet picks;
    picks.AddHit(tst_Hit(gdy_COMPHIT_ELEMENTS, 1, {0, 1, 2}));  // the line is not flippable in 3-D
    EXPECT_FALSE(t.editor.AllElementsFlippable(&picks, false, gme_FLIP_NORMALS));
    EXPECT_TRUE(t.editor.AllElementsFlippable(&picks, true, gme_FLIP_NORMALS));
    EXPECT_FALSE(t.editor.AllElements2D(&picks));
    // A pick without elements passes, since nothing in it breaks the condition.
    EXPECT_TRUE(t.editor.AllElements2D(&nodesOnly));
    EXPECT_TRUE(t.editor.AnyElementFlippable(false, gme_FLIP_TANGENTS, false));
    EXPECT_FALSE(t.editor.AnyElementFlippable(false, gme_FLIP_TANGENTS, true));
    // The line is skipped rather than making the call fail, so 2 of the 3 picks are turned, with
    // one commit and one counter step for the whole call.
    EXPECT_EQ(t.editor.FlipElements(&picks, gme_FLIP_NORMALS), 2u);
    EXPECT_EQ(t.Commits(), 1u);
    EXPECT_EQ(mesh->GetChangeCounter(), 1u);
    // The first node stays in place and the rest are reversed: (0, 2, 3, 1) becomes (0, 1, 3, 2).
    EXPECT_EQ(tst_Row(*mesh, 0), (std::vector<int>{0, 1, 3, 2}));
    EXPECT_EQ(tst_Row(*mesh, 2), (std::vector<int>{0, 1}));
}

TEST(GmeMeshEditorFlip, ReferenceFlipWalksThroughUnpickedShells) {
    tst_Editor t;
    gme_Mesh* mesh = t.Add(1, tst_GmeMesh(tst_StripNodes(5), {{"S4R", tst_StripConnectivity(5, {1, 2, 4})}}));
    gdy_CompositeHitSet picks;
    picks.AddHit(tst_Hit(gdy_COMPHIT_ELEMENTS, 1, {0, 1, 3, 4}));  // element 2 is not picked
    const bmg_HitRecord ref(1, 0);
    // The result counts the picks brought into line with the reference, including those that
    // already agreed: 0, 1, 3 and 4 give 4, although only 1 and 4 are turned.
    EXPECT_EQ(t.editor.FlipElements(&picks, &ref, gme_FLIP_NORMALS), 4u);
    EXPECT_FALSE(t.editor.IsIncomplete());
    // Element 2 starts inverted and stays so because it is not picked, but the walk still has to
    // pass through it; otherwise elements 3 and 4 would be out of reach and 4 would stay inverted.
    const std::vector<int> good = tst_StripConnectivity(5, {2});
    for (unsigned e = 0; e < 5; ++e)
        EXPECT_EQ(tst_Row(*mesh, e), std::vector<int>(good.begin() + 4 * e, good.begin() + 4 * e + 4)) << e;
    EXPECT_EQ(mesh->GetChangeCounter(), 1u);
    EXPECT_EQ(t.Commits(), 1u);
}

// The strips share no nodes, since the second one numbers its nodes from 6, so a walk that starts
// in strip A cannot enter strip B.
TEST(GmeMeshEditorFlip, ReferenceFlipLeavesUnreachedGroups) {
    tst_Editor t;
    // Strip A (elements 0, 1) and a separate strip B (elements 2, 3), B's element 3 inverted.
    std::vector<float> xyz = tst_StripNodes(2);
    const std::vector<float> b = tst_StripNodes(2, 10);
    xyz.insert(xyz.end(), b.begin(), b.end());
    std::vector<int> conn = tst_StripConnectivity(2, {1});
    const std::vector<int> cb = tst_StripConnectivity(2, {1}, 6);
    conn.insert(conn.end(), cb.begin(), cb.end());
    gme_Mesh* mesh = t.Add(1, tst_GmeMesh(xyz, {{"S4R", conn}}));
    gdy_CompositeHitSet picks;
    picks.AddHit(tst_Hit(gdy_COMPHIT_ELEMENTS, 1, {0, 1, 2, 3}));
    const bmg_HitRecord ref(1, 0);
    // Only the reference and element 1 are reached, hence 2 of the 4 picks.
    EXPECT_EQ(t.editor.FlipElements(&picks, &ref, gme_FLIP_NORMALS), 2u);
    EXPECT_TRUE(t.editor.IsIncomplete());
    EXPECT_EQ(tst_Row(*mesh, 1), (std::vector<int>{2, 4, 5, 3}));
    EXPECT_EQ(tst_Row(*mesh, 3), (std::vector<int>{8, 9, 11, 10}));  // unreached, left alone

    // ShellsHaveConsistentNormals: group B is judged against its lowest element (2).
    bme_FEMElemList all(mesh), opposite(mesh);
    all.SetAll();
    // Strip A was made consistent by the flip above, so the one element reported is 3, which
    // disagrees with element 2 in its own group.
    EXPECT_FALSE(t.editor.ShellsHaveConsistentNormals(&all, opposite));
    EXPECT_EQ(opposite.Count(), 1u);
    EXPECT_TRUE(opposite.Test(3));
    bme_FEMElemList groupA(mesh), none(mesh);
    groupA.Set(0);
    groupA.Set(1);
    EXPECT_TRUE(t.editor.ShellsHaveConsistentNormals(&groupA, none));
}

TEST(GmeMeshEditorFlip, NonManifoldEdgesAndLineReferencesStopTheWalk) {
    tst_Editor t;
    // Quadrilaterals 0 and 1 share edge 2-3; a fin (element 2) stands on the same edge.
    std::vector<float> xyz = tst_StripNodes(2);
    xyz.insert(xyz.end(), {1, 0, 1, 1, 1, 1});
    gme_Mesh* mesh = t.Add(1, tst_GmeMesh(xyz, {{"S4R", {0, 2, 3, 1, 2, 3, 5, 4, 2, 6, 7, 3}}, {"B31", {0, 1, 1, 3}}}));
    gdy_CompositeHitSet picks;
    picks.AddHit(tst_Hit(gdy_COMPHIT_ELEMENTS, 1, {0, 1, 2}));
    const bmg_HitRecord ref(1, 0);
    // Three shells meet at edge 2-3, so there is no single neighbour to compare with and the walk
    // stops there. The count of 1 is the reference itself, and element 1 keeps its opposite
    // direction.
    EXPECT_EQ(t.editor.FlipElements(&picks, &ref, gme_FLIP_NORMALS), 1u);
    EXPECT_TRUE(t.editor.IsIncomplete());
    EXPECT_EQ(tst_Row(*mesh, 1), (std::vector<int>{2, 3, 5, 4}));

    gdy_CompositeHitSet lines;
    lines.AddHit(tst_Hit(gdy_COMPHIT_ELEMENTS, 1, {3, 4}));
    const bmg_HitRecord lineRef(1, 3);
    // A line is a valid reference for tangents, but no walk starts from it: the count is 0,
    // without even the reference, and the other line is unchanged.
    EXPECT_EQ(t.editor.FlipElements(&lines, &lineRef, gme_FLIP_TANGENTS), 0u);
    EXPECT_EQ(tst_Row(*mesh, 4), (std::vector<int>{1, 3}));
}

TEST(GmeMeshEditorFlip, BadReferencesAndInterrupts) {
    tst_Editor t;
    gme_Mesh* mesh = t.Add(1, tst_GmeMesh(tst_StripNodes(3), {{"S4R", tst_StripConnectivity(3, {1})}, {"B31", {0, 1}}}));
    gdy_CompositeHitSet picks;
    picks.AddHit(tst_Hit(gdy_COMPHIT_ELEMENTS, 1, {0, 1, 2}));
    const bmg_HitRecord line(1, 3), shell(1, 0);
    try {
        t.editor.FlipElements(&picks, &line, gme_FLIP_NORMALS);
        FAIL();
    } catch (const nex_TextException& e) {
        EXPECT_STREQ(e.Text().c_str(), "Must choose a shell/2D element as the reference.");
    }
    try {
        t.editor.FlipElements(&picks, &shell, gme_FLIP_TANGENTS);
        FAIL();
    } catch (const nex_TextException& e) {
        EXPECT_STREQ(e.Text().c_str(), "Must choose a beam/1D element as the reference.");
    }
    // A sink that always reports an interrupt makes the flip stop at its first check.
    struct Stop : cmdC_WIPSink {
        void Post(const cmdC_WIPEvent&) override {}
        bool Interrupted() override { return true; }
    } stop;
    cmdC_WIP::Get().SetSink(&stop);
    try {
        t.editor.FlipElements(&picks, &shell, gme_FLIP_NORMALS);
        // ADD_FAILURE records the failure and goes on, where FAIL would return from the test and
        // skip the reset of the sink below.
        ADD_FAILURE();
    } catch (const uti_InterruptedException& e) {
        EXPECT_EQ(e.Kind(), 2);
    }
    // The sink lives on the stack of this test, so the shared object must let go of it before the
    // test ends.
    cmdC_WIP::Get().SetSink(nullptr);
    // Element 1 disagrees with the reference and would have been turned, so its old row shows that
    // an interrupted flip leaves the mesh as it was.
    EXPECT_EQ(tst_Row(*mesh, 1), (std::vector<int>{2, 3, 5, 4}));
    EXPECT_EQ(mesh->GetChangeCounter(), 0u);
}

TEST(GmeMeshEditorFlip, NormalsAlongZ) {
    tst_Editor t;
    // Triangle 0 in the x-z plane, 1 facing -z, 2 facing +z.
    gme_Mesh* mesh = t.Add(1, tst_GmeMesh({0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 1, 1, 0},
                                          {{"S3", {0, 1, 2, 0, 3, 1, 1, 4, 3}}}));
    const bmg_HitRecord xz(1, 0), down(1, 1);
    // The normal of triangle 0 is (0, -1, 0). Its z part is zero, and only a negative z part
    // fails, so the element passes here and is not turned by FlipElementsWithNegativeZ below.
    EXPECT_TRUE(t.editor.Element2DNormalZAxis(&xz));
    EXPECT_FALSE(t.editor.Element2DNormalZAxis(&down));
    gdy_CompositeHitSet picks;
    picks.AddHit(tst_Hit(gdy_COMPHIT_ELEMENTS, 1, {1}));
    EXPECT_FALSE(t.editor.Has2DElementsNormalZAxis(&picks));
    EXPECT_EQ(t.editor.FlipElementsWithNegativeZ(mesh), 1u);
    EXPECT_EQ(tst_Row(*mesh, 1), (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(tst_Row(*mesh, 2), (std::vector<int>{1, 4, 3}));
    EXPECT_EQ(tst_Row(*mesh, 0), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(mesh->GetChangeCounter(), 1u);
}

// The return value is 0 on success and 1 when there is nothing to summarise. The message is
// replaced by each call, so a success clears the text left by an earlier failure.
TEST(GmeMeshEditorFlip, CoordinateSummary) {
    tst_Editor t;
    t.Add(1, tst_GmeMesh({1, 2, 3, 1, 5, 7, 1.0000001f, 4, 4}, {{"S3", {0, 1, 2}}}));
    t.list.AddInstance(2, bdo_Theory());
    gsl_Point common, lo, hi;
    int differing = -1, dims = -1;
    const gsl_Matrix id;
    gdy_CompositeHitSet empty;
    EXPECT_EQ(t.editor.GetCoordSummary(empty, common, lo, hi, differing, dims, &id, nullptr), 1);
    EXPECT_STREQ(t.editor.Message().c_str(), "No coordinates selected.");

    gdy_CompositeHitSet nodes;
    nodes.AddHit(tst_Hit(gdy_COMPHIT_NODES, 1, {0, 1, 2}));
    EXPECT_EQ(t.editor.GetCoordSummary(nodes, common, lo, hi, differing, dims, &id, nullptr), 0);
    EXPECT_EQ(t.editor.Message().c_str(), std::string());
    // The third x differs from 1 by about 1.2e-7 and still counts as equal, so x has a common
    // value. The axes that differ, y and z, report 0 as their common value.
    EXPECT_DOUBLE_EQ(common.X(), 1.0);
    EXPECT_EQ(common.Y(), 0.0);
    EXPECT_EQ(common.Z(), 0.0);
    // The value is 3 when y and z differ and 7 further down, where all three axes do.
    EXPECT_EQ(differing, 3);
    EXPECT_EQ(dims, 3);
    EXPECT_DOUBLE_EQ(lo.Y(), 2.0);
    EXPECT_DOUBLE_EQ(hi.Z(), 7.0);

    // Translated by (0, 0, 10), then seen in a frame at (1, 0, 0) whose x axis is global y.
    const gsl_Matrix shift = gsl_Matrix::Translation(gsl_Vector(0, 0, 10));
    const dtu_DatumCsys csys(gsl_Point(1, 0, 0), gsl_Vector(0, 1, 0), gsl_Vector(-1, 0, 0));
    // The instance matrix is applied first and the datum frame second: the lowest z is 3 + 10 =
    // 13, and the frame's y is -(x - 1).
    EXPECT_EQ(t.editor.GetCoordSummary(nodes, common, lo, hi, differing, dims, &shift, &csys), 0);
    EXPECT_DOUBLE_EQ(lo.X(), 2.0);   // global y
    EXPECT_NEAR(lo.Y(), -1.2e-7, 1e-8);  // -(x - 1): the third node's float x lies just above 1
    EXPECT_DOUBLE_EQ(lo.Z(), 13.0);  // global z + 10
    // The same spread of 1.2e-7 that passed as equal around 1 now lies around 0 and counts as a
    // difference, so the third axis joins the other two.
    EXPECT_EQ(differing, 7);

    gdy_CompositeHitSet unmeshed;
    unmeshed.AddHit(tst_Hit(gdy_COMPHIT_NODES, 2, {0}));
    // Instance 2 was registered without a mesh: the call fails as for an empty pick, but leaves
    // the message empty.
    EXPECT_EQ(t.editor.GetCoordSummary(unmeshed, common, lo, hi, differing, dims, &id, nullptr), 1);
    EXPECT_EQ(t.editor.Message().c_str(), std::string());
}

TEST(GmeMeshEditorFlip, NodesLeftByANodeDeletion) {
    tst_Editor t;
    t.Add(1, tst_GmeMesh(tst_StripNodes(2), {{"S4R", tst_StripConnectivity(2)}}));
    t.Add(2, tst_GmeMesh(tst_StripNodes(1), {{"S4R", tst_StripConnectivity(1)}}));
    gdy_CompositeHitSet picked, result;
    picked.AddHit(tst_Hit(gdy_COMPHIT_NODES, 1, {0}));
    picked.AddHit(tst_Hit(gdy_COMPHIT_NODES, 2, {0}));
    // Deleting a node takes the elements using it along, and the result lists the other nodes no
    // remaining element uses. In instance 1 only node 1 is left over, since element 1 still uses 2
    // and 3; in instance 2 the sole element goes and leaves 1, 2 and 3, so 1 + 3 = 4. The picked
    // nodes are not counted.
    EXPECT_EQ(t.editor.GetUnreferencedNodesAfterNodeDeletion(picked, result), 4);
    ASSERT_EQ(result.NumCompositeHits(), 2);
    EXPECT_EQ(result.GetNthHit(0)->InstanceId(), 1u);
    EXPECT_TRUE(result.GetNthHit(0)->HasHit(1));
    EXPECT_EQ(result.GetNthHit(0)->NumHits(), 1);
    EXPECT_EQ(result.GetNthHit(1)->NumHits(), 3);
    EXPECT_EQ(t.editor.HitSet().NumCompositeHits(), 2);
}

}  // namespace

}  // namespace CAE_TEST_FILE
