// Orientation consistency: stacked and side-by-side hexahedra, hexahedra on tetrahedra, gasket
// and ordinary twenty-node hexahedra together, shell normals, quadrilateral layers, edges along
// a seam and the colour-coded display.
#include <gtest/gtest.h>

#include <vector>

#include "app/bme/bme_FEMList.h"
#include "app/bmg/bmg_ElemColorTable.h"
#include "gme/impl/gme_Utils.h"
#include "gme_CornerMeshes.h"

namespace CAE_TEST_FILE {

namespace {

std::vector<int> Codes(const bme_FEMList& list) {
    std::vector<int> out;
    for (int i = list.First(); i >= 0; i = list.Next(i)) out.push_back(i);
    return out;
}

std::vector<int> Flips(const bme_Mesh& mesh) {
    bme_FEMFaceList out(&mesh);
    gme_GetTopFacesWhereOrientationFlips(&mesh, out);
    return Codes(out);
}

TEST(GmeElemOrientation, StackedHexahedra) {
    const auto pts = tst_BlockPoints(1, 1, 2);
    const auto lower = tst_BlockCube(1, 1, 0, 0, 0), upper = tst_BlockCube(1, 1, 0, 0, 1);
    EXPECT_TRUE(Flips(*tst_CornerMesh(pts, {{"C3D8", lower}, {"C3D8", upper}})).empty());
    // The upper one turned over meets the lower one's top with its own top face 1.
    EXPECT_EQ(Flips(*tst_CornerMesh(pts, {{"C3D8", lower}, {"C3D8", tst_TurnedOver(upper)}})), (std::vector<int>{1 * 8 + 1}));
    // And the lower one turned over: its bottom face 0 meets the upper one's bottom face 0, which
    // is reported.
    EXPECT_EQ(Flips(*tst_CornerMesh(pts, {{"C3D8", tst_TurnedOver(lower)}, {"C3D8", upper}})), (std::vector<int>{1 * 8 + 0}));
}

TEST(GmeElemOrientation, SideBySideHexahedra) {
    const auto pts = tst_BlockPoints(2, 1, 1);
    const auto left = tst_BlockCube(2, 1, 0, 0, 0), right = tst_BlockCube(2, 1, 1, 0, 0);
    EXPECT_TRUE(Flips(*tst_CornerMesh(pts, {{"C3D8", left}, {"C3D8", right}})).empty());
    const std::vector<int> flips = Flips(*tst_CornerMesh(pts, {{"C3D8", left}, {"C3D8", tst_TurnedOver(right)}}));
    ASSERT_EQ(flips.size(), 1u);
    EXPECT_EQ(flips[0] / 8, 1);  // the neighbour's face

    // The element-list form reduces the list to its solids in place.
    auto mixed = tst_CornerMesh(pts, {{"C3D8", left}, {"C3D8", tst_TurnedOver(right)}, {"S4R", {0, 1, 4, 3}}});
    bme_FEMElemList elems(mixed.get());
    elems.SetAll();
    bme_FEMFaceList out(mixed.get());
    out.Set(2 * 8);  // kept: the out list is not cleared
    gme_GetTopFacesWhereOrientationFlips(mixed.get(), elems, out);
    EXPECT_EQ(elems.Count(), 2u);
    EXPECT_EQ(out.Count(), 2u);
}

TEST(GmeElemOrientation, HexahedronOnTetrahedronIsNeverReported) {
    std::vector<float> pts = tst_BlockPoints(1, 1, 1);
    pts.insert(pts.end(), {0.5f, 0.5f, -1.0f});  // node 8 below the cube
    for (bool turned : {false, true}) {
        const auto cube = tst_BlockCube(1, 1, 0, 0, 0);
        auto mesh = tst_CornerMesh(pts, {{"C3D8", turned ? tst_TurnedOver(cube) : cube}, {"C3D4", {0, 1, 3, 8}}});
        EXPECT_TRUE(Flips(*mesh).empty());
    }
}

TEST(GmeElemOrientation, GasketAndTwentyNodeHexahedraReadTheirOwnCorners) {
    const auto pts = tst_BlockPoints(2, 1, 1);
    const auto left = tst_BlockCube(2, 1, 0, 0, 0), right = tst_BlockCube(2, 1, 1, 0, 0);
    EXPECT_TRUE(Flips(*tst_CornerMesh(pts, {{"GK3D18", left}, {"C3D20", right}})).empty());
    EXPECT_TRUE(Flips(*tst_CornerMesh(pts, {{"C3D20", left}, {"GK3D18", right}})).empty());
    EXPECT_EQ(Flips(*tst_CornerMesh(pts, {{"GK3D18", left}, {"C3D20", tst_TurnedOver(right)}})).size(), 1u);

    std::vector<std::vector<int>> rows;
    auto mesh = tst_CornerMesh(pts, {{"GK3D18", left}}, &rows);
    const shp_Topology* s = mesh->GetElementData().GetClass(0)->GetShape();
    int corners[4] = {-1, -1, -1, -1};
    ASSERT_TRUE(gme_GetStackFaceCorners(rows[0].data(), 1, corners, s, true));
    EXPECT_EQ(std::vector<int>(corners, corners + 4), (std::vector<int>{left[4], left[5], left[6], left[7]}));
    ASSERT_TRUE(gme_GetStackFaceCorners(rows[0].data(), 2, corners, s, true));
    EXPECT_EQ(std::vector<int>(corners, corners + 4), (std::vector<int>{left[0], left[1], left[5], left[4]}));
    // Wedge faces 0 and 1 and other shapes are not written.
    auto wedge = tst_CornerMesh(pts, {{"C3D6", {0, 1, 4, 6, 7, 10}}}, &rows);
    const shp_Topology* w = wedge->GetElementData().GetClass(0)->GetShape();
    int untouched[4] = {-7, -7, -7, -7};
    EXPECT_FALSE(gme_GetStackFaceCorners(rows[1].data(), 0, untouched, w, false));
    EXPECT_EQ(untouched[0], -7);
    ASSERT_TRUE(gme_GetStackFaceCorners(rows[1].data(), 2, corners, w, false));
    EXPECT_EQ(std::vector<int>(corners, corners + 4), (std::vector<int>{0, 1, 7, 6}));
}

TEST(GmeElemOrientation, ShellNormals) {
    const std::vector<float> pts = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0, 2, 2, 0};
    struct Case {
        std::vector<int> second;
        bool flipped;
    };
    for (const Case& c : {Case{{2, 1, 3}, false}, Case{{1, 2, 3}, true}}) {
        auto mesh = tst_CornerMesh(pts, {{"S3", {0, 1, 2}}, {"S3", c.second}});
        bme_FEMEdgeList out(mesh.get());
        out.Set(5);  // cleared first
        gme_GetEdgesWhereNormalsFlip(mesh.get(), out);
        if (!c.flipped) {
            EXPECT_TRUE(out.IsEmpty());
            continue;
        }
        ASSERT_EQ(out.Count(), 1u);
        const ElementFaceEdge edge = ElementFaceEdge::FromEdgeCode(static_cast<std::uint32_t>(out.First()));
        unsigned a = 0, b = 0;
        gme_GetElemEdgeEndNodes(mesh->GetElementData().GetElemClass(edge.Element()), 0, edge, a, b);
        EXPECT_EQ(std::min(a, b), 1u);
        EXPECT_EQ(std::max(a, b), 2u);
    }
}

TEST(GmeElemOrientation, QuadrilateralLayers) {
    // Two quadrilaterals stacked in y: the lower one's top edge 2 meets the upper one's edge 0.
    const std::vector<float> pts = tst_BlockPoints(1, 2, 0);
    const std::vector<int> lower = {0, 1, 3, 2}, upper = {2, 3, 5, 4};
    auto mesh = tst_CornerMesh(pts, {{"S4R", lower}, {"S4R", upper}});
    bme_FEMEdgeList out(mesh.get());
    gme_GetTopEdgesWhereOrientationFlips(mesh.get(), out);
    EXPECT_TRUE(out.IsEmpty());
    auto turned = tst_CornerMesh(pts, {{"S4R", lower}, {"S4R", {5, 4, 2, 3}}});
    bme_FEMEdgeList flips(turned.get());
    gme_GetTopEdgesWhereOrientationFlips(turned.get(), flips);
    EXPECT_EQ(flips.Count(), 1u);  // found from both sides, kept once
}

TEST(GmeElemOrientation, EdgesAlongASeam) {
    // Quadrilaterals 0 (0, 1, 4, 3) and 1 (1, 2, 5, 4) share the edge 1-4.
    auto mesh = tst_CornerMesh(tst_BlockPoints(2, 1, 0), {{"S4R", {0, 1, 4, 3}}, {"S4R", {1, 2, 5, 4}}});
    // Two consecutive edges of one element.
    EXPECT_TRUE(gme_ConsistentOrientationWithNgbr(mesh.get(), ElementFaceEdge(0u, 0u, 0u), ElementFaceEdge(0u, 0u, 1u)));
    // Element 0's edge 1 (1-4) is the shared edge: the two lie on opposite sides of it.
    EXPECT_FALSE(gme_ConsistentOrientationWithNgbr(mesh.get(), ElementFaceEdge(0u, 0u, 1u), ElementFaceEdge(1u, 0u, 0u)));
    // Bottom edges 0-1 and 1-2 along a seam at y = 0: both elements lie above it.
    EXPECT_TRUE(gme_ConsistentOrientationWithNgbr(mesh.get(), ElementFaceEdge(0u, 0u, 0u), ElementFaceEdge(1u, 0u, 0u)));

    // Triangles meeting at node 1 only along the seam 0-1-2: both above it, or one below.
    const std::vector<float> pts = {0, 0, 0, 1, 0, 0, 2, 0, 0, 0.5f, 1, 0, 1.5f, -1, 0, 1.5f, 1, 0};
    auto apart = tst_CornerMesh(pts, {{"S3", {0, 1, 3}}, {"S3", {1, 2, 4}}});
    auto same = tst_CornerMesh(pts, {{"S3", {0, 1, 3}}, {"S3", {1, 2, 5}}});
    EXPECT_FALSE(gme_ConsistentOrientationWithNgbr(apart.get(), ElementFaceEdge(0u, 0u, 0u), ElementFaceEdge(1u, 0u, 0u)));
    EXPECT_TRUE(gme_ConsistentOrientationWithNgbr(same.get(), ElementFaceEdge(0u, 0u, 0u), ElementFaceEdge(1u, 0u, 0u)));
}

TEST(GmeElemOrientation, NeighbourFaceNormalsInAList) {
    const std::vector<float> pts = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
    auto agree = tst_CornerMesh(pts, {{"S3", {0, 1, 2}}, {"S3", {2, 1, 3}}});
    auto disagree = tst_CornerMesh(pts, {{"S3", {0, 1, 2}}, {"S3", {1, 2, 3}}});
    for (auto* mesh : {agree.get(), disagree.get()}) {
        bme_FEMFaceList faces(mesh);
        faces.SetAll();
        bool flipped = true;
        ASSERT_TRUE(gme_ConsistentOrientationWithNgbr(mesh, faces, ElementFaceEdge(0u, 0u), flipped));
        EXPECT_EQ(flipped, mesh == disagree.get());
        bme_FEMFaceList alone(mesh);
        alone.Set(0);
        EXPECT_FALSE(gme_ConsistentOrientationWithNgbr(mesh, alone, ElementFaceEdge(0u, 0u), flipped));
        EXPECT_FALSE(flipped);
    }
}

// A mesh whose first class lies on a boundary face of its geometry.
class BoundaryMesh : public gme_Mesh {
public:
    using gme_Mesh::gme_Mesh;
    bool ClassOnBoundaryFace(unsigned classIndex) const override { return classIndex == 0; }
};

TEST(GmeElemOrientation, ColourCodedOrientations) {
    const auto pts = tst_BlockPoints(1, 1, 2);
    auto mesh = tst_CornerMesh(pts, {{"C3D8", tst_BlockCube(1, 1, 0, 0, 0)}, {"C3D8", tst_BlockCube(1, 1, 0, 0, 1)},
                                     {"S4R", {0, 1, 3, 2}}});
    std::unique_ptr<bmg_ElemColorTable> table(gme_CompColorCodedElementOrientations(mesh.get()));
    ASSERT_EQ(table->NumGroups(), 3);
    EXPECT_TRUE(table->GroupFaces(0).empty());  // an orphan mesh has no class on a boundary face
    EXPECT_EQ(table->GroupColor(1), g3d_Color(0.625f, 0.125f, 0.9375f, 1.0f));
    EXPECT_EQ(table->GroupColor(2), g3d_Color(0.96f, 0.64f, 0.38f, 1.0f));
    EXPECT_EQ(table->GroupFaces(1), (std::vector<std::uint32_t>{0 * 8 + 0, 1 * 8 + 0}));
    EXPECT_EQ(table->GroupFaces(2), (std::vector<std::uint32_t>{0 * 8 + 1, 1 * 8 + 1}));
    g3d_Color c;
    EXPECT_FALSE(table->GetFaceColor(0 * 8 + 2, c));  // side faces are not coloured
    EXPECT_FALSE(table->GetFaceColor(2 * 8 + 0, c));  // nor the shell lying on the bottom face

    std::vector<float> xyz = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    uti_CoordCont3D coords(xyz.data(), 12, 3);
    const int quad[4] = {0, 1, 2, 3};
    bme_ElementClass* cls = bme_ElementClass::ConstructObject(1, "S4R", quad, 4u);
    BoundaryMesh boundary(0u, 4u, coords, 1u, &cls, bme_MESH_PART, 3u, nullptr);
    std::unique_ptr<bmg_ElemColorTable> shells(gme_CompColorCodedElementOrientations(&boundary));
    ASSERT_EQ(shells->GroupFaces(0), (std::vector<std::uint32_t>{0}));
    EXPECT_EQ(shells->GroupColor(0), g3d_PresetColor(g3d_PRESET_MAGENTA));
    EXPECT_EQ(gme_CompColorCodedElementOrientations(nullptr), nullptr);
}

}  // namespace

}  // namespace CAE_TEST_FILE
