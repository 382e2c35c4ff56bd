// The node smoother's entry points (few nodes, null meshes, the faces and cells listed, second
// order mid-nodes) and the geometry it leans on. The rules and quality tests are in
// msh_Smoother_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "app/bme/bme_ElementClass.h"
#include "app/bme/bme_ElementData.h"
#include "app/cmdC/cmdC_WIP.h"
#include "app/gsl/gsl_Point.h"
#include "app/mem/mem_Alloc.h"
#include "app/omu/omu_Varray.h"
#include "app/uti/uti_InterruptedException.h"
#include "cax/impl/cax_SeedControls.h"
#include "dns/impl/dns_EdgeDensity.h"
#include "fixtures/vtp_models.h"
#include "gme/impl/gme_MeshQualityEvaluator.h"
#include "gml/impl/gml_CellGI.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"
#include "msh/impl/msh_DiscreteCoedge.h"
#include "msh/impl/msh_DiscreteCoedgeArray.h"
#include "msh/impl/msh_DiscreteFace.h"
#include "msh/impl/msh_DiscreteFaceArray.h"
#include "msh/impl/msh_DiscreteVertex.h"
#include "msh/impl/msh_DiscreteVertexArray.h"
#include "msh/impl/msh_Mesh2D.h"
#include "msh/impl/msh_Mesh3D.h"
#include "msh/impl/msh_NodeData.h"
#include "msh/impl/msh_Smoother.h"
#include "fixtures/msh_grid_meshes.h"
#include "fixtures/msh_smooth_fixtures.h"
#include "msh/impl/msh_DiscreteCellArray.h"
#include "msh_smoother_fixture.h"
#include "msh_test_support.h"

namespace CAE_TEST_FILE {

namespace {

using A = msh_SmootherTestAccess;
using namespace msh_smoother_fixture;

std::vector<float> CoordsOf(const bme_Mesh& mesh) {
    const float* c = mesh.GetNodeData().GetCoordArray();
    return std::vector<float>(c, c + 3 * mesh.GetNumNodes());
}

float MaxShift(const std::vector<float>& a, const std::vector<float>& b) {
    float m = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) m = std::max(m, std::fabs(a[i] - b[i]));
    return m;
}

// A face object of the model that reports surface type 6 (a virtual face over faces of several
// surfaces) and stands for no kernel face.
class MixedFace : public gml_FaceGI {
public:
    explicit MixedFace(gml_GeometricModel& model) : gml_FaceGI(model, cax_ENTITY{nullptr}) {}
    int Type() const override { return 6; }
};

// ---------------------------------------------------------------------------- entry points

TEST_F(SmootherTest, FewNodesAndNullMeshes) {
    // A triangle of three vertex nodes and one free node: 4 nodes.
    auto make = [&] {
        return BottomMesh(*m_Block, {{4.0f, 3.0f}, {0, 0}, {10, 0}, {0, 10}}, "S3", 3, {1, 2, 0, 2, 3, 0, 3, 1, 0},
                          false);
    };
    for (unsigned method : {0u, 1u}) {
        auto mesh = make();
        const std::vector<float> before = CoordsOf(*mesh);
        msh_Smoother s(10, static_cast<msh_SmoothingMethod>(method));
        s.Smooth(mesh.get());
        EXPECT_EQ(CoordsOf(*mesh), before) << method;
        s.Smooth(static_cast<const msh_Mesh2D*>(nullptr));
        s.Smooth(static_cast<const msh_Mesh3D*>(nullptr));
        omu_ObjVarray<gml_GeometricComponent> none;
        s.Smooth(static_cast<const msh_Mesh*>(nullptr), none);
        // The component list has no minimum: the free node moves, the vertex nodes stay.
        omu_ObjVarray<gml_GeometricComponent> listed;
        listed.append(const_cast<gml_FaceGI*>(static_cast<msh_DiscreteFace*>(mesh->Dfl()->DEntity(0))->GFace()));
        s.Smooth(mesh.get(), listed);
        const float* free = mesh->GetNodeData().Coord(0);
        EXPECT_GT(std::hypot(free[0] - 4.0f, free[1] - 3.0f), 0.05f) << method;
        EXPECT_GT(free[0], 0.0f);
        EXPECT_GT(free[1], 0.0f);
        EXPECT_LT(free[0] + free[1], 10.0f);
        EXPECT_FALSE(s.MoveVertices());
        for (unsigned n = 1; n < 4; ++n) EXPECT_EQ(mesh->GetNodeData().Coord(n)[0], before[3 * n]) << n;
    }
    // A solid of four nodes is left alone.
    auto* nodes = new msh_NodeData(4, 2.0);
    for (const auto& p : std::vector<std::array<float, 3>>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.2f, 0.2f, 0.3f}})
        nodes->Append(p[0], p[1], p[2], INTERNAL);
    bme_ElementClass* classes[] = {new bme_ElementClass("C3D4", 4, {0, 1, 2, 3})};
    msh_Mesh3D tet(0u, nodes, new bme_ElementData(1, classes), nullptr);
    const std::vector<float> before = CoordsOf(tet);
    msh_Smoother s(10, BASIC_SMOOTHING);
    s.Smooth(&tet);
    EXPECT_EQ(CoordsOf(tet), before);
}

TEST_F(SmootherTest, MapsAndSearchesGiveOneResult) {
    // 63 and 64 discrete vertices: the extra ones name block vertices off the face and hold a
    // corner node, so only the way of looking them up differs.
    std::vector<float> results[2];
    for (int k = 0; k < 2; ++k) {
        auto mesh = DistortedGrid(*m_Block);
        const unsigned corners = mesh->Dvl()->NumDEntities();
        ASSERT_EQ(corners, 4u);
        gml_VertexGI* top = vtp_fixtures::VertexAt(*m_Block, gsl_Point(0, 0, 10));
        ASSERT_TRUE(top);
        for (unsigned i = corners; i < 63u + k; ++i) mesh->Dvl()->Append(new msh_DiscreteVertex(0, top));
        const std::vector<float> before = CoordsOf(*mesh);
        msh_Smoother s(10, CONTROLLED_SMOOTHING);
        s.Smooth(mesh.get());
        EXPECT_EQ(A::MapsBuilt(s), k == 1);
        results[k] = CoordsOf(*mesh);
        EXPECT_GT(MaxShift(results[k], before), 0.05f);
    }
    EXPECT_EQ(results[0], results[1]);
}

TEST_F(SmootherTest, MixedSurfaceFacesAreNeverChanged) {
    MixedFace mixed(*m_Block);
    for (unsigned method : {0u, 1u}) {
        auto mesh = DistortedGrid(*m_Block, false);
        static_cast<msh_DiscreteFace*>(mesh->Dfl()->DEntity(0))->SetGFace(&mixed);
        const std::vector<float> before = CoordsOf(*mesh);
        msh_Smoother s(10, static_cast<msh_SmoothingMethod>(method));
        s.Smooth(mesh.get());
        EXPECT_EQ(CoordsOf(*mesh), before);
        omu_ObjVarray<gml_GeometricComponent> listed;
        listed.append(&mixed);
        s.Smooth(mesh.get(), listed);
        EXPECT_EQ(CoordsOf(*mesh), before);
        // The same mesh on the real face does move.
        auto real = DistortedGrid(*m_Block, false);
        msh_Smoother r(10, static_cast<msh_SmoothingMethod>(method));
        r.Smooth(real.get());
        EXPECT_GT(MaxShift(CoordsOf(*real), before), 0.05f) << method;
    }
}

TEST_F(SmootherTest, CopiesMadeBeforeTheCallKeepTheirNodes) {
    for (unsigned method : {0u, 1u}) {
        auto mesh = DistortedGrid(*m_Block);
        msh_Mesh2D copy(*mesh);  // shares the node store until one side writes
        ASSERT_EQ(&copy.GetNodeData(), &mesh->GetNodeData());
        const std::vector<float> before = CoordsOf(copy);
        const msh_NodeData records(*copy.MshNodeData());
        msh_Smoother s(10, static_cast<msh_SmoothingMethod>(method));
        s.Smooth(mesh.get());
        EXPECT_GT(MaxShift(CoordsOf(*mesh), before), 0.05f) << method;
        EXPECT_EQ(CoordsOf(copy), before) << method;
        EXPECT_TRUE(*copy.MshNodeData() == records) << method;
    }
}

TEST_F(SmootherTest, ListedFacesAreQualityControlledAndListedCellsBasic) {
    // A listed face is smoothed with quality control whatever the configured method: only that
    // mode sets element bounds.
    auto plate = DistortedGrid(*m_Block);
    const std::vector<float> before = CoordsOf(*plate);
    msh_Smoother s(10, BASIC_SMOOTHING);
    ASSERT_TRUE(s.MoveVertices());
    omu_ObjVarray<gml_GeometricComponent> faces;
    faces.append(const_cast<gml_FaceGI*>(static_cast<msh_DiscreteFace*>(plate->Dfl()->DEntity(0))->GFace()));
    s.Smooth(plate.get(), faces);
    EXPECT_EQ(A::BoundCount(s), plate->GetNumElems());
    EXPECT_GT(MaxShift(CoordsOf(*plate), before), 0.05f);
    // Listing the face twice smooths it once: as listing it once.
    auto twice = DistortedGrid(*m_Block);
    omu_ObjVarray<gml_GeometricComponent> both;
    for (int k = 0; k < 2; ++k)
        both.append(const_cast<gml_FaceGI*>(static_cast<msh_DiscreteFace*>(twice->Dfl()->DEntity(0))->GFace()));
    msh_Smoother t(10, BASIC_SMOOTHING);
    t.Smooth(twice.get(), both);
    EXPECT_EQ(CoordsOf(*twice), CoordsOf(*plate));
    EXPECT_FALSE(s.MoveVertices());  // for the rest of the smoother's life

    // A listed cell (listed twice) gets the basic interior pass: the displaced interior node of a
    // 3 x 3 x 3 hexahedral grid goes back toward the middle, the boundary stays.
    msh_fixtures::GridMesh grid = msh_fixtures::HexGrid(*m_Block, 3);
    msh_Mesh& mesh = *grid.mesh;
    mesh.SetDvl(grid.vertices.release());
    mesh.SetDfl(grid.faces.release());
    mesh.SetDcl(grid.cells.release());
    auto& nodes = static_cast<msh_NodeData&>(mesh.GetNodeDataToModify());
    for (unsigned n = 0; n < mesh.GetNumNodes(); ++n) {
        const float* c = nodes.Coord(n);
        bool inside = true;
        for (int k = 0; k < 3; ++k) inside = inside && c[k] > 0.1f && c[k] < 9.9f;
        nodes.GetNodeToModify(n).nodeType = inside ? INTERNAL : ON_FACE;
    }
    const unsigned moved = msh_fixtures::GridNode(3, 1, 1, 1);
    nodes.SetNodalCoord(moved, 4.2f, 3.9f, 4.1f);
    const std::vector<float> start = CoordsOf(mesh);
    const gml_GeometricComponent* cell = m_Block->GetCell(1);
    omu_ObjVarray<gml_GeometricComponent> cells;
    cells.append(const_cast<gml_GeometricComponent*>(cell));
    cells.append(const_cast<gml_GeometricComponent*>(cell));
    msh_Smoother c(10, CONTROLLED_SMOOTHING);
    c.Smooth(&mesh, cells);
    const float* p = mesh.GetNodeData().Coord(moved);
    const float ideal = 10.0f / 3;
    EXPECT_LT(std::hypot(p[0] - ideal, p[1] - ideal, p[2] - ideal), std::hypot(4.2f - ideal, 3.9f - ideal, 4.1f - ideal));
    for (unsigned n = 0; n < mesh.GetNumNodes(); ++n) {
        if (nodes.GetNodeType(n) == INTERNAL) continue;
        for (int k = 0; k < 3; ++k) EXPECT_EQ(mesh.GetNodeData().Coord(n)[k], start[3 * n + k]) << n;
    }
}

TEST_F(SmootherTest, SecondOrderMidNodesSitBetweenTheirCorners) {
    // Two 8-node quadrilaterals over the bottom face, the shared side's corners off centre.
    // The shared side's mid-side node (12) starts away from the middle of its corners (1 and 4).
    std::vector<NodeSpec> xy = {{0, 0}, {5.8f, 0}, {10, 0}, {10, 10}, {4.2f, 10}, {0, 10},  // corners
                                {2.9f, 0}, {7.9f, 0}, {10, 5}, {7.1f, 10}, {2.1f, 10}, {0, 5}, {5.5f, 4.0f}};
    std::vector<int> rows = {0, 1, 4, 5, 6, 12, 10, 11, 1, 2, 3, 4, 7, 8, 9, 12};
    auto mesh = BottomMesh(*m_Block, xy, "S8R", 8, rows, false);
    msh_Smoother s(10, BASIC_SMOOTHING);
    omu_ObjVarray<gml_GeometricComponent> listed;
    listed.append(const_cast<gml_FaceGI*>(static_cast<msh_DiscreteFace*>(mesh->Dfl()->DEntity(0))->GFace()));
    s.Smooth(mesh.get(), listed);
    const bme_NodeData& nodes = mesh->GetNodeData();
    const int pairs[4][3] = {{0, 1, 4}, {1, 2, 5}, {2, 3, 6}, {0, 3, 7}};
    for (unsigned e = 0; e < 2; ++e) {
        const int* row = mesh->GetElementData().GetElemConnectivity(e);
        for (const auto& p : pairs) {
            const float* a = nodes.Coord(row[p[0]]);
            const float* b = nodes.Coord(row[p[1]]);
            const float* m = nodes.Coord(row[p[2]]);
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(m[k], (a[k] + b[k]) / 2, 1e-4) << "element " << e << " node " << p[2];
        }
    }
    EXPECT_GT(std::hypot(nodes.Coord(12)[0] - 5.5f, nodes.Coord(12)[1] - 4.0f), 0.1f);
}

// ----------------------------------------------------------------------- the geometry used

TEST_F(SmootherTest, GeometryTheSmootherLeansOn) {
    const gml_FaceGI* bottom = vtp_fixtures::FaceContaining(*m_Block, gsl_Point(5, 5, 0));
    const gml_FaceGI* top = vtp_fixtures::FaceContaining(*m_Block, gsl_Point(5, 5, 10));
    const gml_FaceGI* side = vtp_fixtures::FaceContaining(*m_Block, gsl_Point(5, 0, 5));
    ASSERT_TRUE(bottom && top && side);
    EXPECT_TRUE(gml_IsFaceIn2DSpace(bottom));
    EXPECT_FALSE(gml_IsFaceIn2DSpace(top));   // in a plane parallel to xy, not in it
    EXPECT_FALSE(gml_IsFaceIn2DSpace(side));  // touching z = 0, normal across
    EXPECT_FALSE(gml_IsFaceIn2DSpace(nullptr));
    gml_VertexGI* origin = vtp_fixtures::VertexAt(*m_Block, gsl_Point(0, 0, 0));
    gml_VertexGI* far = vtp_fixtures::VertexAt(*m_Block, gsl_Point(10, 10, 10));
    const gml_CoedgeGI* at = gml_GetCoedgeAtVertex(bottom, origin);
    ASSERT_TRUE(at);
    EXPECT_TRUE(at->StartVertex() == origin || at->EndVertex() == origin);
    EXPECT_EQ(at->GetFacePtr(), bottom);
    EXPECT_EQ(gml_GetCoedgeAtVertex(bottom, far), nullptr);
    int n = 0;
    const gml_CoedgeGI** edges = gml_GetCellEdges(m_Block->GetCell(1), n);
    EXPECT_EQ(n, 12);
    mem_Free(edges);
    EXPECT_EQ(gml_GetCellEdges(nullptr, n), nullptr);
    EXPECT_EQ(n, 0);
}

}  // namespace

}  // namespace CAE_TEST_FILE
