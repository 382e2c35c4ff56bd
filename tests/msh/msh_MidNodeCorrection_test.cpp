// The mid-side node correction at the end of a merge: mid nodes next to merged nodes go back to
// their edge midpoint on the geometry, and the moves that spoil an element are undone.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "app/bme/bme_ElementData.h"
#include "fixtures/vtp_models.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "msh/impl/msh_DiscreteFace.h"
#include "msh/impl/msh_DiscreteFaceArray.h"
#include "msh/impl/msh_Mesh.h"
#include "msh/impl/msh_MidNodeCorrection.h"
#include "msh/impl/msh_NodeData.h"

namespace CAE_TEST_FILE {

namespace {

class MshMidNodeCorrection : public ::testing::Test {
protected:
    void SetUp() override {
        vtp_fixtures::Start();
        model = vtp_fixtures::ModelOf(vtp_fixtures::BlockBody());
        ASSERT_TRUE(model);
        const auto faces = vtp_fixtures::FacesInPlaneZ(*model, 10.0);
        ASSERT_EQ(faces.size(), 1u);
        top = faces[0];
    }

    // One eight-node quadrilateral [0,2]^2 at height z, its mid nodes of type ON_FACE, with a
    // discrete face on the block's top face (z = 10) listing the given nodes.
    std::unique_ptr<msh_Mesh> Quad(float z, const char* type, std::vector<unsigned> listed) {
        auto* nodes = new msh_NodeData(8, 2.0);
        const float xy[8][2] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {1, 0}, {2, 1}, {1, 2}, {0, 1}};
        for (int i = 0; i < 8; ++i) nodes->Append(xy[i][0], xy[i][1], z, i < 4 ? ON_VERTEX : ON_FACE);
        const int conn[8] = {0, 1, 2, 3, 4, 5, 6, 7};
        bme_ElementClass* classes[1] = {bme_ElementClass::ConstructObject(1, type, conn)};
        auto mesh = std::make_unique<msh_Mesh>(0u, nodes, new bme_ElementData(1u, classes), nullptr);
        auto* faces = new msh_DiscreteFaceArray(1);
        const unsigned element = 0;
        faces->Append(new msh_DiscreteFace(top, static_cast<unsigned>(listed.size()), 1, listed.data(), &element));
        mesh->SetDfl(faces);
        return mesh;
    }

    static void Move(msh_Mesh& mesh, unsigned node, float x, float y, float z) {
        mesh.GetNodeDataToModify().SetNodalCoord(node, x, y, z);
    }
    static void ExpectAt(const msh_Mesh& mesh, unsigned node, float x, float y, float z) {
        const float* c = mesh.GetNodeData().Coord(node);
        EXPECT_NEAR(c[0], x, 1e-5) << "node " << node;
        EXPECT_NEAR(c[1], y, 1e-5) << "node " << node;
        EXPECT_NEAR(c[2], z, 1e-5) << "node " << node;
    }

    std::unique_ptr<gml_GeometricModel> model;
    gml_FaceGI* top = nullptr;
};

TEST_F(MshMidNodeCorrection, MidNodesNextToMergedNodesReturnToTheirEdge) {
    auto mesh = Quad(10.0f, "S8R", {0, 1, 2, 3, 4, 5, 6, 7});
    Move(*mesh, 4, 1.0f, -0.3f, 10.7f);  // edge 0-1, node 0 merged
    Move(*mesh, 7, -0.2f, 1.0f, 10.0f);  // edge 3-0, node 0 merged
    Move(*mesh, 6, 1.0f, 2.3f, 10.0f);   // edge 2-3, nothing merged
    const unsigned counts[8] = {2, 1, 1, 1, 1, 1, 1, 1};
    EXPECT_EQ(msh_MidNodeCorrection::Correct(*mesh, counts, 8), 2u);
    ExpectAt(*mesh, 4, 1.0f, 0.0f, 10.0f);
    ExpectAt(*mesh, 7, 0.0f, 1.0f, 10.0f);
    ExpectAt(*mesh, 6, 1.0f, 2.3f, 10.0f);
}

TEST_F(MshMidNodeCorrection, NothingMovesWithoutMergedNodesOrOutsideTheEntity) {
    const unsigned unmerged[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    const unsigned merged[8] = {2, 1, 1, 1, 1, 1, 1, 1};
    // No merged node: no candidate.
    auto mesh = Quad(10.0f, "S8R", {0, 1, 2, 3, 4, 5, 6, 7});
    Move(*mesh, 4, 1.0f, -0.3f, 10.0f);
    EXPECT_EQ(msh_MidNodeCorrection::Correct(*mesh, unmerged, 8), 0u);
    ExpectAt(*mesh, 4, 1.0f, -0.3f, 10.0f);
    // The mid node is not listed by the discrete face.
    mesh = Quad(10.0f, "S8R", {0, 1, 2, 3, 5, 6, 7});
    Move(*mesh, 4, 1.0f, -0.3f, 10.0f);
    EXPECT_EQ(msh_MidNodeCorrection::Correct(*mesh, merged, 8), 1u);
    ExpectAt(*mesh, 4, 1.0f, -0.3f, 10.0f);
    // No merge counts at all.
    EXPECT_EQ(msh_MidNodeCorrection::Correct(*mesh, nullptr, 0), 0u);
}

TEST_F(MshMidNodeCorrection, MovesThatSpoilTheElementAreUndone) {
    // The quadrilateral lies at z = 4, under the top face: projecting its mid nodes onto z = 10
    // tears the element apart, so both moved mid nodes return to the straight midpoints.
    auto mesh = Quad(4.0f, "S8R", {0, 1, 2, 3, 4, 5, 6, 7});
    Move(*mesh, 4, 1.0f, -0.3f, 4.0f);
    const unsigned counts[8] = {2, 1, 1, 1, 1, 1, 1, 1};
    EXPECT_EQ(msh_MidNodeCorrection::Correct(*mesh, counts, 8), 0u);
    ExpectAt(*mesh, 4, 1.0f, 0.0f, 4.0f);
    ExpectAt(*mesh, 7, 0.0f, 1.0f, 4.0f);
}

}  // namespace

}  // namespace CAE_TEST_FILE
