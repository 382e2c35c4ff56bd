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
#include "msh/impl/msh_MeshUnzipper.h"
#include "msh/impl/msh_PolyCurve.h"
#include "msh_shell_fixtures.h"
#include "msh_test_support.h"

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

class MeshUnzipperTest : public msh_test::BlockTest {
protected:
    msh_test::ShellMesh TwoFaces(bool secondOrder = false) {
        return msh_test::Shell(*m_Block, {msh_test::TopFace(), msh_test::FrontFace()}, 2, secondOrder);
    }
    // Every discrete coedge's element i uses its chain corners i and i + 1 (and its mid-side node
    // i on a second-order chain).
    static void ExpectCoedgesFollowElements(const msh_Mesh& mesh) {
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

TEST_F(MeshUnzipperTest, FacesWithoutElementFacesAreSkipped) {
    msh_test::ShellMesh s = TwoFaces();
    const unsigned nodes = s.mesh->GetNodeData().GetNumNodes();
    const gml_FaceGI* faces[2] = {s.faces[0], nullptr};
    const gml_CoedgeGI* coedges[1] = {Seam()};
    EXPECT_TRUE(msh_MeshUnzipper(s.mesh.get()).UnzipAlongFaces(faces, 2, coedges, 1));
    EXPECT_EQ(s.mesh->GetNodeData().GetNumNodes(), nodes);
}

}  // namespace
