// The mesh-geometry association functions: queries by component, elements of component sets,
// manual association of coedges and vertices, removal of associations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "app/bme/bme_ElementClass.h"
#include "app/bme/bme_ElementData.h"
#include "app/bme/bme_FEMList.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/gdy/gdy_CompositeHit.h"
#include "brp/impl/brp_EvaluatedGeom.h"
#include "app/mem/mem_Alloc.h"
#include "app/omi/omi_BlkBitVect.h"
#include "app/omu/omu_Varray.h"
#include "app/shp/shp_Topology.h"
#include "app/uti/uti_CoordCont3D.h"
#include "cae/impl/CAE_Module.h"
#include "fixtures/mesh_grids.h"
#include "fixtures/vtp_models.h"
#include "gme/impl/gme_ReinforcementData.h"
#include "gml/impl/gml_CellGI.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_InstanceGC.h"
#include "gml/impl/gml_VertexGI.h"
#include "mes/impl/mes_EvaluatedMesh.h"
#include "mes/impl/mes_MeshAccess.h"
#include "mes/impl/mes_Module.h"
#include "msh/impl/msh_AreaCoordsMeshSmoother.h"
#include "msh/impl/msh_DiscreteCell.h"
#include "msh/impl/msh_DiscreteCellArray.h"
#include "msh/impl/msh_DiscreteCoedge.h"
#include "msh/impl/msh_DiscreteCoedgeArray.h"
#include "msh/impl/msh_Mesh2D.h"
#include "msh/impl/msh_DiscreteFace.h"
#include "msh/impl/msh_DiscreteFaceArray.h"
#include "msh/impl/msh_DiscreteVertex.h"
#include "msh/impl/msh_DiscreteVertexArray.h"
#include "msh/impl/msh_Mesh.h"
#include "msh/impl/msh_NodeData.h"
#include "msh/impl/msh_Reinforcement.h"
#include "msh/impl/msh_Utils.h"
#include "msh_test_support.h"

// Declared here: the kernel fixtures' header brings kernel names that clash with the model's.
class BODY;
namespace kernel_fixtures {
BODY* make_partitioned_block();
}

namespace CAE_TEST_FILE {

namespace {

using msh_test::Elements;
using msh_test::Nodes;
using U = std::vector<unsigned>;
using Components = omu_ObjVarray<gml_GeometricComponent>;

constexpr int kN = 3;  // divisions of the quadrilateral grid on the block's top face

unsigned Node(int i, int j) { return static_cast<unsigned>(i + (kN + 1) * j); }
unsigned Quad(int i, int j) { return static_cast<unsigned>(i + kN * j); }

// The quadrilateral grid on the block's top face z = 10 (node (i, j) at 10 (i, j) / kN) as an
// msh_Mesh with node records.
// The quadrilateral grid on the block's top face, as a mesh of the given kind.
template <class M, class... Extra>
std::unique_ptr<M> TopGridAs(Extra... extra) {
    mesh_grids::Grid grid(mesh_grids::Cell::kQuad, kN, kN, 0);
    const bme_NodeData& source = grid.Mesh().GetNodeData();
    auto* nodes = new msh_NodeData(source.GetNumNodes(), 1.5);
    for (unsigned i = 0; i < source.GetNumNodes(); ++i) {
        float xyz[3];
        source.GetNodalCoord(i, xyz);
        nodes->Append(xyz[0] * 10.0f / kN, xyz[1] * 10.0f / kN, 10.0f, ON_FACE);
    }
    return std::make_unique<M>(0u, nodes, new bme_ElementData(grid.Mesh().GetElementData()), nullptr, extra...);
}
std::unique_ptr<msh_Mesh> TopGrid() { return TopGridAs<msh_Mesh>(); }

// The bottom edges (face 0, edge 0) of the quadrilaterals (i, 0) for i in [from, to).
bme_FEMEdgeList BottomEdges(const bme_Mesh& mesh, int from, int to) {
    bme_FEMEdgeList edges(&mesh);
    for (int i = from; i < to; ++i) edges.Set(bme_EncodedEdge(Quad(i, 0), 0, 0).Code());
    return edges;
}

msh_DiscreteCoedge* Coedge(const gml_CoedgeGI* coedge, U nodes, U elements, bool boundary) {
    if (boundary) {
        std::vector<signed char> codes(elements.size(), 1);
        return new msh_DiscreteCoedge(coedge, static_cast<unsigned>(nodes.size()),
                                      static_cast<unsigned>(elements.size()), nodes.data(), elements.data(),
                                      codes.data(), true);
    }
    return new msh_DiscreteCoedge(coedge, static_cast<unsigned>(nodes.size()), static_cast<unsigned>(elements.size()),
                                  nodes.data(), elements.data(), true);
}

std::vector<int> Bits(const omi_BlkBitVect& v) {
    std::vector<int> out;
    for (int i = v.First(); i >= 0; i = v.Next(i)) out.push_back(i);
    return out;
}

// The block with the grid on its top face: discrete vertices on the top corners, a domain
// discrete face on the top face, a coedge array (empty) and the coedge along y = 0 with its
// partner on the front face.
class MshUtilsBlock : public msh_test::BlockTopEdgeTest {
protected:
    void SetUp() override {
        BlockTopEdgeTest::SetUp();
        if (HasFatalFailure()) return;
        m_Mesh = TopGrid();
        auto* vertices = new msh_DiscreteVertexArray(4u);
        for (auto [i, j] : {std::pair{0, 0}, std::pair{kN, 0}, std::pair{kN, kN}, std::pair{0, kN}})
            vertices->Append(new msh_DiscreteVertex(Node(i, j), VertexAt(10.0 * i / kN, 10.0 * j / kN)));
        m_Mesh->SetDvl(vertices);
        auto* faces = new msh_DiscreteFaceArray(2u);
        faces->Append(new msh_DiscreteFace(m_Mesh.get(), m_Top));
        m_Mesh->SetDfl(faces);
        m_Mesh->SetDcel(new msh_DiscreteCoedgeArray(8u));
    }
    const gml_VertexGI* VertexAt(double x, double y) const {
        return vtp_fixtures::VertexAt(*m_Block, gsl_Point(x, y, 10));
    }
    // The one of the coedge and its partner that runs from x = 10 to x = 0.
    const gml_CoedgeGI* Backward() const {
        return m_Edge->StartVertex() == VertexAt(10, 0) ? m_Edge : m_Partner;
    }

    std::unique_ptr<msh_Mesh> m_Mesh;
};

// The area-coordinate smoother holds the nodes of discrete coedges on the listed faces, found
// through the coedge or its partner around the edge. The chain here runs through two interior
// nodes of the grid, which the smoother would otherwise prepare as free.
TEST_F(MshUtilsBlock, AreaCoordsSmootherFixesTheCoedgesOfListedFaces) {
    const gml_FaceGI* front = m_Partner->GetFacePtr();
    const gml_FaceGI* bottom = vtp_fixtures::FaceContaining(*m_Block, gsl_Point(5, 5, 0));
    ASSERT_TRUE(front && bottom);
    const unsigned chain[2] = {Node(1, 1), Node(2, 1)};
    struct Case {
        const char* name;
        std::vector<const gml_FaceGI*> faces;
        bool fixed;
    };
    const Case cases[] = {
        {"the coedge's own face", {m_Top}, true},
        {"the partner's face", {front}, true},
        {"another face", {bottom}, false},
        {"no face", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<msh_Mesh2D> mesh = TopGridAs<msh_Mesh2D>(static_cast<signed char>(3));
        auto* coedges = new msh_DiscreteCoedgeArray(1u);
        coedges->Append(new msh_DiscreteCoedge(m_Edge, 2, 0, chain, nullptr, true));
        mesh->SetDcel(coedges);
        omi_BlkBitVect set;
        for (const gml_FaceGI* f : c.faces) set.Set(f->GetGCIndex());
        msh_AreaCoordsMeshSmoother smoother(mesh.get());
        smoother.SetNodeData(set);
        for (unsigned n : chain) {
            EXPECT_EQ(smoother.IsFixed(n), c.fixed) << "node " << n;
            EXPECT_EQ(smoother.Node(n).triangles.empty(), c.fixed) << "node " << n;
        }
        // The free interior nodes off the chain are prepared by the base in every case.
        EXPECT_FALSE(smoother.IsFixed(Node(1, 2)));
        EXPECT_FALSE(smoother.Node(Node(1, 2)).triangles.empty());
    }
}

TEST_F(MshUtilsBlock, WhichComponentsCarryMesh) {
    bool preview = true;
    // A vertex never answers, even with a discrete vertex on it.
    ASSERT_NE(m_Mesh->Dvl()->GetDiscreteVertex(VertexAt(0, 0)), nullptr);
    EXPECT_FALSE(msh_TheGCHasAMesh(m_Mesh.get(), VertexAt(0, 0), preview));
    EXPECT_FALSE(preview);
    // A coedge answers for its edge: a discrete coedge on the partner is enough.
    EXPECT_FALSE(msh_TheGCHasAMesh(m_Mesh.get(), m_Edge, preview));
    m_Mesh->Dcel()->Append(Coedge(m_Partner, {Node(0, 0), Node(1, 0)}, {0}, false));
    EXPECT_TRUE(msh_TheGCHasAMesh(m_Mesh.get(), m_Edge, preview));
    // A face, with its preview flag.
    EXPECT_TRUE(msh_TheGCHasAMesh(m_Mesh.get(), m_Top, preview));
    EXPECT_FALSE(preview);
    m_Mesh->Dfl()->GetDiscreteFace(0u)->SetPreview(true);
    EXPECT_TRUE(msh_TheGCHasAMesh(m_Mesh.get(), m_Top, preview));
    EXPECT_TRUE(preview);
    const gml_FaceGI* bottom = vtp_fixtures::FaceContaining(*m_Block, gsl_Point(5, 5, 0));
    EXPECT_FALSE(msh_TheGCHasAMesh(m_Mesh.get(), bottom, preview));
    EXPECT_FALSE(preview);
    // A cell: through a discrete cell, or a discrete face that names it.
    const gml_CellGI* cell = m_Block->GetCell(1);
    EXPECT_FALSE(msh_TheGCHasAMesh(m_Mesh.get(), cell, preview));
    const U one = {0};
    const signed char code = 1;
    m_Mesh->Dfl()->Append(new msh_DiscreteFace(bottom, cell, 1, 1, one.data(), one.data(), &code));
    EXPECT_TRUE(msh_TheGCHasAMesh(m_Mesh.get(), cell, preview));
    EXPECT_FALSE(msh_TheGCHasAMesh(nullptr, cell, preview));
    EXPECT_FALSE(msh_TheGCHasAMesh(m_Mesh.get(), nullptr, preview));

    // The object form reads the mesh of the instance from the object's feature list.
    ftr_FeatureList list;
    ftr_PrimaryObject part(&list);
    EXPECT_FALSE(msh_TheGCHasAMesh(nullptr, gml_InstanceGC(m_Top, 1)));
    EXPECT_FALSE(msh_TheGCHasAMesh(&part, gml_InstanceGC(m_Top, 1)));  // no mesh
    list.SetMesh(1, new bme_Mesh(bme_MESH_PART));                     // not an msh_Mesh
    EXPECT_FALSE(msh_TheGCHasAMesh(&part, gml_InstanceGC(m_Top, 1)));
    list.SetMesh(2, new msh_Mesh(*m_Mesh));
    EXPECT_TRUE(msh_TheGCHasAMesh(&part, gml_InstanceGC(m_Top, 2)));
    EXPECT_FALSE(msh_TheGCHasAMesh(&part, gml_InstanceGC(VertexAt(0, 0), 2)));
}

TEST_F(MshUtilsBlock, AFaceIsFullyAssociatedWhenEveryCoedgeEdgeAndVertexIs) {
    int n = 0;
    gml_CoedgeGI** coedges = m_Top->Coedges(n);
    ASSERT_EQ(n, 4);
    std::vector<const gml_CoedgeGI*> sides(coedges, coedges + n);
    mem_Free(coedges);
    // Three coedges of the face and, for the fourth, its partner on the neighbouring face.
    for (const gml_CoedgeGI* c : sides) {
        const gml_CoedgeGI* carrier = c == m_Edge ? m_Partner : c;
        m_Mesh->Dcel()->Append(Coedge(carrier, {0, 1}, {0}, false));
    }
    EXPECT_TRUE(msh_IsFaceFullyAssociated(m_Top, m_Mesh.get()));
    EXPECT_FALSE(msh_IsFaceFullyAssociated(m_Top, nullptr));
    EXPECT_FALSE(msh_IsFaceFullyAssociated(vtp_fixtures::FaceContaining(*m_Block, gsl_Point(5, 5, 0)), m_Mesh.get()));

    // A vertex of the face without its discrete vertex.
    auto* fewer = new msh_DiscreteVertexArray(3u);
    for (unsigned i = 0; i < 3; ++i) fewer->Append(new msh_DiscreteVertex(*m_Mesh->Dvl()->GetDiscreteVertex(i)));
    auto* all = new msh_DiscreteVertexArray(*m_Mesh->Dvl());
    m_Mesh->SetDvl(fewer);
    EXPECT_FALSE(msh_IsFaceFullyAssociated(m_Top, m_Mesh.get()));
    m_Mesh->SetDvl(all);
    EXPECT_TRUE(msh_IsFaceFullyAssociated(m_Top, m_Mesh.get()));

    // A coedge with neither its own nor a partner's discrete coedge.
    auto* partial = new msh_DiscreteCoedgeArray(4u);
    for (const gml_CoedgeGI* c : sides)
        if (c != m_Edge) partial->Append(Coedge(c, {0, 1}, {0}, false));
    m_Mesh->SetDcel(partial);
    EXPECT_FALSE(msh_IsFaceFullyAssociated(m_Top, m_Mesh.get()));
    m_Mesh->SetDcel(nullptr);
    EXPECT_FALSE(msh_IsFaceFullyAssociated(m_Top, m_Mesh.get()));
}

TEST_F(MshUtilsBlock, ManualCoedgeAssociationTakesTheEdgeListsInAscendingOrder) {
    const gml_CoedgeGI* backward = Backward();
    // The vertex at x = 10 has no discrete vertex yet: the manual chain cannot be ordered.
    auto* vertices = new msh_DiscreteVertexArray(1u);
    vertices->Append(new msh_DiscreteVertex(Node(0, 0), VertexAt(0, 0)));
    m_Mesh->SetDvl(vertices);

    msh_EditDiscreteEntity(backward, m_Mesh.get(), BottomEdges(*m_Mesh, 0, kN));
    ASSERT_EQ(m_Mesh->Dcel()->NumDEntities(), 1u);
    msh_DiscreteCoedge* dc = m_Mesh->Dcel()->GetDiscreteCoedge(0u);
    EXPECT_EQ(dc->GCoedge(), backward);
    EXPECT_FALSE(dc->IsBoundary());
    EXPECT_EQ(dc->EdgeCodes(), nullptr);
    EXPECT_TRUE(dc->ManuallyCreated());
    EXPECT_EQ(Nodes(*dc), U({Node(0, 0), Node(1, 0), Node(2, 0), Node(3, 0)}));
    EXPECT_EQ(Elements(*dc), U({Quad(0, 0), Quad(1, 0), Quad(2, 0)}));

    // Edited again, the same discrete coedge takes the new lists.
    msh_EditDiscreteEntity(backward, m_Mesh.get(), BottomEdges(*m_Mesh, 1, kN));
    ASSERT_EQ(m_Mesh->Dcel()->NumDEntities(), 1u);
    EXPECT_EQ(m_Mesh->Dcel()->GetDiscreteCoedge(0u), dc);
    EXPECT_EQ(Nodes(*dc), U({Node(1, 0), Node(2, 0), Node(3, 0)}));
    msh_EditDiscreteEntity(backward, m_Mesh.get(), BottomEdges(*m_Mesh, 0, kN));

    // Associating the vertex at x = 10 by hand orders the chain, which now reaches both vertex
    // nodes: it runs from x = 10 to x = 0 like its coedge.
    EXPECT_FALSE(dc->IsOrdered(m_Mesh.get()));
    msh_EditDiscreteEntity(VertexAt(10, 0), m_Mesh.get(), Node(kN, 0));
    ASSERT_EQ(m_Mesh->Dvl()->NumDEntities(), 2u);
    const msh_DiscreteVertex* added = m_Mesh->Dvl()->GetDiscreteVertex(1u);
    EXPECT_EQ(added->GVertex(), VertexAt(10, 0));
    EXPECT_EQ(added->NodeIndex(), Node(kN, 0));
    EXPECT_TRUE(added->ManuallyCreated());
    EXPECT_TRUE(dc->OrderKnown());
    EXPECT_TRUE(dc->OrderedFlag());
    EXPECT_EQ(Nodes(*dc), U({Node(3, 0), Node(2, 0), Node(1, 0), Node(0, 0)}));

    // A vertex that has its discrete vertex takes the new node in both its index and its list.
    msh_EditDiscreteEntity(VertexAt(0, 0), m_Mesh.get(), Node(0, 1));
    const msh_DiscreteVertex* moved = m_Mesh->Dvl()->GetDiscreteVertex(VertexAt(0, 0));
    EXPECT_EQ(moved->NodeIndex(), Node(0, 1));
    EXPECT_EQ(Nodes(*moved), U({Node(0, 1)}));
    EXPECT_TRUE(moved->ManuallyCreated());

    // Without the arrays nothing happens.
    m_Mesh->SetDcel(nullptr);
    msh_EditDiscreteEntity(backward, m_Mesh.get(), BottomEdges(*m_Mesh, 0, kN));
    EXPECT_EQ(m_Mesh->Dcel(), nullptr);
    m_Mesh->SetDvl(nullptr);
    msh_EditDiscreteEntity(VertexAt(0, 0), m_Mesh.get(), 0);
    EXPECT_EQ(m_Mesh->Dvl(), nullptr);
}

TEST_F(MshUtilsBlock, ElementsOfComponentSetsByDimension) {
    const gml_FaceGI* bottom = vtp_fixtures::FaceContaining(*m_Block, gsl_Point(5, 5, 0));
    const gml_CellGI* cell = m_Block->GetCell(1);
    // Element indices only need to be told apart here: each entity and reinforcement has its own.
    auto* faces = new msh_DiscreteFaceArray(2u);
    const U topNodes = {0, 1}, topElements = {0, 8}, e3 = {3}, e4 = {4};
    faces->Append(new msh_DiscreteFace(m_Top, 2, 2, topNodes.data(), topElements.data()));
    const signed char code = 1;
    faces->Append(new msh_DiscreteFace(bottom, cell, 1, 1, e3.data(), e3.data(), &code));
    m_Mesh->SetDfl(faces);
    m_Mesh->Dcel()->Append(Coedge(m_Edge, {0, 1}, {1}, false));
    m_Mesh->Dcel()->Append(Coedge(m_Partner, {0, 1}, {2}, true));
    auto* cells = new msh_DiscreteCellArray(1u);
    auto* dcell = new msh_DiscreteCell();
    dcell->SetDataMembers(cell, 1, 1, msh_CopyIndices(e4.data(), 1), msh_CopyIndices(e4.data(), 1));
    cells->Append(dcell);
    m_Mesh->SetDcl(cells);
    auto* rnf = new gme_ReinforcementData(3u);
    const U r5 = {5}, r6 = {6}, r7 = {7};
    rnf->AppendReinforcement(new msh_Reinforcement(m_Top, 1, 1, r5.data()));
    rnf->AppendReinforcement(new msh_Reinforcement(m_Edge, 1, 1, r6.data()));
    rnf->AppendReinforcement(new msh_Reinforcement(bottom, 1, 1, r7.data()));
    m_Mesh->SetReinforcements(rnf);

    auto ids = [](std::initializer_list<const gml_GeometricComponent*> gcs) {
        omi_BlkBitVect set;
        for (const gml_GeometricComponent* gc : gcs) set.Set(gc->GetGCIndex());
        return set;
    };
    struct Case {
        const char* name;
        omi_BlkBitVect gcs;
        int dimension;
        std::vector<int> want;
    };
    const Case cases[] = {
        // The domain face's elements and the reinforcement hosted on it.
        {"top face", ids({m_Top}), 2, {0, 5, 8}},
        // A boundary face is skipped; its reinforcement still counts.
        {"bottom face (boundary)", ids({bottom}), 2, {7}},
        // The domain coedge only (the boundary partner is skipped) and the edge's reinforcement.
        {"coedges", ids({m_Edge, m_Partner}), 1, {1, 6}},
        {"cell", ids({cell}), 3, {4}},
        // Components of another dimension contribute nothing.
        {"faces as coedges", ids({m_Top, bottom}), 1, {}},
        {"dimension 0", ids({m_Top}), 0, {}},
        {"nothing set", omi_BlkBitVect(), 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        omi_BlkBitVect elements;
        msh_SetMeshFromGC(c.gcs, m_Block.get(), m_Mesh.get(), c.dimension, elements);
        EXPECT_EQ(Bits(elements), c.want);
    }
    // A preview face counts although it is a boundary face.
    m_Mesh->Dfl()->GetDiscreteFace(1u)->SetPreview(true);
    omi_BlkBitVect elements;
    msh_SetMeshFromGC(ids({bottom}), nullptr, m_Mesh.get(), 2, elements);
    EXPECT_EQ(Bits(elements), std::vector<int>({3, 7}));
}

TEST_F(MshUtilsBlock, GasketClassesInAFaceList) {
    // One class of two quadrilaterals, then one gasket class of one eight-node element.
    float xyz[12 * 3] = {};
    for (int i = 0; i < 12; ++i) xyz[3 * i] = static_cast<float>(i);
    uti_CoordCont3D coords(xyz, 36, 3);
    const int quads[8] = {0, 1, 2, 3, 1, 4, 5, 2};
    const int gasket[8] = {4, 5, 6, 7, 8, 9, 10, 11};
    bme_ElementClass* classes[2] = {bme_ElementClass::ConstructObject(2, "S4", quads, 4),
                                    bme_ElementClass::ConstructObject(1, "GK3D8", gasket, 8)};
    msh_Mesh mesh(0u, 12u, coords, 2u, classes, nullptr);
    ASSERT_TRUE(mesh.GetElementData().GetClass(1)->GetTopology()->IsGasket());
    ASSERT_FALSE(mesh.GetElementData().GetClass(0)->GetTopology()->IsGasket());
    bme_FEMFaceList faces(&mesh);
    EXPECT_FALSE(msh_FaceListHasGaskets(faces));
    faces.Set(0 * 8 + 0);
    faces.Set(1 * 8 + 0);
    EXPECT_FALSE(msh_FaceListHasGaskets(faces));
    faces.Set(2 * 8 + 3);
    EXPECT_TRUE(msh_FaceListHasGaskets(faces));
    faces.ClearAll();
    faces.Set(2 * 8 + 0);
    EXPECT_TRUE(msh_FaceListHasGaskets(faces));

    // The gasket class first.
    bme_ElementClass* swapped[2] = {bme_ElementClass::ConstructObject(1, "GK3D8", gasket, 8),
                                    bme_ElementClass::ConstructObject(2, "S4", quads, 4)};
    msh_Mesh first(0u, 12u, coords, 2u, swapped, nullptr);
    bme_FEMFaceList some(&first);
    some.Set(0 * 8 + 1);
    EXPECT_TRUE(msh_FaceListHasGaskets(some));
    some.ClearAll();
    some.Set(2 * 8 + 1);
    EXPECT_FALSE(msh_FaceListHasGaskets(some));
}

// Two hexahedra over the block partitioned at x = 4 (msh_test::TwoHexes), one per cell, with
// boundary discrete faces on the shared face x = 4 (one per cell) and on x = 0, a discrete cell
// each and a discrete vertex.
class MshUtilsCells : public ::testing::Test {
protected:
    void SetUp() override {
        msh_initialize(m_Counter);
        vtp_fixtures::Start();
        m_Model = vtp_fixtures::ModelOf(CaxBody(kernel_fixtures::make_partitioned_block()));
        ASSERT_TRUE(m_Model);
        m_Shared = vtp_fixtures::FaceContaining(*m_Model, gsl_Point(4, 5, 5));
        ASSERT_NE(m_Shared, nullptr);
        ASSERT_TRUE(m_Shared->PtrFrontCell() && m_Shared->PtrBackCell());
        m_Outer = vtp_fixtures::FaceContaining(*m_Model, gsl_Point(0, 5, 5));
        ASSERT_NE(m_Outer, nullptr);
        m_Front = m_Shared->PtrFrontCell();
        m_Back = m_Shared->PtrBackCell();

        m_Mesh = msh_test::TwoHexes();

        const U shared = {1, 4, 7, 10}, outer = {0, 3, 6, 9}, e0 = {0}, e1 = {1};
        const signed char code = 1;
        auto* faces = new msh_DiscreteFaceArray(4u);
        faces->Append(new msh_DiscreteFace(m_Shared, m_Front, 4, 1, shared.data(), e0.data(), &code));
        faces->Append(new msh_DiscreteFace(m_Outer, m_Outer->PtrFrontCell() ? m_Outer->PtrFrontCell()
                                                                            : m_Outer->PtrBackCell(),
                                           4, 1, outer.data(), e0.data(), &code));
        faces->Append(new msh_DiscreteFace(m_Shared, m_Back, 4, 1, shared.data(), e1.data(), &code));
        m_Mesh->SetDfl(faces);
        auto* cells = new msh_DiscreteCellArray(2u);
        for (const auto& [cell, element] : {std::pair{m_Front, 0u}, std::pair{m_Back, 1u}}) {
            auto* dc = new msh_DiscreteCell();
            const U all = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, e = {element};
            dc->SetDataMembers(cell, 12, 1, msh_CopyIndices(all.data(), 12), msh_CopyIndices(e.data(), 1));
            cells->Append(dc);
        }
        m_Mesh->SetDcl(cells);
        auto* vertices = new msh_DiscreteVertexArray(1u);
        vertices->Append(new msh_DiscreteVertex(0, vtp_fixtures::VertexAt(*m_Model, gsl_Point(0, 0, 0))));
        m_Mesh->SetDvl(vertices);
    }
    void TearDown() override { msh_finalize(m_Counter); }

    msh_MeshNodeType TypeOf(unsigned node) const { return m_Mesh->MshNodeData()->GetNodeType(node); }

    int m_Counter = 0;
    std::unique_ptr<gml_GeometricModel> m_Model;
    const gml_FaceGI* m_Shared = nullptr;
    const gml_FaceGI* m_Outer = nullptr;
    const gml_CellGI* m_Front = nullptr;
    const gml_CellGI* m_Back = nullptr;
    std::unique_ptr<msh_Mesh> m_Mesh;
};

TEST_F(MshUtilsCells, DiscreteFacesOfFacesPreferTheGivenCell) {
    const gml_FaceGI* bare = vtp_fixtures::FaceContaining(*m_Model, gsl_Point(10, 5, 5));
    ASSERT_NE(bare, nullptr);
    const gml_FaceGI* faces[] = {bare, m_Shared, m_Outer};
    unsigned found = 9;
    msh_DiscreteFace** got = msh_GetDiscreteFacesOfFaces(m_Mesh.get(), m_Back, faces, 3, found);
    ASSERT_EQ(found, 2u);
    EXPECT_EQ(got[0], m_Mesh->Dfl()->GetDiscreteFace(2u));  // the shared face towards the back cell
    EXPECT_EQ(got[1], m_Mesh->Dfl()->GetDiscreteFace(1u));  // the outer face has only one
    mem_Free(got);
    got = msh_GetDiscreteFacesOfFaces(m_Mesh.get(), m_Front, faces, 2, found);
    ASSERT_EQ(found, 2u - 1u);
    EXPECT_EQ(got[0], m_Mesh->Dfl()->GetDiscreteFace(0u));
    mem_Free(got);
    found = 9;
    EXPECT_EQ(msh_GetDiscreteFacesOfFaces(m_Mesh.get(), m_Front, faces, 1, found), nullptr);
    EXPECT_EQ(found, 0u);
    m_Mesh->SetDfl(nullptr);
    found = 9;
    EXPECT_EQ(msh_GetDiscreteFacesOfFaces(m_Mesh.get(), m_Front, faces, 3, found), nullptr);
    EXPECT_EQ(found, 0u);
}

TEST_F(MshUtilsCells, DeletingTheAssociationsOfComponents) {
    // Nothing of the components is associated: nothing changes.
    Components none;
    none.append(const_cast<gml_FaceGI*>(vtp_fixtures::FaceContaining(*m_Model, gsl_Point(10, 5, 5))));
    bool changed = true;
    msh_DeleteDiscreteEntities(m_Mesh.get(), none, changed);
    EXPECT_FALSE(changed);
    EXPECT_EQ(m_Mesh->Dfl()->NumDEntities(), 3u);

    // The solid face shared by both cells loses both its discrete faces; their nodes become
    // NOT_KNOWN, the outer face's stay.
    Components shared;
    shared.append(const_cast<gml_FaceGI*>(m_Shared));
    msh_DeleteDiscreteEntities(m_Mesh.get(), shared, changed);
    EXPECT_TRUE(changed);
    ASSERT_EQ(m_Mesh->Dfl()->NumDEntities(), 1u);
    EXPECT_EQ(m_Mesh->Dfl()->GetDiscreteFace(0u)->GFace(), m_Outer);
    for (unsigned n : {1u, 4u, 7u, 10u}) EXPECT_EQ(TypeOf(n), NOT_KNOWN) << n;
    EXPECT_EQ(TypeOf(0), INTERNAL);

    // Vertices, cells and faces together; the arrays keep what was not named.
    Components mixed;
    mixed.append(const_cast<gml_VertexGI*>(vtp_fixtures::VertexAt(*m_Model, gsl_Point(0, 0, 0))));
    mixed.append(const_cast<gml_CellGI*>(m_Back));
    mixed.append(const_cast<gml_FaceGI*>(m_Outer));
    msh_DeleteDiscreteEntities(m_Mesh.get(), mixed, changed);
    EXPECT_TRUE(changed);
    EXPECT_EQ(m_Mesh->Dvl()->NumDEntities(), 0u);
    EXPECT_EQ(m_Mesh->Dfl()->NumDEntities(), 0u);
    ASSERT_EQ(m_Mesh->Dcl()->NumDEntities(), 1u);
    EXPECT_EQ(m_Mesh->Dcl()->GetDiscreteCell(0u)->GCell(), m_Front);
    EXPECT_EQ(TypeOf(0), NOT_KNOWN);
    EXPECT_EQ(m_Mesh->GetNumNodes(), 12u);  // the mesh itself keeps its nodes and elements
    EXPECT_EQ(m_Mesh->GetElementData().GetNumElems(), 2u);
}

TEST_F(MshUtilsBlock, DeletingEveryDiscreteCoedgeOfACoedge) {
    m_Mesh->Dcel()->Append(Coedge(m_Edge, {Node(0, 0), Node(1, 0)}, {0}, false));
    m_Mesh->Dcel()->Append(Coedge(m_Partner, {Node(0, 0), Node(1, 0)}, {0}, true));
    m_Mesh->Dcel()->Append(Coedge(m_Edge, {Node(1, 0), Node(2, 0)}, {1}, true));
    Components edge;
    edge.append(const_cast<gml_CoedgeGI*>(m_Edge));
    bool changed = false;
    msh_DeleteDiscreteEntities(m_Mesh.get(), edge, changed);
    EXPECT_TRUE(changed);
    ASSERT_EQ(m_Mesh->Dcel()->NumDEntities(), 1u);
    EXPECT_EQ(m_Mesh->Dcel()->GetDiscreteCoedge(0u)->GCoedge(), m_Partner);
    for (unsigned n : {Node(0, 0), Node(1, 0), Node(2, 0)})
        EXPECT_EQ(m_Mesh->MshNodeData()->GetNodeType(n), NOT_KNOWN) << n;
    EXPECT_EQ(m_Mesh->MshNodeData()->GetNodeType(Node(3, 0)), ON_FACE);
}

TEST_F(MshUtilsBlock, PickedFacesOfAPart) {
    // Instance 7 of the part's feature list has the block as its evaluated geometry.
    ftr_FeatureList list;
    auto model = vtp_fixtures::ModelOf(vtp_fixtures::BlockBody());
    ASSERT_TRUE(model);
    const gml_GeometricModel* block = model.get();
    list.GetEvaluatedRep().SetGeom(7, new brp_EvaluatedGeom(7, model.release()));
    ftr_PrimaryObject part(&list);
    const auto geometry = static_cast<gdy_HitRecType>(1000);
    gdy_CompositeHitSet hits;
    auto* faces = new gdy_BitVecCompHit(geometry, gdy_COMPHIT_FACES, gdy_SURF_NONE, 7);
    faces->AddHit(4);
    faces->AddHit(2);
    hits.AddHit(faces);
    auto* edges = new gdy_BitVecCompHit(geometry, gdy_COMPHIT_EDGES, gdy_SURF_NONE, 7);
    edges->AddHit(1);
    hits.AddHit(edges);

    int count = -1;
    const gml_FaceGI** picked = msh_GetPickedFaces(&part, &hits, count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(picked[0], block->GetFace(2));
    EXPECT_EQ(picked[1], block->GetFace(4));
    mem_Free(picked);

    // Mesh hits and components that do not exist are left out.
    gdy_CompositeHitSet others;
    others.AddHit(new gdy_BitVecCompHit(gdy_HITREC_MESH, gdy_COMPHIT_ELEMENTS, gdy_SURF_NONE, 7));
    others.GetNthHit(0)->AddHit(0);
    auto* missing = new gdy_BitVecCompHit(geometry, gdy_COMPHIT_FACES, gdy_SURF_NONE, 7);
    missing->AddHit(99);
    others.AddHit(missing);
    picked = msh_GetPickedFaces(&part, &others, count);
    ASSERT_NE(picked, nullptr);
    EXPECT_EQ(count, 0);
    mem_Free(picked);
    EXPECT_EQ(msh_GetPickedFaces(nullptr, &hits, count), nullptr);
    EXPECT_EQ(count, 0);
}

// A part whose feature list keeps instance 5's mesh in an evaluated mesh, with the block as the
// instance's evaluated geometry.
class MshUtilsRegen : public MshUtilsBlock {
protected:
    void SetUp() override {
        MshUtilsBlock::SetUp();
        mes_initialize(m_MesCounter);
        m_List.AddInstance(kId, bdo_Theory());
        m_List.EvaluatedRep().SetData(kId, new mes_EvaluatedMesh(static_cast<int>(kId)));
        auto model = vtp_fixtures::ModelOf(vtp_fixtures::BlockBody());
        ASSERT_TRUE(model);
        m_Model = model.get();
        m_List.GetEvaluatedRep().SetGeom(kId, new brp_EvaluatedGeom(kId, model.release()));
        m_Part.SetFeatureList(&m_List);
    }
    void TearDown() override {
        mes_finalize(m_MesCounter);
        MshUtilsBlock::TearDown();
    }
    // Gives the instance a copy of the grid mesh with a discrete vertex on the model's first
    // vertex; the mesh as the list holds it.
    msh_Mesh* Store() {
        auto* mesh = new msh_Mesh(*m_Mesh);
        auto* vertices = new msh_DiscreteVertexArray(1u);
        vertices->Append(new msh_DiscreteVertex(0, m_Model->GetVertex(1)));
        mesh->SetDvl(vertices);
        mes_SetMesh(m_List, static_cast<int>(kId), mesh);
        return const_cast<msh_Mesh*>(static_cast<const msh_Mesh*>(mes_ConstGetMesh(m_List, static_cast<int>(kId))));
    }
    const bme_Mesh* Held() const { return mes_ConstGetMesh(m_List, static_cast<int>(kId)); }

    static constexpr unsigned kId = 5;
    int m_MesCounter = 0;
    ftr_FeatureList m_List;
    ftr_PrimaryObject m_Part;
    const gml_GeometricModel* m_Model = nullptr;
};

TEST_F(MshUtilsRegen, ARewiredMeshIsStoredAgainAndOneThatFailsIsDeleted) {
    msh_Mesh* mesh = Store();
    ASSERT_NE(mesh, nullptr);
    const double before = mesh->GetTimeValue();
    const double listBefore = m_List.InstanceTimeStamp(kId, mes_MeshTimeStampKind);
    msh_RewireMesh(&m_Part, kId);
    ASSERT_EQ(Held(), mesh);
    EXPECT_GT(mesh->GetTimeValue(), before);
    EXPECT_GT(m_List.InstanceTimeStamp(kId, mes_MeshTimeStampKind), listBefore);
    EXPECT_EQ(mesh->Dvl()->GetDiscreteVertex(0u)->GVertex(), m_Model->GetVertex(1));

    // Without the instance's geometry the discrete vertex finds no component: the mesh goes.
    m_List.GetEvaluatedRep().SetGeom(kId, nullptr);
    msh_RewireMesh(&m_Part, kId);
    EXPECT_EQ(Held(), nullptr);
    EXPECT_FALSE(mes_MeshExists(m_List, static_cast<int>(kId)));
}

TEST_F(MshUtilsRegen, BackPointersStoreTheMeshWhateverTheResult) {
    msh_Mesh* mesh = Store();
    ASSERT_NE(mesh, nullptr);
    // A discrete vertex that lost its vertex: the update cannot find it again.
    mesh->Dvl()->GetDiscreteVertex(0u)->SetGVertex(nullptr, gsl_Point());
    double before = mesh->GetTimeValue();
    msh_UpdateBackPointers(&m_Part, kId);
    ASSERT_EQ(Held(), mesh);
    EXPECT_GT(mesh->GetTimeValue(), before);

    // Nothing without a feature list, a mesh of the state, or for a mesh without discrete
    // entities.
    before = mesh->GetTimeValue();
    ftr_PrimaryObject bare;
    msh_UpdateBackPointers(&bare, kId);
    msh_RewireMesh(nullptr, kId);
    msh_RewireMesh(&m_Part, kId + 1);
    EXPECT_EQ(mesh->GetTimeValue(), before);
    mes_SetMesh(m_List, static_cast<int>(kId), new bme_Mesh(bme_MESH_PART));
    const bme_Mesh* plain = Held();
    ASSERT_NE(plain, nullptr);
    m_List.GetEvaluatedRep().SetGeom(kId, nullptr);
    msh_RewireMesh(&m_Part, kId);
    EXPECT_EQ(Held(), plain);
}

TEST_F(MshUtilsRegen, DeletingAssociationsOfAStoredMeshStampsAndStoresIt) {
    msh_Mesh* mesh = Store();
    ASSERT_NE(mesh, nullptr);
    Components vertex;
    vertex.append(m_Model->GetVertex(2));  // not associated
    double before = mesh->GetTimeValue();
    msh_DeleteDiscreteEntities(mesh, vertex, &m_Part, kId);
    EXPECT_EQ(mesh->GetTimeValue(), before);
    vertex.append(m_Model->GetVertex(1));
    const double listBefore = m_List.InstanceTimeStamp(kId, mes_MeshTimeStampKind);
    msh_DeleteDiscreteEntities(mesh, vertex, &m_Part, kId);
    EXPECT_EQ(mesh->Dvl()->NumDEntities(), 0u);
    EXPECT_GT(mesh->GetTimeValue(), before);
    EXPECT_GT(m_List.InstanceTimeStamp(kId, mes_MeshTimeStampKind), listBefore);
    EXPECT_EQ(Held(), mesh);
}

}  // namespace

}  // namespace CAE_TEST_FILE
