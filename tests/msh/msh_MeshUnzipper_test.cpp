// Unzipping a shell mesh on the block along the edge its top and front faces share: the seam's
// nodes are duplicated for the elements of one side and the discrete entities follow.
#include <array>
#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "app/bme/bme_ElementClass.h"
#include "app/bme/bme_ElementData.h"
#include "app/bme/bme_NodeData.h"
#include "app/uti/uti_CoordCont3D.h"
#include "gml/impl/gml_VertexGI.h"
#include "gml/impl/gml_CellGI.h"
#include "msh/impl/msh_DiscreteCell.h"
#include "msh/impl/msh_DiscreteCellArray.h"
#include "msh/impl/msh_MeshUnzipper.h"
#include "msh/impl/msh_PolyCurve.h"
#include "msh_shell_fixtures.h"
#include "msh_test_support.h"

namespace CAE_TEST_FILE {

using msh_test::Elements;
using msh_test::Nodes;

namespace {

bool Uses(const msh_Mesh& mesh, unsigned element, unsigned node) {
    const int* conn = mesh.GetElementData().GetElemConnectivity(element);
    const unsigned n = mesh.GetElementData().GetElemClass(element)->NumNodesPerElem();
    return std::find(conn, conn + n, static_cast<int>(node)) != conn + n;
}

bool SamePlace(const msh_Mesh& mesh, unsigned a, unsigned b) {
    float p[3], q[3];
    if (!mesh.GetNodeData().GetNodalCoord(a, p) || !mesh.GetNodeData().GetNodalCoord(b, q)) return false;
    return p[0] == q[0] && p[1] == q[1] && p[2] == q[2];
}

// Every discrete coedge's element i uses its chain corners i and i + 1 (and its mid-side node
// i on a second-order chain).
void ExpectCoedgesFollowElements(const msh_Mesh& mesh) {
    for (unsigned c = 0; c < mesh.Dcel()->NumDEntities(); ++c) {
        const auto* dc = mesh.Dcel()->GetDiscreteCoedge(c);
        const std::vector<unsigned> chain = Nodes(*dc);
        const unsigned ne = dc->NumElements();
        for (unsigned i = 0; i < ne; ++i) {
            const unsigned e = dc->ElementsIndices()[i];
            EXPECT_TRUE(Uses(mesh, e, chain[i]) && Uses(mesh, e, chain[i + 1])) << "coedge " << c << " at " << i;
            if (chain.size() > ne + 1) {
                EXPECT_TRUE(Uses(mesh, e, chain[ne + 1 + i])) << "coedge " << c;
            }
        }
    }
    for (unsigned f = 0; f < mesh.Dfl()->NumDEntities(); ++f) {
        const msh_DiscreteEntity& df = *mesh.Dfl()->DEntity(f);
        std::set<unsigned> used;
        for (unsigned e : Elements(df)) {
            const int* conn = mesh.GetElementData().GetElemConnectivity(e);
            for (unsigned k = 0; k < mesh.GetElementData().GetElemClass(e)->NumNodesPerElem(); ++k)
                used.insert(static_cast<unsigned>(conn[k]));
        }
        const std::vector<unsigned> nodes = Nodes(df);
        EXPECT_EQ(std::set<unsigned>(nodes.begin(), nodes.end()), used) << "face " << f;
    }
}
class MeshUnzipperTest : public msh_test::BlockTest {
protected:
    msh_test::ShellMesh TwoFaces(bool secondOrder = false) {
        return msh_test::Shell(*m_Block, {msh_test::TopFace(), msh_test::FrontFace()}, 2, secondOrder);
    }
    const gml_CoedgeGI* Seam() const { return msh_test::FindBlockTopEdge(*m_Block).edge; }
};

TEST_F(MeshUnzipperTest, SeamNodesAreDuplicatedForOneSide) {
    for (bool secondOrder : {false, true}) {
        SCOPED_TRACE(secondOrder);
        msh_test::ShellMesh s = TwoFaces(secondOrder);
        ASSERT_TRUE(Seam());
        const unsigned nodes = s.mesh->GetNodeData().GetNumNodes();
        const unsigned inner = s.Node(0, 1, 0);  // (5, 0, 10), shared by both faces
        ASSERT_TRUE(msh_MeshUnzipper(s.mesh.get()).UnzipAlongCoedges(msh_PolyCurve(*Seam())));
        const unsigned added = s.mesh->GetNodeData().GetNumNodes() - nodes;
        // The inner node and both ends (block corners, whose edges all have partners: the fan
        // form) and, second order, the two mid-side nodes of the seam.
        EXPECT_EQ(added, secondOrder ? 5u : 3u);
        for (unsigned n = nodes; n < nodes + added; ++n) {
            bool copyOfSeamNode = false;
            for (unsigned m = 0; m < nodes; ++m) copyOfSeamNode = copyOfSeamNode || SamePlace(*s.mesh, n, m);
            EXPECT_TRUE(copyOfSeamNode) << n;
        }
        // The two faces no longer share the inner node.
        const bool topUses = Uses(*s.mesh, s.Element(0, 0, 0), inner) || Uses(*s.mesh, s.Element(0, 1, 0), inner);
        const bool frontUses = Uses(*s.mesh, s.Element(1, 0, 1), inner) || Uses(*s.mesh, s.Element(1, 1, 1), inner);
        EXPECT_NE(topUses, frontUses);
        ExpectCoedgesFollowElements(*s.mesh);
    }
}

TEST_F(MeshUnzipperTest, WalkFromEitherEnd) {
    struct Case {
        bool fromEnd, splitEnd;
        unsigned added;
    };
    for (const Case& c : {Case{false, true, 2}, Case{true, true, 2}, Case{false, false, 1}}) {
        SCOPED_TRACE(c.fromEnd * 2 + c.splitEnd);
        msh_test::ShellMesh s = TwoFaces();
        const unsigned nodes = s.mesh->GetNodeData().GetNumNodes();
        const msh_PolyCurve curve(*Seam());
        const gml_VertexGI* from = c.fromEnd ? &curve.EndVertex() : nullptr;
        ASSERT_TRUE(msh_MeshUnzipper(s.mesh.get()).UnzipAlongCoedges(curve, from, c.splitEnd));
        EXPECT_EQ(s.mesh->GetNodeData().GetNumNodes() - nodes, c.added);
        ExpectCoedgesFollowElements(*s.mesh);
    }
}

TEST_F(MeshUnzipperTest, FailuresLeaveTheMeshUnchanged) {
    msh_test::ShellMesh s = TwoFaces();
    const unsigned nodes = s.mesh->GetNodeData().GetNumNodes();
    std::vector<std::vector<unsigned>> before;
    for (unsigned c = 0; c < s.mesh->Dcel()->NumDEntities(); ++c) before.push_back(Nodes(*s.mesh->Dcel()->DEntity(c)));
    msh_MeshUnzipper unzipper(s.mesh.get());
    // A coedge of the bottom of the block: no discrete coedge.
    const gml_CoedgeGI* bottom = vtp_fixtures::CoedgeFromTo(*m_Block, gsl_Point(0, 10, 0), gsl_Point(10, 10, 0));
    if (!bottom) bottom = vtp_fixtures::CoedgeFromTo(*m_Block, gsl_Point(10, 10, 0), gsl_Point(0, 10, 0));
    ASSERT_TRUE(bottom);
    EXPECT_FALSE(unzipper.UnzipAlongCoedges(msh_PolyCurve(*bottom)));
    // A start vertex at neither end of the seam.
    EXPECT_FALSE(unzipper.UnzipAlongCoedges(msh_PolyCurve(*Seam()), vtp_fixtures::VertexAt(*m_Block, gsl_Point(10, 10, 0)), true));
    EXPECT_EQ(s.mesh->GetNodeData().GetNumNodes(), nodes);
    for (unsigned c = 0; c < s.mesh->Dcel()->NumDEntities(); ++c) EXPECT_EQ(Nodes(*s.mesh->Dcel()->DEntity(c)), before[c]);
}

// The two hexahedra of TwoHexes cut apart at x = 4 (hexahedron 0's face 4, the nodes 1, 4, 7, 10),
// with the edge nodes 1 and 7 on a seam coedge: those stay shared unless a coincident node lies
// there already. The top face and its edge stand in for the crack face and the seam.
TEST_F(MeshUnzipperTest, UnzipAcrossFacesKeepsSeamNodesWithoutDuplicates) {
    for (bool duplicateAtNode1 : {false, true}) {
        SCOPED_TRACE(duplicateAtNode1);
        std::unique_ptr<msh_Mesh> mesh = msh_test::TwoHexes();
        const msh_test::BlockTopEdge top = msh_test::FindBlockTopEdge(*m_Block);
        ASSERT_TRUE(top.top && top.edge);
        unsigned crack[4] = {1, 4, 7, 10}, hex0[1] = {0};
        signed char code[1] = {4};
        auto* dfl = new msh_DiscreteFaceArray(2);
        dfl->Append(new msh_DiscreteFace(top.top, m_Block->GetCell(1), 4, 1, crack, hex0, code));
        mesh->SetDfl(dfl);
        unsigned seamNodes[2] = {1, 7};
        auto* dcel = new msh_DiscreteCoedgeArray(2);
        auto* seam = new msh_DiscreteCoedge(top.edge, 2, 1, seamNodes, hex0, code, true);
        dcel->Append(seam);
        mesh->SetDcel(dcel);
        auto* dcl = new msh_DiscreteCellArray(1);
        auto* cell = new msh_DiscreteCell();
        cell->SetFromMesh3D(mesh.get());
        dcl->Append(cell);
        mesh->SetDcl(dcl);
        if (duplicateAtNode1) {
            // A coincident copy of node 1, joined to it by a collapsed triangle (as a cohesive
            // layer would leave it), so that the coincident-node search reaches it.
            const unsigned copy = mesh->GetNodeDataToModify().AppendNode(4, 0, 0);
            const int tri[3] = {1, int(copy), 4};
            mesh->GetElementDataToModify().AppendClass(bme_ElementClass::ConstructObject(1, "S3", tri, 3));
        }
        const unsigned nodes = mesh->GetNodeData().GetNumNodes();

        const gml_FaceGI* faces[2] = {top.top, nullptr};
        const gml_CoedgeGI* coedges[1] = {top.edge};
        EXPECT_TRUE(msh_MeshUnzipper(mesh.get()).UnzipAlongFaces(faces, 2, coedges, 1));
        EXPECT_EQ(mesh->GetNodeData().GetNumNodes(), nodes + (duplicateAtNode1 ? 3u : 2u));
        for (unsigned n : {4u, 10u}) EXPECT_FALSE(Uses(*mesh, 0, n) && Uses(*mesh, 1, n)) << n;
        EXPECT_TRUE(Uses(*mesh, 0, 7) && Uses(*mesh, 1, 7));
        EXPECT_EQ(Uses(*mesh, 0, 1) && Uses(*mesh, 1, 1), !duplicateAtNode1);
        // The boundary face and the seam coedge name the nodes hexahedron 0 now uses.
        for (unsigned k = 0; k < 4; ++k) EXPECT_TRUE(Uses(*mesh, 0, dfl->DEntity(0)->NodesIndices()[k])) << k;
        EXPECT_TRUE(Uses(*mesh, 0, seam->NodesIndices()[0]) && Uses(*mesh, 0, seam->NodesIndices()[1]));
        // The cell lists every node its elements use, ascending.
        std::set<unsigned> used;
        for (unsigned e = 0; e < 2; ++e)
            for (unsigned k = 0; k < 8; ++k) used.insert(unsigned(mesh->GetElementData().GetElemConnectivity(e)[k]));
        const std::vector<unsigned> listed = Nodes(*cell);
        EXPECT_EQ(listed, std::vector<unsigned>(used.begin(), used.end()));
    }
}

TEST_F(MeshUnzipperTest, FacesWithoutElementFacesAreSkipped) {
    msh_test::ShellMesh s = TwoFaces();
    const unsigned nodes = s.mesh->GetNodeData().GetNumNodes();
    const gml_FaceGI* faces[2] = {s.faces[0], nullptr};
    const gml_CoedgeGI* coedges[1] = {Seam()};
    EXPECT_TRUE(msh_MeshUnzipper(s.mesh.get()).UnzipAlongFaces(faces, 2, coedges, 1));
    EXPECT_EQ(s.mesh->GetNodeData().GetNumNodes(), nodes);
}

// The cylindrical sheet (free circles at both ends, one seam edge) meshed with 4 x 2
// quadrilaterals: node (k, j) = k % 4 + 4 j around and up the seam, quadrilateral (k, j) = k + 4 j.
// The seam's discrete coedge lists the quadrilaterals after the seam, its partner's those before;
// each circle has a discrete coedge from the seam around, and the face a domain face.
class SheetUnzipTest : public ::testing::Test {
protected:
    static unsigned N(int k, int j) { return static_cast<unsigned>(k % 4 + 4 * j); }
    static unsigned Q(int k, int j) { return static_cast<unsigned>(k + 4 * j); }
    void SetUp() override {
        msh_initialize(m_Counter);
        vtp_fixtures::Start();
        m_Model = vtp_fixtures::ModelOf(vtp_fixtures::SeamedSheetBody());
        ASSERT_TRUE(m_Model);
        const msh_test::SheetSeam found = msh_test::FindSheetSeam(*m_Model);
        m_Seam = found.seam;
        const std::vector<const gml_CoedgeGI*>& circles = found.circles;
        ASSERT_TRUE(m_Seam);
        ASSERT_EQ(circles.size(), 2u);
        const gml_FaceGI* face = m_Seam->GetFacePtr();
        double u0, u1, v0, v1;
        face->SurfParamRange(u0, u1, v0, v1);
        const bool aroundU = face->HasUSeam();
        std::vector<float> xyz;
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 4; ++k) {
                const double a = aroundU ? u0 + k * (u1 - u0) / 4 : v0 + k * (v1 - v0) / 4;
                const double b = aroundU ? v0 + j * (v1 - v0) / 2 : u0 + j * (u1 - u0) / 2;
                gsl_Point p;
                face->EvaluatePositionAtUV(p, aroundU ? a : b, aroundU ? b : a);
                xyz.insert(xyz.end(), {float(p.X()), float(p.Y()), float(p.Z())});
            }
        std::vector<int> rows;
        for (int j = 0; j < 2; ++j)
            for (int k = 0; k < 4; ++k)
                for (unsigned n : {N(k, j), N(k + 1, j), N(k + 1, j + 1), N(k, j + 1)}) rows.push_back(int(n));
        uti_CoordCont3D coords(xyz.data(), static_cast<int>(xyz.size()), 3);
        bme_ElementClass* classes[1] = {bme_ElementClass::ConstructObject(8, "S4R", rows.data(), 4)};
        mesh = std::make_unique<msh_Mesh>(0u, 12u, coords, 1u, classes, nullptr);

        const auto near = [&](const gsl_Point& p, unsigned node) {
            const float* q = &xyz[3 * node];
            return std::fabs(q[0] - p.X()) + std::fabs(q[1] - p.Y()) + std::fabs(q[2] - p.Z()) < 1e-4;
        };
        auto* dcel = new msh_DiscreteCoedgeArray(8);
        gsl_Point start;
        m_Seam->StartPoint(start);
        const bool up = near(start, N(0, 0));
        const auto add = [&](const gml_CoedgeGI* c, std::vector<unsigned> chain, std::vector<unsigned> elems) {
            std::vector<signed char> codes(elems.size(), 0);
            auto* dc = new msh_DiscreteCoedge(c, unsigned(chain.size()), unsigned(elems.size()), chain.data(),
                                              elems.data(), codes.data(), true);
            dc->ResetEdgeCodes(mesh->GetElementData());
            dcel->Append(dc);
        };
        std::vector<unsigned> seamChain = {N(0, 0), N(0, 1), N(0, 2)}, after = {Q(0, 0), Q(0, 1)},
                              before = {Q(3, 0), Q(3, 1)};
        if (!up) {
            std::reverse(seamChain.begin(), seamChain.end());
            std::reverse(after.begin(), after.end());
            std::reverse(before.begin(), before.end());
        }
        add(m_Seam, seamChain, after);
        const gml_CoedgeGI* partner = m_Seam->NextOnEdge();
        const bool partnerSame = partner->StartVertex() == m_Seam->StartVertex();
        if (!partnerSame) {
            std::reverse(seamChain.begin(), seamChain.end());
            std::reverse(before.begin(), before.end());
        }
        add(partner, seamChain, before);
        for (const gml_CoedgeGI* c : circles) {
            gsl_Point a, mid;
            c->StartPoint(a);
            const int j = near(a, N(0, 0)) ? 0 : 2;
            // Direction: the point a quarter of the way along lies at node (1, j) or (3, j).
            gsl_Point range;
            c->ParameterRange(range);
            c->EvaluatePosition(mid, range.X() + (range.Y() - range.X()) / 4);
            const bool increasing = near(mid, N(1, j));
            std::vector<unsigned> chain, elems;
            for (int k = 0; k <= 4; ++k) chain.push_back(N(increasing ? k : 4 - k, j));
            for (int k = 0; k < 4; ++k) elems.push_back(Q(increasing ? k : 3 - k, j == 0 ? 0 : 1));
            add(c, chain, elems);
            if (j == 0) m_Bottom = dcel->NumDEntities() - 1;
        }
        mesh->SetDcel(dcel);
        auto* dfl = new msh_DiscreteFaceArray(1);
        std::vector<unsigned> all(12), elems(8);
        for (unsigned i = 0; i < 12; ++i) all[i] = i;
        for (unsigned i = 0; i < 8; ++i) elems[i] = i;
        dfl->Append(new msh_DiscreteFace(face, 12, 8, all.data(), elems.data()));
        mesh->SetDfl(dfl);
    }
    void TearDown() override { msh_finalize(m_Counter); }
    unsigned Users(unsigned node) const {
        unsigned n = 0;
        for (unsigned e = 0; e < 8; ++e) n += Uses(*mesh, e, node);
        return n;
    }

    int m_Counter = 0;
    std::unique_ptr<gml_GeometricModel> m_Model;
    const gml_CoedgeGI* m_Seam = nullptr;
    unsigned m_Bottom = 0;
    std::unique_ptr<msh_Mesh> mesh;
};

TEST_F(SheetUnzipTest, SeamEndsOnTheFreeBoundaryMoveOneElement) {
    ASSERT_EQ(Users(N(0, 0)), 2u);
    const std::vector<unsigned> bottomBefore = Nodes(*mesh->Dcel()->DEntity(m_Bottom));
    ASSERT_TRUE(msh_MeshUnzipper(mesh.get()).UnzipAlongCoedges(msh_PolyCurve(*m_Seam)));
    ASSERT_EQ(mesh->GetNodeData().GetNumNodes(), 15u);  // the inner seam node and both ends
    for (unsigned copy = 12; copy < 15; ++copy) {
        bool ofSeam = false;
        for (int j = 0; j < 3; ++j) ofSeam = ofSeam || SamePlace(*mesh, copy, N(0, j));
        EXPECT_TRUE(ofSeam);
    }
    // Each end node now has one element on either side; the inner node two.
    EXPECT_EQ(Users(N(0, 0)), 1u);
    EXPECT_EQ(Users(N(0, 2)), 1u);
    EXPECT_EQ(Users(N(0, 1)), 2u);
    // The bottom circle touches the seam with one end element only: just that corner node moved.
    const std::vector<unsigned> bottom = Nodes(*mesh->Dcel()->DEntity(m_Bottom));
    unsigned differ = 0;
    for (std::size_t i = 0; i < bottom.size(); ++i) differ += bottom[i] != bottomBefore[i];
    EXPECT_EQ(differ, 1u);
    EXPECT_TRUE(bottom.front() != bottomBefore.front() || bottom.back() != bottomBefore.back());
    ExpectCoedgesFollowElements(*mesh);
}

}  // namespace

}  // namespace CAE_TEST_FILE
