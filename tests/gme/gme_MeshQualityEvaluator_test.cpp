/*
 * Checks element quality measures against known values on small meshes. A mesh's element data goes
 * into the evaluator's constructor and its node data into later calls, which fill per-element
 * arrays or return the value of a single element. An array getter gives null until some call has
 * made that array, so results depend on which calls came before. The later tests cover this
 * storage (fill values, copies) and connectivity given as packed integer records.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/nex/nex_AssertException.h"
#include "gme/impl/gme_MeshQualityEvaluator.h"
#include "gme_TestMeshes.h"

namespace CAE_TEST_FILE {

namespace {
// In an equilateral triangle with side 1, s3 / 2 is the height and s3 / 6 the height of the
// centroid, over which the regular tetrahedron has its fourth node.
const float s3 = static_cast<float>(std::sqrt(3.0));

struct QualityCase {
    const char* name;
    const char* type;
    std::vector<float> xyz;
    float aspect, shape, small, large, angdev;  // small < 0: not checked
};

TEST(GmeQuality, MeasuresOfSingleElements) {
    // Aspect is longest over shortest edge: 5 / 3 for 3-4-5, but 100 where coincident nodes give a
    // zero edge. A triangle's shape factor is its area over that of the equilateral triangle in
    // the same circumcircle: 6 / 8.119 = 0.739 for 3-4-5. Deviation is the largest distance of a
    // corner angle from 60 in triangles and 90 in quadrilaterals, so the rhombus with 60 and 120
    // gives 30; the concave outline expects 360 instead.
    const QualityCase cases[] = {
        {"unit square", "S4R", {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, 1, 0, 90, 90, 0},
        {"rectangle", "S4R", {0, 0, 0, 2, 0, 0, 2, 1, 0, 0, 1, 0}, 2, 0, 90, 90, 0},
        {"rhombus", "S4R", {0, 0, 0, 1, 0, 0, 1.5f, s3 / 2, 0, 0.5f, s3 / 2, 0}, 1, 0, 60, 120, 30},
        {"equilateral", "S3", {0, 0, 0, 1, 0, 0, 0.5f, s3 / 2, 0}, 1, 1, 60, 60, 0},
        {"right isosceles", "S3", {0, 0, 0, 1, 0, 0, 0, 1, 0}, 1.41421f, 0.76980f, 45, 90, 30},
        {"3-4-5", "S3", {0, 0, 0, 4, 0, 0, 0, 3, 0}, 1.66667f, 0.73901f, 36.870f, 90, 30},
        {"coincident", "S3", {0, 0, 0, 1, 0, 0, 1, 0, 0}, 100, 0, -1, -1, 60},
        {"concave", "S4R", {0, 0, 0, 2, 0, 0, 0.5f, 0.5f, 0, 0, 2, 0}, 1.26491f, 0, 18.435f, 233.130f, 360},
        {"regular tet", "C3D4", {0, 0, 0, 1, 0, 0, 0.5f, s3 / 2, 0, 0.5f, s3 / 6, std::sqrt(2.0f / 3)}, 1, 1, 60, 60, 0},
        {"corner tet", "C3D4", {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}, 1.41421f, 0.5f, 45, 90, 30},
        {"unit cube", "C3D8R", {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1}, 1, 0, 90, 90, 0},
        {"wedge", "C3D6", {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 0, 1, 1}, 1.41421f, 0, 45, 90, 30},
    };
    for (const QualityCase& c : cases) {
        auto mesh = tst_OneElement(c.type, c.xyz);
        gme_MeshQualityEvaluator q(mesh->GetElementData());
        q.UpdateQualityMetrics(mesh->GetNodeData(), MQM_ALL, 3);
        EXPECT_NEAR(q.AspectRatio()[0], c.aspect, 1e-4) << c.name;
        EXPECT_NEAR(q.ShapeFactor()[0], c.shape, 1e-4) << c.name;
        if (c.small >= 0) {
            EXPECT_NEAR(q.SmallAngle()[0], c.small, 1e-3) << c.name;
            EXPECT_NEAR(q.LargeAngle()[0], c.large, 1e-3) << c.name;
        }
        EXPECT_NEAR(q.AngularDeviation()[0], c.angdev, 1e-3) << c.name;
        // The form that returns one element's value must agree with the array filled above.
        EXPECT_NEAR(q.EvaluateAngularDeviation(0, mesh->GetNodeData(), 3), c.angdev, 1e-3) << c.name;
    }
}

TEST(GmeQuality, NodalDeviationsOfSquareAndConcaveQuadrilateral) {
    auto square = tst_OneElement("S4R", {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0});
    gme_MeshQualityEvaluator q(square->GetElementData());
    q.UpdateAngDevAtNodes(square->GetNodeData());
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(q.NodalAngDev()[k], 0.0f, 1e-4);
    auto concave = tst_OneElement("S4R", {0, 0, 0, 2, 0, 0, 0.5f, 0.5f, 0, 0, 2, 0});
    gme_MeshQualityEvaluator c(concave->GetElementData());
    c.UpdateAngDevAtNodes(concave->GetNodeData());
    // Corner 2 is the re-entrant point (0.5, 0.5). This route stores 270 for the element, where
    // UpdateQualityMetrics gives 360 for the same coordinates, so the stored value depends on
    // which update filled it.
    EXPECT_NEAR(c.NodalAngDev()[2], 270.0f, 1e-3);
    EXPECT_NEAR(c.AngularDeviation()[0], 270.0f, 1e-3);
}

// Nodes 1 and 2 of the regular tetrahedron are swapped, which makes its signed volume negative;
// the factor is then exactly 0 instead of 1.
TEST(GmeQuality, RegularTetInvertedHasShapeFactorZero) {
    auto tet = tst_OneElement("C3D4", {0, 0, 0, 0.5f, s3 / 2, 0, 1, 0, 0, 0.5f, s3 / 6, std::sqrt(2.0f / 3)});
    gme_MeshQualityEvaluator q(tet->GetElementData());
    q.UpdateQualityMetrics(tet->GetNodeData(), MQM_SHAPE_FACTOR, 3);
    EXPECT_EQ(q.ShapeFactor()[0], 0.0f);
    EXPECT_EQ(q.AspectRatio(), nullptr);
}

TEST(GmeQuality, PerNodeForms) {
    auto tet = tst_OneElement("C3D4", {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1});
    gme_MeshQualityEvaluator t(tet->GetElementData());
    // The angles at node 1 are 45, 45 and 60, so this 0 is no measured deviation: the per-node
    // form just returns 0 for the tetrahedron.
    EXPECT_EQ(t.EvaluateAngularDeviation(0u, 1u, tet->GetNodeData(), 3), 0.0f);

    // Moving node 6 of the unit cube changes only the faces at node 6.
    std::vector<float> cube = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1};
    // Index 18 is 6 * 3, the x coordinate of node 6.
    cube[18] = 1.2f;
    auto hex = tst_OneElement("C3D8R", cube);
    gme_MeshQualityEvaluator h(hex->GetElementData());
    EXPECT_NEAR(h.EvaluateAngularDeviation(0u, 0u, hex->GetNodeData(), 3), 0.0f, 1e-4);
    const float at6 = h.EvaluateAngularDeviation(0u, 6u, hex->GetNodeData(), 3);
    EXPECT_GT(at6, 1.0f);
    // The faces away from node 6 are still squares, so the element's largest deviation is the one
    // at that node.
    EXPECT_NEAR(at6, h.EvaluateAngularDeviation(0, hex->GetNodeData(), 3), 1e-4);

    // A node outside a quadrilateral is taken as its corner 0.
    auto quad = tst_OneElement("S4R", {0, 0, 0, 1.2f, 0, 0, 1, 1, 0, 0, 0.9f, 0});
    gme_MeshQualityEvaluator q(quad->GetElementData());
    EXPECT_EQ(q.EvaluateAngularDeviation(0u, 77u, quad->GetNodeData(), 3), q.EvaluateAngularDeviation(0u, 0u, quad->GetNodeData(), 3));
    EXPECT_EQ(q.EvaluateAngularDeviation(0u, 77u, quad->GetNodeData(), 2), q.EvaluateAngularDeviation(0u, 0u, quad->GetNodeData(), 2));

    // Dimension 2 measures a triangle on x and y only.
    auto tri = tst_OneElement("S3", {0, 0, 0, 1, 0, 5, 0, 1, 0});
    gme_MeshQualityEvaluator r(tri->GetElementData());
    // Seen in x and y the triangle is right isosceles: 90 - 60 = 30. In space its legs are about
    // 5.1 and 1, the angle at node 1 drops to about 11 and the deviation rises to about 49.
    EXPECT_NEAR(r.EvaluateAngularDeviation(0, tri->GetNodeData(), 2), 30.0f, 1e-4);
    EXPECT_GT(std::fabs(r.EvaluateAngularDeviation(0, tri->GetNodeData(), 3) - 30.0f), 1.0f);
}

TEST(GmeQuality, TrialNodalDeviationsUseTheStoredOppositeCorner) {
    auto quad = tst_OneElement("S4R", {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0});
    gme_MeshQualityEvaluator q(quad->GetElementData());
    q.SetNodalAngDev(0, 0, std::vector<float>{1, 2, 3, 4}.data());  // no nodal array yet: nothing
    EXPECT_EQ(q.NodalAngDev(), nullptr);
    q.UpdateAngDevAtNodes(quad->GetNodeData());
    // Corner 2 has a true deviation of 0, also after node 0 moves, so a 7 found there later can
    // only be the stored value.
    const float stored[4] = {0, 0, 7, 0};
    q.SetNodalAngDev(0, 0, stored);
    // Move node 0 inward; corner 2 is opposite and keeps its stored value.
    quad->GetNodeDataToModify().SetNodalCoord(0, 0.2f, 0.1f, 0);
    float out[5];
    // out[0] takes the largest of the four corners, out[1] to out[4] the corners in order. The
    // return value leaves out the stored corner, so it covers just the three angles that moving
    // node 0 can change.
    const float measured = q.EvaluateAngDevAtNodesQuad(0, 0, quad->GetNodeData(), out);
    EXPECT_EQ(out[3], 7.0f);
    EXPECT_GT(out[1], 0.0f);
    EXPECT_EQ(measured, std::max({out[1], out[2], out[4]}));
    EXPECT_EQ(out[0], std::max(measured, 7.0f));
    // The second argument is where the corner values begin: 1 skips the maximum in out[0], while
    // the plain four-value array above starts at 0.
    q.SetNodalAngDev(0, 1, out);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(q.NodalAngDev()[k], out[1 + k]);
    // The node's corner and its neighbours: for node 0 corners 0, 1, 3; a foreign node as corner 0.
    EXPECT_EQ(q.GetAngDevAtNodeQuad(0, 0), std::max({out[1], out[2], out[4]}));
    EXPECT_EQ(q.GetAngDevAtNodeQuad(0, 99), q.GetAngDevAtNodeQuad(0, 0));
    EXPECT_EQ(q.GetAngDevAtNodeQuad(0, 2), std::max({out[2], out[3], out[4]}));
    float tri[5];
    auto t = tst_OneElement("S3", {0, 0, 0, 1, 0, 0, 0, 1, 0});
    gme_MeshQualityEvaluator te(t->GetElementData());
    // The angles are 90 at node 0 and 45 at node 1, which is 30 and 15 away from 60.
    EXPECT_NEAR(te.EvaluateAngDevAtNodesTri(0, 0, t->GetNodeData(), tri), 30.0f, 1e-4);
    EXPECT_NEAR(tri[1], 30.0f, 1e-4);
    EXPECT_NEAR(tri[2], 15.0f, 1e-4);
}

TEST(GmeQuality, StorageRules) {
    auto mesh = tst_OneElement("S4R", {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0});
    // Two more elements so that fill values show.
    mesh->GetElementDataToModify().AddElements(0, cow_List<int>{0, 1, 2, 3, 0, 1, 2, 3}, cow_List<int>{});
    gme_MeshQualityEvaluator q(mesh->GetElementData());
    // Updating with these three types makes no array, neither for them nor, as the next loop
    // shows, for another metric.
    for (int t : {5, 8, 9}) {
        q.UpdateQualityMetrics(mesh->GetNodeData(), static_cast<gme_MQMType>(t), 3);
        EXPECT_EQ(q.GetMetric(static_cast<gme_MQMType>(t)), nullptr);
    }
    for (int t : {0, 1, 2, 3, 4, 6, 7}) EXPECT_EQ(q.GetMetric(static_cast<gme_MQMType>(t)), nullptr);
    // A setter makes its missing array and gives the other elements a default, 1 for aspect ratio
    // and 0 for large angle. SetNodalAngDev differs: it drops the values while its array is
    // missing.
    q.SetAspectRatio(1, 5.0f);
    EXPECT_EQ(q.AspectRatio()[0], 1.0f);
    EXPECT_EQ(q.AspectRatio()[1], 5.0f);
    EXPECT_EQ(q.AspectRatio()[2], 1.0f);
    q.SetLargeAngle(2, 3.0f);
    EXPECT_EQ(q.LargeAngle()[0], 0.0f);
    EXPECT_THROW(q.SetAngularDeviation(3, 1.0f), nex_AssertException);
    EXPECT_THROW(q.EvaluateAngularDeviation(3, mesh->GetNodeData(), 3), nex_AssertException);
    q.UpdateQualityMetrics(mesh->GetNodeData(), MQM_ALL, 3);
    for (int t : {0, 1, 2, 3, 4, 6, 7}) EXPECT_NE(q.GetMetric(static_cast<gme_MQMType>(t)), nullptr) << t;
    EXPECT_EQ(q.AspectRatio()[1], 1.0f);
    q.UpdateAngDevAtNodes(mesh->GetNodeData());
    // A copy gets per-element arrays of its own but no nodal deviations, which have to be updated
    // again on the copy.
    gme_MeshQualityEvaluator copy(q);
    EXPECT_EQ(copy.NodalAngDev(), nullptr);
    ASSERT_NE(copy.AngularDeviation(), nullptr);
    EXPECT_NE(copy.AngularDeviation(), q.AngularDeviation());
    EXPECT_EQ(copy.ShortestElemEdge()[2], 1.0f);
}

TEST(GmeQuality, EvaluateAspectRatioMakesMissingEdgeArrays) {
    auto mesh = tst_OneElement("S4R", {0, 0, 0, 2, 0, 0, 2, 1, 0, 0, 1, 0});
    gme_MeshQualityEvaluator q(mesh->GetElementData());
    // Returns 2 / 1 and stores both edge lengths as a side effect, but not the ratio itself.
    EXPECT_NEAR(q.EvaluateAspectRatio(0, mesh->GetNodeData(), 3), 2.0f, 1e-6);
    ASSERT_NE(q.ShortestElemEdge(), nullptr);
    EXPECT_EQ(q.ShortestElemEdge()[0], 1.0f);
    EXPECT_EQ(q.LongestElemEdge()[0], 2.0f);
    EXPECT_EQ(q.AspectRatio(), nullptr);
}

TEST(GmeQuality, PackedRecords) {
    auto nodes = tst_OneElement("S4R", {0, 0, 0, 2, 0, 0, 2, 1, 0, 0, 1, 0});
    // Three records of five integers, a node count followed by node numbers and padding: a
    // quadrilateral at 0, a triangle at 5, a two-node record at 10.
    const int packed[15] = {4, 0, 1, 2, 3, 3, 0, 1, 3, 0, 2, 0, 1, 0, 0};
    gme_MeshQualityEvaluator q;
    q.UpdateQualityMetrics(packed, 3, nodes->GetNodeData(), MQM_ALL, 3);
    ASSERT_NE(q.AspectRatio(), nullptr);
    EXPECT_EQ(q.MetricSize(MQM_ASPECT_RATIO), 3u);
    EXPECT_NEAR(q.AspectRatio()[0], 2.0f, 1e-6);
    EXPECT_NEAR(q.AngularDeviation()[1], 0.0f + q.EvaluateAngularDeviation(packed, 5, nodes->GetNodeData(), 3), 1e-6);
    EXPECT_EQ(q.AspectRatio()[2], 1.0f);  // node count 2: left unchanged
    EXPECT_EQ(q.AngularDeviation()[2], 0.0f);
    EXPECT_EQ(q.ShapeFactor(), nullptr);  // packed MQM_ALL: aspect ratio and angular deviation only
    EXPECT_EQ(q.EvaluateAngularDeviation(packed, 10, nodes->GetNodeData(), 3), 0.0f);
    // Offset 3 lies inside the first record. The value there is 2, the same count for which offset
    // 10 returned 0, so it is the offset that is refused.
    EXPECT_THROW(q.EvaluateAngularDeviation(packed, 3, nodes->GetNodeData(), 3), nex_AssertException);
    const int bad[5] = {3, 0, 1, 9, 0};
    EXPECT_THROW(q.EvaluateAspectRatio(bad, 0, nodes->GetNodeData(), 3), nex_AssertException);
}
}  // namespace

}  // namespace CAE_TEST_FILE
