// The cell, element and bookkeeping steps of the merge: grouped element classes and the
// renumbering of the result entities, reinforcements, copied cells and displaced components.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/bme/bme_ElementData.h"
#include "app/omu/omu_Varray.h"
#include "fixtures/msh_grid_meshes.h"
#include "gme/impl/gme_ReinforcementData.h"
#include "msh/impl/msh_DiscreteCell.h"
#include "msh/impl/msh_DiscreteCellArray.h"
#include "msh/impl/msh_DiscreteFace.h"
#include "msh/impl/msh_DiscreteFaceArray.h"
#include "msh/impl/msh_DiscreteVertexArray.h"
#include "msh/impl/msh_Mesh.h"
#include "msh/impl/msh_MeshMerger.h"
#include "msh/impl/msh_Reinforcement.h"
#include "msh_merge_fixtures.h"
#include "msh_test_support.h"

namespace CAE_TEST_FILE {

namespace {

using msh_test::P;
using msh_test::QuadFace;

std::unique_ptr<msh_Mesh> Hex(const gml_GeometricModel& block, int n) {
    msh_fixtures::GridMesh g = msh_fixtures::HexGrid(block, n);
    g.mesh->SetDvl(g.vertices.release());
    g.mesh->SetDfl(g.faces.release());
    g.mesh->SetDcl(g.cells.release());
    return std::move(g.mesh);
}

// Marks the grid's faces as structured, so that equal grids are matched place by place.
void Structured(msh_Mesh& mesh) {
    for (unsigned k = 0; k < mesh.Dfl()->NumDEntities(); ++k)
        static_cast<msh_DiscreteFace*>(mesh.Dfl()->DEntity(k))->SetDFType(DFUNIFORM);
}

std::string ClassOf(const msh_Mesh& mesh, unsigned element) {
    return mesh.GetElementData().GetElemClass(element)->GetElemType().c_str();
}

// The result face that came from the hexahedral input: a boundary face.
const msh_DiscreteFace* SolidFace(const msh_Mesh& mesh) {
    for (unsigned k = 0; k < mesh.Dfl()->NumDEntities(); ++k) {
        const auto* f = static_cast<const msh_DiscreteFace*>(mesh.Dfl()->DEntity(k));
        if (f->IsBoundary()) return f;
    }
    return nullptr;
}

class MshMergeSteps : public msh_test::BlockTest {};

TEST_F(MshMergeSteps, GroupedClassesPutEachTypeTogetherAndEntitiesFollow) {
    // Shells, solids, shells: 9 + 8 + 9 elements.
    auto top = QuadFace(*m_Block, P(0, 0, 10), P(10, 0, 0), P(0, 10, 0), 3);
    auto solid = Hex(*m_Block, 2);
    auto front = QuadFace(*m_Block, P(0, 0, 0), P(10, 0, 0), P(0, 0, 10), 3);
    const unsigned shellElems[1] = {4};
    solid->SetReinforcements(new gme_ReinforcementData(1));
    const_cast<gme_ReinforcementData*>(solid->Reinforcements())
        ->AppendReinforcement(new msh_Reinforcement(nullptr, 3, 1, shellElems));
    const msh_Mesh* inputs[] = {top.get(), solid.get(), front.get()};

    msh_MeshMerger merger(1e-3);
    std::unique_ptr<msh_Mesh> grouped(merger.MergeMeshes(inputs, 3, true, mut_TOP_BASED, false));
    ASSERT_TRUE(grouped);
    ASSERT_EQ(grouped->GetElementData().GetNumClasses(), 2u);
    EXPECT_EQ(ClassOf(*grouped, 0), "S4R");
    EXPECT_EQ(ClassOf(*grouped, 17), "S4R");
    EXPECT_EQ(ClassOf(*grouped, 18), "C3D8");
    const msh_DiscreteFace* face = SolidFace(*grouped);
    ASSERT_TRUE(face);
    for (unsigned k = 0; k < face->NumElements(); ++k) EXPECT_EQ(ClassOf(*grouped, face->ElementsIndices()[k]), "C3D8");
    // The reinforcement is shifted by its input's offset (9), not regrouped.
    ASSERT_TRUE(grouped->Reinforcements());
    EXPECT_EQ(grouped->Reinforcements()->GetReinforcement(0)->GetElementIndices()[0], 13u);

    std::unique_ptr<msh_Mesh> plain(merger.MergeMeshes(inputs, 3, false, mut_TOP_BASED, false));
    ASSERT_EQ(plain->GetElementData().GetNumClasses(), 3u);
    EXPECT_EQ(ClassOf(*plain, 9), "C3D8");
    face = SolidFace(*plain);
    for (unsigned k = 0; k < face->NumElements(); ++k) EXPECT_EQ(ClassOf(*plain, face->ElementsIndices()[k]), "C3D8");
    // The hexahedral input's cell is copied with its elements shifted.
    ASSERT_TRUE(plain->Dcl());
    ASSERT_EQ(plain->Dcl()->NumDEntities(), 1u);
    EXPECT_EQ(plain->Dcl()->DEntity(0)->ElementsIndices()[0], 9u);
}

TEST_F(MshMergeSteps, DisplacedCellsAreListedOnceAcrossMerges) {
    auto a = Hex(*m_Block, 2);
    auto b = Hex(*m_Block, 2);
    Structured(*a);
    Structured(*b);
    // A node in the middle of b's top face, 4 away: its merged node moves by 2, more than the
    // face's limit (a tenth of its box size over the square root of its 4 elements).
    const unsigned centre = msh_fixtures::GridNode(2, 1, 1, 2);
    b->GetNodeDataToModify().SetNodalCoord(centre, 9.0f, 5.0f, 10.0f);
    const msh_Mesh* inputs[] = {a.get(), b.get()};
    msh_MeshMerger merger(1e-3);
    omu_ObjVarray<gml_GeometricComponent> displaced;
    std::unique_ptr<msh_Mesh> out(merger.MergeMeshes(inputs, 2, false, mut_TOP_BASED, true));
    ASSERT_TRUE(out);
    merger.GetDisplacedComponents(displaced);
    ASSERT_EQ(displaced.length(), 1);
    EXPECT_EQ(static_cast<const void*>(displaced[0]),
              static_cast<const void*>(static_cast<const msh_DiscreteCell*>(a->Dcl()->DEntity(0))->GCell()));
    out.reset(merger.MergeMeshes(inputs, 2, false, mut_TOP_BASED, true));
    omu_ObjVarray<gml_GeometricComponent> again;
    merger.GetDisplacedComponents(again);
    EXPECT_EQ(again.length(), 1);
    // Without a displacement nothing is listed.
    auto c = Hex(*m_Block, 2);
    Structured(*c);
    const msh_Mesh* calm[] = {a.get(), c.get()};
    msh_MeshMerger fresh(1e-3);
    out.reset(fresh.MergeMeshes(calm, 2, false, mut_TOP_BASED, true));
    omu_ObjVarray<gml_GeometricComponent> none;
    fresh.GetDisplacedComponents(none);
    EXPECT_EQ(none.length(), 0);
}

}  // namespace

}  // namespace CAE_TEST_FILE
