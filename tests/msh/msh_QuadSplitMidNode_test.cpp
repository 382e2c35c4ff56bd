// Splitting the quadrilaterals of a shell mesh on the block and moving the mid-side nodes at a
// crack front: what the discrete entities hold afterwards and where the moved nodes end up.
#include <array>
#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "app/bme/bme_ElementClass.h"
#include "app/bme/bme_ElementData.h"
#include "app/bme/bme_NodeData.h"
#include "app/omu/omu_Varray.h"
#include "app/uti/uti_CoordCont3D.h"
#include "gml/impl/gml_CellGI.h"
#include "gml/impl/gml_VertexGI.h"
#include "msh/impl/msh_MidNodePosController.h"
#include "msh/impl/msh_QuadTriMeshConvertor.h"
#include "msh_shell_fixtures.h"
#include "msh_test_support.h"

namespace CAE_TEST_FILE {

using msh_test::Elements;
using msh_test::Nodes;

namespace {

class QuadSplitTest : public msh_test::BlockTest {
protected:
    msh_test::ShellMesh TwoFaces(bool secondOrder = false) {
        return msh_test::Shell(*m_Block, {msh_test::TopFace(), msh_test::FrontFace()}, 2, secondOrder);
    }
};

std::array<double, 3> At(const msh_Mesh& mesh, unsigned node) {
    float xyz[3] = {0, 0, 0};
    EXPECT_TRUE(mesh.GetNodeData().GetNodalCoord(node, xyz));
    return {xyz[0], xyz[1], xyz[2]};
}

std::set<int> Corners(const msh_Mesh& mesh, unsigned element, unsigned count) {
    const int* conn = mesh.GetElementData().GetElemConnectivity(element);
    return std::set<int>(conn, conn + count);
}

TEST_F(QuadSplitTest, MeshWithoutQuadrilateralsKeepsEveryEntity) {
    msh_test::ShellMesh s = TwoFaces();
    ASSERT_TRUE(msh_QuadTriMeshConvertor(true).SplitQuads(s.mesh.get()));
    std::vector<std::vector<unsigned>> before;
    for (unsigned c = 0; c < s.mesh->Dcel()->NumDEntities(); ++c) before.push_back(Elements(*s.mesh->Dcel()->DEntity(c)));
    for (unsigned f = 0; f < s.mesh->Dfl()->NumDEntities(); ++f) before.push_back(Elements(*s.mesh->Dfl()->DEntity(f)));
    const unsigned elems = s.mesh->GetElementData().GetNumElems();

    msh_QuadTriMeshConvertor again(false);
    ASSERT_TRUE(again.SplitQuads(s.mesh.get()));
    ASSERT_EQ(again.ElemIndexMap().size(), elems);
    for (unsigned e = 0; e < elems; ++e) {
        EXPECT_EQ(again.ElemIndexMap()[e], static_cast<int>(e));
        EXPECT_EQ(again.SplitFlags()[e], 0);
    }
    std::size_t k = 0;
    for (unsigned c = 0; c < s.mesh->Dcel()->NumDEntities(); ++c) EXPECT_EQ(Elements(*s.mesh->Dcel()->DEntity(c)), before[k++]);
    for (unsigned f = 0; f < s.mesh->Dfl()->NumDEntities(); ++f) EXPECT_EQ(Elements(*s.mesh->Dfl()->DEntity(f)), before[k++]);
}

TEST_F(QuadSplitTest, CoedgesPointToTheTriangleOwningTheirChainEdge) {
    for (bool ownDiagonal : {true, false}) {
        SCOPED_TRACE(ownDiagonal);
        msh_test::ShellMesh s = TwoFaces();
        const std::vector<unsigned> vertexNodes = Nodes(*s.mesh->Dvl()->DEntity(0));
        ASSERT_TRUE(msh_QuadTriMeshConvertor(ownDiagonal).SplitQuads(s.mesh.get()));
        EXPECT_EQ(s.mesh->GetElementData().GetNumElems(), 16u);
        for (unsigned c = 0; c < s.mesh->Dcel()->NumDEntities(); ++c) {
            const auto* dc = s.mesh->Dcel()->GetDiscreteCoedge(c);
            const std::vector<unsigned> chain = Nodes(*dc);
            for (unsigned i = 0; i < dc->NumElements(); ++i) {
                const unsigned e = dc->ElementsIndices()[i];
                const int* conn = s.mesh->GetElementData().GetElemConnectivity(e);
                ASSERT_EQ(s.mesh->GetElementData().GetClass(0)->NumNodesPerElem(), 3u);
                const std::set<int> corners = Corners(*s.mesh, e, 3);
                EXPECT_TRUE(corners.count(int(chain[i])) && corners.count(int(chain[i + 1])));
                // The code names the triangle side from chain node i to i + 1 (either way round).
                const int code = dc->EdgeCodes()[i];
                ASSERT_TRUE(code >= 1 && code <= 3);
                const std::set<int> side = {conn[code - 1], conn[code % 3]};
                EXPECT_EQ(side, (std::set<int>{int(chain[i]), int(chain[i + 1])}));
            }
        }
        EXPECT_EQ(Nodes(*s.mesh->Dvl()->DEntity(0)), vertexNodes);
    }
}

TEST_F(QuadSplitTest, FacesHoldBothTrianglesOfEachQuadrilateral) {
    for (bool secondOrder : {false, true}) {
        SCOPED_TRACE(secondOrder);
        msh_test::ShellMesh s = TwoFaces(secondOrder);
        const unsigned nodesBefore = s.mesh->GetNodeData().GetNumNodes();
        const unsigned faceNodesBefore = s.mesh->Dfl()->DEntity(0)->NumNodes();
        ASSERT_TRUE(msh_QuadTriMeshConvertor(true).SplitQuads(s.mesh.get()));
        const unsigned added = s.mesh->GetNodeData().GetNumNodes() - nodesBefore;
        EXPECT_EQ(added, secondOrder ? 8u : 0u);  // one per diagonal of a second-order quadrilateral
        const unsigned perElem = secondOrder ? 6u : 3u;
        for (unsigned f = 0; f < 2; ++f) {
            const msh_DiscreteEntity& df = *s.mesh->Dfl()->DEntity(f);
            const std::vector<unsigned> elems = Elements(df);
            ASSERT_EQ(elems.size(), 8u);
            for (std::size_t i = 0; i < elems.size(); i += 2) {
                EXPECT_EQ(elems[i + 1], elems[i] + 1);
                std::set<int> a = Corners(*s.mesh, elems[i], 3), b = Corners(*s.mesh, elems[i + 1], 3), shared;
                for (int n : a) shared.insert(b.count(n) ? n : -1);
                shared.erase(-1);
                EXPECT_EQ(shared.size(), 2u);
            }
            std::set<unsigned> expected;
            for (unsigned e : elems)
                for (int n : Corners(*s.mesh, e, perElem)) expected.insert(static_cast<unsigned>(n));
            const std::vector<unsigned> nodes = Nodes(df);
            EXPECT_EQ(std::set<unsigned>(nodes.begin(), nodes.end()), expected);
            EXPECT_EQ(df.NumNodes(), faceNodesBefore + added / 2);
        }
    }
}

TEST_F(QuadSplitTest, NullMeshIsRefused) { EXPECT_FALSE(msh_QuadTriMeshConvertor(true).SplitQuads(nullptr)); }

// The block corner (0, 0, 10) is the crack front; the three geometric edges at it carry the only
// element edges that reach it.
TEST_F(QuadSplitTest, MidNodesAtCrackFrontGoToQuarterPoints) {
    msh_test::ShellMesh s = TwoFaces(true);
    const gml_VertexGI* tip = vtp_fixtures::VertexAt(*m_Block, gsl_Point(0, 0, 10));
    ASSERT_TRUE(tip);
    const unsigned tipNode = s.Node(0, 0, 0);
    std::vector<std::array<double, 3>> before;
    for (unsigned n = 0; n < s.mesh->GetNodeData().GetNumNodes(); ++n) before.push_back(At(*s.mesh, n));
    omu_ObjVarray<gml_GeometricComponent> entities;
    entities.append(const_cast<gml_VertexGI*>(tip));
    msh_MidNodePosController(s.mesh.get()).RelocateMidNodes(entities, 0.25);

    // Mid-side nodes of the element edges from the tip, from their middles to the quarter points.
    const std::array<std::array<double, 3>, 3> middle = {{{2.5, 0, 10}, {0, 2.5, 10}, {0, 0, 7.5}}};
    const std::array<std::array<double, 3>, 3> quarter = {{{1.25, 0, 10}, {0, 1.25, 10}, {0, 0, 8.75}}};
    std::set<unsigned> moved;
    for (unsigned n : s.mids)
        for (std::size_t k = 0; k < 3; ++k) {
            const auto& p = before[n];
            const auto& m = middle[k];
            if (std::abs(p[0] - m[0]) + std::abs(p[1] - m[1]) + std::abs(p[2] - m[2]) > 1e-6) continue;
            const auto now = At(*s.mesh, n);
            for (int d = 0; d < 3; ++d) EXPECT_NEAR(now[d], quarter[k][d], 1e-5) << n;
            moved.insert(n);
        }
    EXPECT_EQ(moved.size(), 3u);
    for (unsigned n = 0; n < before.size(); ++n) {
        if (moved.count(n)) continue;
        for (int d = 0; d < 3; ++d) EXPECT_NEAR(At(*s.mesh, n)[d], before[n][d], 1e-6) << n;
    }
    EXPECT_EQ(At(*s.mesh, tipNode), before[tipNode]);
}

// A coedge as the front: the element edges leaving it into the faces have their mid-side nodes on
// the faces, projected back onto the (flat) surfaces at the quarter point.
TEST_F(QuadSplitTest, FaceMidNodesAreProjectedOntoTheSurface) {
    msh_test::ShellMesh s = TwoFaces(true);
    const msh_test::BlockTopEdge top = msh_test::FindBlockTopEdge(*m_Block);
    ASSERT_TRUE(top.edge);
    omu_ObjVarray<gml_GeometricComponent> entities;
    entities.append(const_cast<gml_CoedgeGI*>(top.edge));
    msh_MidNodePosController(s.mesh.get()).RelocateMidNodes(entities, 0.25);
    // Mid of (5, 0, 10)-(5, 5, 10) on the top face, and of (5, 0, 10)-(5, 0, 5) on the front.
    bool sawTop = false, sawFront = false;
    for (unsigned n : s.mids) {
        const auto p = At(*s.mesh, n);
        if (std::abs(p[0] - 5) < 1e-6 && std::abs(p[1] - 1.25) < 1e-5 && std::abs(p[2] - 10) < 1e-6) sawTop = true;
        if (std::abs(p[0] - 5) < 1e-6 && std::abs(p[1]) < 1e-6 && std::abs(p[2] - 8.75) < 1e-5) sawFront = true;
    }
    EXPECT_TRUE(sawTop);
    EXPECT_TRUE(sawFront);
}

TEST_F(QuadSplitTest, FirstOrderMeshOrUnmeshedEntitiesChangeNothing) {
    msh_test::ShellMesh s = TwoFaces(false);
    std::vector<std::array<double, 3>> before;
    for (unsigned n = 0; n < s.mesh->GetNodeData().GetNumNodes(); ++n) before.push_back(At(*s.mesh, n));
    omu_ObjVarray<gml_GeometricComponent> entities;
    entities.append(const_cast<gml_VertexGI*>(vtp_fixtures::VertexAt(*m_Block, gsl_Point(0, 0, 10))));
    entities.append(const_cast<gml_CellGI*>(m_Block->GetCell(1)));
    entities.append(nullptr);
    msh_MidNodePosController(s.mesh.get()).RelocateMidNodes(entities, 0.25);
    for (unsigned n = 0; n < before.size(); ++n) EXPECT_EQ(At(*s.mesh, n), before[n]);

    msh_test::ShellMesh q = TwoFaces(true);
    std::vector<std::array<double, 3>> quadBefore;
    for (unsigned n = 0; n < q.mesh->GetNodeData().GetNumNodes(); ++n) quadBefore.push_back(At(*q.mesh, n));
    omu_ObjVarray<gml_GeometricComponent> bottom;  // a vertex of the block the mesh does not reach
    bottom.append(const_cast<gml_VertexGI*>(vtp_fixtures::VertexAt(*m_Block, gsl_Point(10, 10, 0))));
    msh_MidNodePosController(q.mesh.get()).RelocateMidNodes(bottom, 0.25);
    for (unsigned n = 0; n < quadBefore.size(); ++n) EXPECT_EQ(At(*q.mesh, n), quadBefore[n]);
}

// On the cylindrical sheet (radius 2, free circles, one seam), one ring of four eight-node
// quadrilaterals; the crack front is the seam's vertex on one circle. The mid-side node of the
// circle's first element goes to the quarter point along the arc, not along the chord.
TEST(MidNodeOnCurve, QuarterPointIsMeasuredAlongTheCurve) {
    int counter = 0;
    msh_initialize(counter);
    vtp_fixtures::Start();
    auto model = vtp_fixtures::ModelOf(vtp_fixtures::SeamedSheetBody());
    ASSERT_TRUE(model);
    const msh_test::SheetSeam found = msh_test::FindSheetSeam(*model);
    const gml_CoedgeGI* seam = found.seam;
    const std::vector<const gml_CoedgeGI*>& circles = found.circles;
    ASSERT_TRUE(seam);
    ASSERT_FALSE(circles.empty());
    const gml_FaceGI* face = seam->GetFacePtr();
    double u0, u1, v0, v1;
    face->SurfParamRange(u0, u1, v0, v1);
    const bool aroundU = face->HasUSeam();
    // Corners (k, j) = k % 4 + 4 j, k = 0 .. 3 around, j = 0, 1; circle mids 8 + k + 4 j (on the
    // surface at the half angle), vertical mids 16 + k (straight).
    std::vector<float> xyz;
    const auto at = [&](double a, double b) {
        gsl_Point p;
        face->EvaluatePositionAtUV(p, aroundU ? a : b, aroundU ? b : a);
        xyz.insert(xyz.end(), {float(p.X()), float(p.Y()), float(p.Z())});
    };
    const double a0 = aroundU ? u0 : v0, a1 = aroundU ? u1 : v1, b0 = aroundU ? v0 : u0, b1 = aroundU ? v1 : u1;
    for (int j = 0; j < 2; ++j)
        for (int k = 0; k < 4; ++k) at(a0 + k * (a1 - a0) / 4, j ? b1 : b0);
    for (int j = 0; j < 2; ++j)
        for (int k = 0; k < 4; ++k) at(a0 + (k + 0.5) * (a1 - a0) / 4, j ? b1 : b0);
    for (int k = 0; k < 4; ++k) at(a0 + k * (a1 - a0) / 4, (b0 + b1) / 2);
    const auto C = [](int k, int j) { return k % 4 + 4 * j; };
    std::vector<int> rows;
    for (int k = 0; k < 4; ++k)
        for (int n : {C(k, 0), C(k + 1, 0), C(k + 1, 1), C(k, 1), 8 + k, 16 + (k + 1) % 4, 12 + k, 16 + k})
            rows.push_back(n);
    uti_CoordCont3D coords(xyz.data(), static_cast<int>(xyz.size()), 3);
    bme_ElementClass* classes[1] = {bme_ElementClass::ConstructObject(4, "S8R", rows.data(), 8)};
    auto mesh = std::make_unique<msh_Mesh>(0u, 20u, coords, 1u, classes, nullptr);
    const auto near = [&](const gsl_Point& p, int node) {
        const float* q = &xyz[3 * static_cast<std::size_t>(node)];
        return std::fabs(q[0] - p.X()) + std::fabs(q[1] - p.Y()) + std::fabs(q[2] - p.Z()) < 1e-4;
    };
    // The circle through corner 0 from its start around, corners first, then the mids.
    const gml_CoedgeGI* circle = nullptr;
    for (const gml_CoedgeGI* c : circles) {
        gsl_Point a;
        c->StartPoint(a);
        if (near(a, 0)) circle = c;
    }
    ASSERT_TRUE(circle);
    gsl_Point range, quarter;
    circle->ParameterRange(range);
    circle->EvaluatePosition(quarter, range.X() + (range.Y() - range.X()) / 4);
    const bool increasing = near(quarter, 1);
    std::vector<unsigned> chain, elems;
    for (int k = 0; k <= 4; ++k) chain.push_back(unsigned(C(increasing ? k : 4 - k, 0)));
    for (int k = 0; k < 4; ++k) elems.push_back(unsigned(increasing ? k : 3 - k));
    for (int k = 0; k < 4; ++k) chain.push_back(unsigned(8 + (increasing ? k : 3 - k)));
    std::vector<signed char> codes(4, 1);
    auto* dcel = new msh_DiscreteCoedgeArray(2);
    dcel->Append(new msh_DiscreteCoedge(circle, 9, 4, chain.data(), elems.data(), codes.data(), true));
    mesh->SetDcel(dcel);
    auto* dvl = new msh_DiscreteVertexArray(1);
    dvl->Append(new msh_DiscreteVertex(0u, circle->StartVertex()));
    mesh->SetDvl(dvl);

    omu_ObjVarray<gml_GeometricComponent> tips;
    tips.append(const_cast<gml_VertexGI*>(circle->StartVertex()));
    msh_MidNodePosController(mesh.get()).RelocateMidNodes(tips, 0.25);

    // The circle's first mid-side node: on the circle, a quarter of the way in parameter.
    const unsigned mid = chain[5];
    const std::array<double, 3> p = At(*mesh, mid);
    const gsl_Point moved(p[0], p[1], p[2]);
    const double t0 = circle->EvaluateParameter(gsl_Point(xyz[0], xyz[1], xyz[2]));
    const std::array<double, 3> c1 = At(*mesh, chain[1]);
    const double t1 = circle->EvaluateParameter(gsl_Point(c1[0], c1[1], c1[2]));
    EXPECT_NEAR(circle->EvaluateParameter(moved), t0 + 0.25 * (t1 - t0), 1e-4);
    gsl_Point onCurve;
    circle->EvaluatePosition(onCurve, t0 + 0.25 * (t1 - t0));
    EXPECT_NEAR(moved.X(), onCurve.X(), 1e-4);
    EXPECT_NEAR(moved.Y(), onCurve.Y(), 1e-4);
    EXPECT_NEAR(moved.Z(), onCurve.Z(), 1e-4);
    // Not the chord's quarter point (which lies inside the circle).
    const double chordX = xyz[0] + 0.25 * (c1[0] - xyz[0]), chordY = xyz[1] + 0.25 * (c1[1] - xyz[1]);
    EXPECT_GT(std::abs(moved.X() - chordX) + std::abs(moved.Y() - chordY), 1e-2);
    // The circle closes at the front: its last mid-side node goes a quarter of the way back from
    // the end of the range (the front's parameter there), not from the start.
    const std::array<double, 3> c3 = At(*mesh, chain[3]), last = At(*mesh, chain[8]);
    const double t3 = circle->EvaluateParameter(gsl_Point(c3[0], c3[1], c3[2]));
    gsl_Point lastExpected;
    circle->EvaluatePosition(lastExpected, range.Y() + 0.25 * (t3 - range.Y()));
    EXPECT_NEAR(last[0], lastExpected.X(), 1e-4);
    EXPECT_NEAR(last[1], lastExpected.Y(), 1e-4);
    EXPECT_NEAR(last[2], lastExpected.Z(), 1e-4);
    // The far circle's mids are not at the front and stay.
    for (int k = 0; k < 4; ++k) {
        const std::array<double, 3> q = At(*mesh, unsigned(12 + k));
        for (int d = 0; d < 3; ++d) EXPECT_FLOAT_EQ(float(q[d]), xyz[3 * std::size_t(12 + k) + d]);
    }
    msh_finalize(counter);
}

}  // namespace

}  // namespace CAE_TEST_FILE
