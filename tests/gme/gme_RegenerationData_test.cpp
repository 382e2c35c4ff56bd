/*
 * Checks that gme_RegenerationData answers label and connectivity look-ups from a snapshot of a
 * mesh. The tests build small meshes with or without labels, construct the data from them and
 * compare the answers, with -1, null or 0 for what is not there. Element indices run on through
 * the classes, so the one quadrilateral after two triangles is element 2. Copies of the data share
 * label tables that are filled at the first look-up, which is why the last test copies both before
 * and after it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "gme/impl/gme_Mesh.h"
#include "gme/impl/gme_RegenerationData.h"
#include "gme_TestMeshes.h"

namespace CAE_TEST_FILE {

namespace {

// Six nodes; class 0: two triangles, class 1: one quadrilateral.
const std::vector<float> kNodes = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0, 2, 0, 0, 2, 1, 0};
const std::vector<int> kTriangles = {0, 1, 2, 1, 3, 2};
const std::vector<int> kQuad = {1, 4, 5, 3};

TEST(GmeRegenerationData, LabelLookUps) {
    struct Row {
        const char* name;
        std::vector<int> triangleLabels, quadLabels, nodeLabels;
        // {label, expected element index} and {label, expected node index}
        std::vector<std::pair<int, int>> elems, nodes;
    };
    // The first class decides for the elements: if it has labels, label 3 does not fall back to
    // index 2 and the unlabelled quadrilateral cannot be found; if it has none, the
    // quadrilateral's label 30 is ignored and label 3 means index 2.
    const Row rows[] = {
        {"no labels: label n is index n - 1",
         {},
         {},
         {},
         {{1, 0}, {3, 2}, {4, -1}, {0, -1}, {-1, -1}},
         {{1, 0}, {6, 5}, {7, -1}, {0, -1}, {-2, -1}}},
        {"labels of every class, negative ones too",
         {10, -7},
         {30},
         {5, -5, 100, 7, 8, 9},
         {{10, 0}, {-7, 1}, {30, 2}, {1, -1}, {7, -1}},
         {{-5, 1}, {5, 0}, {9, 5}, {1, -1}}},
        {"a labelled first class and an unlabelled second one",
         {10, 11},
         {},
         {},
         {{10, 0}, {11, 1}, {3, -1}, {-1, -1}},
         {{2, 1}}},
        {"an unlabelled first class: no element labels at all",
         {},
         {30},
         {},
         {{30, -1}, {3, 2}},
         {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        auto mesh = tst_GmeMesh(kNodes, {{"S3", kTriangles, r.triangleLabels}, {"S4", kQuad, r.quadLabels}});
        if (!r.nodeLabels.empty())
            mesh->GetNodeDataToModify().SetUserNodeLabels(r.nodeLabels.data(), static_cast<unsigned>(r.nodeLabels.size()));
        const gme_RegenerationData data(*mesh);
        EXPECT_EQ(data.NodeCount(), 6u);
        EXPECT_EQ(data.ElementCount(), 3u);
        EXPECT_EQ(data.ClassCount(), 2u);
        EXPECT_EQ(data.HasNodeLabels(), !r.nodeLabels.empty());
        EXPECT_EQ(data.HasElemLabels(), !r.triangleLabels.empty());
        for (auto [label, index] : r.elems) EXPECT_EQ(data.ElemIndexFromLabel(label), index) << "element label " << label;
        for (auto [label, index] : r.nodes) EXPECT_EQ(data.NodeIndexFromLabel(label), index) << "node label " << label;
    }
}

TEST(GmeRegenerationData, ConnectivityByElementIndex) {
    auto mesh = tst_GmeMesh(kNodes, {{"S3", kTriangles}, {"S4", kQuad}});
    const gme_RegenerationData data(*mesh);
    struct Row {
        int element;
        std::vector<int> nodes;  // empty: out of range
    };
    for (const Row& r : {Row{0, {0, 1, 2}}, Row{1, {1, 3, 2}}, Row{2, {1, 4, 5, 3}}, Row{3, {}}, Row{-1, {}}}) {
        const int* conn = data.ElemConnectivity(r.element);
        // Out of range, at -1 or at 3, the node count is 0 to go with the null row.
        EXPECT_EQ(data.NumNodesInElem(r.element), r.nodes.size()) << r.element;
        if (r.nodes.empty()) {
            EXPECT_EQ(conn, nullptr) << r.element;
            continue;
        }
        ASSERT_NE(conn, nullptr) << r.element;
        EXPECT_EQ(std::vector<int>(conn, conn + r.nodes.size()), r.nodes) << r.element;
    }
    EXPECT_EQ(data.ElemConnectivity(1), data.ElemConnectivity(0) + 3);  // rows of a class follow each other

    // A snapshot is unaffected by later edits of the mesh.
    mesh->GetElementDataToModify().GetClassToModify(1)->GetElemConnectivityToModify(0)[0] = 0;
    // The mesh's quadrilateral now starts with node 0, the snapshot's still with 1.
    EXPECT_EQ(data.ElemConnectivity(2)[0], 1);

    // An empty mesh: nothing is found.
    gme_Mesh empty;
    const gme_RegenerationData none(empty);
    // Without labels, label 1 would mean index 0, but an empty mesh has no such element, so the
    // range must hold there too.
    EXPECT_EQ(none.ElemIndexFromLabel(1), -1);
    EXPECT_EQ(none.NodeIndexFromLabel(1), -1);
    EXPECT_EQ(none.ElemConnectivity(0), nullptr);
}

TEST(GmeRegenerationData, CopiesShareTheLabelTablesFilledOnce) {
    auto mesh = tst_GmeMesh(kNodes, {{"S3", kTriangles, {10, 11}}, {"S4", kQuad, {12}}});
    // The labels run backwards, so label 6 is index 0 and label 1 is index 5; an index taken as n
    // - 1 would fail.
    mesh->GetNodeDataToModify().SetUserNodeLabels(std::vector<int>{6, 5, 4, 3, 2, 1}.data(), 6);
    auto original = std::make_unique<gme_RegenerationData>(*mesh);
    const gme_RegenerationData before(*original);
    // Neither building nor copying the data fills the element label table; the look-up of label 12
    // below does.
    EXPECT_EQ(original->ElemLabelTableFills(), 0);
    EXPECT_EQ(original->ElemIndexFromLabel(12), 2);
    EXPECT_EQ(original->NodeIndexFromLabel(6), 0);
    const gme_RegenerationData after(*original);
    original.reset();  // the copies keep the tables
    for (const gme_RegenerationData* copy : {&before, &after}) {
        EXPECT_EQ(copy->ElemIndexFromLabel(11), 1);
        EXPECT_EQ(copy->ElemIndexFromLabel(13), -1);
        EXPECT_EQ(copy->NodeIndexFromLabel(1), 5);
        EXPECT_EQ(std::vector<int>(copy->ElemConnectivity(2), copy->ElemConnectivity(2) + 4), kQuad);
    }
    EXPECT_EQ(before.ElemLabelTableId(), after.ElemLabelTableId());
    EXPECT_EQ(before.NodeLabelTableId(), after.NodeLabelTableId());
    // The look-ups through the original and both copies, the miss on 13 included, led to one fill,
    // and it reaches the copy made before it.
    EXPECT_EQ(before.ElemLabelTableFills(), 1);
    EXPECT_EQ(after.NodeLabelTableFills(), 1);
}

}  // namespace

}  // namespace CAE_TEST_FILE
