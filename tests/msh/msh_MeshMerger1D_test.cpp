// The one-dimensional merger over line meshes on edges of the shared block [0, 10]^3.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/bme/bme_ElementClass.h"
#include "app/bme/bme_ElementData.h"
#include "fixtures/vtp_models.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_VertexGI.h"
#include "msh/impl/msh_DiscreteCoedge.h"
#include "msh/impl/msh_DiscreteCoedgeArray.h"
#include "msh/impl/msh_DiscreteVertex.h"
#include "msh/impl/msh_DiscreteVertexArray.h"
#include "msh/impl/msh_Mesh1D.h"
#include "msh/impl/msh_MeshMerger1D.h"
#include "msh/impl/msh_NodeData.h"
#include "msh_merge_fixtures.h"
#include "msh_test_support.h"

namespace CAE_TEST_FILE {

namespace {

using msh_test::P;

// `count` two-node beams from a to b (vertices of the block) with its end vertices and coedge.
std::unique_ptr<msh_Mesh1D> Beam(const gml_GeometricModel& model, gsl_Point a, gsl_Point b, int count,
                                 msh_MeshNodeType inner = ON_EDGE) {
    auto* nodes = new msh_NodeData(static_cast<unsigned>(count + 1), 2.0);
    std::vector<int> conn;
    std::vector<unsigned> list, elements;
    for (int k = 0; k <= count; ++k) {
        // `count` must be at least 1, as it is the divisor here. With count = 2 on an edge of
        // length 10 the nodes lie at 0, 5 and 10.
        const double t = double(k) / count;
        // Only the two end nodes are marked ON_VERTEX; those between take `inner`, which lets a
        // test choose how the merger classifies them.
        nodes->Append(float(a.X() + t * (b.X() - a.X())), float(a.Y() + t * (b.Y() - a.Y())),
                      float(a.Z() + t * (b.Z() - a.Z())), (k == 0 || k == count) ? ON_VERTEX : inner);
        list.push_back(static_cast<unsigned>(k));
        if (k < count) {
            conn.insert(conn.end(), {k, k + 1});
            elements.push_back(static_cast<unsigned>(k));
        }
    }
    bme_ElementClass* classes[1] = {bme_ElementClass::ConstructObject(count, "B31", conn.data(), 2)};
    auto mesh = std::make_unique<msh_Mesh1D>(0u, nodes, new bme_ElementData(1u, classes), nullptr, 3);
    auto* vertices = new msh_DiscreteVertexArray(2);
    vertices->Append(new msh_DiscreteVertex(0u, vtp_fixtures::VertexAt(model, a)));
    vertices->Append(new msh_DiscreteVertex(static_cast<unsigned>(count), vtp_fixtures::VertexAt(model, b)));
    auto* coedges = new msh_DiscreteCoedgeArray(1);
    // Nodes and elements are listed from a to b, matching the direction in which the coedge was
    // looked up, and both lists cover the whole mesh.
    coedges->Append(new msh_DiscreteCoedge(vtp_fixtures::CoedgeFromTo(model, a, b),
                                           static_cast<unsigned>(list.size()), static_cast<unsigned>(count),
                                           list.data(), elements.data(), true));
    mesh->SetDvl(vertices);
    mesh->SetDcel(coedges);
    return mesh;
}

class MshMeshMerger1D : public msh_test::BlockTest {};

TEST_F(MshMeshMerger1D, EdgesMeetingAtAVertexShareOneNodeAtTheFirstPosition) {
    auto a = Beam(*m_Block, P(0, 0, 0), P(10, 0, 0), 2);
    auto b = Beam(*m_Block, P(0, 0, 0), P(0, 10, 0), 3);
    // Shifts b's node at the common vertex by 0.2, far more than the 1e-3 given to the merger, so
    // the two nodes can only be joined through their vertex and not by distance.
    b->GetNodeDataToModify().SetNodalCoord(0, 0.2f, 0.0f, 0.0f);
    const msh_Mesh1D* inputs[] = {a.get(), b.get()};
    msh_MeshMerger1D merger(1e-3);
    std::unique_ptr<msh_Mesh1D> out(merger.MergeMeshes(inputs, 2, false, mut_TOP_BASED));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->GetNumNodes(), 3u + 4u - 1u);
    EXPECT_EQ(merger.NodeMap(0, 0), merger.NodeMap(1, 0));
    // The merged node sits at x = 0, where the first input had it; b's shifted 0.2 is dropped.
    EXPECT_EQ(out->GetNodeData().Coord(static_cast<unsigned>(merger.NodeMap(1, 0)))[0], 0.0f);
    EXPECT_EQ(out->Dvl()->NumDEntities(), 3u);
    ASSERT_EQ(out->Dcel()->NumDEntities(), 2u);
    // The second mesh's elements 0, 1, 2 follow the two of the first and so become 2, 3, 4; the
    // coedge's list must be renumbered along with them.
    EXPECT_EQ(msh_test::Elements(*out->Dcel()->DEntity(1)), (std::vector<unsigned>{2, 3, 4}));
    EXPECT_EQ(out->GetElementData().GetNumElems(), 5u);
}

TEST_F(MshMeshMerger1D, TwoMeshesOfOneEdgeShareOnlyTheVertexNodes) {
    auto a = Beam(*m_Block, P(0, 0, 0), P(10, 0, 0), 2);
    auto b = Beam(*m_Block, P(0, 0, 0), P(10, 0, 0), 2);
    const msh_Mesh1D* inputs[] = {a.get(), b.get()};
    msh_MeshMerger1D merger(1e-3);
    std::unique_ptr<msh_Mesh1D> out(merger.MergeMeshes(inputs, 2, false, mut_TOP_BASED_UNMATCHED));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->GetNumNodes(), 3u + 3u - 2u);
    // Both middle nodes lie at (5, 0, 0), yet they stay apart: lying on the same edge at the same
    // place does not join them. That leaves 3 + 3 - 2 = 4 nodes.
    EXPECT_NE(merger.NodeMap(0, 1), merger.NodeMap(1, 1));
    // The edge keeps one discrete coedge per input rather than a combined one.
    EXPECT_EQ(out->Dcel()->NumDEntities(), 2u);
    // An unsupported technique is answered with a null mesh, not an exception, so callers have to
    // test the result.
    EXPECT_EQ(merger.MergeMeshes(inputs, 2, false, static_cast<mut_MeshMergingTechnique>(3)), nullptr);
}

TEST_F(MshMeshMerger1D, RealSpaceHoldsEveryNodeAndElementInInputOrder) {
    auto a = Beam(*m_Block, P(0, 0, 0), P(10, 0, 0), 2, INTERNAL);
    auto b = Beam(*m_Block, P(0, 0, 0), P(0, 10, 0), 3, INTERNAL);
    const msh_Mesh1D* inputs[] = {a.get(), b.get()};
    msh_MeshMerger1D merger(1e-3);
    std::unique_ptr<msh_Mesh1D> out(merger.MergeMeshes(inputs, 2, false, mut_REAL_SPACE));
    ASSERT_TRUE(out);
    // The vertex nodes (ON_VERTEX) are kept too, so that no element names a missing node.
    EXPECT_EQ(out->GetNumNodes(), 7u);
    EXPECT_EQ(out->GetElementData().GetNumElems(), 5u);
    // Element 2 is b's first beam. Its start node was 0 and becomes 3, after the three nodes of a;
    // the two coincident nodes at the origin are not joined in this technique.
    EXPECT_EQ(out->GetElementData().GetElemConnectivity(2)[0], 3);
    // The result carries no association with the geometry, although both inputs had vertex and
    // coedge arrays, so these pointers must be checked before use.
    EXPECT_EQ(out->Dvl(), nullptr);
    EXPECT_EQ(out->Dcel(), nullptr);
}

}  // namespace

}  // namespace CAE_TEST_FILE
