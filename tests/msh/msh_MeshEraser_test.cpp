// The mesh eraser: what it reports when nothing is erased or nothing remains, what goes with a
// selected cell, face or coedge, the stricter carrying of element mode, and the renumbered copy of
// the association (the source never changes).
#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/bme/bme_ElementClass.h"
#include "app/bme/bme_ElementData.h"
#include "app/bme/bme_NodeData.h"
#include "gme/impl/gme_ReinforcementData.h"
#include "gml/impl/gml_CellGI.h"
#include "msh/impl/msh_DiscreteCell.h"
#include "msh/impl/msh_DiscreteCellArray.h"
#include "msh/impl/msh_MeshEraser.h"
#include "msh/impl/msh_Reinforcement.h"
#include "msh_merge_fixtures.h"
#include "msh_shell_fixtures.h"
#include "msh_test_support.h"

namespace CAE_TEST_FILE {

using msh_test::Elements;
using msh_test::Nodes;

namespace {

class MeshEraserTest : public msh_test::BlockTest {
protected:
    msh_test::ShellMesh TwoFaces() { return msh_test::Shell(*m_Block, {msh_test::TopFace(), msh_test::FrontFace()}, 2); }
    std::unique_ptr<msh_Mesh3D> Solid() {
        return msh_test::Solid(*m_Block, 2, msh_fixtures::HexGrid(*m_Block, 2), false);
    }
    const gml_CellGI* Cell() const { return m_Block->GetCell(1); }
};

// Every index an entity, element or reinforcement lists lies inside the mesh.
void ExpectValidLists(const msh_Mesh& mesh, const msh_DiscreteEntityArray* array) {
    if (!array) return;
    for (unsigned i = 0; i < array->NumDEntities(); ++i) {
        const msh_DiscreteEntity& e = *array->DEntity(i);
        for (unsigned n : Nodes(e)) EXPECT_LT(n, mesh.GetNumNodes());
        for (unsigned x : Elements(e)) EXPECT_LT(x, mesh.GetNumElems());
    }
}
void ExpectValidMesh(const msh_Mesh& mesh) {
    ExpectValidLists(mesh, mesh.Dvl());
    ExpectValidLists(mesh, mesh.Dcel());
    ExpectValidLists(mesh, mesh.Dfl());
    ExpectValidLists(mesh, mesh.Dcl());
    const bme_ElementData& ed = mesh.GetElementData();
    for (unsigned e = 0; e < ed.GetNumElems(); ++e) {
        const bme_ElementClass* cls = ed.GetElemClass(e);
        const int* row = ed.GetElemConnectivity(e);
        for (unsigned k = 0; k < cls->NumNodesPerElem(); ++k) EXPECT_LT(row[k], static_cast<int>(mesh.GetNumNodes()));
    }
    if (const gme_ReinforcementData* r = mesh.GetReinforcements()) {
        for (unsigned i = 0; i < r->GetNumReinforcements(); ++i)
            for (unsigned k = 0; k < r->GetReinforcement(i)->GetNumElements(); ++k) {
                EXPECT_LT(r->GetReinforcement(i)->GetElementIndices()[k], mesh.GetNumElems());
            }
    }
}

std::vector<float> Coords(const bme_Mesh& mesh, unsigned node) {
    const float* p = mesh.GetNodeData().Coord(node);
    return {p[0], p[1], p[2]};
}

TEST_F(MeshEraserTest, ReportsNothingToEraseAndNothingLeft) {
    auto solid = Solid();
    const gml_GeometricComponent* cell[] = {Cell()};
    const gml_GeometricComponent* vertices[] = {m_Block->GetVertex(1), m_Block->GetVertex(2)};
    cow_List<int> all;
    for (unsigned e = 0; e < solid->GetNumElems(); ++e) all.Append(static_cast<int>(e));
    struct Case {
        const char* name;
        std::function<msh_Mesh*(msh_MeshEraser&, bool&)> erase;
        bool nothingToErase;
    };
    const std::vector<Case> cases = {
        {"the only cell", [&](msh_MeshEraser& m, bool& f) { return m.DeleteSubMesh(*solid, cell, 1, f); }, false},
        {"vertices only", [&](msh_MeshEraser& m, bool& f) { return m.DeleteSubMesh(*solid, vertices, 2, f); }, true},
        {"no component", [&](msh_MeshEraser& m, bool& f) { return m.DeleteSubMesh(*solid, nullptr, 0, f); }, true},
        {"empty element list", [&](msh_MeshEraser& m, bool& f) { return m.DeleteElements(*solid, {}, f); }, true},
        {"indices outside the mesh",
         [&](msh_MeshEraser& m, bool& f) { return m.DeleteElements(*solid, {-1, 8, 1000}, f); }, true},
        {"every element", [&](msh_MeshEraser& m, bool& f) { return m.DeleteElements(*solid, all, f); }, false},
        {"vertices and no element",
         [&](msh_MeshEraser& m, bool& f) { return m.DeleteElements(*solid, vertices, 2, {}, f); }, true},
        {"the cell and no element",
         [&](msh_MeshEraser& m, bool& f) { return m.DeleteElements(*solid, cell, 1, {}, f); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        msh_MeshEraser eraser;
        bool flag = !c.nothingToErase;
        std::unique_ptr<msh_Mesh> out(c.erase(eraser, flag));
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(flag, c.nothingToErase);
    }
    EXPECT_EQ(solid->GetNumElems(), 8u);
}

TEST_F(MeshEraserTest, ErasingAFaceDropsItsNodesAndItsSideOfTheCoedges) {
    msh_test::ShellMesh s = TwoFaces();
    const msh_Mesh& src = *s.mesh;
    const gml_GeometricComponent* front[] = {s.faces[1]};
    msh_MeshEraser eraser;
    bool flag = true;
    std::unique_ptr<msh_Mesh> out(eraser.DeleteSubMesh(src, front, 1, flag));
    ASSERT_TRUE(out);
    EXPECT_FALSE(flag);
    EXPECT_FALSE(eraser.ElementMode());
    EXPECT_EQ(out->GetNumElems(), 4u);
    EXPECT_EQ(out->GetNumNodes(), 9u);  // the front face's own six nodes went
    EXPECT_EQ(out->Tag(), src.Tag());
    ExpectValidMesh(*out);
    // The top elements keep their places and their corners.
    for (unsigned e = 0; e < 4; ++e)
        for (unsigned k = 0; k < 4; ++k)
            EXPECT_EQ(Coords(*out, static_cast<unsigned>(out->GetElementData().GetElemConnectivity(e)[k])),
                      Coords(src, static_cast<unsigned>(src.GetElementData().GetElemConnectivity(e)[k])));
    ASSERT_EQ(out->Dfl()->NumDEntities(), 1u);
    EXPECT_EQ(out->Dfl()->GetDiscreteFace(0)->GFace(), s.faces[0]);
    EXPECT_FALSE(out->Dfl()->GetDiscreteFace(0)->ManuallyCreated());
    EXPECT_EQ(Elements(*out->Dfl()->GetDiscreteFace(0)), (std::vector<unsigned>{0, 1, 2, 3}));
    // The shared edge's coedge on the front face went, the one on the top face stayed in order.
    ASSERT_EQ(out->Dcel()->NumDEntities(), 4u);
    for (unsigned i = 0; i < 4; ++i) EXPECT_EQ(out->Dcel()->GetDiscreteCoedge(i)->GCoedge(), s.coedges[0][i]);
    EXPECT_FALSE(out->Dcel()->IsCoedgeInArray(s.coedges[1][2]));
    const msh_DiscreteCoedge* shared = out->Dcel()->GetDiscreteCoedge(s.coedges[0][0]);
    const msh_DiscreteCoedge* before = src.Dcel()->GetDiscreteCoedge(s.coedges[0][0]);
    ASSERT_EQ(shared->NumNodes(), before->NumNodes());
    for (unsigned k = 0; k < shared->NumNodes(); ++k)
        EXPECT_EQ(Coords(*out, shared->NodesIndices()[k]), Coords(src, before->NodesIndices()[k]));
    EXPECT_TRUE(shared->IsBoundary());
    EXPECT_EQ(std::vector<signed char>(shared->EdgeCodes(), shared->EdgeCodes() + 2),
              std::vector<signed char>(before->EdgeCodes(), before->EdgeCodes() + 2));
    EXPECT_EQ(out->Dvl()->NumDEntities(), 4u);  // the two bottom corners of the front face went
    // The source kept everything.
    EXPECT_EQ(src.GetNumElems(), 8u);
    EXPECT_EQ(src.GetNumNodes(), 15u);
    EXPECT_EQ(src.Dcel()->NumDEntities(), 8u);
    EXPECT_EQ(src.Dfl()->NumDEntities(), 2u);
}

TEST_F(MeshEraserTest, PreviewFaceGoesWithItsFaceOrItsCell) {
    struct Case {
        const char* name;
        int selected;  // 0 top face, 1 front face, 2 the cell
        unsigned remainingFace;
    };
    for (const Case& c : {Case{"its face", 0, 1}, Case{"its cell", 2, 1}, Case{"the other face", 1, 0}}) {
        SCOPED_TRACE(c.name);
        msh_test::ShellMesh s = TwoFaces();
        msh_DiscreteFace* top = s.mesh->Dfl()->GetDiscreteFace(0);
        top->SetPreview(true);
        top->SetGCell(Cell());
        const gml_GeometricComponent* pick[] = {c.selected == 2 ? static_cast<const gml_GeometricComponent*>(Cell())
                                                                : s.faces[static_cast<std::size_t>(c.selected)]};
        msh_MeshEraser eraser;
        bool flag = true;
        std::unique_ptr<msh_Mesh> out(eraser.DeleteSubMesh(*s.mesh, pick, 1, flag));
        ASSERT_TRUE(out);
        EXPECT_FALSE(flag);
        EXPECT_EQ(out->GetNumElems(), 4u);
        ASSERT_EQ(out->Dfl()->NumDEntities(), 1u);
        const msh_DiscreteFace* kept = out->Dfl()->GetDiscreteFace(0);
        EXPECT_EQ(kept->GFace(), s.faces[c.remainingFace]);
        EXPECT_EQ(kept->IsPreview(), c.remainingFace == 0);
    }
}

TEST_F(MeshEraserTest, ReinforcementsGoWithTheCellsOfTheirFaceWithoutCountingAsErased) {
    msh_test::ShellMesh s = TwoFaces();
    auto* data = new gme_ReinforcementData(3);
    const unsigned skin[] = {0, 1, 2, 3}, stringer[] = {5}, elsewhere[] = {6};
    data->AppendReinforcement(new msh_Reinforcement(s.faces[0], 1, 4, skin));
    data->AppendReinforcement(new msh_Reinforcement(s.coedges[0][0], 2, 1, stringer));  // on the top face's coedge
    data->AppendReinforcement(new msh_Reinforcement(nullptr, 3, 1, elsewhere));  // tied to nothing
    s.mesh->SetReinforcements(data);
    const gml_GeometricComponent* cell[] = {Cell()};
    const gml_GeometricComponent* topFace[] = {s.faces[0]};

    msh_MeshEraser eraser;
    bool flag = false;
    EXPECT_EQ(eraser.DeleteSubMesh(*s.mesh, cell, 1, flag), nullptr);
    EXPECT_TRUE(flag);  // the reinforcements alone erase nothing
    EXPECT_FALSE(eraser.SomethingErased());

    // With an element listed the erase goes through: skin and stringer went, the third stayed.
    std::unique_ptr<msh_Mesh> out(eraser.DeleteElements(*s.mesh, cell, 1, {7}, flag));
    ASSERT_TRUE(out);
    EXPECT_FALSE(flag);
    EXPECT_FALSE(eraser.SomethingErased());
    EXPECT_EQ(out->GetNumElems(), 2u);  // 4 and 6 of the front face
    ASSERT_TRUE(out->GetReinforcements());
    ASSERT_EQ(out->GetReinforcements()->GetNumReinforcements(), 1u);
    const auto* r = dynamic_cast<const msh_Reinforcement*>(out->GetReinforcements()->GetReinforcement(0));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->GetRnfId(), 3u);
    ASSERT_EQ(r->GetNumElements(), 1u);
    EXPECT_EQ(r->GetElementIndices()[0], 1u);
    EXPECT_EQ(r->Component(), nullptr);

    // A face with cells selected on its own takes only its domain face: the stringer on its coedge
    // and the third stay, the skin lost every element.
    msh_MeshEraser other;
    out.reset(other.DeleteSubMesh(*s.mesh, topFace, 1, flag));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->GetNumElems(), 4u);
    EXPECT_EQ(out->GetReinforcements()->GetNumReinforcements(), 2u);
    ExpectValidMesh(*out);
}

TEST_F(MeshEraserTest, ElementModeCarriesOnlyWholeEntities) {
    msh_test::ShellMesh s = TwoFaces();
    msh_MeshEraser eraser;
    bool flag = true;
    std::unique_ptr<msh_Mesh> out(eraser.DeleteElements(*s.mesh, {1}, flag));
    ASSERT_TRUE(out);
    EXPECT_FALSE(flag);
    EXPECT_TRUE(eraser.ElementMode());
    EXPECT_EQ(out->GetNumElems(), 7u);
    ASSERT_EQ(out->Dfl()->NumDEntities(), 1u);  // the top face lost one element: gone whole
    EXPECT_EQ(out->Dfl()->GetDiscreteFace(0)->GFace(), s.faces[1]);
    EXPECT_EQ(Elements(*out->Dfl()->GetDiscreteFace(0)), (std::vector<unsigned>{3, 4, 5, 6}));
    // Top coedges through element 1 (sides j = 0 and i = n) went; the front's four stayed.
    EXPECT_EQ(out->Dcel()->NumDEntities(), 6u);
    EXPECT_FALSE(out->Dcel()->IsCoedgeInArray(s.coedges[0][0]));
    EXPECT_FALSE(out->Dcel()->IsCoedgeInArray(s.coedges[0][1]));
    ExpectValidMesh(*out);
}

// Outside element mode a face that keeps its first element loses the erased ones and turns
// manual, and a coedge keeps only its surviving entries; once the eraser has been in element mode,
// the same erase drops them.
TEST_F(MeshEraserTest, PartlyErasedEntitiesOutsideAndInsideElementMode) {
    msh_test::ShellMesh s = TwoFaces();
    auto* data = new gme_ReinforcementData(1);
    const unsigned skin[] = {5};  // element (1, 0) of the front face, tied to the top face
    data->AppendReinforcement(new msh_Reinforcement(s.faces[0], 1, 1, skin));
    s.mesh->SetReinforcements(data);
    const gml_GeometricComponent* pick[] = {s.faces[0], Cell()};

    msh_MeshEraser eraser;
    bool flag = true;
    std::unique_ptr<msh_Mesh> out(eraser.DeleteSubMesh(*s.mesh, pick, 2, flag));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->GetNumElems(), 3u);  // 4, 6, 7
    EXPECT_EQ(out->GetNumNodes(), 8u);  // the front face's nine less its corner (2, 0)
    ExpectValidMesh(*out);
    ASSERT_EQ(out->Dfl()->NumDEntities(), 1u);
    const msh_DiscreteFace* front = out->Dfl()->GetDiscreteFace(0);
    EXPECT_TRUE(front->ManuallyCreated());
    EXPECT_EQ(Elements(*front), (std::vector<unsigned>{0, 1, 2}));
    EXPECT_EQ(front->NumNodes(), 8u);
    // The front's side j = 0 lists 4 then 5: 5 has no new index, and its end node went with it.
    const msh_DiscreteCoedge* side = out->Dcel()->GetDiscreteCoedge(s.coedges[1][0]);
    ASSERT_TRUE(side);
    EXPECT_EQ(Elements(*side), std::vector<unsigned>{0});
    EXPECT_EQ(side->NumNodes(), 2u);
    // Its side i = n lists 5 first: it went.
    EXPECT_FALSE(out->Dcel()->IsCoedgeInArray(s.coedges[1][1]));
    EXPECT_EQ(out->GetReinforcements()->GetNumReinforcements(), 0u);

    // In element mode (kept for later erases) the face is carried only whole.
    msh_MeshEraser used;
    std::unique_ptr<msh_Mesh> first(used.DeleteElements(*s.mesh, {0}, flag));
    ASSERT_TRUE(first);
    out.reset(used.DeleteSubMesh(*s.mesh, pick, 2, flag));
    ASSERT_TRUE(out);
    EXPECT_TRUE(used.ElementMode());
    EXPECT_EQ(out->GetNumElems(), 3u);
    EXPECT_EQ(out->Dfl()->NumDEntities(), 0u);
    EXPECT_FALSE(out->Dcel()->IsCoedgeInArray(s.coedges[1][0]));
}

// The solid mesh less its last hexahedron: the discrete cell keeps its first element and lists
// only the survivors, faces through the erased element go with their interfaces, and a
// reinforcement whose first element remains keeps only its surviving entries.
TEST_F(MeshEraserTest, SolidCopyIsRenumberedWithItsInterfaces) {
    auto solid = Solid();
    msh_test::PairWithDomainFaces(*solid, 6);
    auto* data = new gme_ReinforcementData(1);
    const unsigned rnf[] = {0, 7, 3};
    data->AppendReinforcement(new msh_Reinforcement(nullptr, 9, 3, rnf));
    solid->SetReinforcements(data);
    const msh_Mesh3D copy(*solid);

    std::set<int> used;
    const bme_ElementData& ed = solid->GetElementData();
    for (unsigned e = 0; e < 7; ++e)
        for (unsigned k = 0; k < 8; ++k) used.insert(ed.GetElemConnectivity(e)[k]);

    msh_MeshEraser eraser;
    bool flag = true;
    std::unique_ptr<msh_Mesh> out(eraser.DeleteElements(*solid, {7}, flag));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->GetNumElems(), 7u);
    EXPECT_EQ(out->GetNumNodes(), used.size());
    ExpectValidMesh(*out);
    ASSERT_EQ(out->Dcl()->NumDEntities(), 1u);
    EXPECT_EQ(Elements(*out->Dcl()->GetDiscreteCell(0)), (std::vector<unsigned>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(out->Dcl()->GetDiscreteCell(0)->GCell(), Cell());
    // Three block faces touch the last hexahedron: their boundary and domain faces went.
    EXPECT_EQ(out->Dfl()->NumDEntities(), 6u);
    EXPECT_EQ(out->NumIncompatibleFaces(), 3u);
    for (unsigned i = 0; i < out->Dfl()->NumDEntities(); ++i) {
        const msh_DiscreteFace* f = out->Dfl()->GetDiscreteFace(i);
        if (!f->IsBoundary()) continue;
        EXPECT_EQ(f->GCell(), Cell());
        ASSERT_TRUE(f->ElementCodes());
        const msh_DiscreteFace* was = solid->FindDiscreteFace(f->GFace(), Cell());
        EXPECT_EQ(std::vector<signed char>(f->ElementCodes(), f->ElementCodes() + f->NumElements()),
                  std::vector<signed char>(was->ElementCodes(), was->ElementCodes() + was->NumElements()));
    }
    ASSERT_EQ(out->GetReinforcements()->GetNumReinforcements(), 1u);
    const gme_Reinforcement* r = out->GetReinforcements()->GetReinforcement(0);
    EXPECT_EQ(std::vector<unsigned>(r->GetElementIndices(), r->GetElementIndices() + r->GetNumElements()),
              (std::vector<unsigned>{0, 3}));
    // The source is untouched.
    EXPECT_EQ(solid->GetNumElems(), copy.GetNumElems());
    EXPECT_EQ(solid->GetNumNodes(), copy.GetNumNodes());
    EXPECT_TRUE(*solid->Dfl() == *copy.Dfl());
    EXPECT_TRUE(*solid->Dcl() == *copy.Dcl());
    EXPECT_TRUE(*solid->Dcel() == *copy.Dcel());
    EXPECT_EQ(solid->NumIncompatibleFaces(), 6u);
    EXPECT_EQ(solid->GetReinforcements()->GetReinforcement(0)->GetNumElements(), 3u);
}

}  // namespace

}  // namespace CAE_TEST_FILE
