// The two-dimensional merger over quadrilateral grids of two faces of the block [0, 10]^3 that
// share the edge from (0, 0, 10) to (10, 0, 10): the front face y = 0 and the top face z = 10.
#include <gtest/gtest.h>

#include <memory>
#include <type_traits>
#include <vector>

#include "app/bme/bme_ElementClass.h"
#include "app/bme/bme_ElementData.h"
#include "app/gsl/gsl_Point.h"
#include "fixtures/vtp_models.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_VertexGI.h"
#include "msh/impl/msh_DiscreteCoedge.h"
#include "msh/impl/msh_DiscreteCoedgeArray.h"
#include "msh/impl/msh_DiscreteEntityAttrib.h"
#include "msh/impl/msh_DiscreteFace.h"
#include "msh/impl/msh_DiscreteMesherEdge.h"
#include "msh/impl/msh_MesherEdge.h"
#include "msh/impl/msh_DiscreteFaceArray.h"
#include "msh/impl/msh_DiscreteVertex.h"
#include "msh/impl/msh_DiscreteVertexArray.h"
#include "msh/impl/msh_Mesh2D.h"
#include "msh/impl/msh_MeshMerger2D.h"
#include "msh/impl/msh_NodeData.h"
#include "msh/impl/msh_SideMeshTrans.h"
#include "msh/impl/msh_SideMeshUniform.h"
#include "msh_merge_fixtures.h"
#include "msh_test_support.h"
#include "mut/impl/mut_MesException.h"

namespace CAE_TEST_FILE {

namespace {

using msh_test::P;
using msh_test::QuadFace;

// Merges quadrilateral grids of two adjacent block faces, and strips of line elements lying on
// pieces of one mesher edge, and compares the results with counts and places worked out by hand.
// The fixture gives its tests a new pair of grids, front and top, while the tests outside it build
// their strips with Piece. Inputs go in as raw pointers and stay owned by the test; a returned
// mesh is taken over by a unique_ptr. After a merge the tests ask the merger, through
// NodeMap(input, node), which result number a node got, so the merger must still exist then.
class MshMeshMerger2D : public msh_test::BlockTest {
protected:
    void SetUp() override {
        // The base set-up runs before the grids, which are built on *m_Block.
        BlockTest::SetUp();
        // front: i along x, j along z (row j = 3 is the shared edge z = 10); top: i along x, j along y.
        front = QuadFace(*m_Block, P(0, 0, 0), P(10, 0, 0), P(0, 0, 10), 3);
        // With 3 divisions a grid has 4 x 4 nodes, numbered i + 4 * j. Row 3 of front, nodes 12 to
        // 15, therefore lies at the same places and in the same order as row 0 of top, nodes 0 to
        // 3.
        top = QuadFace(*m_Block, P(0, 0, 10), P(10, 0, 0), P(0, 10, 0), 3);
    }
    std::unique_ptr<msh_Mesh2D> front, top;
};

TEST_F(MshMeshMerger2D, SharedEdgeNodesBecomeOneAveragedNode) {
    // The top face's inner edge node (1, 0) sits a little off the edge.
    top->GetNodeDataToModify().SetNodalCoord(1, 10.0f / 3, 0.0f, 10.4f);
    const msh_Mesh2D* inputs[] = {front.get(), top.get()};
    // The 0.4 offset is far larger than the 1e-3 given here, yet the nodes have to merge: on the
    // shared edge they are paired by place along it, not by closeness.
    msh_MeshMerger2D merger(1e-3);
    std::unique_ptr<msh_Mesh2D> out(merger.MergeMeshes(inputs, 2, false, false, mut_TOP_BASED, false));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->GetNumNodes(), 16u + 16u - 4u);
    // Node i of top meets node i + 12 of front, for example 1 and 13.
    for (unsigned i = 0; i <= 3; ++i) EXPECT_EQ(merger.NodeMap(1, i), merger.NodeMap(0, i + 12)) << i;
    const float* p = out->GetNodeData().Coord(static_cast<unsigned>(merger.NodeMap(1, 1)));
    // Front has z = 10 there and top 10.4, so the average is (10 + 10.4) / 2 = 10.2.
    EXPECT_NEAR(p[2], 10.2f, 1e-5);
    ASSERT_TRUE(out->Dfl());
    EXPECT_EQ(out->Dfl()->NumDEntities(), 2u);
    // Four coedges for either face: the shared edge keeps one coedge per face although its nodes
    // are now single.
    EXPECT_EQ(out->Dcel()->NumDEntities(), 8u);
    // The fourth argument of the merge was false; SideMeshAndNoNewFaceForms passes true and gets
    // the side mesh type.
    EXPECT_EQ(dynamic_cast<msh_SideMeshUniform*>(out.get()), nullptr);
}

TEST_F(MshMeshMerger2D, WithoutMatchingThePartnerCoedgeTakesTheNumbersAndInnerNodesStaySeparate) {
    const msh_Mesh2D* inputs[] = {front.get(), top.get()};
    msh_MeshMerger2D merger(1e-3);
    std::unique_ptr<msh_Mesh2D> out(merger.MergeMeshes(inputs, 2, false, false, mut_TOP_BASED_UNMATCHED, false));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->GetNumNodes(), 16u + 16u - 2u);  // only the two vertex nodes are shared
    // Both nodes lie at (10/3, 0, 10), so equal places alone do not join them with this technique.
    EXPECT_NE(merger.NodeMap(1, 1), merger.NodeMap(0, 13));
    // The top face's coedge on the shared edge lists the front face's numbers.
    bool found = false;
    const gml_FaceGI* topFace = vtp_fixtures::FaceContaining(*m_Block, P(5, 5, 10));
    for (unsigned k = 0; k < out->Dcel()->NumDEntities(); ++k) {
        const auto* c = static_cast<const msh_DiscreteCoedge*>(out->Dcel()->DEntity(k));
        // The front face's own coedge lists node 13 in either case. Without this filter the search
        // would succeed even if the top face's coedge kept its own numbers.
        if (c->GCoedge()->GetFacePtr() != topFace) continue;
        std::vector<unsigned> nodes = msh_test::Nodes(*c);
        for (unsigned node : nodes)
            if (node == static_cast<unsigned>(merger.NodeMap(0, 13))) found = true;
    }
    EXPECT_TRUE(found);
}

TEST_F(MshMeshMerger2D, SideMeshAndNoNewFaceForms) {
    const msh_Mesh2D* inputs[] = {front.get(), top.get()};
    msh_MeshMerger2D merger(1e-3);
    std::unique_ptr<msh_Mesh2D> side(merger.MergeMeshes(inputs, 2, false, true, mut_TOP_BASED, false));
    ASSERT_TRUE(dynamic_cast<msh_SideMeshUniform*>(side.get()));
    EXPECT_EQ(side->GetNumNodes(), 28u);
    EXPECT_EQ(side->Dfl()->NumDEntities(), 2u);
    // This form still merges the shared edge, hence 28 nodes again, and builds vertex and coedge
    // arrays, but leaves the face array null.
    std::unique_ptr<msh_Mesh2D> bare(merger.MergeMeshesNoNewDF(inputs, 2, false));
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->GetNumNodes(), 28u);
    EXPECT_EQ(bare->Dfl(), nullptr);
    EXPECT_TRUE(bare->Dvl() && bare->Dcel());
    // A technique value that is not handled gives null instead of an exception, so callers have to
    // test the result.
    EXPECT_EQ(merger.MergeMeshes(inputs, 2, false, false, static_cast<mut_MeshMergingTechnique>(7), false), nullptr);
}

TEST_F(MshMeshMerger2D, DifferentCountsOnTheSharedEdgeThrowAndLeaveNoAttributes) {
    // Two divisions put 3 nodes on the shared edge where front has 4, so the places along it
    // cannot be paired.
    auto coarse = QuadFace(*m_Block, P(0, 0, 10), P(10, 0, 0), P(0, 10, 0), 2);
    const msh_Mesh2D* inputs[] = {front.get(), coarse.get()};
    msh_MeshMerger2D merger(1e-3);
    try {
        merger.MergeMeshes(inputs, 2, false, false, mut_TOP_BASED, false);
        // FAIL returns from the test, so the attribute checks below run only after the expected
        // exception.
        FAIL() << "no exception";
    } catch (const mut_MesException& e) {
        EXPECT_EQ(e.Reason().AsStdString(), "msh_MeshMerger: failed to merge meshes along edge");
    }
    // The edge has two coedges running in opposite directions, one for either face, and both are
    // looked up. The model outlives the failed merge, so an attribute left on it would still be
    // there for a later one.
    EXPECT_EQ(msh_FindDiscreteEntityAttrib(vtp_fixtures::CoedgeFromTo(*m_Block, P(0, 0, 10), P(10, 0, 10))), nullptr);
    EXPECT_EQ(msh_FindDiscreteEntityAttrib(vtp_fixtures::CoedgeFromTo(*m_Block, P(10, 0, 10), P(0, 0, 10))), nullptr);
    // The same merger object is used again after its failure, and the form without new faces
    // rejects the inputs too.
    EXPECT_THROW(merger.MergeMeshesNoNewDF(inputs, 2, false), mut_MesException);
}

// A strip of line elements through the points (x, 0, 0) with one discrete mesher edge piece on
// `edge` covering its nodes first .. first + xs.size() - 1 in list order.
template <class M = msh_Mesh2D>
std::unique_ptr<M> Piece(msh_MesherEdge* edge, std::vector<float> xs, unsigned first) {
    auto* nodes = new msh_NodeData(static_cast<unsigned>(xs.size()), 2.0);
    std::vector<int> conn;
    std::vector<unsigned> list, elements;
    // Node k starts element k, except for the last node. The points {0, 1, 2} give connectivity
    // 0,1,1,2 and elements 0 and 1.
    for (unsigned k = 0; k < xs.size(); ++k) {
        nodes->Append(xs[k], 0.0f, 0.0f, ON_EDGE);
        list.push_back(k);
        // Written as k + 1 < size because size() - 1 would wrap round for an empty list.
        if (k + 1 < xs.size()) {
            conn.insert(conn.end(), {int(k), int(k + 1)});
            elements.push_back(k);
        }
    }
    bme_ElementClass* classes[1] = {
        bme_ElementClass::ConstructObject(static_cast<int>(elements.size()), "B31", conn.data(), 2)};
    std::unique_ptr<M> mesh;
    // The two constructors take different arguments, so the choice is made at compile time and
    // only the call that fits M is instantiated.
    if constexpr (std::is_same_v<M, msh_Mesh2D>)
        mesh = std::make_unique<M>(0u, nodes, new bme_ElementData(1u, classes), nullptr, 3);
    else
        mesh = std::make_unique<M>(0u, nodes, new bme_ElementData(1u, classes), nullptr);
    auto* coedges = new msh_DiscreteCoedgeArray(1);
    // The last two arguments are the range of places the piece covers on the whole edge. {2, 3, 4}
    // with first = 2 covers 2 to 4 and so meets a piece covering 0 to 2 at place 2.
    coedges->Append(new msh_DiscreteMesherEdge(edge, static_cast<unsigned>(list.size()),
                                               static_cast<unsigned>(elements.size()), list.data(), elements.data(),
                                               nullptr, first, first + static_cast<unsigned>(xs.size()) - 1));
    mesh->SetDcel(coedges);
    return mesh;
}

TEST(MshTransitionMerge, PiecesOfOneParentBecomeOneNodeArrayAndOneMesherEdge) {
    msh_MesherEdge root(5);
    // Needed for the coedge checks below: a group whose merge flag is set adds no coedge to the
    // result, as the last part of this test shows.
    root.SetMergeFlag(false);
    // Constructing both pieces from root gives them a common parent, by which the merge groups
    // them. A piece placed on root itself has no parent and makes the merge throw, see
    // AMesherEdgeWithoutParentFails.
    msh_MesherEdge left(root), right(root);
    for (bool mirrored : {false, true}) {
        // The flag has to agree with the way b is listed below; left keeps its direction in both
        // passes.
        right.SetConsistent(!mirrored);
        auto a = Piece(&left, {0, 1, 2}, 0);
        // The same half of the edge, listed against the reference when mirrored.
        auto b = mirrored ? Piece(&right, {4, 3, 2}, 0) : Piece(&right, {2, 3, 4}, 2);
        const msh_Mesh2D* inputs[] = {a.get(), b.get()};
        msh_MeshMerger2D merger(1e-3);
        std::unique_ptr<msh_Mesh2D> out(merger.MergeMeshes2DTransition(inputs, 2, false, false));
        ASSERT_TRUE(out);
        // Two strips of 3 nodes with one in common: 3 + 3 - 1 = 5.
        EXPECT_EQ(out->GetNumNodes(), 5u) << mirrored;
        // The node at x = 2 is node 2 of a. In b it is node 0 when listed forwards and node 2 when
        // listed as 4, 3, 2.
        EXPECT_EQ(merger.NodeMap(0, 2), merger.NodeMap(1, mirrored ? 2 : 0)) << "the node at x = 2 is shared";
        ASSERT_TRUE(out->Dcel());
        ASSERT_EQ(out->Dcel()->NumDEntities(), 1u);
        const auto* whole = static_cast<const msh_DiscreteCoedge*>(out->Dcel()->DEntity(0));
        ASSERT_EQ(whole->NumNodes(), 5u);
        // The nodes come out in the order of the whole edge, x = 0 to 4, even when b was listed
        // backwards.
        for (unsigned k = 0; k < 5; ++k) EXPECT_EQ(out->GetNodeData().Coord(whole->NodesIndices()[k])[0], float(k));
        // The elements of b are shifted by the 2 elements of a. When mirrored, its element 0 joins
        // x = 4 and 3 and becomes 2, and its element 1 joins x = 3 and 2 and becomes 3, so along
        // the edge the order is 0, 1, 3, 2.
        EXPECT_EQ(msh_test::Elements(*whole), (mirrored ? std::vector<unsigned>{0, 1, 3, 2}
                                                        : std::vector<unsigned>{0, 1, 2, 3}));
        EXPECT_EQ(out->Dvl(), nullptr);
    }
    // With the merge flag set the group adds no coedge.
    msh_MesherEdge flagged(5);
    msh_MesherEdge one(flagged), two(flagged);
    auto a = Piece(&one, {0, 1, 2}, 0);
    auto b = Piece(&two, {2, 3, 4}, 2);
    const msh_Mesh2D* inputs[] = {a.get(), b.get()};
    msh_MeshMerger2D merger(1e-3);
    std::unique_ptr<msh_Mesh2D> out(merger.MergeMeshes2DTransition(inputs, 2, false, true));
    ASSERT_TRUE(dynamic_cast<msh_SideMeshUniform*>(out.get()));
    EXPECT_EQ(out->GetNumNodes(), 5u);
    // The nodes are merged all the same, and the coedge array exists but is empty.
    EXPECT_EQ(out->Dcel()->NumDEntities(), 0u);
}

TEST(MshTransitionMerge, SideMeshesReverseBackwardCoedgesAndPutThemBackOnFailure) {
    msh_MesherEdge root(5);
    root.SetMergeFlag(false);
    msh_MesherEdge left(root), right(root);
    auto a = Piece<msh_SideMeshTrans>(&left, {0, 1, 2}, 0);
    auto b = Piece<msh_SideMeshTrans>(&right, {2, 3, 4}, 2);
    const msh_SideMeshTrans* inputs[] = {a.get(), b.get()};
    msh_MeshMerger2D merger(1e-3);
    std::unique_ptr<msh_SideMeshTrans> out(merger.MergeSideMeshes2DTransition(inputs, 2, false));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->GetNumNodes(), 5u);
    ASSERT_EQ(out->Dcel()->NumDEntities(), 1u);
    EXPECT_EQ(out->Dcel()->DEntity(0)->NumNodes(), 5u);

    // A piece listed backwards beside one without parent: the merge fails and the backward
    // piece is as it was.
    msh_MesherEdge orphan(3);
    auto c = Piece<msh_SideMeshTrans>(&left, {2, 1, 0}, 0);
    // Swapping the first and last entries turns the list 0, 1, 2 round; the middle entry stays.
    c->Dcel()->DEntity(0)->SetNode(0, 2);
    c->Dcel()->DEntity(0)->SetNode(2, 0);  // now listed 2, 1, 0: against its direction
    auto d = Piece<msh_SideMeshTrans>(&orphan, {5, 6, 7}, 0);
    // Copied before the merge, which may turn the list round in place while it works; the
    // comparison afterwards shows that it was put back.
    const std::vector<unsigned> listed = msh_test::Nodes(*c->Dcel()->DEntity(0));
    const msh_SideMeshTrans* failing[] = {c.get(), d.get()};
    EXPECT_THROW(merger.MergeSideMeshes2DTransition(failing, 2, false), mut_MesException);
    EXPECT_EQ(msh_test::Nodes(*c->Dcel()->DEntity(0)), listed);
}

TEST(MshTransitionMerge, AMesherEdgeWithoutParentFails) {
    msh_MesherEdge root(3);
    auto a = Piece(&root, {0, 1, 2}, 0);
    // One input is enough: the missing parent makes the merge fail without a second piece to join.
    const msh_Mesh2D* inputs[] = {a.get()};
    msh_MeshMerger2D merger(1e-3);
    try {
        merger.MergeMeshes2DTransition(inputs, 1, false, false);
        FAIL() << "no exception";
    } catch (const mut_MesException& e) {
        EXPECT_EQ(e.Reason().AsStdString(), "Error: failed to merge nodes along MeshEdge");
    }
}

}  // namespace

}  // namespace CAE_TEST_FILE
