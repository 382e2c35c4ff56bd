/*
 * Checks what a mesh answers about the cells, faces, coedges and vertices of the geometric model
 * it lies on: their discrete entities, elements, element faces and nodes. The MshQueries tests
 * share a fixture with one hexahedron in each cell of a partitioned block, and some replace or add
 * arrays on that mesh before asking. The MshCut tests build their own model and mesh, supply the
 * discrete entity of one side of a slit and let the mesh make the other side's. In both,
 * msh_initialize and vtp_fixtures::Start run before a model is built.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "aci/impl/aci_Handles.h"
#include "app/bme/bme_ElementClass.h"
#include "app/bme/bme_ElementData.h"
#include "app/omu/omu_Varray.h"
#include "app/uti/uti_CoordCont3D.h"
#include "cae/impl/CAE_Module.h"
#include "fixtures/msh_grid_meshes.h"
#include "fixtures/vtp_models.h"
#include "gme/impl/gme_ReinforcementData.h"
#include "gml/impl/gml_CellGI.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GCBitVect.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"
#include "msh/impl/msh_DiscreteCell.h"
#include "msh/impl/msh_DiscreteCellArray.h"
#include "msh/impl/msh_DiscreteCoedge.h"
#include "msh/impl/msh_DiscreteCoedgeArray.h"
#include "msh/impl/msh_DiscreteFace.h"
#include "msh/impl/msh_DiscreteFaceArray.h"
#include "msh/impl/msh_DiscreteVertex.h"
#include "msh/impl/msh_DiscreteVertexArray.h"
#include "msh/impl/msh_Interface.h"
#include "msh/impl/msh_InterfaceList.h"
#include "msh/impl/msh_Mesh.h"
#include "msh/impl/msh_Reinforcement.h"
#include "msh_test_support.h"

// Declared here: the kernel fixtures' header brings kernel names that clash with the model's.
class BODY;
namespace kernel_fixtures {
BODY* make_partitioned_block();
BODY* make_block_with_inner_face();
}

namespace CAE_TEST_FILE {

namespace {

using U = std::vector<unsigned>;

// Walks First and Next until a negative index ends the list, so an empty list gives an empty
// vector. The tests compare the result with literals written in ascending order.
U Entries(const bme_FEMList& list) {
    U out;
    for (int i = list.First(); i >= 0; i = list.Next(i)) out.push_back(static_cast<unsigned>(i));
    return out;
}

// The face code of the hexahedron's face on the plane x.
int FaceCodeOnX(const msh_Mesh& mesh, unsigned element, float x) {
    // The row holds node indices. The positions looked up for a face code index into this row, not
    // into the mesh's nodes.
    const int* row = mesh.GetElementData().GetElemConnectivity(element);
    for (int code = 1; code <= 6; ++code) {
        int pos[8];
        const int n = msh_ElementFaceNodePositions(8, code, pos);
        // A code without nodes must start as a mismatch: the loop below would not run for it and
        // so could not clear the flag.
        bool on = n > 0;
        for (int p = 0; p < n && on; ++p) {
            float c[3];
            mesh.GetNodeData().GetNodalCoord(static_cast<unsigned>(row[pos[p]]), c);
            on = std::fabs(c[0] - x) < 1e-6f;
        }
        if (on) return code;
    }
    // Codes start at 1, which leaves 0 free to mean that no face lies on the plane. The fixture
    // asserts on this before it uses the codes.
    return 0;
}

// Two hexahedra over the block partitioned at x = 4, one per cell, each with a boundary discrete
// face on the shared face x = 4 and a discrete cell.
class MshQueries : public ::testing::Test {
protected:
    void SetUp() override {
        msh_initialize(m_Counter);
        vtp_fixtures::Start();
        m_Model = vtp_fixtures::ModelOf(CaxBody(kernel_fixtures::make_partitioned_block()));
        ASSERT_TRUE(m_Model);
        m_Shared = vtp_fixtures::FaceContaining(*m_Model, gsl_Point(4, 5, 5));
        ASSERT_NE(m_Shared, nullptr);
        ASSERT_TRUE(m_Shared->PtrFrontCell() && m_Shared->PtrBackCell());
        for (int i = 1; i <= 2; ++i) {
            // Cell numbers do not tell which side of x = 4 a cell is on, so the point (2, 5, 5)
            // decides. If both cells gave the same answer, one pointer would stay null and the
            // assertion after the loop would stop the test.
            const gml_CellGI* c = m_Model->GetCell(i);
            const gsl_Point left(2, 5, 5);
            (c->PointContainment(&left) == 0 ? m_Left : m_Right) = c;
        }
        ASSERT_TRUE(m_Left && m_Right);

        m_Mesh = msh_test::TwoHexes();

        // Face codes of the two hexahedra on x = 4.
        m_LeftCode = FaceCodeOnX(*m_Mesh, 0, 4.0f);
        m_RightCode = FaceCodeOnX(*m_Mesh, 1, 4.0f);
        ASSERT_GT(m_LeftCode, 0);
        ASSERT_GT(m_RightCode, 0);
        // Nodes 1, 4, 7 and 10 are the four on x = 4 that both hexahedra use. Element 0 is the
        // left hexahedron and element 1 the right one.
        U shared = {1, 4, 7, 10}, e0 = {0}, e1 = {1}, all = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
        signed char c0 = static_cast<signed char>(m_LeftCode), c1 = static_cast<signed char>(m_RightCode);
        auto* faces = new msh_DiscreteFaceArray();
        // The order matters: the tests take index 0 as the left cell's face and index 1 as the
        // right cell's. Both name the same geometric face and the same nodes, and differ in cell,
        // element and face code.
        faces->Append(new msh_DiscreteFace(m_Shared, m_Left, 4, 1, shared.data(), e0.data(), &c0));
        faces->Append(new msh_DiscreteFace(m_Shared, m_Right, 4, 1, shared.data(), e1.data(), &c1));
        m_Mesh->SetDfl(faces);
        auto* cells = new msh_DiscreteCellArray();
        for (const auto& [cell, element] : {std::pair{m_Left, 0u}, std::pair{m_Right, 1u}}) {
            auto* dc = new msh_DiscreteCell();
            U n = all, e = {element};
            // The vectors n and e end with each pass of the loop, so the discrete cell is given
            // separate copies of the indices.
            dc->SetIndices(12, 1, msh_CopyIndices(n.data(), 12), msh_CopyIndices(e.data(), 1));
            dc->SetGCell(cell);
            cells->Append(dc);
        }
        m_Mesh->SetDcl(cells);
        auto* vertices = new msh_DiscreteVertexArray();
        // Node 0 sits on this corner. No other vertex gets a discrete vertex, so the opposite
        // corner can serve as the unmeshed case.
        vertices->Append(new msh_DiscreteVertex(0, VertexAt(0, 0, 0)));
        m_Mesh->SetDvl(vertices);
    }
    // GoogleTest also runs this after a failed assertion in SetUp, so the counter given to
    // msh_initialize is handed back in that case too.
    void TearDown() override { msh_finalize(m_Counter); }

    const gml_VertexGI* VertexAt(double x, double y, double z) const {
        return vtp_fixtures::VertexAt(*m_Model, gsl_Point(x, y, z));
    }

    int m_Counter = 0;
    std::unique_ptr<gml_GeometricModel> m_Model;
    const gml_FaceGI* m_Shared = nullptr;
    const gml_CellGI* m_Left = nullptr;
    const gml_CellGI* m_Right = nullptr;
    int m_LeftCode = 0, m_RightCode = 0;
    // Declared after m_Model so that it is destroyed first: its discrete entities refer to
    // components of that model.
    std::unique_ptr<msh_Mesh> m_Mesh;
};

// The flag chooses between boundary and domain entities. The fixture's vertex and faces are found
// as boundary ones and its cells as domain ones; asking for the vertex or the face with the flag
// false gives null, not the boundary entity.
TEST_F(MshQueries, DiscreteEntitiesOfComponents) {
    const gml_VertexGI* corner = VertexAt(0, 0, 0);
    ASSERT_NE(corner, nullptr);
    EXPECT_EQ(m_Mesh->GetDiscreteEntity(corner, false), nullptr);  // a vertex only as boundary
    EXPECT_EQ(m_Mesh->GetDiscreteEntity(corner, true), m_Mesh->Dvl()->GetDiscreteVertex(0u));
    EXPECT_TRUE(m_Mesh->IsMeshed(corner));
    EXPECT_FALSE(m_Mesh->IsMeshed(corner, false));
    EXPECT_FALSE(m_Mesh->IsMeshed(VertexAt(10, 10, 10)));
    // Two discrete faces lie on the shared face, and the lookup by face alone returns the first in
    // the array. FindDiscreteFace also takes the cell, and so can reach the second.
    EXPECT_EQ(m_Mesh->GetDiscreteEntity(m_Shared, true), m_Mesh->Dfl()->GetDiscreteFace(0u));
    EXPECT_EQ(m_Mesh->GetDiscreteEntity(m_Shared, false), nullptr);
    EXPECT_EQ(m_Mesh->GetDiscreteEntity(m_Right, false), m_Mesh->Dcl()->GetDiscreteCell(1u));
    EXPECT_EQ(m_Mesh->GetDiscreteEntity(m_Model->GetCoedge(1), true), nullptr);  // no coedge array
    EXPECT_FALSE(m_Mesh->IsMeshed(m_Model->GetCoedge(1)));
    EXPECT_EQ(m_Mesh->FindDiscreteFace(m_Shared, m_Right), m_Mesh->Dfl()->GetDiscreteFace(1u));
    // A null cell is not a wildcard: it matches neither of the two faces.
    EXPECT_EQ(m_Mesh->FindDiscreteFace(m_Shared, nullptr), nullptr);
    // By side: 106 the front cell's face, 107 the back cell's, anything else nothing.
    const msh_DiscreteFace* front = m_Mesh->GetDiscreteFaceFromFace(m_Shared, 106);
    const msh_DiscreteFace* back = m_Mesh->GetDiscreteFaceFromFace(m_Shared, 107);
    ASSERT_TRUE(front && back);
    EXPECT_EQ(front->GCell(), m_Shared->PtrFrontCell());
    EXPECT_EQ(back->GCell(), m_Shared->PtrBackCell());
    // GetGCElemFaces takes 116 as both sides together, but this call returns a single discrete
    // face, so the same value yields null here.
    EXPECT_EQ(m_Mesh->GetDiscreteFaceFromFace(m_Shared, 116), nullptr);
    EXPECT_EQ(m_Mesh->GetDiscreteFaceFromFace(nullptr, 106), nullptr);
}

TEST_F(MshQueries, ElementFacesBySideAndTheirUnion) {
    const bme_FEMFaceList one = m_Mesh->GetGCElemFaces(m_Shared, 106);
    const bme_FEMFaceList other = m_Mesh->GetGCElemFaces(m_Shared, 107);
    const bme_FEMFaceList both = m_Mesh->GetGCElemFaces(m_Shared, 116);
    ASSERT_EQ(one.Count(), 1u);
    ASSERT_EQ(other.Count(), 1u);
    EXPECT_NE(Entries(one), Entries(other));
    bme_FEMFaceList joined = one;
    joined |= other;
    EXPECT_TRUE(joined == both);
    // An entry packs element and face code as element * 8 + code - 1. Code 3 on element 1, for
    // example, gives 8 + 2 = 10. Codes 1 to 6 keep element 0 within 0 to 5 and element 1 within 8
    // to 13, so the left entry comes first whatever the two codes are.
    const U expected = {0 * 8 + static_cast<unsigned>(m_LeftCode - 1), 1 * 8 + static_cast<unsigned>(m_RightCode - 1)};
    EXPECT_EQ(Entries(both), expected);
    EXPECT_EQ(Entries(m_Mesh->GetGCElements(m_Shared)), U({0, 1}));
    // A cell or a vertex: face 1 stands for the element.
    EXPECT_EQ(Entries(m_Mesh->GetGCElemFaces(m_Right, 116)), U({8}));
    EXPECT_EQ(Entries(m_Mesh->GetGCElements(m_Left)), U({0}));
    // Both discrete faces list the same four nodes, and the result is a set, so the count is 4 and
    // not 8.
    EXPECT_EQ(m_Mesh->GetGCNodes(m_Shared).Count(), 4u);
    EXPECT_EQ(Entries(m_Mesh->GetGCNodes(VertexAt(0, 0, 0))), U({0}));
    EXPECT_TRUE(m_Mesh->GetGCElemEdges(m_Model->GetCoedge(1), true).IsEmpty());
}

TEST_F(MshQueries, ElementsOfSetsCountsAndReinforcements) {
    // The right cell loses its discrete cell; its preview face still answers for it.
    auto* cells = new msh_DiscreteCellArray();
    // The copy is made before SetDcl puts the new array in place of the one it is read from.
    cells->Append(new msh_DiscreteCell(*m_Mesh->Dcl()->GetDiscreteCell(0u)));
    m_Mesh->SetDcl(cells);
    msh_DiscreteFace* rightFace = m_Mesh->Dfl()->GetDiscreteFace(1u);
    gml_GCBitVect set;
    set.Add(m_Right);
    // The right cell's discrete face exists but is not yet a preview, so it does not answer for
    // the cell.
    EXPECT_TRUE(m_Mesh->GetElements(set, 0).IsEmpty());
    rightFace->SetPreview(true);
    EXPECT_EQ(Entries(m_Mesh->GetElements(set, 0)), U({1}));
    set.Add(m_Left);
    EXPECT_EQ(Entries(m_Mesh->GetElements(set, 0)), U({0, 1}));
    EXPECT_TRUE(m_Mesh->GetElements(gml_GCBitVect(), 0).IsEmpty());

    // Regions: cells, domain faces and domain coedges; boundary faces count as none.
    EXPECT_EQ(m_Mesh->GetNumMeshedRegions(false), 1u);
    const unsigned elements[1] = {1};
    auto* data = new gme_ReinforcementData(2u);
    // The second argument is the key that later lookups use: 6 for the one on the right cell, 8
    // for the one on the shared face. Both hold element 1.
    data->AppendReinforcement(new msh_Reinforcement(m_Right, 6, 1, elements));
    data->AppendReinforcement(new msh_Reinforcement(m_Shared, 8, 1, elements));
    m_Mesh->SetReinforcements(data);
    // One discrete cell and two reinforcements make 3.
    EXPECT_EQ(m_Mesh->GetNumMeshedRegions(true), 3u);
    // Key 0 matches a reinforcement whatever its key, so the one stored with 8 is found. Key 6
    // below finds nothing on this face, because the only reinforcement with that key is on the
    // right cell.
    EXPECT_EQ(m_Mesh->FindReinforcement(m_Shared, 0), data->GetReinforcement(1));
    EXPECT_EQ(m_Mesh->FindReinforcement(m_Shared, 6), nullptr);
    EXPECT_EQ(m_Mesh->FindReinforcement(m_Right, 6), data->GetReinforcement(0));
    // A non-zero key: the elements of that reinforcement on members of the set.
    EXPECT_EQ(Entries(m_Mesh->GetElements(set, 6)), U({1}));
    // The reinforcement with key 8 is on the shared face, which is not in the set. That its
    // element 1 lies in the right cell makes no difference.
    EXPECT_TRUE(m_Mesh->GetElements(set, 8).IsEmpty());
}

TEST_F(MshQueries, IncompatibleFacesBetweenCellsOfASet) {
    auto* list = new msh_InterfaceList(1u);
    // The pair joins the left cell's face to the right cell's, so its two faces belong to
    // different cells.
    list->AddInterface(m_Mesh->Dfl()->GetDiscreteFace(0u), m_Mesh->Dfl()->GetDiscreteFace(1u));
    m_Mesh->SetIncompatibleFaces(list);
    omu_ObjVarray<gml_GeometricComponent> both, one;
    // The array holds non-const pointers, hence the casts.
    both.append(const_cast<gml_CellGI*>(m_Left));
    both.append(const_cast<gml_CellGI*>(m_Right));
    one.append(const_cast<gml_CellGI*>(m_Left));
    msh_InterfaceList out(0u), none(0u);
    // An interface is reported when the cells of both its faces are among the given components.
    // The left cell alone covers one face of the pair, so the second call leaves its list empty.
    m_Mesh->GetIncompatibleFaces(both, out);
    m_Mesh->GetIncompatibleFaces(one, none);
    ASSERT_EQ(out.NumInterfaces(), 1u);
    EXPECT_EQ(out.GetInterface(0u)->First(), m_Mesh->Dfl()->GetDiscreteFace(0u));
    EXPECT_EQ(none.NumInterfaces(), 0u);
}

TEST_F(MshQueries, ChainsOfCoedges) {
    // A coedge along y at x = 0, z = 0 and a chain of nodes on it.
    const gml_CoedgeGI* coedge = vtp_fixtures::CoedgeFromTo(*m_Model, gsl_Point(0, 0, 0), gsl_Point(0, 10, 0));
    if (!coedge) coedge = vtp_fixtures::CoedgeFromTo(*m_Model, gsl_Point(0, 10, 0), gsl_Point(0, 0, 0));
    ASSERT_NE(coedge, nullptr);
    gsl_Point range;
    coedge->ParameterRange(range);
    // The two ends of the range arrive as X and Y of a point. Sorting them makes the tenths below
    // count from the lower end.
    const double low = std::min(range.X(), range.Y()), high = std::max(range.X(), range.Y());
    gsl_Point nearLow, nearHigh;
    coedge->EvaluatePosition(nearLow, low + 0.1 * (high - low));
    coedge->EvaluatePosition(nearHigh, low + 0.9 * (high - low));
    auto& nodes = m_Mesh->GetNodeDataToModify();
    const unsigned a = nodes.AppendNode(static_cast<float>(nearLow.X()), static_cast<float>(nearLow.Y()),
                                        static_cast<float>(nearLow.Z()));
    const unsigned b = nodes.AppendNode(static_cast<float>(nearHigh.X()), static_cast<float>(nearHigh.Y()),
                                        static_cast<float>(nearHigh.Z()));
    const unsigned increasing[3] = {0, a, 3};
    const unsigned decreasing[3] = {3, b, 0};
    EXPECT_TRUE(m_Mesh->AreNodesInIncreasingParam(coedge, increasing, 3));
    EXPECT_FALSE(m_Mesh->AreNodesInIncreasingParam(coedge, decreasing, 3));
    // With a count of 2 only nodes 3 and b are looked at. The expected answer is true although the
    // full chain of three is judged decreasing, so a chain this short is not rejected.
    EXPECT_TRUE(m_Mesh->AreNodesInIncreasingParam(coedge, decreasing, 2));

    // Its discrete coedge and one of its partner: both found from either coedge of the edge.
    const gml_CoedgeGI* partner = coedge->NextOnEdge();
    ASSERT_TRUE(partner && partner != coedge);
    auto* chains = new msh_DiscreteCoedgeArray();
    // The chains run in opposite directions and have different middle nodes, so the union checked
    // below shows whether both were read.
    U n1 = {0, a, 3}, n2 = {3, b, 0}, e = {0, 0};
    chains->Append(new msh_DiscreteCoedge(coedge, 3, 2, n1.data(), e.data(), true));
    chains->Append(new msh_DiscreteCoedge(partner, 3, 2, n2.data(), e.data(), true));
    m_Mesh->SetDcel(chains);
    // Nodes a and b were appended after the mesh's nodes 0 to 11, in that order, so they come last
    // in the ascending list.
    EXPECT_EQ(Entries(m_Mesh->GetGCNodes(partner)), U({0, 3, a, b}));
    EXPECT_TRUE(m_Mesh->IsMeshed(coedge));
    EXPECT_EQ(m_Mesh->GetNumMeshedRegions(false), 4u);  // two cells, two domain coedges
    // The shortest chain segment: node 0 to the node at a tenth of the edge.
    EXPECT_NEAR(m_Mesh->GetShortestElemEdgeOnBndrEdges(), 1.0, 1e-5);
}

// A ring of four quadrilaterals around the cylindrical sheet closed by a seam: the nodes on the
// seam are shared by the quadrilaterals on both sides of it, so the seam is a slit in one face.
TEST(MshCut, ASlitCoedgeGetsThePartnerChainAndSplitsItsSides) {
    int counter = 0;
    msh_initialize(counter);
    vtp_fixtures::Start();
    auto model = vtp_fixtures::ModelOf(vtp_fixtures::SeamedSheetBody());
    ASSERT_TRUE(model);
    const gml_CoedgeGI* seam = nullptr;
    for (int i = 1; i <= model->GetComps(COEDGE_TYPE).length() && !seam; ++i) {
        const gml_CoedgeGI* c = model->GetCoedge(i);
        const gml_CoedgeGI* next = c->NextOnEdge();
        // On a seam, the next coedge on the edge is a different one that bounds the same face. On
        // an ordinary edge between two faces, the faces would differ.
        if (next && next != c && next->GetFacePtr() == c->GetFacePtr()) seam = c;
    }
    ASSERT_NE(seam, nullptr);
    const gml_CoedgeGI* partner = seam->NextOnEdge();
    const gml_FaceGI* face = seam->GetFacePtr();
    double u0, u1, v0, v1;
    face->SurfParamRange(u0, u1, v0, v1);
    const bool aroundU = face->HasUSeam();
    // Node (k, j): k = 0 .. 3 around, j = 0 .. 1 along; the ring closes on k = 0.
    std::vector<float> xyz;
    for (int j = 0; j < 2; ++j)
        for (int k = 0; k < 4; ++k) {
            // Dividing by 4 puts k = 0 to 3 at quarters of the turn. A node at k = 4 would fall on
            // the seam again, so none is made.
            const double a = aroundU ? u0 + k * (u1 - u0) / 4 : v0 + k * (v1 - v0) / 4;
            const double b = aroundU ? (j ? v1 : v0) : (j ? u1 : u0);
            gsl_Point p;
            face->EvaluatePositionAtUV(p, aroundU ? a : b, aroundU ? b : a);
            xyz.insert(xyz.end(), {static_cast<float>(p.X()), static_cast<float>(p.Y()), static_cast<float>(p.Z())});
        }
    // Taking k modulo 4 closes the ring: node(4, 0) is 0 and node(4, 1) is 4.
    auto node = [](int k, int j) { return (k % 4) + 4 * j; };
    std::vector<int> rows;
    // Quadrilateral 0 becomes nodes 0, 1, 5, 4 and quadrilateral 3 becomes 3, 0, 4, 7. Nodes 0 and
    // 4 are the seam: the fourth edge of the first, from 4 back to 0, and the second edge of the
    // last.
    for (int k = 0; k < 4; ++k)
        for (int n : {node(k, 0), node(k + 1, 0), node(k + 1, 1), node(k, 1)}) rows.push_back(n);
    uti_CoordCont3D coords(xyz.data(), static_cast<int>(xyz.size()), 3);
    bme_ElementClass* classes[1] = {bme_ElementClass::ConstructObject(4, "S4R", rows.data(), 4)};
    msh_Mesh mesh(0u, 8u, coords, 1u, classes, nullptr);

    // The seam chain from the seam coedge's start: quadrilateral 0 along its fourth edge (the
    // side at k = 0 of the quadrilaterals after the seam).
    gsl_Point start;
    seam->StartPoint(start);
    float first[3];
    mesh.GetNodeData().GetNodalCoord(0, first);
    // Node coordinates are floats and the seam's start is a double point, so they are compared
    // with a tolerance.
    const bool fromBottom = std::fabs(first[0] - start.X()) + std::fabs(first[1] - start.Y()) +
                                std::fabs(first[2] - start.Z()) < 1e-4;
    U chain = fromBottom ? U{0, 4} : U{4, 0}, element = {0};
    signed char code = 4;
    auto* coedges = new msh_DiscreteCoedgeArray();
    coedges->Append(new msh_DiscreteCoedge(seam, 2, 1, chain.data(), element.data(), &code, true));
    mesh.SetDcel(coedges);

    // Only the seam coedge has a chain so far. The call finds the element across the slit and
    // appends a chain for the partner to the array already set on the mesh, which is why the local
    // pointer sees it.
    mesh.SetDiscreteCoedgesOnCut(seam);
    ASSERT_EQ(coedges->NumDEntities(), 2u);
    const msh_DiscreteCoedge* made = coedges->GetDiscreteCoedge(1u);
    EXPECT_EQ(made->GCoedge(), partner);
    EXPECT_TRUE(made->IsBoundary());
    ASSERT_EQ(made->NumElements(), 1u);
    EXPECT_EQ(made->ElementsIndices()[0], 3u);  // the quadrilateral before the seam
    EXPECT_EQ(made->EdgeCodes()[0], 2);         // its side at k = 4, the seam
    const bool sameStart = seam->StartVertex() == partner->StartVertex();
    // A chain runs from the start of its own coedge. If the partner starts at the other vertex,
    // the expected nodes are the seam's in reverse.
    EXPECT_EQ(U(made->NodesIndices(), made->NodesIndices() + 2), sameStart ? chain : U({chain[1], chain[0]}));
    // Both coedges now have one: nothing more is made.
    mesh.SetDiscreteCoedgesOnCut(partner);
    EXPECT_EQ(coedges->NumDEntities(), 2u);

    // The two sides of the slit: disjoint, together the whole.
    const bme_FEMFaceList one = mesh.GetGCElemFaces(seam, 106);
    const bme_FEMFaceList other = mesh.GetGCElemFaces(seam, 107);
    const bme_FEMFaceList both = mesh.GetGCElemFaces(seam, 116);
    EXPECT_FALSE(one.IsEmpty());
    EXPECT_FALSE(other.IsEmpty());
    bme_FEMFaceList overlap = one;
    // A shared entry would mean that one element edge was assigned to both sides of the slit.
    overlap &= other;
    EXPECT_TRUE(overlap.IsEmpty());
    bme_FEMFaceList joined = one;
    joined |= other;
    EXPECT_TRUE(joined == both);
    EXPECT_EQ(Entries(mesh.GetGCElements(seam)), U({0, 3}));
    msh_finalize(counter);
}

TEST(MshCut, AFaceInsideOneCellGetsTheFaceOfItsOtherSide) {
    int counter = 0;
    msh_initialize(counter);
    vtp_fixtures::Start();
    auto model = vtp_fixtures::ModelOf(CaxBody(kernel_fixtures::make_block_with_inner_face()));
    ASSERT_TRUE(model);
    const gml_FaceGI* inner = vtp_fixtures::FaceContaining(*model, gsl_Point(4, 5, 5));
    ASSERT_NE(inner, nullptr);
    const gml_CellGI* cell = inner->PtrFrontCell();
    // The face lies inside one cell, so front and back are the same cell and the cell cannot tell
    // the two sides apart.
    ASSERT_TRUE(cell && cell == inner->PtrBackCell());
    std::unique_ptr<msh_Mesh> mesh = msh_test::TwoHexes();
    const int left = FaceCodeOnX(*mesh, 0, 4.0f), right = FaceCodeOnX(*mesh, 1, 4.0f);
    U shared = {1, 4, 7, 10}, e0 = {0};
    signed char c0 = static_cast<signed char>(left);
    auto* faces = new msh_DiscreteFaceArray();
    // Only the side of element 0 is supplied; the face on element 1 is left for the mesh to make.
    faces->Append(new msh_DiscreteFace(inner, cell, 4, 1, shared.data(), e0.data(), &c0));
    mesh->SetDfl(faces);

    mesh->SetDiscreteFacesOnCut(inner);
    ASSERT_EQ(faces->NumDEntities(), 2u);
    const msh_DiscreteFace* made = faces->GetDiscreteFace(1u);
    EXPECT_EQ(made->GFace(), inner);
    EXPECT_EQ(made->GCell(), cell);
    ASSERT_EQ(made->NumElements(), 1u);
    // Element 1 is the other hexahedron on nodes 1, 4, 7 and 10, and the code expected next is
    // that of its own face on x = 4.
    EXPECT_EQ(made->ElementsIndices()[0], 1u);
    EXPECT_EQ(made->ElementCodes()[0], right);
    EXPECT_EQ(U(made->NodesIndices(), made->NodesIndices() + 4), shared);
    mesh->SetDiscreteFacesOnCut(inner);  // two already: nothing added
    EXPECT_EQ(faces->NumDEntities(), 2u);

    // Both sides' elements, and the two sides apart.
    EXPECT_EQ(Entries(mesh->GetGCElements(inner)), U({0, 1}));
    const bme_FEMFaceList one = mesh->GetGCElemFaces(inner, 106);
    const bme_FEMFaceList other = mesh->GetGCElemFaces(inner, 107);
    // Which side gets 106 is left open: the test asks for one element face on each and for a union
    // equal to 116.
    EXPECT_EQ(one.Count(), 1u);
    EXPECT_EQ(other.Count(), 1u);
    bme_FEMFaceList joined = one;
    joined |= other;
    EXPECT_TRUE(joined == mesh->GetGCElemFaces(inner, 116));
    EXPECT_EQ(joined.Count(), 2u);
    msh_finalize(counter);
}

}  // namespace

}  // namespace CAE_TEST_FILE
