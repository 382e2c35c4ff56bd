// Splitting quadrilaterals into triangles along the diagonal through the largest corner angle.
#include <gtest/gtest.h>

#include <cmath>

#include "app/bme/bme_ElementData.h"
#include "gme/impl/gme_QuadTriMeshConvertor.h"
#include "gme/impl/gme_Utils.h"
#include "gme_EditToolMeshes.h"

namespace CAE_TEST_FILE {

using edt::Row;
using edt::Type;

namespace {

// A parallelogram with angle `deg` at corner 0, its corner 0 at x = x0.
void Parallelogram(std::vector<float>& xyz, float x0, double deg) {
    const double a = deg * M_PI / 180.0;
    const float c = float(std::cos(a)), s = float(std::sin(a));
    xyz.insert(xyz.end(), {x0, 0, 0, x0 + 1, 0, 0, x0 + 1 + c, s, 0, x0 + c, s, 0});
}

// Whether quadrilateral k (nodes 4k .. 4k + 3) was cut along diagonal 1-3 in the split mesh.
bool CutThroughCorner1(const bme_Mesh& m, unsigned firstTriangle, int k) {
    return Row(m, firstTriangle) == std::vector<int>{4 * k, 4 * k + 1, 4 * k + 3};
}

}  // namespace

TEST(QuadTriMeshConvertor, SquareSplitsThroughCornerZero) {
    auto mesh = tst_GmeMesh({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, {{"S4R", {0, 1, 2, 3}}});
    unsigned a = 9, b = 9, pa = 9, pb = 9;
    const int quad[4] = {0, 1, 2, 3};
    gme_GetOptimumQuadDiagonalNodes(mesh->GetNodeData(), quad, a, b, pa, pb);
    EXPECT_EQ((std::vector<unsigned>{a, b, pa, pb}), (std::vector<unsigned>{0, 2, 0, 2}));
    gme_QuadTriMeshConvertor conv(true);
    EXPECT_TRUE(conv.SplitQuads(mesh.get()));
    ASSERT_EQ(mesh->GetNumElems(), 2u);
    EXPECT_EQ(Type(*mesh, 0), "S3");
    EXPECT_EQ(Row(*mesh, 0), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(Row(*mesh, 1), (std::vector<int>{2, 3, 0}));
    EXPECT_EQ(mesh->GetNumNodes(), 4u);
}

TEST(QuadTriMeshConvertor, DiagonalRunsThroughTheLargestAngle) {
    // Angle 45 degrees at corner 0: 135 at corners 1 and 3, the earlier wins.
    std::vector<float> xyz;
    Parallelogram(xyz, 0, 45);
    auto mesh = tst_GmeMesh(xyz, {{"S4R", {0, 1, 2, 3}}});
    unsigned a = 9, b = 9, pa = 9, pb = 9;
    const int quad[4] = {0, 1, 2, 3};
    gme_GetOptimumQuadDiagonalNodes(mesh->GetNodeData(), quad, a, b, pa, pb);
    EXPECT_EQ((std::vector<unsigned>{a, b, pa, pb}), (std::vector<unsigned>{1, 3, 1, 3}));
    unsigned corner = 9;
    double angle = 0;
    gme_GetLargestQuadCornerAngle(mesh->GetNodeData(), quad, corner, angle);
    EXPECT_EQ(corner, 1u);
    EXPECT_NEAR(angle, 0.75 * M_PI, 1e-6);
}

// Quadrilaterals of one class: A with 170 degrees at corner 1, B with 120 at corner 0, C with 160
// at corner 0. Sharing the class's choice, B follows A (the largest angle) while C, above 150
// degrees, keeps its own diagonal; with a diagonal each, B takes its own.
TEST(QuadTriMeshConvertor, ClassChoiceAndOwnDiagonals) {
    struct Case {
        bool eachOwn;
        bool expect[3];
    };
    for (const Case& c : {Case{false, {true, true, false}}, Case{true, {true, false, false}}}) {
        std::vector<float> xyz;
        Parallelogram(xyz, 0, 10);
        Parallelogram(xyz, 5, 120);
        Parallelogram(xyz, 10, 160);
        auto mesh = tst_GmeMesh(xyz, {{"S4R", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}}});
        gme_QuadTriMeshConvertor conv(c.eachOwn);
        conv.SplitQuads(mesh.get());
        ASSERT_EQ(mesh->GetNumElems(), 6u);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(CutThroughCorner1(*mesh, 2 * k, k), c.expect[k]) << c.eachOwn << k;
    }
    // Equally shaped quadrilaterals sharing the class choice are all cut alike.
    std::vector<float> xyz;
    for (int k = 0; k < 3; ++k) Parallelogram(xyz, 3.f * k, 60);
    auto mesh = tst_GmeMesh(xyz, {{"S4R", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}}});
    gme_QuadTriMeshConvertor(false).SplitQuads(mesh.get());
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(CutThroughCorner1(*mesh, 2 * k, k));
}

TEST(QuadTriMeshConvertor, EightNodeQuadGetsOneNodeAtTheDiagonalMiddle) {
    auto mesh = tst_GmeMesh({0, 0, 0, 2, 0, 0, 2, 2, 0, 0, 2, 0, 1, 0, 0, 2, 1, 0, 1, 2, 0, 0, 1, 0},
                            {{"S8R", {0, 1, 2, 3, 4, 5, 6, 7}}});
    gme_QuadTriMeshConvertor(true).SplitQuads(mesh.get());
    ASSERT_EQ(mesh->GetNumNodes(), 9u);
    EXPECT_EQ(edt::At(*mesh, 8), (std::vector<float>{1, 1, 0}));
    ASSERT_EQ(mesh->GetNumElems(), 2u);
    EXPECT_EQ(Type(*mesh, 0), "S3");
    EXPECT_EQ(mesh->GetElementData().GetClass(0)->NumNodesPerElem(), 6u);
    ASSERT_NE(mesh->GetElementData().GetClass(0)->GetShape(), nullptr);
    EXPECT_EQ(mesh->GetElementData().GetClass(0)->GetShape()->Primitive(), shp_TRI6);
    EXPECT_EQ(Row(*mesh, 0), (std::vector<int>{0, 1, 2, 4, 5, 8}));
    EXPECT_EQ(Row(*mesh, 1), (std::vector<int>{2, 3, 0, 6, 7, 8}));
    // Through corner 1: (P0, P1, P3 | M4, D, M7) and (P1, P2, P3 | M5, M6, D).
    auto skew = tst_GmeMesh({0, 0, 0, 2, 0, 0, 3, 1, 0, 1, 1, 0, 1, 0, 0, 2.5f, .5f, 0, 2, 1, 0, .5f, .5f, 0},
                            {{"S8R", {0, 1, 2, 3, 4, 5, 6, 7}}});
    gme_QuadTriMeshConvertor(true).SplitQuads(skew.get());
    EXPECT_EQ(Row(*skew, 0), (std::vector<int>{0, 1, 3, 4, 8, 7}));
    EXPECT_EQ(Row(*skew, 1), (std::vector<int>{1, 2, 3, 5, 6, 8}));
    EXPECT_EQ(edt::At(*skew, 8), (std::vector<float>{1.5f, .5f, 0}));
}

TEST(QuadTriMeshConvertor, OtherClassesPassThroughAndTheMapsSaySo) {
    std::vector<float> xyz = edt::GridNodes(2, 1);
    auto mesh = tst_GmeMesh(xyz, {{"S3", {0, 1, 4}}, {"S4R", {0, 1, 4, 3, 1, 2, 5, 4}}, {"B31", {3, 4}}});
    // A quadrilateral shape with five nodes per element: no split form, copied as it is.
    bme_ElementData& ed = mesh->GetElementDataToModify();
    const int odd[5] = {0, 1, 4, 3, 2};
    bme_ElementClass* five = bme_ElementClass::ConstructObject(1, "XQ5", odd, 5);
    five->SetShape(shp_Topology::Standard(shp_QUAD4));
    ed.AppendClass(five);
    mesh->InvalidateMeshData();
    gme_QuadTriMeshConvertor conv(true);
    conv.SplitQuads(mesh.get());
    ASSERT_EQ(mesh->GetElementData().GetNumClasses(), 4u);
    EXPECT_EQ(Type(*mesh, 0), "S3");
    EXPECT_EQ(Row(*mesh, 0), (std::vector<int>{0, 1, 4}));
    EXPECT_EQ(Type(*mesh, 2), "B31");
    EXPECT_EQ(Type(*mesh, 3), "XQ5");
    EXPECT_EQ(mesh->GetNumElems(), 1u + 4u + 1u + 1u);
    EXPECT_EQ(conv.ElemIndexMap(), (std::vector<int>{0, 1, 3, 5, 6}));
    EXPECT_EQ(conv.SplitFlags(), (std::vector<unsigned char>{0, 1, 1, 0, 0}));
    EXPECT_EQ(Row(*mesh, 6), (std::vector<int>{0, 1, 4, 3, 2}));
}

TEST(QuadTriMeshConvertor, CopySharingTheDataIsLeftAlone) {
    auto mesh = edt::QuadGrid(2, 2);
    auto mids = tst_GmeMesh({0, 0, 0, 2, 0, 0, 2, 2, 0, 0, 2, 0, 1, 0, 0, 2, 1, 0, 1, 2, 0, 0, 1, 0},
                            {{"S8R", {0, 1, 2, 3, 4, 5, 6, 7}}});
    for (gme_Mesh* m : {mesh.get(), mids.get()}) {
        gme_Mesh copy(*m, 0u);
        const unsigned nodes = copy.GetNumNodes(), elems = copy.GetNumElems();
        const std::vector<int> first = Row(copy, 0);
        gme_QuadTriMeshConvertor(true).SplitQuads(m);
        EXPECT_EQ(copy.GetNumNodes(), nodes);
        EXPECT_EQ(copy.GetNumElems(), elems);
        EXPECT_EQ(Row(copy, 0), first);
        EXPECT_EQ(m->GetNumElems(), 2 * elems);
    }
}

}  // namespace CAE_TEST_FILE
