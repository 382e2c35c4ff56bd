// The shell mesh builder: linear shells on the corner nodes of a discrete face or of picks, the
// numbering of quadrilaterals before triangles, and the association it carries over (vertices
// placed through ordered coedges, only the picked faces' entities, coedges it cannot carry).
#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/bme/bme_ElementClass.h"
#include "app/bme/bme_ElementData.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/gdy/gdy_CompositeHit.h"
#include "app/gsl/gsl_Matrix.h"
#include "brp/impl/brp_EvaluatedGeom.h"
#include "gml/impl/gml_CellGI.h"
#include "msh/impl/msh_MeshBuilder.h"
#include "msh_merge_fixtures.h"
#include "msh_shell_fixtures.h"
#include "msh_test_support.h"

namespace CAE_TEST_FILE {

using msh_test::Elements;
using msh_test::Nodes;

namespace {

class MeshBuilderTest : public msh_test::BlockTest {
protected:
    msh_test::ShellMesh Top(bool secondOrder = false) {
        return msh_test::Shell(*m_Block, {msh_test::TopFace()}, 2, secondOrder);
    }
};

std::vector<float> Coords(const bme_Mesh& mesh, unsigned node) {
    const float* p = mesh.GetNodeData().Coord(node);
    return {p[0], p[1], p[2]};
}
std::string TypeOf(const bme_Mesh& mesh, unsigned cls) {
    return std::string(mesh.GetElementData().GetClass(cls)->GetElemType().c_str());
}
// The corners of an element as coordinates.
std::vector<std::vector<float>> Corners(const bme_Mesh& mesh, unsigned element, unsigned count) {
    std::vector<std::vector<float>> out;
    const int* row = mesh.GetElementData().GetElemConnectivity(element);
    for (unsigned k = 0; k < count; ++k) out.push_back(Coords(mesh, static_cast<unsigned>(row[k])));
    return out;
}
gdy_CompositeHit* Hit(int recordKind, gdy_CompHitType code, std::initializer_list<int> ids) {
    auto* hit = new gdy_BitVecCompHit(static_cast<gdy_HitRecType>(recordKind), code, gdy_SURF_NONE, 1u);
    for (int id : ids) hit->AddHit(id);
    return hit;
}

TEST_F(MeshBuilderTest, SecondOrderFaceGivesLinearShellsOnItsCorners) {
    msh_test::ShellMesh s = Top(true);
    const msh_Mesh& src = *s.mesh;
    msh_MeshBuilder builder;
    std::unique_ptr<msh_Mesh2D> out(builder.BuildBoundaryMesh1stOrder(src, s.faces[0], nullptr));
    ASSERT_TRUE(out);
    ASSERT_EQ(out->GetElementData().GetNumClasses(), 1u);
    EXPECT_EQ(TypeOf(*out, 0), "S4R");
    EXPECT_EQ(out->GetElementData().GetClass(0)->NumNodesPerElem(), 4u);
    EXPECT_EQ(out->GetNumElems(), 4u);
    EXPECT_EQ(out->GetNumNodes(), 9u);
    for (unsigned mid : s.mids) EXPECT_EQ(builder.NodeMap()[mid], -2);
    std::set<std::vector<float>> midPoints;
    for (unsigned mid : s.mids) midPoints.insert(Coords(src, mid));
    for (unsigned n = 0; n < out->GetNumNodes(); ++n) EXPECT_EQ(midPoints.count(Coords(*out, n)), 0u);
    for (unsigned e = 0; e < 4; ++e) {
        EXPECT_EQ(Corners(*out, e, 4), Corners(src, e, 4));
        EXPECT_EQ(builder.ElementMap()[e], static_cast<int>(e));
    }
    EXPECT_FALSE(builder.IncompleteAssociation());
    EXPECT_FALSE(builder.PickedElements());
    // The association: one domain face of everything, the corners, the four corner chains.
    ASSERT_TRUE(out->Dfl() && out->Dvl() && out->Dcel());
    ASSERT_EQ(out->Dfl()->NumDEntities(), 1u);
    EXPECT_EQ(out->Dfl()->GetDiscreteFace(0)->GFace(), s.faces[0]);
    EXPECT_EQ(Elements(*out->Dfl()->GetDiscreteFace(0)), (std::vector<unsigned>{0, 1, 2, 3}));
    EXPECT_EQ(out->Dfl()->GetDiscreteFace(0)->NumNodes(), 9u);
    EXPECT_EQ(out->Dvl()->NumDEntities(), 4u);
    ASSERT_EQ(out->Dcel()->NumDEntities(), 4u);
    for (unsigned i = 0; i < 4; ++i) {
        const msh_DiscreteCoedge* c = out->Dcel()->GetDiscreteCoedge(i);
        const msh_DiscreteCoedge* was = src.Dcel()->GetDiscreteCoedge(c->GCoedge());
        ASSERT_TRUE(was);
        ASSERT_EQ(c->NumNodes(), 3u);
        ASSERT_EQ(c->NumElements(), 2u);
        EXPECT_TRUE(c->IsBoundary());
        for (unsigned k = 0; k < 3; ++k) EXPECT_EQ(Coords(*out, c->NodesIndices()[k]), Coords(src, was->NodesIndices()[k]));
        for (unsigned k = 0; k < 2; ++k) {
            EXPECT_EQ(c->ElementsIndices()[k], was->ElementsIndices()[k]);
            EXPECT_EQ(c->EdgeCodes()[k], was->EdgeCodes()[k]);
        }
    }
}

// Two quadrilaterals and four triangles listed by the discrete face in mixed order: the
// quadrilaterals come first in record order, then the triangles.
TEST_F(MeshBuilderTest, QuadrilateralsAreNumberedBeforeTriangles) {
    auto* nodes = new msh_NodeData(9, 2.0);
    for (int j = 0; j <= 2; ++j)
        for (int i = 0; i <= 2; ++i) nodes->Append(float(5 * i), float(5 * j), 10.0f, ON_FACE);
    const int tris[] = {1, 2, 5, 1, 5, 4, 3, 4, 7, 3, 7, 6};
    const int quads[] = {0, 1, 4, 3, 4, 5, 8, 7};
    bme_ElementClass* classes[2] = {bme_ElementClass::ConstructObject(4, "S3", tris),
                                    bme_ElementClass::ConstructObject(2, "S4R", quads)};
    const gsl_Matrix move = gsl_Matrix::Translation(gsl_Vector(1, 2, 3));
    msh_Mesh2D src(7u, nodes, new bme_ElementData(2u, classes), &move, 2);
    const gml_FaceGI* top = vtp_fixtures::FaceContaining(*m_Block, gsl_Point(5, 5, 10));
    const unsigned order[] = {0, 4, 1, 5, 2, 3};
    const unsigned faceNodes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    auto* dfl = new msh_DiscreteFaceArray(1);
    dfl->Append(new msh_DiscreteFace(top, 9, 6, faceNodes, order));
    src.SetDfl(dfl);

    msh_MeshBuilder builder;
    std::unique_ptr<msh_Mesh2D> out(builder.BuildBoundaryMesh1stOrder(src, top, nullptr));
    ASSERT_TRUE(out);
    ASSERT_EQ(out->GetElementData().GetNumClasses(), 2u);
    EXPECT_EQ(TypeOf(*out, 0), "S4R");
    EXPECT_EQ(TypeOf(*out, 1), "S3");
    EXPECT_EQ(out->GetElementData().GetClass(0)->GetNumElems(), 2u);
    EXPECT_EQ(out->GetElementData().GetClass(1)->GetNumElems(), 4u);
    const int expected[] = {2, 3, 4, 5, 0, 1};  // source element -> new element
    for (unsigned e = 0; e < 6; ++e) {
        EXPECT_EQ(builder.ElementMap()[e], expected[e]) << e;
        const unsigned corners = e < 4 ? 3u : 4u;
        EXPECT_EQ(Corners(*out, static_cast<unsigned>(expected[e]), corners), Corners(src, e, corners));
    }
    // The new mesh keeps the mesh number and the transformation; it lies in space.
    EXPECT_EQ(out->Tag(), 7u);
    ASSERT_TRUE(out->Transform());
    ASSERT_NE(move.Get(1, 3), 0.0);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(out->Transform()->Get(r, c), move.Get(r, c));
    EXPECT_EQ(out->SpaceDim(), 3);
    // The source mesh has no discrete coedges: the face's coedges could not be carried.
    EXPECT_TRUE(builder.IncompleteAssociation());
    EXPECT_EQ(out->Dcel()->NumDEntities(), 0u);
}

// The discrete vertex of corner (0, 0) holds a node of its own that no element uses: it is placed
// on the end node of an ordered discrete coedge starting (or else ending) at that vertex.
TEST_F(MeshBuilderTest, VertexWithoutACarriedNodeTakesACoedgesEndNode) {
    struct Case {
        const char* name;
        bool starting, ending;  // which of the two coedges at the vertex stay ordered
    };
    for (const Case& c : {Case{"starting coedge", true, false}, Case{"ending coedge", false, true},
                          Case{"neither", false, false}}) {
        SCOPED_TRACE(c.name);
        msh_test::ShellMesh s = Top();
        msh_Mesh& src = *s.mesh;
        const gml_VertexGI* vertex = vtp_fixtures::VertexAt(*m_Block, gsl_Point(0, 0, 10));
        msh_DiscreteVertex* dv = src.Dvl()->GetDiscreteVertex(vertex);
        ASSERT_TRUE(dv);
        auto& nodes = static_cast<msh_NodeData&>(src.GetNodeDataToModify());
        const unsigned loose = nodes.Append(0.0f, 0.0f, 10.0f, ON_VERTEX);
        dv->SetNodeIndex(loose);
        for (unsigned i = 0; i < src.Dcel()->NumDEntities(); ++i) {
            msh_DiscreteCoedge* dc = src.Dcel()->GetDiscreteCoedge(i);
            if (*dc->GCoedge()->StartVertex() == *vertex && !c.starting) dc->SetOrderState(true, false);
            if (*dc->GCoedge()->EndVertex() == *vertex && !c.ending) dc->SetOrderState(true, false);
        }
        msh_MeshBuilder builder;
        std::unique_ptr<msh_Mesh2D> out(builder.BuildBoundaryMesh1stOrder(src, s.faces[0], nullptr));
        ASSERT_TRUE(out);
        EXPECT_EQ(builder.NodeMap()[loose], -1);
        const msh_DiscreteVertex* moved = out->Dvl()->GetDiscreteVertex(vertex);
        if (c.starting || c.ending) {
            ASSERT_TRUE(moved);
            EXPECT_EQ(static_cast<int>(moved->NodeIndex()), builder.NodeMap()[s.Node(0, 0, 0)]);
        } else {
            EXPECT_EQ(moved, nullptr);
        }
        EXPECT_EQ(out->Dvl()->NumDEntities(), c.starting || c.ending ? 4u : 3u);
        // An unordered coedge is not carried and leaves the association incomplete.
        EXPECT_EQ(out->Dcel()->NumDEntities(), 2u + (c.starting ? 1u : 0u) + (c.ending ? 1u : 0u));
        EXPECT_EQ(builder.IncompleteAssociation(), !(c.starting && c.ending));
    }
}

TEST_F(MeshBuilderTest, SolidFaceMeshIsTakenFromTheCellsBoundaryFace) {
    auto solid = msh_test::Solid(*m_Block, 2, msh_fixtures::HexGrid(*m_Block, 2), false);
    const gml_FaceGI* side = vtp_fixtures::FaceContaining(*m_Block, gsl_Point(0, 5, 5));
    msh_MeshBuilder builder;
    std::unique_ptr<msh_Mesh2D> out(builder.BuildBoundaryMesh1stOrder(*solid, side, m_Block->GetCell(1)));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->GetNumElems(), 4u);
    EXPECT_EQ(out->GetNumNodes(), 9u);
    for (unsigned n = 0; n < out->GetNumNodes(); ++n) EXPECT_EQ(Coords(*out, n)[0], 0.0f);
    EXPECT_EQ(out->Dvl()->NumDEntities(), 4u);
    EXPECT_EQ(out->Dcel()->NumDEntities(), 4u);
    for (unsigned i = 0; i < out->Dcel()->NumDEntities(); ++i)
        for (unsigned e : Elements(*out->Dcel()->GetDiscreteCoedge(i))) EXPECT_LT(e, 4u);
}

// One hexahedron with two of its faces picked (bottom and front, sharing an edge): two shells, the
// element map keeps the first.
TEST_F(MeshBuilderTest, PickedFacesOfASolidElement) {
    auto solid = msh_test::Solid(*m_Block, 2, msh_fixtures::HexGrid(*m_Block, 2), false);
    gdy_CompositeHitSet picks;
    picks.AddHit(Hit(gdy_HITREC_MESH, gdy_COMPHIT_ELEMENT_FACES, {0 * 8 + 0, 0 * 8 + 2}));
    msh_MeshBuilder builder;
    std::unique_ptr<msh_Mesh2D> out(builder.BuildMesh2DFirstOrder(nullptr, nullptr, *solid, &picks));
    ASSERT_TRUE(out);
    EXPECT_TRUE(builder.PickedElements());
    EXPECT_EQ(out->GetNumElems(), 2u);
    EXPECT_EQ(out->GetNumNodes(), 6u);
    EXPECT_EQ(builder.ElementMap()[0], 0);
    for (unsigned e = 1; e < solid->GetNumElems(); ++e) EXPECT_EQ(builder.ElementMap()[e], -1);
    // The whole-mesh sweep places the one block corner that was carried.
    ASSERT_TRUE(out->Dvl());
    ASSERT_EQ(out->Dvl()->NumDEntities(), 1u);
    EXPECT_EQ(Coords(*out, out->Dvl()->GetDiscreteVertex(0u)->NodeIndex()), (std::vector<float>{0, 0, 0}));
    EXPECT_EQ(out->Dfl(), nullptr);  // no block face was carried whole
}

class MeshBuilderPickTest : public MeshBuilderTest {
protected:
    void SetUp() override {
        MeshBuilderTest::SetUp();
        m_Model = m_Block.get();
        m_Features.GetEvaluatedRep().SetGeom(1, new brp_EvaluatedGeom(1, m_Block.release()));
        m_Part.SetFeatureList(&m_Features);
    }
    msh_test::ShellMesh TwoFaces() { return msh_test::Shell(*m_Model, {msh_test::TopFace(), msh_test::FrontFace()}, 2); }

    ftr_FeatureList m_Features;
    ftr_PrimaryObject m_Part;
    const gml_GeometricModel* m_Model = nullptr;
};

TEST_F(MeshBuilderPickTest, PickOfGeometricFacesCarriesOnlyThem) {
    msh_test::ShellMesh s = TwoFaces();
    gdy_CompositeHitSet picks;
    picks.AddHit(Hit(gdy_HITREC_GEOMETRY, gdy_COMPHIT_FACES, {s.faces[0]->GetGCIndex()}));
    msh_MeshBuilder builder;
    std::unique_ptr<msh_Mesh2D> out(builder.BuildMesh2DFirstOrder(&m_Part, nullptr, *s.mesh, &picks));
    ASSERT_TRUE(out);
    EXPECT_FALSE(builder.PickedElements());
    EXPECT_FALSE(builder.IncompleteAssociation());
    EXPECT_EQ(out->GetNumElems(), 4u);
    EXPECT_EQ(out->GetNumNodes(), 9u);
    ASSERT_TRUE(out->Dfl() && out->Dvl() && out->Dcel());
    ASSERT_EQ(out->Dfl()->NumDEntities(), 1u);
    EXPECT_EQ(out->Dfl()->GetDiscreteFace(0)->GFace(), s.faces[0]);
    EXPECT_EQ(Elements(*out->Dfl()->GetDiscreteFace(0)), (std::vector<unsigned>{0, 1, 2, 3}));
    EXPECT_EQ(out->Dvl()->NumDEntities(), 4u);
    ASSERT_EQ(out->Dcel()->NumDEntities(), 4u);
    for (unsigned i = 0; i < 4; ++i) EXPECT_EQ(out->Dcel()->GetDiscreteCoedge(i)->GCoedge(), s.coedges[0][i]);

    // Picking the front face's bottom row of elements as well sweeps the rest of the source's
    // association: the front face is not carried whole, but its bottom corners are, and so is its
    // bottom chain, all of whose nodes came over; its side chains end in nodes left behind.
    picks.AddHit(Hit(gdy_HITREC_MESH, gdy_COMPHIT_ELEMENTS,
                     {static_cast<int>(s.Element(1, 0, 0)), static_cast<int>(s.Element(1, 1, 0))}));
    out.reset(builder.BuildMesh2DFirstOrder(&m_Part, nullptr, *s.mesh, &picks));
    ASSERT_TRUE(out);
    EXPECT_TRUE(builder.PickedElements());
    EXPECT_EQ(out->GetNumElems(), 6u);
    EXPECT_EQ(builder.ElementMap()[s.Element(1, 0, 0)], 0);  // picked elements come first
    EXPECT_EQ(builder.ElementMap()[s.Element(1, 1, 0)], 1);
    EXPECT_EQ(builder.ElementMap()[s.Element(0, 0, 0)], 2);
    EXPECT_EQ(out->Dfl()->NumDEntities(), 1u);
    EXPECT_EQ(out->Dvl()->NumDEntities(), 6u);
    ASSERT_EQ(out->Dcel()->NumDEntities(), 5u);
    const msh_DiscreteCoedge* bottom = out->Dcel()->GetDiscreteCoedge(4u);
    const msh_DiscreteCoedge* was = s.mesh->Dcel()->GetDiscreteCoedge(s.coedges[1][0]);
    EXPECT_EQ(bottom->GCoedge(), s.coedges[1][0]);
    EXPECT_TRUE(bottom->IsBoundary());
    EXPECT_EQ(Elements(*bottom), (std::vector<unsigned>{0, 1}));
    ASSERT_EQ(bottom->NumNodes(), 3u);
    for (unsigned k = 0; k < 3; ++k) EXPECT_EQ(Coords(*out, bottom->NodesIndices()[k]), Coords(*s.mesh, was->NodesIndices()[k]));
    EXPECT_EQ(std::vector<signed char>(bottom->EdgeCodes(), bottom->EdgeCodes() + 2),
              std::vector<signed char>(was->EdgeCodes(), was->EdgeCodes() + 2));
}

TEST_F(MeshBuilderPickTest, NothingToBuildGivesNoMesh) {
    msh_test::ShellMesh s = TwoFaces();
    msh_MeshBuilder builder;
    gdy_CompositeHitSet empty, frontOnly, meshOnlyNodes;
    frontOnly.AddHit(Hit(gdy_HITREC_GEOMETRY, gdy_COMPHIT_FACES, {s.faces[1]->GetGCIndex()}));
    meshOnlyNodes.AddHit(Hit(gdy_HITREC_MESH, gdy_COMPHIT_NODES, {0, 1, 2}));
    EXPECT_EQ(builder.BuildMesh2DFirstOrder(&m_Part, nullptr, *s.mesh, nullptr), nullptr);
    EXPECT_EQ(builder.BuildMesh2DFirstOrder(&m_Part, nullptr, *s.mesh, &empty), nullptr);
    EXPECT_EQ(builder.BuildMesh2DFirstOrder(nullptr, nullptr, *s.mesh, &frontOnly), nullptr);
    EXPECT_EQ(builder.BuildMesh2DFirstOrder(&m_Part, nullptr, *s.mesh, &meshOnlyNodes), nullptr);
    EXPECT_EQ(builder.BuildBoundaryMesh1stOrder(*s.mesh, nullptr, nullptr), nullptr);
    const gml_FaceGI* unmeshed = nullptr;
    for (int f = 1; f <= 6 && !unmeshed; ++f)
        if (m_Model->GetFace(f) != s.faces[0] && m_Model->GetFace(f) != s.faces[1]) unmeshed = m_Model->GetFace(f);
    EXPECT_EQ(builder.BuildBoundaryMesh1stOrder(*s.mesh, unmeshed, nullptr), nullptr);

    // A found discrete face without element entries and nothing else picked: no record at all.
    msh_DiscreteFace* front = s.mesh->Dfl()->GetDiscreteFace(1);
    const std::vector<unsigned> kept = Nodes(*front);
    front->ClearIndices();
    front->SetNodesIndices(static_cast<unsigned>(kept.size()), msh_CopyIndices(kept.data(), static_cast<unsigned>(kept.size())));
    EXPECT_EQ(builder.BuildMesh2DFirstOrder(&m_Part, nullptr, *s.mesh, &frontOnly), nullptr);
    EXPECT_EQ(builder.BuildBoundaryMesh1stOrder(*s.mesh, s.faces[1], nullptr), nullptr);

    s.mesh->SetDfl(nullptr);
    EXPECT_EQ(builder.BuildBoundaryMesh1stOrder(*s.mesh, s.faces[0], nullptr), nullptr);
    EXPECT_FALSE(builder.PickedElements());
}

}  // namespace

}  // namespace CAE_TEST_FILE
