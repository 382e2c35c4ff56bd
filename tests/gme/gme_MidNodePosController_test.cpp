// Moving the mid-side nodes of the edges that leave a chosen set of nodes.
#include <gtest/gtest.h>

#include "app/bme/bme_FEMList.h"
#include "gme/impl/gme_MidNodePosController.h"
#include "gme_EditToolMeshes.h"

namespace CAE_TEST_FILE {

using edt::At;

namespace {

// Two eight-node quadrilaterals side by side; the mid-sides 6 (0-1), 8 (3-0) and 11 (4-3) sit
// off their edges' middles.
std::unique_ptr<gme_Mesh> Strip() {
    return tst_GmeMesh({0, 0, 0, 2, 0, 0, 4, 0, 0, 0, 2, 0, 2, 2, 0, 4, 2, 0, 1.3f, .1f, 0, 3, 0, 0, 0.2f, 1.1f, 0,
                        2, 1, 0, 4, 1, 0, 1.4f, 2.2f, 0, 3, 2, 0},
                       {{"S8R", {0, 1, 4, 3, 6, 9, 11, 8, 1, 2, 5, 4, 7, 10, 12, 9}}});
}

// A degenerate eight-node quadrilateral collapsed at the origin (nodes 0, 3 and 4 coincide) and a
// six-node triangle at node 0; far node 1 is joined to node 3 (element 0) and to node 0
// (element 1).
std::unique_ptr<gme_Mesh> Collapsed() {
    return tst_GmeMesh({0, 0, 0,  2, 0, 0,  0, 2, 0,  0, 0, 0,  0, 0, 0,  1.2f, .1f, 0,  1, 1, 0,  .1f, 1.3f, 0,
                        1, -2, 0, .7f, -1, 0, 1.5f, -1, 0, 1.3f, -.1f, 0},
                       {{"S8R", {0, 3, 1, 2, 4, 5, 6, 7}}, {"STRI65", {0, 8, 1, 9, 10, 11}}});
}

struct Probe : gme_MidNodePosController {
    using gme_MidNodePosController::gme_MidNodePosController;
    using gme_MidNodePosController::RelocateMidNodes;
};

std::vector<int> Listed(const bme_FEMNodeList& l) {
    std::vector<int> out;
    for (int n = l.First(); n >= 0; n = l.Next(n)) out.push_back(n);
    return out;
}

}  // namespace

TEST(MidNodePosController, FractionFromTheChosenEnd) {
    for (double f : {0.5, 0.25}) {
        auto mesh = Strip();
        bme_FEMNodeList chosen(mesh.get());
        chosen.Set(0);
        chosen.Set(3);
        gme_MidNodePosController(mesh.get()).RelocateMidNodes(chosen, f);
        EXPECT_EQ(At(*mesh, 6), (std::vector<float>{float(2 * f), 0, 0})) << f;
        EXPECT_EQ(At(*mesh, 11), (std::vector<float>{float(2 * f), 2, 0})) << f;
        // Between two chosen nodes: left where it was.
        EXPECT_EQ(At(*mesh, 8), (std::vector<float>{.2f, 1.1f, 0}));
        EXPECT_EQ(At(*mesh, 9), (std::vector<float>{2, 1, 0}));
    }
}

TEST(MidNodePosController, CoincidentChosenNodesAndFarNodesHandledOnce) {
    auto mesh = Collapsed();
    Probe probe(mesh.get());
    bme_FEMNodeList chosen(mesh.get()), moved(mesh.get()), all(mesh.get());
    chosen.Set(0);
    probe.RelocateMidNodes(chosen, 0.25, moved, all);
    EXPECT_EQ(Listed(all), (std::vector<int>{0, 3, 4}));
    EXPECT_EQ(Listed(moved), (std::vector<int>{5, 7, 9}));
    EXPECT_EQ(At(*mesh, 5), (std::vector<float>{.5f, 0, 0}));   // edge 3-1, node 3 counts as chosen
    EXPECT_EQ(At(*mesh, 7), (std::vector<float>{0, .5f, 0}));
    EXPECT_EQ(At(*mesh, 9), (std::vector<float>{.25f, -.5f, 0}));
    // Far node 1 was handled by element 0's edge; element 1's edge 1-0 keeps its mid-side.
    EXPECT_EQ(At(*mesh, 11), (std::vector<float>{1.3f, -.1f, 0}));
    EXPECT_EQ(At(*mesh, 6), (std::vector<float>{1, 1, 0}));
}

TEST(MidNodePosController, FirstOrderEdgeStillMarksItsFarNode) {
    // Element 0 (first order) reaches far node 1 from chosen node 0 first; element 1's edge from
    // chosen node 3 to node 1 then moves nothing, its edge to node 4 does.
    auto mesh = tst_GmeMesh({0, 0, 0, 2, 0, 0, 1, 2, 0, 0, -2, 0, 2, -2, 0, 1.3f, -1, 0, 2, -1, 0, 1.2f, -2.1f, 0},
                            {{"S3", {0, 1, 2}}, {"STRI65", {3, 1, 4, 5, 6, 7}}});
    Probe probe(mesh.get());
    bme_FEMNodeList chosen(mesh.get()), farDone(mesh.get()), moved(mesh.get()), all(mesh.get());
    chosen.Set(0);
    chosen.Set(3);
    probe.RelocateMidNodes(chosen, 0.5, farDone, moved, all);
    EXPECT_EQ(Listed(farDone), (std::vector<int>{1, 2, 4}));
    EXPECT_EQ(Listed(moved), (std::vector<int>{7}));
    EXPECT_EQ(At(*mesh, 5), (std::vector<float>{1.3f, -1, 0}));
    EXPECT_EQ(At(*mesh, 7), (std::vector<float>{1, -2, 0}));
    // The one-node form reports the node with its coincident nodes.
    auto collapsed = Collapsed();
    Probe one(collapsed.get());
    bme_FEMNodeList first(collapsed.get()), second(collapsed.get());
    one.RelocateMidNodes(3u, 0.5, first, second);
    EXPECT_EQ(Listed(first), (std::vector<int>{0, 3, 4}));
    EXPECT_TRUE(second.IsEmpty());
    EXPECT_EQ(At(*collapsed, 5), (std::vector<float>{1, 0, 0}));
}

TEST(MidNodePosController, CopySharingTheNodesIsLeftAlone) {
    auto mesh = Strip();
    gme_Mesh copy(*mesh, 0u);
    bme_FEMNodeList chosen(mesh.get());
    chosen.Set(0);
    gme_MidNodePosController(mesh.get()).RelocateMidNodes(chosen, 0.5);
    EXPECT_EQ(At(*mesh, 6), (std::vector<float>{1, 0, 0}));
    EXPECT_EQ(At(copy, 6), (std::vector<float>{1.3f, .1f, 0}));
}

}  // namespace CAE_TEST_FILE
