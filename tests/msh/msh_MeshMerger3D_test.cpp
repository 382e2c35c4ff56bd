// The three-dimensional merger over solid grids of the shared block [0, 10]^3: two inputs on
// the same cell meet on all six block faces, the second numbered backwards.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/bme/bme_ElementClass.h"
#include "app/bme/bme_ElementData.h"
#include "app/cow/cow_List.h"
#include "fixtures/msh_grid_meshes.h"
#include "fixtures/vtp_models.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "msh/impl/msh_DiscreteCoedge.h"
#include "msh/impl/msh_DiscreteCoedgeArray.h"
#include "msh/impl/msh_DiscreteCellArray.h"
#include "msh/impl/msh_DiscreteEntityAttrib.h"
#include "msh/impl/msh_DiscreteFace.h"
#include "msh/impl/msh_DiscreteFaceArray.h"
#include "msh/impl/msh_DiscreteVertexArray.h"
#include "msh/impl/msh_Interface.h"
#include "msh/impl/msh_InterfaceList.h"
#include "msh/impl/msh_Mesh3D.h"
#include "msh/impl/msh_MeshMerger3D.h"
#include "msh/impl/msh_NodeData.h"
#include "msh_merge_fixtures.h"
#include "msh_test_support.h"
#include "mut/impl/mut_MesException.h"

namespace CAE_TEST_FILE {

namespace {

using msh_fixtures::GridMesh;
using msh_test::Solid;

// Merges two solid grids that fill the same block cell and checks which nodes, faces and cells the
// result shares or keeps apart. Solid builds the inputs; a grid built backwards has the node for
// grid place p at number GetNumNodes() - 1 - p, so equal numbers cannot pass for equal places. The
// outcome depends on the face meshes: conforming ones share their nodes, tetrahedra with different
// counts make the merge throw, and hexahedra against tetrahedra give interfaces. The fixture's
// helpers look for attributes left on the model and measure how far two nodes lie apart.
class MshMeshMerger3D : public msh_test::BlockTest {
protected:
    // Looks at the model faces in the planes z = 0 and z = 10, not at the four side faces. The
    // merge attaches its attributes to the model, so they would outlive the meshes if they were
    // not removed.
    bool AnyFaceAttrib() const {
        for (double z : {0.0, 10.0})
            for (gml_FaceGI* f : vtp_fixtures::FacesInPlaneZ(*m_Block, z))
                if (msh_FindDiscreteEntityAttrib(f)) return true;
        return false;
    }
    // Straight-line distance between node i of a and node j of b, which may belong to different
    // meshes.
    static double Distance(const bme_NodeData& a, unsigned i, const bme_NodeData& b, unsigned j) {
        double s = 0;
        // The float coordinates are widened before the subtraction, so the difference itself is
        // formed in double.
        for (int k = 0; k < 3; ++k) s += std::pow(double(a.Coord(i)[k]) - double(b.Coord(j)[k]), 2);
        return std::sqrt(s);
    }
};

TEST_F(MshMeshMerger3D, ConformingTetrahedraShareEveryFaceNodeAndKeepTwoFacesPerSide) {
    auto a = Solid(*m_Block, 2, msh_fixtures::TetGrid(*m_Block, 2), false);
    auto b = Solid(*m_Block, 2, msh_fixtures::TetGrid(*m_Block, 2), true);
    // Subtracting from the last node number turns the grid place into b's backward numbering.
    b->GetNodeDataToModify().SetNodalCoord(b->GetNumNodes() - 1 - msh_fixtures::GridNode(2, 1, 1, 2), 5.2f, 5.0f,
                                           10.0f);  // a face node of b, off by 0.2 in x
    const msh_Mesh3D* inputs[] = {a.get(), b.get()};
    msh_MeshMerger3D merger(1e-3);
    // The fourth argument asks for cells; CellsOnlyOnRequestAndOnlyWithFaces passes false and gets
    // none.
    std::unique_ptr<msh_Mesh3D> out(merger.MergeMeshes(inputs, nullptr, 2, true, false, mut_TOP_BASED, false));
    ASSERT_TRUE(out);
    // 27 grid points; only the centre (1,1,1) of each grid lies inside the cell.
    EXPECT_EQ(out->GetNumNodes(), 27u + 1u);
    // Elements are not merged, even where both grids cover the same space.
    EXPECT_EQ(out->GetElementData().GetNumElems(), 2 * a->GetElementData().GetNumElems());
    ASSERT_TRUE(out->Dfl());
    // Six block faces with one discrete face from either input. Their nodes are shared, but the
    // faces stay separate.
    EXPECT_EQ(out->Dfl()->NumDEntities(), 12u);
    // Null, not an empty list, when the faces conform.
    EXPECT_EQ(out->IncompatibleFaces(), nullptr);
    ASSERT_TRUE(out->Dcl());
    EXPECT_EQ(out->Dcl()->NumDEntities(), 2u);
    // The moved face node (on the plane top face) is averaged with a's.
    const unsigned top = msh_fixtures::GridNode(2, 1, 1, 2);
    const int r = merger.NodeMap(0, top);
    // Stops the test before a negative number is cast to unsigned and used as a node index.
    ASSERT_GE(r, 0);
    EXPECT_EQ(merger.NodeMap(1, b->GetNumNodes() - 1 - top), r);
    // The average of 5.0 from a and 5.2 from b.
    EXPECT_NEAR(out->GetNodeData().Coord(static_cast<unsigned>(r))[0], 5.1f, 1e-5);
    // Every element of b names the nodes at its own positions (up to the averaged one).
    for (unsigned e = 0; e < b->GetElementData().GetNumElems(); ++e) {
        const int* in = b->GetElementData().GetElemConnectivity(e);
        // The elements of b follow those of a, so element e of b is found at e plus a's element
        // count.
        const int* res = out->GetElementData().GetElemConnectivity(e + a->GetElementData().GetNumElems());
        for (int k = 0; k < 4; ++k)
            EXPECT_LT(Distance(b->GetNodeData(), static_cast<unsigned>(in[k]), out->GetNodeData(),
                               static_cast<unsigned>(res[k])),
                      0.11);
    }
    EXPECT_FALSE(AnyFaceAttrib());
}

TEST_F(MshMeshMerger3D, DifferentCountsOnAFaceFailAndLeaveTheInputsAsTheyWere) {
    auto a = Solid(*m_Block, 2, msh_fixtures::TetGrid(*m_Block, 2), false);
    // Without coedges the edges do not meet; the faces differ in their element counts.
    auto b = Solid(*m_Block, 3, msh_fixtures::TetGrid(*m_Block, 3), true, true, false);
    // Recorded before the merge, so that the checks after the exception compare b with its earlier
    // state.
    const unsigned nodesB = b->GetNumNodes();
    const float x0 = b->GetNodeData().Coord(0)[0];
    const msh_Mesh3D* inputs[] = {a.get(), b.get()};
    msh_MeshMerger3D merger(1e-3);
    try {
        merger.MergeMeshes(inputs, nullptr, 2, true, false, mut_TOP_BASED, false);
        FAIL() << "no exception";
    } catch (const mut_MesException& e) {
        EXPECT_EQ(e.Reason().AsStdString(), "msh_MeshMerger: incompatiblity along face detected");
    }
    EXPECT_FALSE(AnyFaceAttrib());
    EXPECT_EQ(b->GetNumNodes(), nodesB);
    EXPECT_EQ(b->GetNodeData().Coord(0)[0], x0);
    EXPECT_EQ(b->Dfl()->NumDEntities(), 6u);
    // The merger serves the next merge.
    auto c = Solid(*m_Block, 2, msh_fixtures::TetGrid(*m_Block, 2), true);
    const msh_Mesh3D* again[] = {a.get(), c.get()};
    // The same merger object is used after its failure, so nothing from the failed merge may carry
    // over into this one.
    std::unique_ptr<msh_Mesh3D> out(merger.MergeMeshes(again, nullptr, 2, true, false, mut_TOP_BASED, false));
    EXPECT_TRUE(out);
}

// Unlike two tetrahedral grids with different counts, which throw, this pairing is accepted: the
// nodes on the faces stay separate and an interface records the two sides.
TEST_F(MshMeshMerger3D, HexahedraAgainstTetrahedraGiveInterfacesWithoutMatching) {
    auto a = Solid(*m_Block, 2, msh_fixtures::TetGrid(*m_Block, 2), false);
    // Three divisions give 4 x 4 = 16 nodes on a face, against 3 x 3 = 9 for the grid with two.
    auto b = Solid(*m_Block, 3, msh_fixtures::HexGrid(*m_Block, 3), true, true, false);
    const msh_Mesh3D* inputs[] = {a.get(), b.get()};
    msh_MeshMerger3D merger(1e-3);
    std::unique_ptr<msh_Mesh3D> out(merger.MergeMeshes(inputs, nullptr, 2, true, false, mut_TOP_BASED, false));
    ASSERT_TRUE(out);
    // Only the eight corner nodes are shared.
    EXPECT_EQ(out->GetNumNodes(), a->GetNumNodes() + b->GetNumNodes() - 8u);
    ASSERT_TRUE(out->IncompatibleFaces());
    // One interface for each block face. The assertion guards the indexed access in the loop.
    ASSERT_EQ(out->NumIncompatibleFaces(), 6u);
    for (unsigned k = 0; k < 6; ++k) {
        const msh_Interface* i = out->GetIncompatibleFace(k);
        EXPECT_EQ(i->First()->GFace(), i->Second()->GFace());
        // The first side is the one with more nodes, not the one that came first: the hexahedral
        // grid is the second input.
        EXPECT_EQ(i->First()->NumNodes(), 16u) << "the hexahedral side has more nodes";
        EXPECT_EQ(i->Second()->NumNodes(), 9u);
    }
}

TEST_F(MshMeshMerger3D, CellsOnlyOnRequestAndOnlyWithFaces) {
    {
        auto a = Solid(*m_Block, 1, msh_fixtures::TetGrid(*m_Block, 1), false);
        auto b = Solid(*m_Block, 1, msh_fixtures::TetGrid(*m_Block, 1), true);
        const msh_Mesh3D* inputs[] = {a.get(), b.get()};
        msh_MeshMerger3D merger(1e-3);
        std::unique_ptr<msh_Mesh3D> out(merger.MergeMeshes(inputs, nullptr, 2, false, false, mut_TOP_BASED, false));
        ASSERT_TRUE(out && out->Dcl());
        // Without the request the cell array exists but is empty. In the block below it is null
        // despite the request, because inputs without faces give no cells.
        EXPECT_EQ(out->Dcl()->NumDEntities(), 0u);
    }
    {
        // The last argument leaves out the discrete faces.
        auto a = Solid(*m_Block, 1, msh_fixtures::TetGrid(*m_Block, 1), false, false);
        auto b = Solid(*m_Block, 1, msh_fixtures::TetGrid(*m_Block, 1), true, false);
        const msh_Mesh3D* inputs[] = {a.get(), b.get()};
        msh_MeshMerger3D merger(1e-3);
        std::unique_ptr<msh_Mesh3D> out(merger.MergeMeshes(inputs, nullptr, 2, true, false, mut_TOP_BASED, false));
        ASSERT_TRUE(out);
        EXPECT_EQ(out->Dcl(), nullptr);
        EXPECT_EQ(out->Dfl(), nullptr);
    }
    msh_MeshMerger3D merger(1e-3);
    // With this technique value null comes back even for a null input array and a count of 0.
    EXPECT_EQ(merger.MergeMeshes(nullptr, nullptr, 0, true, false, static_cast<mut_MeshMergingTechnique>(3), false),
              nullptr);
}

}  // namespace

}  // namespace CAE_TEST_FILE
