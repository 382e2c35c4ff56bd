/*
 * Drives the builder that turns lists of mesh edges and faces into discrete coedges, faces and
 * vertices, and checks the ordering, recomputing, rebinding and verification of the results. Most
 * tests lay a small mesh on a block's top face, pass edge or face codes to the builder together
 * with a list that collects the touched geometry, and then read the node and element chains back
 * from the mesh's arrays. The model decides which way a coedge runs, so expected chains are
 * derived from its start vertex instead of being fixed. Walks are also tried directly, on
 * quadratic elements, at an edge shared by two faces and around a closed coedge.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/bme/bme_ElementClass.h"
#include "app/bme/bme_ElementData.h"
#include "app/bme/bme_FEMList.h"
#include "app/mem/mem_Alloc.h"
#include "app/omu/omu_Varray.h"
#include "fixtures/mesh_grids.h"
#include "fixtures/vtp_models.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"
#include "msh/impl/msh_DiscreteCoedge.h"
#include "msh/impl/msh_DiscreteCoedgeArray.h"
#include "msh/impl/msh_DiscreteEntityBuilder.h"
#include "msh/impl/msh_DiscreteFace.h"
#include "msh/impl/msh_DiscreteFaceArray.h"
#include "msh/impl/msh_DiscreteVertex.h"
#include "msh/impl/msh_DiscreteVertexArray.h"
#include "msh/impl/msh_Mesh.h"
#include "msh/impl/msh_NodeData.h"
#include "msh_test_support.h"

namespace CAE_TEST_FILE {

using msh_test::Elements;
using msh_test::Nodes;
using U = std::vector<unsigned>;
using Touched = omu_ObjVarray<gml_GeometricComponent>;

namespace {

// Three divisions give 4 x 4 = 16 nodes and 3 x 3 = 9 quadrilaterals.
constexpr int kN = 3;  // divisions of the quadrilateral grid on the block's top face

// An msh_Mesh over a copy of a hand-made mesh record.
std::unique_ptr<msh_Mesh> MeshOf(const bme_Mesh& record) {
    // Node and element data are both copied, so the record may be a local or a temporary that ends
    // before the mesh does. The cast requires that the record's node data really is an
    // msh_NodeData.
    auto* nodes = new msh_NodeData(static_cast<const msh_NodeData&>(record.GetNodeData()));
    return std::make_unique<msh_Mesh>(0u, nodes, new bme_ElementData(record.GetElementData()), nullptr);
}

// The quadrilateral grid laid on the block's top face z = 10 (node (i, j) at 10 (i, j) / kN).
std::unique_ptr<msh_Mesh> TopGrid() {
    mesh_grids::Grid grid(mesh_grids::Cell::kQuad, kN, kN, 0);
    bme_NodeData& nodes = grid.Mesh().GetNodeDataToModify();
    for (unsigned i = 0; i < nodes.GetNumNodes(); ++i) {
        float xyz[3];
        nodes.GetNodalCoord(i, xyz);
        // The grid has unit spacing, so a node at x = 3 moves to 3 * 10 / 3 = 10 and the grid's
        // corners land on the corners of the face.
        nodes.SetNodalCoord(i, xyz[0] * 10.0f / kN, xyz[1] * 10.0f / kN, 10.0f);
    }
    return MeshOf(grid.Mesh());
}

// Ids run along x first, with four nodes to a row: Node(1, 2) = 1 + 4 * 2 = 9.
unsigned Node(int i, int j) { return static_cast<unsigned>(i + (kN + 1) * j); }
// Elements have three to a row: Quad(1, 2) = 1 + 3 * 2 = 7.
unsigned Quad(int i, int j) { return static_cast<unsigned>(i + kN * j); }

// The bottom edges (face 0, edge 0) of the quadrilaterals (i, 0) for i in [from, to).
bme_FEMEdgeList BottomEdges(const bme_Mesh& mesh, int from, int to) {
    bme_FEMEdgeList edges(&mesh);
    for (int i = from; i < to; ++i) edges.Set(bme_EncodedEdge(Quad(i, 0), 0, 0).Code());
    return edges;
}

bme_FEMNodeList NodeList(const bme_Mesh& mesh, U nodes) {
    bme_FEMNodeList list(&mesh);
    for (unsigned n : nodes) list.Set(n);
    return list;
}

// The top face, its coedge along y = 0, and that coedge's partner on the front face.
class MshDiscreteEntityBuilder : public msh_test::BlockTopEdgeTest {
protected:
    void SetUp() override {
        BlockTopEdgeTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so the check is
        // needed before m_Edge and m_Block are used.
        if (HasFatalFailure()) return;
        // True when the coedge starts at x = 0; the tests pick the ascending or descending chain
        // by it.
        m_Forward = m_Edge->StartVertex() == vtp_fixtures::VertexAt(*m_Block, gsl_Point(0, 0, 10));
        m_Mesh = TopGrid();
    }
    // The chain along y = 0 as it runs on the given coedge.
    U Chain(const gml_CoedgeGI* coedge) const {
        // The direction is taken from the coedge passed in, not from m_Forward, so the same helper
        // also serves the partner.
        const bool forward = coedge->StartVertex() == vtp_fixtures::VertexAt(*m_Block, gsl_Point(0, 0, 10));
        return forward ? U{Node(0, 0), Node(1, 0), Node(2, 0), Node(3, 0)}
                       : U{Node(3, 0), Node(2, 0), Node(1, 0), Node(0, 0)};
    }
    msh_DiscreteCoedge* Append(const gml_CoedgeGI* coedge, U nodes, U elements) {
        // The array is made on first use, so a test that appends nothing still begins with a null
        // Dcel() and can see whether the builder creates one.
        if (!m_Mesh->Dcel()) m_Mesh->SetDcel(new msh_DiscreteCoedgeArray(8u));
        auto* dc = new msh_DiscreteCoedge(coedge, static_cast<unsigned>(nodes.size()),
                                          static_cast<unsigned>(elements.size()), nodes.data(), elements.data(), true);
        m_Mesh->Dcel()->Append(dc);
        return dc;
    }
    bool m_Forward = true;
    std::unique_ptr<msh_Mesh> m_Mesh;
};

TEST_F(MshDiscreteEntityBuilder, ACoedgeIsWalkedInOrderWithItsEndVertices) {
    msh_DiscreteEntityBuilder builder(m_Mesh.get());
    Touched touched;
    builder.BuildDiscreteCoedge(m_Edge, BottomEdges(*m_Mesh, 0, kN), touched, true);
    ASSERT_NE(m_Mesh->Dcel(), nullptr);
    ASSERT_EQ(m_Mesh->Dcel()->NumDEntities(), 1u);
    msh_DiscreteCoedge* dc = m_Mesh->Dcel()->GetDiscreteCoedge(0u);
    EXPECT_EQ(dc->GCoedge(), m_Edge);
    EXPECT_EQ(Nodes(*dc), Chain(m_Edge));
    // Elements follow the same direction as the nodes: entry i is the quadrilateral between nodes
    // i and i + 1 of the chain.
    EXPECT_EQ(Elements(*dc), m_Forward ? U({0, 1, 2}) : U({2, 1, 0}));
    ASSERT_NE(dc->EdgeCodes(), nullptr);
    // On a surface element code 1 is the edge between corners 0 and 1. Codes count from 1 because
    // 0 stands for one that was not written.
    for (unsigned i = 0; i < 3; ++i) EXPECT_EQ(dc->EdgeCodes()[i], 1);
    EXPECT_TRUE(dc->IsBoundary());
    EXPECT_TRUE(dc->ManuallyCreated());
    // Both vertices got discrete vertices; coedge and vertices are reported.
    ASSERT_NE(m_Mesh->Dvl(), nullptr);
    EXPECT_EQ(m_Mesh->Dvl()->NumDEntities(), 2u);
    EXPECT_EQ(m_Mesh->Dvl()->GetDiscreteVertex(m_Edge->StartVertex())->NodeIndex(), Chain(m_Edge).front());
    // One coedge and its two end vertices.
    EXPECT_EQ(touched.length(), 3);
    EXPECT_NE(touched.findFirst(m_Edge), -1);
    // Its order is decided again on demand and the walk confirms it.
    EXPECT_FALSE(dc->OrderKnown());
    EXPECT_TRUE(dc->IsOrdered(m_Mesh.get()));
    EXPECT_EQ(Nodes(*dc), Chain(m_Edge));
}

TEST_F(MshDiscreteEntityBuilder, WithoutTheEndVertexNodeTheChainIsTakenUnorderedFromTheList) {
    msh_DiscreteEntityBuilder builder(m_Mesh.get());
    Touched touched;
    // Only the first two bottom edges: the vertex at x = 10 has no node among them.
    const bme_FEMEdgeList edges = BottomEdges(*m_Mesh, 0, 2);
    builder.BuildDiscreteCoedge(m_Edge, edges, touched, false);
    msh_DiscreteCoedge* dc = m_Mesh->Dcel()->GetDiscreteCoedge(0u);
    // The expected nodes are written out in ascending order instead of through Chain(), because an
    // unordered chain follows the list and not the coedge's direction.
    EXPECT_EQ(Nodes(*dc), U({Node(0, 0), Node(1, 0), Node(2, 0)}));
    EXPECT_EQ(Elements(*dc), U({0, 1}));
    EXPECT_EQ(m_Mesh->Dvl(), nullptr);  // no vertices wished
    EXPECT_FALSE(dc->IsOrdered(m_Mesh.get()));
    // A failed ordering attempt must leave the stored nodes as they were.
    EXPECT_EQ(Nodes(*dc), U({Node(0, 0), Node(1, 0), Node(2, 0)}));
}

TEST_F(MshDiscreteEntityBuilder, StrictAndLenientWalks) {
    // Walked from x = 0 to x = 10 whichever way the coedge runs: the geometry only tells
    // whether a node lies on it.
    const unsigned start = Node(0, 0), end = Node(kN, 0);
    // This is node 5, joined by a mesh edge to chain node 1, so the walk meets it as a possible
    // next step and has to reject it by its position.
    const unsigned offEdge = Node(1, 1);  // next to the second chain node, met before the third
    // This is node 9, whose mesh neighbours are all off the chain, so the walk cannot reach it. A
    // strict walk fails because a candidate is left over; a lenient one accepts that.
    const unsigned unvisited = Node(1, 2);                           // not next to the chain at all
    struct Case {
        const char* name;
        U extra;
        bool lenient;
        bool ok;
    };
    const Case cases[] = {
        {"the chain alone", {}, false, true},
        {"a neighbour off the coedge, strict", {offEdge}, false, false},
        {"a neighbour off the coedge, lenient", {offEdge}, true, true},
        {"a candidate left unvisited, strict", {unvisited}, false, false},
        {"a candidate left unvisited, lenient", {unvisited}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        U nodes{Node(0, 0), Node(1, 0), Node(2, 0), Node(3, 0)};
        nodes.insert(nodes.end(), c.extra.begin(), c.extra.end());
        // Each case gets its own builder, so the nodes visited in one walk cannot influence the
        // next.
        msh_DiscreteEntityBuilder builder(m_Mesh.get());
        std::vector<ElementFaceEdge> walked;
        EXPECT_EQ(builder.WalkChain(m_Edge, start, end, NodeList(*m_Mesh, nodes), walked, c.lenient), c.ok);
        if (c.ok) {
            // A chain of four nodes is walked in three steps, one element edge for each.
            EXPECT_EQ(walked.size(), 3u);
        }
    }
    // Ordering a manual coedge walks strictly: the off-coedge neighbour makes it fail and leaves
    // the chain as it was; the verdict stays until the state is cleared.
    Touched touched;
    msh_DiscreteEntityBuilder(m_Mesh.get()).BuildDiscreteCoedge(m_Edge, BottomEdges(*m_Mesh, 0, kN), touched, true);
    msh_DiscreteCoedge* dc = m_Mesh->Dcel()->GetDiscreteCoedge(0u);
    U bad = Chain(m_Edge);
    // For a coedge running from x = 0 the chain becomes {0, 1, 5, 3}, keeping the right number of
    // nodes so that only the walk can reject it.
    bad[2] = offEdge;
    // Arguments are evaluated before the call, so the element ids are copied out of dc before its
    // own arrays are replaced, and the temporary vector lives until the statement ends.
    dc->SetDataMembers(4, 3, msh_CopyIndices(bad.data(), 4), msh_CopyIndices(Elements(*dc).data(), 3));
    // Setting the flag again also forgets an earlier verdict on the order, so the next IsOrdered
    // has to walk.
    dc->SetManuallyCreated(true);
    EXPECT_FALSE(dc->IsOrdered(m_Mesh.get()));
    EXPECT_EQ(Nodes(*dc), bad);
}

TEST_F(MshDiscreteEntityBuilder, OrderingNeedsAChainShapeAndKeepsItsVerdict) {
    Touched touched;
    msh_DiscreteEntityBuilder(m_Mesh.get()).BuildDiscreteCoedge(m_Edge, BottomEdges(*m_Mesh, 0, kN), touched, true);
    msh_DiscreteCoedge* dc = m_Mesh->Dcel()->GetDiscreteCoedge(0u);
    const U good = Chain(m_Edge);
    // Three elements and five nodes: neither a first- nor a second-order chain.
    U five = good;
    five.push_back(Node(1, 1));
    // Three elements need 3 + 1 = 4 nodes in a first-order chain or 2 * 3 + 1 = 7 in a
    // second-order one. Five fits neither, so ordering fails on the counts alone.
    dc->SetDataMembers(5, 3, msh_CopyIndices(five.data(), 5), msh_CopyIndices(Elements(*dc).data(), 3));
    dc->SetManuallyCreated(true);
    EXPECT_FALSE(dc->IsOrdered(m_Mesh.get()));
    // Repaired, it stays unordered until the state is cleared.
    U ascending = good;
    std::sort(ascending.begin(), ascending.end());
    const U elements{0, 1, 2};
    dc->SetDataMembers(4, 3, msh_CopyIndices(ascending.data(), 4), msh_CopyIndices(elements.data(), 3));
    // The data would now pass, but replacing it does not clear the earlier verdict, and the stored
    // "unordered" is returned.
    EXPECT_FALSE(dc->IsOrdered(m_Mesh.get()));
    // This call is what clears the verdict, although the flag was already true.
    dc->SetManuallyCreated(true);
    EXPECT_TRUE(dc->IsOrdered(m_Mesh.get()));
    // A successful IsOrdered also rewrites the chain: the ascending ids end up in the coedge's
    // direction, which is {3, 2, 1, 0} when it starts at x = 10.
    EXPECT_EQ(Nodes(*dc), good);
    EXPECT_TRUE(dc->IsOrdered(m_Mesh.get()));
}

TEST_F(MshDiscreteEntityBuilder, AManualPartnerRunningTheOtherWayReceivesTheChainReversed) {
    // Both coedges begin with a single node and no elements, so a chain found in them later can
    // only come from the builder refilling them in place.
    msh_DiscreteCoedge* own = Append(m_Edge, {Node(0, 0)}, {});
    msh_DiscreteCoedge* partner = Append(m_Partner, {Node(0, 0)}, {});
    // The flag decides whether the builder passes the chain on to an existing partner coedge; the
    // second one below goes without it.
    partner->SetManuallyCreated(true);
    msh_DiscreteCoedge* untouched = Append(m_Partner, {Node(1, 1)}, {});  // not manual: left alone
    Touched touched;
    msh_DiscreteEntityBuilder(m_Mesh.get()).BuildDiscreteCoedge(m_Edge, BottomEdges(*m_Mesh, 0, kN), touched, true);
    EXPECT_EQ(Nodes(*own), Chain(m_Edge));
    // The reversed expectation only makes sense if the two coedges run in opposite directions, so
    // that is checked first.
    ASSERT_NE(m_Partner->StartVertex(), m_Edge->StartVertex());
    U reversed = Chain(m_Edge);
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(Nodes(*partner), reversed);
    U elements = Elements(*own);
    // Elements are reversed along with the nodes, which keeps entry i between nodes i and i + 1 on
    // the partner as well.
    std::reverse(elements.begin(), elements.end());
    EXPECT_EQ(Elements(*partner), elements);
    EXPECT_TRUE(partner->IsBoundary());
    EXPECT_EQ(Nodes(*untouched), U({Node(1, 1)}));
}

TEST_F(MshDiscreteEntityBuilder, AFaceBoundaryLeavesAPartnersCoedgeAloneWhileTheCoedgeFormRebuildsIt) {
    m_Mesh->SetDfl(new msh_DiscreteFaceArray(8u));
    // These nodes and this element do not lie on the edge at all, so it is plain to see whether
    // the builder has overwritten them.
    msh_DiscreteCoedge* partners = Append(m_Partner, {Node(1, 1), Node(2, 2)}, {4});
    bme_FEMFaceList faces(m_Mesh.get());
    // Face codes advance by 8 from one element to the next, so e * 8 is face 0 of element e: 0, 8
    // and so on up to 64 for the nine quadrilaterals.
    for (unsigned e = 0; e < kN * kN; ++e) faces.Set(e * 8u);
    Touched touched;
    msh_DiscreteEntityBuilder(m_Mesh.get()).BuildDiscreteFace(m_Top, nullptr, faces, touched, true);
    // The discrete face holds every quadrilateral with code 1; its four corners got vertices.
    ASSERT_EQ(m_Mesh->Dfl()->NumDEntities(), 1u);
    const msh_DiscreteFace* df = m_Mesh->Dfl()->GetDiscreteFace(0u);
    EXPECT_EQ(df->NumElements(), unsigned(kN * kN));
    EXPECT_EQ(df->NumNodes(), unsigned((kN + 1) * (kN + 1)));
    EXPECT_EQ(df->ElementCodes()[0], 1);
    EXPECT_TRUE(df->ManuallyCreated());
    ASSERT_NE(m_Mesh->Dvl(), nullptr);
    EXPECT_EQ(m_Mesh->Dvl()->NumDEntities(), 4u);
    // Three boundary coedges were walked; the fourth edge's partner keeps its own chain.
    EXPECT_EQ(m_Mesh->Dcel()->NumDEntities(), 4u);
    // The discrete coedge on the partner already covers this edge, so none is made for m_Edge
    // itself.
    EXPECT_EQ(m_Mesh->Dcel()->GetDiscreteCoedge(m_Edge), nullptr);
    EXPECT_EQ(Nodes(*partners), U({Node(1, 1), Node(2, 2)}));
    // Index 0 is the partner's coedge from above, so the new ones start at 1.
    for (unsigned i = 1; i < 4; ++i) {
        const msh_DiscreteCoedge* dc = m_Mesh->Dcel()->GetDiscreteCoedge(i);
        EXPECT_EQ(dc->NumNodes(), unsigned(kN + 1));
        EXPECT_EQ(dc->NumElements(), unsigned(kN));
        EXPECT_EQ(dc->GCoedge()->GetFacePtr(), m_Top);
    }
    // The coedge form rebuilds the partner's discrete coedge in place.
    msh_DiscreteEntityBuilder(m_Mesh.get()).BuildDiscreteCoedge(m_Edge, BottomEdges(*m_Mesh, 0, kN), touched, true);
    // The count stays at 4 because the edge's existing discrete coedge is refilled and none is
    // added for m_Edge.
    EXPECT_EQ(m_Mesh->Dcel()->NumDEntities(), 4u);
    EXPECT_EQ(partners->NumNodes(), unsigned(kN + 1));
    EXPECT_EQ(partners->NumElements(), unsigned(kN));
}

TEST_F(MshDiscreteEntityBuilder, NothingHappensOnAMeshOfAnotherType) {
    m_Mesh->SetMeshType(bme_MESH_ORPHAN);
    Touched touched;
    msh_DiscreteEntityBuilder builder(m_Mesh.get());
    builder.BuildDiscreteCoedge(m_Edge, BottomEdges(*m_Mesh, 0, kN), touched, true);
    bme_FEMFaceList faces(m_Mesh.get());
    faces.Set(0u);
    // The face array is supplied so that it staying empty is due to the mesh type and not to a
    // lack of somewhere to store the face.
    m_Mesh->SetDfl(new msh_DiscreteFaceArray(8u));
    builder.BuildDiscreteFace(m_Top, nullptr, faces, touched, true);
    EXPECT_EQ(m_Mesh->Dcel(), nullptr);
    EXPECT_EQ(m_Mesh->Dvl(), nullptr);
    EXPECT_EQ(m_Mesh->Dfl()->NumDEntities(), 0u);
    EXPECT_EQ(touched.length(), 0);
}

TEST_F(MshDiscreteEntityBuilder, ElementsAreRecomputedFromConsecutiveNodes) {
    // Along the row y = 1 every pair of nodes has a quadrilateral on each side.
    const U row{Node(0, 1), Node(1, 1), Node(2, 1), Node(3, 1)};
    // Element 8 is the quadrilateral in the far corner, touching none of these nodes, so correct
    // ids afterwards must have been worked out from the nodes.
    msh_DiscreteCoedge* bottom = Append(m_Edge, Chain(m_Edge), {8, 8, 8});
    // The codes start as three zero bytes, which lets the check below tell written codes from
    // untouched ones.
    bottom->SetEdgeCodes(static_cast<signed char*>(mem_Calloc(3, 1)));
    EXPECT_FALSE(bottom->RecomputeFromNodes(m_Mesh.get()));  // no discrete-face array yet
    m_Mesh->SetDfl(new msh_DiscreteFaceArray(8u));
    ASSERT_TRUE(bottom->RecomputeFromNodes(m_Mesh.get()));
    EXPECT_EQ(Elements(*bottom), m_Forward ? U({0, 1, 2}) : U({2, 1, 0}));
    for (unsigned i = 0; i < 3; ++i) EXPECT_EQ(bottom->EdgeCodes()[i], 1);
    msh_DiscreteCoedge* inner = Append(m_Edge, row, {8, 8, 8});
    // The pair of nodes 5 and 6, for example, belongs to quadrilateral 1 below and 4 above. With
    // two possible elements and nothing to choose between them, the call fails.
    EXPECT_FALSE(inner->RecomputeFromNodes(m_Mesh.get()));
    bme_FEMElemList upper(m_Mesh.get());
    // Limiting the choice to quadrilaterals 3, 4 and 5 leaves one element for each pair.
    for (int i = 0; i < kN; ++i) upper.Set(Quad(i, 1));
    ASSERT_TRUE(inner->RecomputeFromNodes(m_Mesh.get(), upper));
    // The order follows the stored nodes, which run from x = 0 here whichever way the coedge goes.
    EXPECT_EQ(Elements(*inner), U({Quad(0, 1), Quad(1, 1), Quad(2, 1)}));
    // This coedge was given no code array, and recomputing its elements does not create one.
    EXPECT_EQ(inner->EdgeCodes(), nullptr);
}

TEST(MshDiscreteCoedgeEdgeList, SolidCodesNameTheirElementEdges) {
    mesh_grids::Grid hexes(mesh_grids::Cell::kHex, 1, 1, 1);
    auto mesh = MeshOf(hexes.Mesh());
    // Three nodes make two segments, and both belong to the single hexahedron, element 0.
    const U nodes{0, 1, 2}, elements{0, 0};
    const signed char codes[2] = {1, 12};
    msh_DiscreteCoedge dc(nullptr, 3, 2, nodes.data(), elements.data(), codes, true);
    bme_FEMEdgeList out(mesh.get());
    dc.GetElemEdgeList(mesh.get(), &out);
    EXPECT_EQ(out.Count(), 2u);
    // On a hexahedron code 1 leads to face 0, edge 3 and code 12 to face 4, edge 0, so two
    // segments of one element set two different bits.
    EXPECT_TRUE(out.Test(bme_EncodedEdge(0, 0, 3).Code()));
    EXPECT_TRUE(out.Test(bme_EncodedEdge(0, 4, 0).Code()));
    // Surface elements report no element edge for their codes.
    auto quads = MeshOf(mesh_grids::Grid(mesh_grids::Cell::kQuad, 1, 1, 0).Mesh());
    bme_FEMEdgeList none(quads.get());
    // The counts passed are 2 and 1, so only the first two nodes, the first element and the first
    // code are used from the longer arrays.
    msh_DiscreteCoedge onQuad(nullptr, 2, 1, nodes.data(), elements.data(), codes, true);
    onQuad.GetElemEdgeList(quads.get(), &none);
    EXPECT_EQ(none.Count(), 0u);
}

TEST_F(MshDiscreteEntityBuilder, ACoedgeIsReboundToThePartnerWhoseFaceHoldsItsElements) {
    const gml_FaceGI* front = m_Partner->GetFacePtr();
    ASSERT_TRUE(front && front != m_Top);
    m_Mesh->SetDfl(new msh_DiscreteFaceArray(8u));
    // Only these lists tell which face an element belongs to. Element 7 is a quadrilateral of the
    // top grid, yet for this test it counts as part of the front face.
    const U topElements{0, 1, 2}, frontElements{7};
    m_Mesh->Dfl()->Append(new msh_DiscreteFace(m_Top, 0u, 3u, nullptr, topElements.data()));
    m_Mesh->Dfl()->Append(new msh_DiscreteFace(front, 0u, 1u, nullptr, frontElements.data()));
    // Elements 1 and 2 are both in the top face's list, which is the face of m_Edge, so nothing
    // has to change.
    msh_DiscreteCoedge* stays = Append(m_Edge, Chain(m_Edge), {1, 2});
    // Element 7 is found only in the front face's list. That moves the coedge to the partner even
    // though its other element, 2, is on the top face.
    msh_DiscreteCoedge* moves = Append(m_Edge, Chain(m_Edge), {7, 2});
    m_Mesh->Dcel()->RebindToFaceCoedges(m_Mesh->Dfl());
    EXPECT_EQ(stays->GCoedge(), m_Edge);
    EXPECT_EQ(moves->GCoedge(), m_Partner);
    // The stored component id has to change together with the coedge pointer, or lookups by id
    // would still lead to m_Edge.
    EXPECT_EQ(moves->GCId(), m_Partner->GetGCIndex());
    // The lookup through the face towards a cell (none: the domain faces) uses the same lists.
    EXPECT_EQ(m_Mesh->Dcel()->GetDiscreteCoedge(m_Edge, nullptr, m_Mesh.get()), stays);
    EXPECT_EQ(m_Mesh->Dcel()->GetDiscreteCoedge(m_Partner, nullptr, m_Mesh.get()), moves);
    // The face array is removed from a copy, so the original mesh keeps its own. Without face
    // lists the lookup cannot relate elements to a face and returns null, although a discrete
    // coedge for m_Edge exists.
    msh_Mesh bare(*m_Mesh);
    bare.SetDfl(nullptr);
    EXPECT_EQ(bare.Dcel()->GetDiscreteCoedge(m_Edge, nullptr, &bare), nullptr);
}

TEST_F(MshDiscreteEntityBuilder, VerificationReportsChainsThatMissTheirVertices) {
    msh_DiscreteCoedge* good = Append(m_Edge, Chain(m_Edge), {0, 1, 2});
    U wrong = Chain(m_Edge);
    // Node(3, 1) is node 7 at (10, 10/3, 10). It is not on either end vertex, so the chain misses
    // its end whichever way the coedge runs.
    wrong.back() = Node(kN, 1);
    Append(m_Edge, wrong, {0, 1, 2});
    const bme_NodeData& nodes = m_Mesh->GetNodeData();
    EXPECT_TRUE(good->IsConsistent(nodes));
    EXPECT_TRUE(m_Mesh->Dcel()->Verify(nodes));  // below debug level 2 nothing is checked
    // The capture raises the debug level to 2, which switches the check on as well as collecting
    // its messages.
    msh_test::DebugCapture debug(2);
    EXPECT_FALSE(m_Mesh->Dcel()->Verify(nodes));
    const std::string text = debug.Text();
    EXPECT_NE(text.find("Verifying DiscreteCoedges ..."), std::string::npos);
    // The reported id is the position in the array, so the second coedge is number 1 and the good
    // one, number 0, must not be named.
    EXPECT_NE(text.find("* Warning * Inconsistent msh_DiscreteCoedge found ID: 1"), std::string::npos);
    EXPECT_NE(text.find("WARNING: End vertices are not consistent with DiscreteCoedge"), std::string::npos);
    EXPECT_EQ(text.find("Inconsistent msh_DiscreteCoedge found ID: 0"), std::string::npos);
    m_Mesh->Dcel()->DebugPrint();
    EXPECT_NE(debug.Text().find("        Discrete Coedges"), std::string::npos);
    EXPECT_NE(debug.Text().find("Nodes on coedge"), std::string::npos);
}

TEST(MshDiscreteCoedgeEdgeCodes, UpdatingOneCodeFromTwoCornerNodes) {
    struct Case {
        const char* type;
        unsigned a, b;
        signed char code;  // 0: not written
    };
    // The zeros cover two situations: 0-2 on a quadrilateral and 0-6 on a hexahedron are diagonals
    // and not edges, while 0-1 is a real edge of a tetrahedron, for which no code is written.
    // Order does not matter, as 2-0 on the triangle gives code 3.
    const Case cases[] = {{"S4R", 1, 2, 2},  {"S4R", 0, 3, 4},   {"S4R", 0, 2, 0}, {"S3", 2, 0, 3},
                          {"C3D8", 0, 4, 9}, {"C3D8", 5, 6, 6},  {"C3D8", 0, 6, 0}, {"C3D6", 2, 5, 9},
                          {"C3D6", 4, 5, 5}, {"C3D4", 0, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.a) + "-" + std::to_string(c.b));
        auto mesh = MeshOf(*mesh_grids::SingleElement(c.type));
        const U nodes{c.a, c.b}, elements{0};
        // The code starts at 0, so a pair for which nothing is written still reads 0.
        const signed char zero[1] = {0};
        msh_DiscreteCoedge dc(nullptr, 2, 1, nodes.data(), elements.data(), zero, true);
        dc.UpdateEdgeCode(mesh.get(), 0, 0, c.a, c.b);
        EXPECT_EQ(dc.EdgeCodes()[0], c.code);
    }
}

// Three eight-node quadrilaterals in a row along the block's top edge y = 0: corners at
// x = 0, 10/3, 20/3, 10 on y = 0 and y = 10/3, mid-side nodes between them.
std::unique_ptr<msh_Mesh> QuadraticRow() {
    const float h = 10.0f / 3.0f;
    auto* nodes = new msh_NodeData(32u, 2.0);
    std::vector<unsigned> bottom, top, bottomMid, topMid, side;
    // Nodes are numbered in the order of these loops: bottom corners 0-3, top corners 4-7, bottom
    // mid-side nodes 8-10, top mid-side nodes 11-13, sides 14-17. The test that uses this mesh
    // relies on the ids 0-3 and 8-10.
    for (int i = 0; i <= 3; ++i) bottom.push_back(nodes->AppendNode(i * h, 0, 10));
    for (int i = 0; i <= 3; ++i) top.push_back(nodes->AppendNode(i * h, h, 10));
    for (int i = 0; i < 3; ++i) bottomMid.push_back(nodes->AppendNode((i + 0.5f) * h, 0, 10));
    for (int i = 0; i < 3; ++i) topMid.push_back(nodes->AppendNode((i + 0.5f) * h, h, 10));
    for (int i = 0; i <= 3; ++i) side.push_back(nodes->AppendNode(i * h, h / 2, 10));
    std::vector<int> conn;
    // Each element lists its four corners and then the mid-side node of each edge in turn. The
    // first is 0, 1, 5, 4, 8, 15, 11, 14, so node 8 lies in the middle of edge 0, between corners
    // 0 and 1.
    for (int k = 0; k < 3; ++k)
        for (unsigned n : {bottom[k], bottom[k + 1], top[k + 1], top[k], bottomMid[k], side[k + 1], topMid[k], side[k]})
            conn.push_back(static_cast<int>(n));
    bme_ElementClass* classes[1] = {bme_ElementClass::ConstructObject(3, "S8R", conn.data())};
    return std::make_unique<msh_Mesh>(0u, nodes, new bme_ElementData(1u, classes), nullptr);
}

TEST_F(MshDiscreteEntityBuilder, AQuadraticChainWalksItsCornersAndListsTheMidNodesAfterThem) {
    m_Mesh = QuadraticRow();
    bme_FEMEdgeList edges(m_Mesh.get());
    for (unsigned k = 0; k < 3; ++k) edges.Set(bme_EncodedEdge(k, 0, 0).Code());
    bme_FEMNodeList candidates(m_Mesh.get());
    candidates.SetFromEdgeList(edges);
    // Four corners and three mid-side nodes.
    EXPECT_EQ(candidates.Count(), 7u);
    msh_DiscreteEntityBuilder walker(m_Mesh.get());
    std::vector<ElementFaceEdge> walked;
    const unsigned first = m_Forward ? 0u : 3u, last = m_Forward ? 3u : 0u;
    ASSERT_TRUE(walker.WalkChain(m_Edge, first, last, candidates, walked, false));
    EXPECT_EQ(walked.size(), 3u);
    // Only the corners are visited. The three mid-side nodes stay unvisited, yet the strict walk
    // succeeds, so they do not count as left-over candidates.
    EXPECT_EQ(walker.Visited()->Count(), 4u);

    Touched touched;
    msh_DiscreteEntityBuilder(m_Mesh.get()).BuildDiscreteCoedge(m_Edge, edges, touched, true);
    const msh_DiscreteCoedge* dc = m_Mesh->Dcel()->GetDiscreteCoedge(0u);
    // Mid-side nodes come after all the corners but in walking order, so a coedge starting at x =
    // 10 lists them as 10, 9, 8.
    const U forward{0, 1, 2, 3, 8, 9, 10}, backward{3, 2, 1, 0, 10, 9, 8};
    EXPECT_EQ(Nodes(*dc), m_Forward ? forward : backward);
    EXPECT_EQ(Elements(*dc), m_Forward ? U({0, 1, 2}) : U({2, 1, 0}));
}

// Two rows of three quadrilaterals meeting at the block's top edge y = 0, z = 10: elements 0-2
// lie on the front face y = 0, elements 3-5 on the top face. Every mesh edge along the model edge
// is held by one element of each face, the front face's element coming first around each node.
std::unique_ptr<msh_Mesh> TwoFacesAtAnEdge() {
    const float h = 10.0f / 3.0f;
    auto* nodes = new msh_NodeData(16u, 2.0);
    std::vector<unsigned> shared, front, top;
    // Shared nodes get ids 0-3, front nodes 4-7 and top nodes 8-11; the expected chain in the test
    // depends on the shared ones coming first.
    for (int i = 0; i <= 3; ++i) shared.push_back(nodes->AppendNode(i * h, 0, 10));
    for (int i = 0; i <= 3; ++i) front.push_back(nodes->AppendNode(i * h, 0, 10 - h));
    for (int i = 0; i <= 3; ++i) top.push_back(nodes->AppendNode(i * h, h, 10));
    std::vector<int> conn;
    // Element 0 is 4, 5, 1, 0, so a front quadrilateral has the model edge between its corners 2
    // and 3.
    for (int k = 0; k < 3; ++k)
        for (unsigned n : {front[k], front[k + 1], shared[k + 1], shared[k]}) conn.push_back(static_cast<int>(n));
    // Element 3 is 0, 1, 9, 8, with the model edge between corners 0 and 1. That is edge code 1,
    // so the codes, like the element ids, show which face a chain was taken from.
    for (int k = 0; k < 3; ++k)
        for (unsigned n : {shared[k], shared[k + 1], top[k + 1], top[k]}) conn.push_back(static_cast<int>(n));
    bme_ElementClass* classes[1] = {bme_ElementClass::ConstructObject(6, "S4", conn.data())};
    return std::make_unique<msh_Mesh>(0u, nodes, new bme_ElementData(1u, classes), nullptr);
}

TEST_F(MshDiscreteEntityBuilder, AWalkAlongAModelEdgeKeepsToTheElementsItWasGiven) {
    m_Mesh = TwoFacesAtAnEdge();
    const U topElements = m_Forward ? U({3, 4, 5}) : U({5, 4, 3});
    const U chain = m_Forward ? U({0, 1, 2, 3}) : U({3, 2, 1, 0});
    const auto expectTopChain = [&](const msh_DiscreteCoedge* dc) {
        // A failed ASSERT leaves only this lambda; the test itself goes on with its next step.
        ASSERT_NE(dc, nullptr);
        EXPECT_EQ(Nodes(*dc), chain);
        EXPECT_EQ(Elements(*dc), topElements);
        ASSERT_NE(dc->EdgeCodes(), nullptr);
        for (unsigned i = 0; i < 3; ++i) EXPECT_EQ(dc->EdgeCodes()[i], 1);  // the top quads' edge on y = 0
    };
    {
        SCOPED_TRACE("face boundary");
        m_Mesh->SetDfl(new msh_DiscreteFaceArray(8u));
        bme_FEMFaceList faces(m_Mesh.get());
        // Only the top quadrilaterals 3-5 are given. The walk must not pick elements 0-2, though
        // they hold the same mesh edges and come first around each node.
        for (unsigned e = 3; e < 6; ++e) faces.Set(e * 8u);
        Touched touched;
        msh_DiscreteEntityBuilder(m_Mesh.get()).BuildDiscreteFace(m_Top, nullptr, faces, touched, true);
        // Only the coedge along y = 0 has nodes at both its vertices.
        ASSERT_NE(m_Mesh->Dcel(), nullptr);
        EXPECT_EQ(m_Mesh->Dcel()->NumDEntities(), 1u);
        expectTopChain(m_Mesh->Dcel()->GetDiscreteCoedge(m_Edge));
        EXPECT_NE(touched.findFirst(m_Edge), -1);
    }
    {
        SCOPED_TRACE("coedge from the top quads' edges");
        // Dropping the array from the first part makes the builder start afresh, so the chain
        // checked below cannot be the one built from the face.
        m_Mesh->SetDcel(nullptr);
        bme_FEMEdgeList edges(m_Mesh.get());
        // Edge 0 of each top quadrilateral is its edge on y = 0. The node pairs alone would fit
        // the front quadrilaterals as well.
        for (unsigned e = 3; e < 6; ++e) edges.Set(bme_EncodedEdge(e, 0, 0).Code());
        Touched touched;
        msh_DiscreteEntityBuilder(m_Mesh.get()).BuildDiscreteCoedge(m_Edge, edges, touched, true);
        expectTopChain(m_Mesh->Dcel()->GetDiscreteCoedge(m_Edge));
    }
}

TEST(MshDiscreteEntityBuilderClosed, AClosedWalkReturnsToItsStartOnlyAfterMoreThanTwoNodes) {
    vtp_fixtures::Start();
    auto sheet = vtp_fixtures::ModelOf(vtp_fixtures::SeamedSheetBody());
    ASSERT_TRUE(sheet);
    const gml_CoedgeGI* circle = vtp_fixtures::FirstClosedCoedge(*sheet);
    ASSERT_NE(circle, nullptr);
    gsl_Point range;
    // The end of the range is the same point as its start on a closed coedge.
    circle->ParameterRange(range);
    // A triangle with its three corners on the circle, and one with a corner off it.
    auto* nodes = new msh_NodeData(8u, 2.0);
    for (int k = 0; k < 3; ++k) {
        gsl_Point p;
        // The corners sit at 0, 1/3 and 2/3 of the range. Going on to 3/3 would put a second node
        // on top of the first.
        circle->EvaluatePosition(p, range.X() + (range.Y() - range.X()) * k / 3.0);
        nodes->AppendNode(float(p.X()), float(p.Y()), float(p.Z()));
    }
    gsl_Point p0;
    circle->EvaluatePosition(p0, range.X());
    nodes->AppendNode(float(p0.X()) * 0.5f, float(p0.Y()) * 0.5f, float(p0.Z()));  // node 3: inside the circle
    // Both triangles contain the mesh edge from 0 to 1, and node 3 is not a candidate in either
    // walk below.
    const int conn[6] = {0, 1, 2, 0, 1, 3};
    bme_ElementClass* classes[1] = {bme_ElementClass::ConstructObject(2, "S3", conn)};
    msh_Mesh mesh(0u, nodes, new bme_ElementData(1u, classes), nullptr);
    {
        msh_DiscreteEntityBuilder builder(&mesh);
        std::vector<ElementFaceEdge> walked;
        // Start and end are the same node, which asks for a closed walk: three nodes and three
        // edges, the last leading back to node 0.
        EXPECT_TRUE(builder.WalkChain(circle, 0, 0, NodeList(mesh, {0, 1, 2}), walked, false));
        EXPECT_EQ(walked.size(), 3u);
    }
    {
        // Two nodes: going back to the start after one element is refused.
        msh_DiscreteEntityBuilder builder(&mesh);
        std::vector<ElementFaceEdge> walked;
        // The walk is lenient here and still fails, so the need for more than two nodes is not
        // relaxed by that flag.
        EXPECT_FALSE(builder.WalkChain(circle, 0, 0, NodeList(mesh, {0, 1}), walked, true));
    }
}

}  // namespace

namespace {

TEST(MshDiscreteEntityBuilderLocations, LocationsOrderByXThenYThenZWithinTheTolerance) {
    using L = msh_DiscreteEntityBuilder::msh_EntLocation;
    const L a{1, gsl_Point(0, 5, 5)}, b{2, gsl_Point(1, 0, 0)}, c{3, gsl_Point(0, 5, 6)}, d{4, gsl_Point(0, 5, 5 + 1e-12)};
    // x decides first: 0 is less than 1, although a has the larger y and z.
    EXPECT_EQ(L::Compare(a, b), -1);
    EXPECT_EQ(L::Compare(b, a), 1);
    // x and y are equal, so z decides, 5 against 6.
    EXPECT_EQ(L::Compare(a, c), -1);
    // The z values differ by only 1e-12, which is within the tolerance, so the two compare equal;
    // their different ids, 1 and 4, play no part.
    EXPECT_EQ(L::Compare(a, d), 0);
}

}  // namespace

}  // namespace CAE_TEST_FILE
