// Carrying element type assignments of orphan meshes over to a new mesh record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gme/impl/gme_Utils.h"
#include "gme_TestMeshes.h"

namespace CAE_TEST_FILE {

namespace {

// A strip of n quadrilaterals: nodes (i, 0) = 2i and (i, 1) = 2i + 1.
std::vector<float> StripNodes(int n) {
    // A strip of n quadrilaterals has 2(n + 1) nodes, so StripNodes(4) ends at node 9 and a node
    // appended after it gets index 10.
    std::vector<float> p;
    for (int i = 0; i <= n; ++i) p.insert(p.end(), {static_cast<float>(i), 0, 0, static_cast<float>(i), 1, 0});
    return p;
}
std::vector<int> StripQuads(int from, int to) {
    std::vector<int> conn;
    // The row runs round the quadrilateral: for i = 0 it is 0, 2, 3, 1, that is (0,0), (1,0),
    // (1,1), (0,1). Nodes 2i + 2 and 2i + 3 are shared with the next one.
    for (int i = from; i < to; ++i) conn.insert(conn.end(), {2 * i, 2 * i + 2, 2 * i + 3, 2 * i + 1});
    return conn;
}
// Stacks copies of one element on the same nodes, which is enough where just the class sizes
// count.
std::vector<int> Repeated(std::vector<int> row, int count) {
    std::vector<int> conn;
    for (int i = 0; i < count; ++i) conn.insert(conn.end(), row.begin(), row.end());
    return conn;
}
bme_ElemCtrlParams Params(double r) {
    bme_ElemCtrlParams p;
    p.SetReal(0, r);
    return p;
}
void SetParams(gme_Mesh& m, unsigned cls, double r) {
    m.GetElementDataToModify().GetClassToModify(cls)->SetElemControlParams(Params(r));
}
// "type(count)" per class, with "/r" when the first control real is not 0.
std::string Classes(const bme_Mesh& m) {
    std::string out;
    const bme_ElementData& ed = m.GetElementData();
    for (unsigned c = 0; c < ed.GetNumClasses(); ++c) {
        const bme_ElementClass* cls = ed.GetClass(c);
        if (!out.empty()) out += ' ';
        out += std::string(cls->GetElemType().c_str()) + "(" + std::to_string(cls->GetNumElems()) + ")";
        if (cls->GetElemControlParams().Real(0) != 0) out += "/" + std::to_string(static_cast<int>(cls->GetElemControlParams().Real(0)));
    }
    return out;
}

TEST(GmeOrphanElemAssignments, DominantClass) {
    struct Row {
        const char* name;
        std::vector<double> params;  // per class: S4R(10), CPS4R(12), S4R(5), S3(2)
        gme_BasicElementShape shape;
        int dominant;
    };
    // A group is the classes of equal type and equal controls, and its sizes are added: 10 + 5 =
    // 15 beats 12. The index answered is that of the group's later class, 2 rather than 0. With
    // controls 1 and 2 the S4R classes count 10 and 5 apart, and the 12 of CPS4R win.
    const Row rows[] = {
        {"equal controls group the two S4R classes (15)", {0, 0, 0, 0}, BASIC_SHAPE_QUAD, 2},
        {"different controls leave CPS4R (12) largest", {1, 0, 2, 0}, BASIC_SHAPE_QUAD, 1},
        {"controls of CPS4R do not matter for the S4R group", {3, 4, 3, 0}, BASIC_SHAPE_QUAD, 2},
        {"triangles", {0, 0, 0, 0}, BASIC_SHAPE_TRI, 3},
        {"no class of the shape", {0, 0, 0, 0}, BASIC_SHAPE_HEX, -1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        auto mesh = tst_GmeMesh(StripNodes(1), {{"S4R", Repeated({0, 2, 3, 1}, 10)},
                                                {"CPS4R", Repeated({0, 2, 3, 1}, 12)},
                                                {"S4R", Repeated({0, 2, 3, 1}, 5)},
                                                {"S3", Repeated({0, 2, 3}, 2)}});
        for (unsigned c = 0; c < 4; ++c) SetParams(*mesh, c, r.params[c]);
        EXPECT_EQ(gme_FindDominantElemClass(mesh.get(), r.shape), r.dominant);
    }
    // Equal totals: the first group stays.
    auto tie = tst_GmeMesh(StripNodes(1), {{"CPS4R", Repeated({0, 2, 3, 1}, 3)}, {"S4R", Repeated({0, 2, 3, 1}, 3)}});
    EXPECT_EQ(gme_FindDominantElemClass(tie.get(), BASIC_SHAPE_QUAD), 0);
    // A null mesh answers -1, the same as a mesh without a class of the shape.
    EXPECT_EQ(gme_FindDominantElemClass(nullptr, BASIC_SHAPE_QUAD), -1);
}

TEST(GmeOrphanElemAssignments, Regeneration) {
    struct Row {
        const char* name;
        std::vector<tst_ClassSpec> source, target;
        std::string expected;  // classes of the target afterwards
        bool unchanged = false;  // the target is not touched at all
    };
    // q3 covers quadrilaterals 0 to 2 and q1 is the fourth, so q1 with label 4 has no partner in a
    // source made of q3.
    const std::vector<int> q3 = StripQuads(0, 3), q1 = StripQuads(3, 4);
    const Row rows[] = {
        {"identical meshes: nothing changes",
         {{"S4R", q3, {1, 2, 3}}},
         {{"S4R", q3, {1, 2, 3}}},
         "S4R(3)",
         true},
        {"matched elements take the source's type; a new one the dominant type",
         {{"S4R", q3, {1, 2, 3}}},
         {{"CPS4R", q3, {1, 2, 3}}, {"CPS4R", q1, {4}}},
         "S4R(3) S4R(1)"},
        {"no matched element needed a change: the new one keeps its type",
         {{"S4R", q3, {1, 2, 3}}},
         {{"S4R", q3, {1, 2, 3}}, {"CPS4R", q1, {4}}},
         "S4R(3) CPS4R(1)",
         true},
        {"only some elements of a class change: the class is split",
         {{"S4R", StripQuads(0, 1), {1}}, {"CPS4R", StripQuads(1, 3), {2, 3}}},
         {{"CPS4R", q3, {1, 2, 3}}},
         "S4R(1) CPS4R(2)"},
        {"a matched element of another basic shape keeps its type",
         {{"S3", {0, 2, 3}, {1}}},
         {{"CPS4R", StripQuads(0, 1), {1}}},
         "CPS4R(1)",
         true},
        {"a gasket source makes the target a gasket",
         {{"GK3D4L", q3, {1, 2, 3}}},
         {{"S4R", q3, {1, 2, 3}}},
         "GK3D4L(3)"},
        {"a second-order source makes the target second order",
         {{"S8R", {}, {}}},  // filled below
         {{"S4R", StripQuads(0, 1), {1}}},
         "S8R(1)"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        std::vector<tst_ClassSpec> source = r.source;
        std::vector<float> sourceNodes = StripNodes(4);
        // The ten strip nodes are followed by the middles of edges 0-2, 2-3, 3-1 and 1-0 as nodes
        // 10 to 13, in the order of the corners, as the eight-node row needs them. The target
        // starts with a four-node row and no such nodes, so its second-order form has to come from
        // the call under test.
        if (source[0].type == "S8R") {
            sourceNodes.insert(sourceNodes.end(), {0.5f, 0, 0, 1, 0.5f, 0, 0.5f, 1, 0, 0, 0.5f, 0});
            source[0].connectivity = {0, 2, 3, 1, 10, 11, 12, 13};
            source[0].labels = {1};
        }
        auto from = tst_GmeMesh(sourceNodes, source);
        auto to = tst_GmeMesh(StripNodes(4), r.target);
        // Read after the meshes are built and before the call, so an equal value later shows that
        // the target was left untouched, which the class text alone cannot tell from a rewrite
        // with the same types.
        const unsigned counter = to->GetChangeCounter();
        gme_RegenOrphanElemAssignments(from.get(), to.get());
        EXPECT_EQ(Classes(*to), r.expected);
        EXPECT_EQ(to->GetChangeCounter() == counter, r.unchanged);
        if (r.expected == "GK3D4L(3)") {  // gasket node order, as the assigner makes it
            // StripQuads gave 0, 2, 3, 1; the expected row swaps the last two nodes, so renaming
            // the type without reordering the row would fail here.
            const int* row = to->GetElementData().GetClass(0)->GetElemConnectivity(0);
            EXPECT_EQ(std::vector<int>(row, row + 4), (std::vector<int>{0, 2, 1, 3}));
        }
        if (r.expected == "S8R(1)") {
            EXPECT_EQ(to->GetElementData().GetClass(0)->NumNodesPerElem(), 8u);
        }
    }
}

TEST(GmeOrphanElemAssignments, ControlsAndLabelsAfterRegrouping) {
    // Source: two differently controlled S4R classes; the target's elements arrive in one class,
    // in another order, with one new element.
    auto from = tst_GmeMesh(StripNodes(4), {{"S4R", StripQuads(0, 2), {1, 2}}, {"S4R", StripQuads(2, 3), {3}}});
    SetParams(*from, 0, 1);
    SetParams(*from, 1, 2);
    // Elements are matched by label and not by their nodes: label 3 lies on nodes 0, 2, 3, 1 here,
    // which is label 1 in the source, and still must get control 2.
    auto to = tst_GmeMesh(StripNodes(4), {{"CPS4R", StripQuads(0, 4), {3, 1, 2, 9}}});
    gme_RegenOrphanElemAssignments(from.get(), to.get());
    // Labels 1, 2 get S4R/1, label 3 S4R/2; the new element 9 the dominant class's (S4R/1, 2
    // elements).
    const bme_ElementData& ed = to->GetElementData();
    for (auto [label, expected] : std::vector<std::pair<int, int>>{{1, 1}, {2, 1}, {3, 2}, {9, 1}}) {
        // Regrouping may move an element to another class and index, so it is found again through
        // its label.
        const int e = ed.GetMeshElemIndexFromLabel(label);
        ASSERT_GE(e, 0) << label;
        unsigned c = 0, i = 0;
        ASSERT_TRUE(ed.GetClassAndElemIndex(static_cast<unsigned>(e), c, i));
        EXPECT_STREQ(ed.GetClass(c)->GetElemType().c_str(), "S4R") << label;
        EXPECT_EQ(ed.GetClass(c)->GetElemControlParams(), Params(expected)) << label;
    }
    EXPECT_EQ(to->GetNumElems(), 4u);
}

TEST(GmeOrphanElemAssignments, OnlyOrphanMeshesAreRegenerated) {
    // Pass 0 makes the source a part mesh and pass 1 the target; either one is enough to make the
    // regeneration do nothing.
    for (int which = 0; which < 2; ++which) {
        auto from = tst_GmeMesh(StripNodes(4), {{"S4R", StripQuads(0, 3), {1, 2, 3}}});
        auto to = tst_GmeMesh(StripNodes(4), {{"CPS4R", StripQuads(0, 3), {1, 2, 3}}});
        (which == 0 ? static_cast<bme_Mesh&>(*from) : *to).SetMeshType(bme_MESH_PART);
        // This call must come first: the copy below changes the target to S4R, after which it
        // could no longer show that nothing happened here.
        gme_RegenOrphanElemAssignments(from.get(), to.get());
        EXPECT_EQ(Classes(*to), "CPS4R(3)") << which;
        // The copy does not look at the mesh kind.
        gme_CopyOrphanElemAssignments(from.get(), to.get());
        EXPECT_EQ(Classes(*to), "S4R(3)") << which;
    }
    auto to = tst_GmeMesh(StripNodes(4), {{"CPS4R", StripQuads(0, 3), {1, 2, 3}}});
    // With a null source both calls leave the target as it is.
    gme_RegenOrphanElemAssignments(nullptr, to.get());
    gme_CopyOrphanElemAssignments(nullptr, to.get());
    EXPECT_EQ(Classes(*to), "CPS4R(3)");
}

TEST(GmeOrphanElemAssignments, CopyGivesEachClassTheDominantAssignment) {
    auto from = tst_GmeMesh(StripNodes(4), {{"S4R", StripQuads(0, 1)}, {"CPS4R", StripQuads(1, 3)}, {"S3", {0, 2, 3}}});
    SetParams(*from, 1, 5);
    auto to = tst_GmeMesh(StripNodes(4), {{"S4", StripQuads(0, 2)}, {"CPS3", {0, 2, 3, 2, 4, 5}}, {"T3D2", {0, 2}},
                                          {"S4R", StripQuads(2, 4)}});
    // Target classes are assigned as a whole by basic shape, unlike the matching by label in the
    // regeneration. The last class is S4R, a type the source has, and is overwritten too; it also
    // stays apart from the first class though both end as CPS4R with control 5.
    gme_CopyOrphanElemAssignments(from.get(), to.get());
    // Quadrilaterals become CPS4R/5 (2 elements beat 1), triangles S3; the line class keeps its
    // type (the source has no lines).
    EXPECT_EQ(Classes(*to), "CPS4R(2)/5 S3(2) T3D2(1) CPS4R(2)/5");
}

}  // namespace

}  // namespace CAE_TEST_FILE
