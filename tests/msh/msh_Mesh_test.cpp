/*
 * Exercises msh_Mesh and the objects it carries: discrete entity arrays, interfaces between
 * discrete faces, and reinforcements. The tests cover who owns these, how copies relink to their
 * own faces, how renumbering reaches them, and how they find their geometric component again. For
 * the last, a model is stored in an ftr_FeatureList under a state number, and Rewire is called
 * with that list and number. An entity of the current version is then found by index, an outdated
 * one by its stored point. Tests that release m_Block into a feature list keep a raw pointer
 * first, because the fixture's own pointer is null afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "aci/impl/aci_Handles.h"
#include "aci/impl/aci_caxSeamCrack.h"
#include "app/bme/bme_ElementClass.h"
#include "app/bme/bme_ElementData.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/mem/mem_Alloc.h"
#include "app/nex/nex_Exception.h"
#include "app/uti/uti_CoordCont3D.h"
#include "brp/impl/brp_EvaluatedGeom.h"
#include "cae/impl/CAE_Module.h"
#include "fixtures/cell_grid_fixtures.h"
#include "fixtures/msh_grid_meshes.h"
#include "fixtures/vtp_models.h"
#include "gme/impl/gme_ReinforcementData.h"
#include "gml/impl/gml_CellGI.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"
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
#include "msh/impl/msh_NodeData.h"
#include "msh/impl/msh_Reinforcement.h"
#include "msh_test_support.h"

namespace CAE_TEST_FILE {

namespace {

using U = std::vector<unsigned>;
using msh_fixtures::GridNode;

// Adds helpers for building meshes on the base fixture's block model, m_Block.
class MshMesh : public msh_test::BlockTest {
protected:
    // The grid's mesh carrying its arrays.
    static std::unique_ptr<msh_Mesh> Assemble(msh_fixtures::GridMesh g) {
        // The grid is taken by value, so its parts can be moved out here. Each release() hands an
        // array to the mesh, which deletes it later.
        std::unique_ptr<msh_Mesh> mesh = std::move(g.mesh);
        mesh->SetDvl(g.vertices.release());
        mesh->SetDfl(g.faces.release());
        mesh->SetDcl(g.cells.release());
        return mesh;
    }
    // A domain discrete coedge of the given nodes (line elements numbered as given).
    static msh_DiscreteCoedge* Chain(const gml_CoedgeGI* coedge, U nodes, U elements) {
        // Both counts come from the vectors, so the two lists can differ in length: three nodes go
        // with two line elements. The coedge gets no edge codes. The caller owns the result until
        // it is appended to an array.
        return new msh_DiscreteCoedge(coedge, static_cast<unsigned>(nodes.size()),
                                      static_cast<unsigned>(elements.size()), nodes.data(), elements.data(), true);
    }
    // A coedge of the block that bounds the face.
    const gml_CoedgeGI* CoedgeOf(const gml_FaceGI* face) const {
        // Component indices run from 1 up to and including the length. The first match is
        // returned, or null if no coedge bounds the face, so callers check the result.
        for (int i = 1; i <= m_Block->GetComps(COEDGE_TYPE).length(); ++i)
            if (m_Block->GetCoedge(i)->GetFacePtr() == face) return m_Block->GetCoedge(i);
        return nullptr;
    }
};

// --- the mesh itself

TEST_F(MshMesh, BoundaryClassesAreThoseABoundaryDiscreteFaceLists) {
    std::unique_ptr<msh_Mesh> mesh = Assemble(msh_fixtures::HexGrid(*m_Block, 2));
    msh_DiscreteFaceArray& faces = *mesh->Dfl();
    // Clears the flag on all faces first, so the answer below depends on face 1 alone.
    for (unsigned i = 0; i < faces.NumDEntities(); ++i) faces.GetDiscreteFace(i)->SetBoundary(false);
    EXPECT_FALSE(mesh->ClassOnBoundaryFace(0));
    // Face 1 must list an element; otherwise setting its flag could not put class 0 on the
    // boundary.
    ASSERT_GT(faces.GetDiscreteFace(1u)->NumElements(), 0u);
    faces.GetDiscreteFace(1u)->SetBoundary(true);
    EXPECT_TRUE(mesh->ClassOnBoundaryFace(0));
    EXPECT_FALSE(mesh->ClassOnBoundaryFace(1));  // the class count
    // Without a face array there is nothing to list a class, and the answer is false.
    mesh->SetDfl(nullptr);
    EXPECT_FALSE(mesh->ClassOnBoundaryFace(0));
}

TEST_F(MshMesh, LabelsPreviewClassesAndAnEmptyRewire) {
    std::unique_ptr<msh_Mesh> mesh = Assemble(msh_fixtures::HexGrid(*m_Block, 2));
    ASSERT_EQ(mesh->GetNumElems(), 8u);
    // Pairs of label and expected index. Labels start at 1, so with 8 elements label 1 gives 0 and
    // label 8 gives 7, while 0, -1 and 9 lie outside and give -1.
    const std::pair<int, int> labels[] = {{0, -1}, {-1, -1}, {9, -1}, {8, 7}, {1, 0}};
    for (const auto& [label, index] : labels) EXPECT_EQ(mesh->GetMeshElemIndexFromLabel(label), index) << label;
    EXPECT_EQ(mesh->DynTypeId(), msh_Mesh::TypeId());
    EXPECT_EQ(mesh->GetMeshType(), bme_MESH_PART);

    EXPECT_FALSE(mesh->IsPreviewElemClass(0));
    EXPECT_FALSE(mesh->ContainsPreviewElems());
    // The flag sits on a discrete face, but the question is put to an element class: class 0
    // counts as preview because this face lists elements of it.
    mesh->Dfl()->GetDiscreteFace(2u)->SetPreview(true);
    EXPECT_TRUE(mesh->IsPreviewElemClass(0));
    EXPECT_FALSE(mesh->IsPreviewElemClass(1));  // the class count
    EXPECT_TRUE(mesh->ContainsPreviewElems());

    // Clone returns a base pointer. The type id check shows that it made a msh_Mesh, which the
    // cast after it relies on.
    std::unique_ptr<bme_Mesh> clone(mesh->Clone());
    EXPECT_EQ(clone->DynTypeId(), msh_Mesh::TypeId());
    EXPECT_EQ(static_cast<msh_Mesh&>(*clone).Dfl()->NumDEntities(), 6u);

    // Copied straight from the grid without Assemble, so this mesh has no discrete arrays. Rewire
    // then has nothing to look up and succeeds even with a feature list that holds no model, and
    // there is no face whose sense could be synced.
    msh_Mesh bare(*msh_fixtures::HexGrid(*m_Block, 1).mesh);
    ftr_FeatureList features;
    EXPECT_TRUE(bare.Rewire(&features, 1));
    EXPECT_FALSE(bare.SyncElemGeomSense());
}

TEST_F(MshMesh, SettersOwnWhatTheyHoldAndSelfAssignmentKeepsIt) {
    std::unique_ptr<msh_Mesh> mesh = Assemble(msh_fixtures::HexGrid(*m_Block, 1));
    msh_DiscreteVertexArray* vertices = mesh->Dvl();
    mesh->SetDvl(vertices);  // set twice: kept, not deleted
    ASSERT_EQ(mesh->Dvl(), vertices);
    // Equal pointers would not reveal a deleted array, so its contents are read as well.
    EXPECT_EQ(vertices->NumDEntities(), 8u);
    auto* other = new msh_DiscreteVertexArray();
    // From here on the pointer in vertices dangles and must not be used.
    mesh->SetDvl(other);  // the old array is deleted (a sanitizer build sees a leak otherwise)
    EXPECT_EQ(mesh->Dvl(), other);

    msh_DiscreteFaceArray* faces = mesh->Dfl();
    // Going through a reference puts the same object on both sides of the assignment. The pointers
    // must come out unchanged: a self-assignment that deleted its arrays before copying would read
    // freed memory.
    msh_Mesh& self = *mesh;
    *mesh = self;
    EXPECT_EQ(mesh->Dfl(), faces);
    EXPECT_EQ(mesh->Dvl(), other);
    EXPECT_EQ(faces->NumDEntities(), 6u);

    mesh->SetDfl(nullptr);
    // The constructor argument does not create entries: a list made with 4 still reports 0
    // interfaces. Asking for entry 0 of it gives null.
    mesh->SetIncompatibleFaces(new msh_InterfaceList(4u));
    EXPECT_EQ(mesh->NumIncompatibleFaces(), 0u);
    EXPECT_EQ(mesh->GetIncompatibleFace(0), nullptr);
}

TEST_F(MshMesh, ACopyRefersToItsOwnFacesAndOutlivesItsSource) {
    auto source = Assemble(msh_fixtures::HexGrid(*m_Block, 1));
    // A domain face on each of the first two block faces, paired with the boundary face there.
    msh_test::PairWithDomainFaces(*source, 2);
    // The block has six boundary faces, indices 0 to 5. PairWithDomainFaces appended the two
    // domain faces as 6 and 7, so interface i joins faces i and 6 + i.
    const msh_DiscreteFaceArray* dfl = source->Dfl();
    const msh_InterfaceList* list = source->IncompatibleFaces();
    const msh_Interface* first = source->GetIncompatibleFace(0);
    EXPECT_EQ(first->CellId1(), 1u);
    EXPECT_EQ(first->CellId2(), 0u);  // the domain face has no cell
    EXPECT_EQ(first->FaceId(), static_cast<unsigned>(dfl->GetDiscreteFace(0u)->GCId()));
    EXPECT_GT(first->AdjustDistance(), 0.0);
    EXPECT_EQ(list->GetNumValidInterfaces(), 2u);

    auto copy = std::make_unique<msh_Mesh>(*source);
    // A copy keeps the mesh uid of its source, so the uid does not tell the two apart.
    EXPECT_EQ(copy->MshUid(), source->MshUid());
    ASSERT_NE(copy->Dfl(), source->Dfl());
    ASSERT_EQ(copy->NumIncompatibleFaces(), 2u);
    for (unsigned i = 0; i < 2; ++i) {
        const msh_Interface* item = copy->GetIncompatibleFace(i);
        // The interfaces hold pointers to faces. A plain copy of them would still lead to the
        // source's array, so copying the mesh has to translate each one to the face at the same
        // position in the new array.
        EXPECT_EQ(item->First(), copy->Dfl()->GetDiscreteFace(i));
        EXPECT_EQ(item->Second(), copy->Dfl()->GetDiscreteFace(6 + i));
    }
    // With the source gone, an interface still pointing at the source's faces would read freed
    // memory in the checks that follow.
    source.reset();
    EXPECT_EQ(copy->IncompatibleFaces()->GetNumValidInterfaces(), 2u);
    EXPECT_EQ(copy->GetIncompatibleFace(1)->First()->NumNodes(), 4u);

    // Assignment makes the same deep copies.
    auto target = Assemble(msh_fixtures::HexGrid(*m_Block, 1));
    *target = *copy;
    EXPECT_EQ(target->GetIncompatibleFace(0)->First(), target->Dfl()->GetDiscreteFace(0u));
    // The target began with six faces of its own; eight shows that the assignment replaced them
    // and did not append.
    EXPECT_EQ(target->Dfl()->NumDEntities(), 8u);
}

// --- interfaces

TEST_F(MshMesh, InterfaceListRules) {
    msh_fixtures::GridMesh g = msh_fixtures::HexGrid(*m_Block, 1);
    msh_DiscreteFaceArray& faces = *g.faces;
    msh_InterfaceList list(0u);
    // Different faces: an empty, invalid interface.
    list.AddInterface(faces.GetDiscreteFace(0u), faces.GetDiscreteFace(1u));
    const msh_DiscreteFace *a = nullptr, *b = nullptr;
    list.GetInterface(0u)->GetInterfaceData(a, b);
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(b, nullptr);
    // AddInterface still appended an entry for the mismatched faces, but it kept neither face. It
    // takes index 0 in the list and is left out of the valid count.
    EXPECT_EQ(list.GetInterface(0u)->FaceId(), 0u);
    EXPECT_EQ(list.GetNumValidInterfaces(), 0u);
    // The lookup by face passes over it and finds the real one after it.
    const msh_DiscreteFace* f2 = faces.GetDiscreteFace(2u);
    // A second discrete face on the same geometric face, listing just 2 of the 4 nodes. The shared
    // geometric face makes the pair valid, and the node counts decide the order tested further
    // down.
    auto* twin = new msh_DiscreteFace(f2->GFace(), 2, 1, f2->NodesIndices(), f2->ElementsIndices());
    faces.Append(twin);
    list.AddInterface(twin, f2);
    EXPECT_EQ(list.GetInterface(f2->GFace()), list.GetInterface(1u));
    // Face 0 was offered to the invalid interface, yet the lookup cannot find it, since that entry
    // holds no face.
    EXPECT_EQ(list.GetInterface(faces.GetDiscreteFace(0u)->GFace()), nullptr);
    EXPECT_EQ(list.GetNumValidInterfaces(), 1u);

    // Moving interfaces: the face with more nodes comes first.
    msh_InterfaceList moved(0u);
    moved.AddInterfacesFrom(faces, list);
    // The list had two entries, and the invalid one is not carried over.
    ASSERT_EQ(moved.NumInterfaces(), 1u);
    EXPECT_EQ(moved.GetInterface(0u)->First(), f2);  // 4 nodes against the twin's 2
    EXPECT_EQ(moved.GetInterface(0u)->Second(), twin);

    // A copy for another array leaves out the interface whose face the old array lacks.
    msh_DiscreteFaceArray oldFaces(8u), newFaces(8u);
    // The twin was appended last, at index 6. Leaving it out keeps indices 0 to 5 the same in both
    // arrays, so old face 3 corresponds to new face 3.
    for (unsigned i = 0; i < faces.NumDEntities(); ++i) {
        if (faces.GetDiscreteFace(i) != twin) oldFaces.Append(new msh_DiscreteFace(*faces.GetDiscreteFace(i)));
        newFaces.Append(new msh_DiscreteFace(*faces.GetDiscreteFace(i)));
    }
    msh_InterfaceList partial(0u);
    // A face paired with itself lies on one geometric face and so makes a valid interface. The
    // next one uses faces of the original array, which oldFaces does not hold, since it has
    // copies.
    partial.AddInterface(oldFaces.GetDiscreteFace(3u), oldFaces.GetDiscreteFace(3u));
    partial.AddInterface(twin, faces.GetDiscreteFace(2u));
    msh_InterfaceList copied(partial, oldFaces, newFaces);
    ASSERT_EQ(copied.NumInterfaces(), 1u);
    EXPECT_EQ(copied.GetInterface(0u)->First(), newFaces.GetDiscreteFace(3u));
}

TEST_F(MshMesh, RewiringInterfacesDropsThoseNotFoundAgain) {
    auto model = vtp_fixtures::ModelOf(CaxBody(kernel_fixtures::make_cell_grid(2)));
    ASSERT_TRUE(model);
    // The faces shared by two cells, each with a boundary face towards either cell.
    msh_DiscreteFaceArray faces(16u);
    std::vector<const gml_FaceGI*> inner;
    for (int i = 1; i <= model->NumberOfFaces() && inner.size() < 3; ++i) {
        const gml_FaceGI* f = model->GetFace(i);
        // Keeps faces that separate two different cells. Outer faces lack a cell on one side and
        // are skipped, as are faces with the same cell on both sides.
        if (!f->PtrFrontCell() || !f->PtrBackCell() || f->PtrFrontCell() == f->PtrBackCell()) continue;
        inner.push_back(f);
        unsigned node = 0, element = 0;
        signed char code = 1;
        // The front side goes to an even index and the back side to the next odd one, so pair i is
        // at 2i and 2i + 1. One node and one element are enough, because the rewiring looks for
        // faces by geometry, not by mesh.
        faces.Append(new msh_DiscreteFace(f, f->PtrFrontCell(), 1, 1, &node, &element, &code));
        faces.Append(new msh_DiscreteFace(f, f->PtrBackCell(), 1, 1, &node, &element, &code));
    }
    ASSERT_EQ(inner.size(), 3u);
    msh_InterfaceList list(4u);
    for (unsigned i = 0; i < 3; ++i) list.AddInterface(faces.GetDiscreteFace(2 * i), faces.GetDiscreteFace(2 * i + 1));
    ftr_FeatureList features;
    // The evaluated geometry takes over the model and keeps it alive, so the face pointers
    // collected above stay usable. The state 1 given here is the one the Rewire calls name.
    features.GetEvaluatedRep().SetGeom(1, new brp_EvaluatedGeom(1, model.release()));

    EXPECT_TRUE(list.Rewire(&features, 1, &faces));
    EXPECT_EQ(list.NumInterfaces(), 3u);
    // Outdated: found again by the points.
    list.GetInterface(1u)->SetAcisVersion(gml_GeometricModel::GetCurrentAcisVersion() - 1);
    EXPECT_TRUE(list.Rewire(&features, 1, &faces));
    EXPECT_EQ(list.GetInterface(1u)->First(), faces.GetDiscreteFace(2u));
    // A successful rewire also stamps the current version, so the next one can go by index again.
    EXPECT_EQ(list.GetInterface(1u)->AcisVersion(), gml_GeometricModel::GetCurrentAcisVersion());

    // An array without the third pair: one of three fails.
    msh_DiscreteFaceArray fewer(8u);
    // Copies faces 0 to 3, which make pairs 0 and 1. Faces 4 and 5 are missing, so the third
    // interface finds no partner and is dropped. One loss is enough for a false result, while the
    // two that were found stay and point into the new array.
    for (unsigned i = 0; i < 4; ++i) fewer.Append(new msh_DiscreteFace(*faces.GetDiscreteFace(i)));
    EXPECT_FALSE(list.Rewire(&features, 1, &fewer));
    ASSERT_EQ(list.NumInterfaces(), 2u);
    EXPECT_EQ(list.GetInterface(0u)->First(), fewer.GetDiscreteFace(0u));

    // None found: the list is emptied.
    msh_DiscreteFaceArray unrelated(1u);
    // Face 5 belongs to the pair already dropped, so neither remaining interface finds its faces
    // here.
    unrelated.Append(new msh_DiscreteFace(*faces.GetDiscreteFace(5u)));
    EXPECT_FALSE(list.Rewire(&features, 1, &unrelated));
    EXPECT_EQ(list.NumInterfaces(), 0u);
    // No model for the state: nothing is found.
    msh_InterfaceList again(1u);
    again.AddInterface(faces.GetDiscreteFace(0u), faces.GetDiscreteFace(1u));
    EXPECT_FALSE(again.Rewire(&features, 9, &faces));
}

// --- reinforcements

TEST_F(MshMesh, ReinforcementsFindTheirComponentAgain) {
    const gml_CoedgeGI* coedge = m_Block->GetCoedge(3);
    const unsigned elements[2] = {0, 1};
    // The component's kind and index are taken from the coedge passed in: coedge 3 gives
    // COEDGE_TYPE and 3. The 7 is the reinforcement's own id and has nothing to do with the
    // component.
    msh_Reinforcement r(coedge, 7, 2, elements);
    EXPECT_EQ(r.GcType(), COEDGE_TYPE);
    EXPECT_EQ(r.GcId(), 3u);
    EXPECT_EQ(r.GetRnfId(), 7u);
    EXPECT_TRUE(r.ElemGeomSense());
    // The point of a coedge on another edge: after a version change the point decides.
    const gml_CoedgeGI* far = nullptr;
    for (int i = 1; i <= m_Block->GetComps(COEDGE_TYPE).length() && !far; ++i)
        if (!m_Block->GetCoedge(i)->SameEdge(coedge) && m_Block->GetCoedge(i) != coedge) far = m_Block->GetCoedge(i);
    ASSERT_NE(far, nullptr);
    // Index and point now contradict each other: the index still says coedge 3, the point lies on
    // another edge. Whichever coedge Rewire returns shows which of the two it used.
    r.SetGcPoint(far->GetArbitraryPointIn());
    // Taken before m_Block is released below, because the model is needed again for its cell.
    const gml_GeometricModel* model = m_Block.get();
    ftr_FeatureList features;
    features.GetEvaluatedRep().SetGeom(1, new brp_EvaluatedGeom(1, m_Block.release()));
    EXPECT_TRUE(r.Rewire(&features, 1));  // current version: by index
    EXPECT_EQ(r.Component(), coedge);
    r.SetAcisVersion(gml_GeometricModel::GetCurrentAcisVersion() - 1);
    features.SetLookupByIndex(true);  // the feature list forces the index
    EXPECT_TRUE(r.Rewire(&features, 1));
    EXPECT_EQ(r.Component(), coedge);
    features.SetLookupByIndex(false);
    // Passes only if the forced lookup above left the old version in place. Had it stamped the
    // current one, this call would go by index and find coedge 3 again.
    EXPECT_TRUE(r.Rewire(&features, 1));
    ASSERT_NE(r.Component(), nullptr);
    const auto* found = static_cast<const gml_CoedgeGI*>(r.Component());
    // Two coedges can share an edge, and a point on the edge fits both, so either is accepted.
    EXPECT_TRUE(found == far || found->SameEdge(far));
    // The lookup by point also corrects the stored index, so the contradiction set up above is
    // gone.
    EXPECT_EQ(r.GcId(), static_cast<unsigned>(found->GetGCIndex()));
    EXPECT_EQ(r.AcisVersion(), gml_GeometricModel::GetCurrentAcisVersion());

    // A default reinforcement names no component, so there is nothing to look up even though state
    // 1 has a model.
    msh_Reinforcement none;
    EXPECT_EQ(none.GcType(), INVALID_COMP_TYPE);
    EXPECT_FALSE(none.Rewire(&features, 1));
    msh_Reinforcement onCell(model->GetCell(1), 2, 2, elements);
    EXPECT_FALSE(onCell.Rewire(&features, 4));  // no model for that state
    std::unique_ptr<msh_Reinforcement> copy(onCell.Clone());
    EXPECT_EQ(copy->GcType(), CELL_TYPE);
    EXPECT_EQ(copy->GcPoint().PersistentId(), onCell.GcPoint().PersistentId());
    EXPECT_TRUE(*copy == onCell);
}

TEST_F(MshMesh, ReinforcementPointsFollowTheDiscreteEntities) {
    std::unique_ptr<msh_Mesh> mesh = Assemble(msh_fixtures::HexGrid(*m_Block, 1));
    // Two discrete faces with their points set; a third block face without one.
    auto* dfl = new msh_DiscreteFaceArray();
    // The faces are copied because SetDfl below deletes the array they come from.
    for (unsigned i = 0; i < 2; ++i) {
        auto* f = new msh_DiscreteFace(*mesh->Dfl()->GetDiscreteFace(i));
        f->SetPoint(f->GFace()->GetArbitraryPointIn());
        dfl->Append(f);
    }
    mesh->SetDfl(dfl);
    const msh_DiscreteFace* meshed = dfl->GetDiscreteFace(0u);
    const gml_FaceGI* bare = nullptr;
    // Picks a block face that neither discrete face lies on. The ids compared are component
    // indices, which start at 1.
    for (int i = 1; i <= m_Block->NumberOfFaces() && !bare; ++i)
        if (i != dfl->GetDiscreteFace(0u)->GCId() && i != dfl->GetDiscreteFace(1u)->GCId()) bare = m_Block->GetFace(i);
    ASSERT_NE(bare, nullptr);
    const unsigned e[1] = {0};
    auto* data = new gme_ReinforcementData(4u);
    auto* onFace = new msh_Reinforcement(meshed->GFace(), 1, 1, e);
    auto* onBare = new msh_Reinforcement(bare, 1, 1, e);
    auto* onCell = new msh_Reinforcement(m_Block->GetCell(1), 1, 1, e);
    auto* onVertex = new msh_Reinforcement(m_Block->GetVertex(1), 1, 1, e);
    // Remembers the points as they were set at construction, to show later that the update left
    // them alone.
    const gsl_Point cellPoint = onCell->GcPoint(), vertexPoint = onVertex->GcPoint(), barePoint = onBare->GcPoint();
    for (auto* r : {onFace, onBare, onCell, onVertex}) data->AppendReinforcement(r);
    mesh->SetReinforcements(data);
    // The discrete face's point moved off the face's own point.
    dfl->GetDiscreteFace(0u)->SetPoint(gsl_Point(1, 2, 3));
    // The reinforcement gets a third value, neither the discrete face's point nor the geometric
    // face's. Ending up at (1, 2, 3) then proves that the point came from the discrete face.
    onFace->SetGcPoint(gsl_Point(9, 9, 9));

    // The update is not all or nothing: it reports false here, yet onFace has received its new
    // point. The others keep theirs.
    EXPECT_FALSE(msh_Reinforcement::UpdatePointsFromDiscreteEntities(mesh.get()));
    EXPECT_DOUBLE_EQ(onFace->GcPoint().X(), 1.0);
    EXPECT_DOUBLE_EQ(onFace->GcPoint().Z(), 3.0);
    EXPECT_DOUBLE_EQ(onBare->GcPoint().X(), barePoint.X());
    EXPECT_TRUE(onCell->GcPoint() == cellPoint);
    EXPECT_TRUE(onVertex->GcPoint() == vertexPoint);
    // Without a mesh nothing can fail, and the result is true.
    EXPECT_TRUE(msh_Reinforcement::UpdatePointsFromDiscreteEntities(nullptr));

    // Only the meshed face's group left: true.
    auto* only = new gme_ReinforcementData(1u);
    only->AppendReinforcement(new msh_Reinforcement(meshed->GFace(), 1, 1, e));
    // Replaces the earlier data, which the mesh owned together with its four reinforcements, so
    // their pointers must not be used after this.
    mesh->SetReinforcements(only);
    EXPECT_TRUE(msh_Reinforcement::UpdatePointsFromDiscreteEntities(mesh.get()));
}

// --- renumbering, node kinds and nodes

TEST_F(MshMesh, RenumberingReachesTheReinforcementsOnlyForElements) {
    // Two divisions per side give 8 elements, numbered 0 to 7. The maps below give each old index
    // its new one, with -1 for a removed entry.
    std::unique_ptr<msh_Mesh> mesh = Assemble(msh_fixtures::HexGrid(*m_Block, 2));
    const unsigned elements[2] = {1, 5};
    auto* data = new gme_ReinforcementData(1u);
    data->AppendReinforcement(new msh_Reinforcement(m_Block->GetCell(1), 3, 2, elements));
    mesh->SetReinforcements(data);
    // Reads the list from the mesh on each call, so no pointer is kept across a renumbering that
    // may replace it.
    auto rnf = [&] {
        const gme_Reinforcement* r = mesh->Reinforcements()->GetReinforcement(0);
        return U(r->GetElementIndices(), r->GetElementIndices() + r->GetNumElements());
    };
    const int nodes = static_cast<int>(mesh->GetNumNodes());
    // Removes node 25 and moves node 26 into its place. The reinforcement lists elements, so its
    // {1, 5} must not change.
    mesh->RemoveAndRewireNodeIds(msh_test::Map(nodes, {{26, 25}, {25, -1}}));
    EXPECT_EQ(rnf(), U({1, 5}));
    // Element 1 goes and the higher ones move down by one: in {1, 5} the 1 disappears and 5
    // becomes 4, which leaves {4}. Seven elements remain, hence the maps of size 7 after it.
    mesh->RemoveAndRewireElemIds(msh_test::Map(8, {{1, -1}, {5, 4}, {2, 1}, {3, 2}, {4, 3}, {6, 5}, {7, 6}}));
    EXPECT_EQ(rnf(), U({4}));
    // The call for nodes and elements together must reach the reinforcements too. The node map
    // changes nothing, and element 4 becomes 0.
    mesh->RemoveAndRewireIds(msh_test::Map(nodes), msh_test::Map(7, {{4, 0}, {0, -1}}));
    EXPECT_EQ(rnf(), U({0}));
    mesh->RemoveAndRewireIds(msh_test::Map(nodes), msh_test::Map(7, {{0, -1}}));
    EXPECT_EQ(mesh->Reinforcements()->GetNumReinforcements(), 0u);  // emptied entries go
}

TEST_F(MshMesh, NodeKindsAxisymmetricCleanUpAndVertexNodes) {
    std::unique_ptr<msh_Mesh> mesh = Assemble(msh_fixtures::HexGrid(*m_Block, 2));
    const gml_CoedgeGI* coedge = m_Block->GetCoedge(1);
    auto* chains = new msh_DiscreteCoedgeArray();
    // Both chains contain node 2. It tests that a shared node is reported once by GetEdgesNodes.
    chains->Append(Chain(coedge, {0, 1, 2}, {0, 1}));
    chains->Append(Chain(coedge, {2, 5, 8}, {1, 3}));
    mesh->SetDcel(chains);
    mesh->SetNodesTypesFromDGCs();
    const msh_NodeData* nodes = mesh->MshNodeData();
    ASSERT_NE(nodes, nullptr);
    // A node can lie on several kinds of entity at once. A vertex wins over a coedge and a coedge
    // over a face; a node on none of them is internal.
    EXPECT_EQ(nodes->GetNodeType(0), ON_VERTEX);     // on a face, a coedge and a vertex
    EXPECT_EQ(nodes->GetNodeType(1), ON_EDGE);       // on a face and a coedge
    EXPECT_EQ(nodes->GetNodeType(GridNode(2, 1, 1, 0)), ON_FACE);
    EXPECT_EQ(nodes->GetNodeType(GridNode(2, 1, 1, 1)), INTERNAL);

    // Starts at a value that cannot be right, so a count left unwritten would show.
    unsigned count = 99;
    unsigned* edgeNodes = mesh->GetEdgesNodes(count);
    // Three nodes from each chain, less the shared node 2: 3 + 3 - 1 = 5.
    ASSERT_EQ(count, 5u);
    EXPECT_EQ(U(edgeNodes, edgeNodes + count), U({0, 1, 2, 5, 8}));  // node 2 once
    // The caller owns the array returned and frees it with mem_Free, not with delete.
    mem_Free(edgeNodes);

    // Negative x on coedge nodes goes to 0; other nodes keep theirs.
    mesh->GetNodeDataToModify().SetNodalCoord(5, -2.5f, 4.0f, 6.0f);
    mesh->GetNodeDataToModify().SetNodalCoord(4, -1.0f, 5.0f, 0.0f);
    mesh->CleanAxiSymmetricMesh();
    float p[3];
    mesh->GetNodeData().GetNodalCoord(5, p);
    EXPECT_EQ(U({0, 4, 6}), U({static_cast<unsigned>(p[0]), static_cast<unsigned>(p[1]), static_cast<unsigned>(p[2])}));
    EXPECT_EQ(p[0], 0.0f);
    mesh->GetNodeData().GetNodalCoord(4, p);
    EXPECT_EQ(p[0], -1.0f);

    // A vertex node: appended with its discrete vertex; without a vertex array nothing changes.
    const unsigned before = mesh->GetNumNodes();
    mesh->AddVertexNode(m_Block->GetVertex(3));
    ASSERT_EQ(mesh->GetNumNodes(), before + 1);
    EXPECT_EQ(mesh->MshNodeData()->GetNodeType(before), ON_VERTEX);
    EXPECT_EQ(mesh->Dvl()->GetDiscreteVertex(8u)->NodeIndex(), before);
    EXPECT_EQ(mesh->Dvl()->GetDiscreteVertex(8u)->GVertex(), m_Block->GetVertex(3));
    mesh->SetDvl(nullptr);
    EXPECT_THROW(mesh->AddVertexNode(m_Block->GetVertex(3)), nex_Exception);
    // The count is unchanged after the exception, so no node is left behind without a discrete
    // vertex.
    EXPECT_EQ(mesh->GetNumNodes(), before + 1);

    // No coedges: no nodes, a count of 0.
    mesh->SetDcel(nullptr);
    // Preset to a nonzero value to show that the count is written even when null is returned.
    count = 7;
    EXPECT_EQ(mesh->GetEdgesNodes(count), nullptr);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(mesh->GetShortestElemEdgeOnBndrEdges(), 0.0);
}

TEST_F(MshMesh, SyncingTheGeometricSenseFlipsTwoClassesOfAFaceAndItsEdgeCodes) {
    // Three quadrilaterals in three classes on the block's top face.
    std::vector<float> xyz;
    // Two rows of four nodes at z = 10. Node 5, for example, has x = 5 % 4 = 1 and y = 5 / 4 = 1.
    for (int i = 0; i < 8; ++i) {
        xyz.push_back(static_cast<float>(i % 4));
        xyz.push_back(static_cast<float>(i / 4));
        xyz.push_back(10.0f);
    }
    uti_CoordCont3D coords(xyz.data(), static_cast<int>(xyz.size()), 3);
    std::vector<std::vector<int>> rows = {{0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}};
    bme_ElementClass* classes[3];
    // One class per quadrilateral, so that the limit of two classes per face becomes visible: the
    // third must stay as it is.
    for (int c = 0; c < 3; ++c) classes[c] = bme_ElementClass::ConstructObject(1, "S4R", rows[c].data(), 4);
    msh_Mesh mesh(0u, 8u, coords, 3u, classes, nullptr);
    const gml_FaceGI* top = vtp_fixtures::FaceContaining(*m_Block, gsl_Point(5, 5, 10));
    ASSERT_NE(top, nullptr);
    auto* faces = new msh_DiscreteFaceArray();
    U all = {0, 1, 2, 3, 4, 5, 6, 7}, elements = {0, 1, 2};
    faces->Append(new msh_DiscreteFace(top, 8, 3, all.data(), elements.data()));
    mesh.SetDfl(faces);
    const gml_CoedgeGI* edge = CoedgeOf(top);
    ASSERT_NE(edge, nullptr);
    // Nodes 0 and 1 are the first two corners of row {0, 1, 5, 4}, the edge that code 1 names.
    U chain = {0, 1}, chainElements = {0};
    signed char code = 1;
    auto* coedges = new msh_DiscreteCoedgeArray();
    coedges->Append(new msh_DiscreteCoedge(edge, 2, 1, chain.data(), chainElements.data(), &code, true));
    mesh.SetDcel(coedges);

    ASSERT_TRUE(faces->GetDiscreteFace(0u)->ElemGeomSense());
    EXPECT_TRUE(mesh.SyncElemGeomSense());  // no sense stored on the face: false, so it flips
    // Fetches the connectivity anew on each call and copies it, since a flip may rewrite it.
    auto row = [&](unsigned c) {
        const int* r = mesh.GetElementData().GetClass(c)->GetElemConnectivity(0);
        return std::vector<int>(r, r + 4);
    };
    // Turning keeps corner 0 and swaps corners 1 and 3, so {0, 1, 5, 4} becomes {0, 4, 5, 1}.
    // Nodes 0 and 1 are then the first and last corners, which is the fourth edge.
    EXPECT_NE(row(0), rows[0]);
    EXPECT_NE(row(1), rows[1]);
    EXPECT_EQ(row(2), rows[2]);  // at most two classes per face
    EXPECT_FALSE(faces->GetDiscreteFace(0u)->ElemGeomSense());
    // The code names the same two nodes in the turned row (corner 0 stays, 1 and 3 swap): 1 -> 4.
    EXPECT_EQ(coedges->GetDiscreteCoedge(0u)->EdgeCodes()[0], 4);
    // The return value tells whether something was turned, so a second call straight after the
    // first gives false.
    EXPECT_FALSE(mesh.SyncElemGeomSense());  // now in agreement

    // A sense stored on the face: the face follows it, and the classes turn back.
    cax_ENTITY entity = top->CaxRepresentation();
    int sense = 1;
    std::vector<int> ids = {1};
    // Holds a count and a pointer into ids, so ids must live at least until the call below.
    cax_IntArray features{1, ids.data()};
    ASSERT_EQ(cax_ElemGeomSensePropFirstCreation(&entity, &features, SPLIT_COPY, MERGE_EXPAND, PROPERTY_ELEMENT, 0,
                                                 &sense),
              0);
    // Confirms that the sense really is stored on the geometric face before the mesh is synced
    // with it.
    EXPECT_TRUE(gml_GetElemGeomSense(top));
    // The stored sense is true while the discrete face now says false. The face and the first two
    // classes turn again, and a second turn restores the original rows and brings the edge code
    // back from 4 to 1.
    EXPECT_TRUE(mesh.SyncElemGeomSense());
    EXPECT_TRUE(faces->GetDiscreteFace(0u)->ElemGeomSense());
    EXPECT_EQ(row(0), rows[0]);
    EXPECT_EQ(row(1), rows[1]);
    EXPECT_EQ(coedges->GetDiscreteCoedge(0u)->EdgeCodes()[0], 1);
}

TEST_F(MshMesh, ARewireByPointRebindsCoedgesToTheFaceHoldingTheirFirstElement) {
    std::unique_ptr<msh_Mesh> mesh = Assemble(msh_fixtures::HexGrid(*m_Block, 2));
    // A coedge of the block, its partner, and the discrete faces of their two faces.
    const gml_CoedgeGI* coedge = m_Block->GetCoedge(1);
    const gml_CoedgeGI* partner = coedge->NextOnEdge();
    ASSERT_TRUE(partner && partner != coedge);
    // The faces on either side of the edge: own belongs to the coedge's face, across to its
    // partner's. The rewire has to choose between the two.
    msh_DiscreteFace* own = mesh->Dfl()->FindDFace(coedge->GetFacePtr());
    msh_DiscreteFace* across = mesh->Dfl()->FindDFace(partner->GetFacePtr());
    ASSERT_TRUE(own && across);
    // The chain along the edge: the grid nodes on the coedge's curve, from its start.
    gsl_Point start, end;
    coedge->StartPoint(start);
    coedge->EndPoint(end);
    // Turns a coordinate into a grid step. With two divisions the grid points lie 5 apart, so 0, 5
    // and 10 give 0, 1 and 2; rounding absorbs small errors in the evaluated points.
    auto grid = [](double v) { return static_cast<int>(std::lround(v / 5.0)); };
    const unsigned first = GridNode(2, grid(start.X()), grid(start.Y()), grid(start.Z()));
    const unsigned last = GridNode(2, grid(end.X()), grid(end.Y()), grid(end.Z()));
    const unsigned middle = GridNode(2, grid((start.X() + end.X()) / 2), grid((start.Y() + end.Y()) / 2),
                                     grid((start.Z() + end.Z()) / 2));
    // Its first element: one of the across face's elements that the own face does not list.
    unsigned element = 0;
    bool found = false;
    // The element must be listed by the across face alone. If the own face listed it as well,
    // staying on the original coedge would also be right and the test could not tell the
    // difference.
    for (unsigned k = 0; k < across->NumElements() && !found; ++k)
        if (!own->IsElementMember(across->ElementsIndices()[k])) {
            element = across->ElementsIndices()[k];
            found = true;
        }
    ASSERT_TRUE(found);
    auto* dcel = new msh_DiscreteCoedgeArray();
    msh_DiscreteCoedge* chain = Chain(coedge, {first, middle, last}, {element, element});
    // The later lookup by point starts from this point, so it has to lie on the coedge's curve.
    chain->SetPoint(coedge->GetArbitraryPointIn());
    dcel->Append(chain);
    mesh->SetDcel(dcel);

    ftr_FeatureList features;
    // Saved before the release below, for the check of the face ids after the rewire.
    const gml_GeometricModel* model = m_Block.get();
    features.GetEvaluatedRep().SetGeom(1, new brp_EvaluatedGeom(1, m_Block.release()));
    // The feature list gets its own copy for state 1. Rewire is called on the original, so chain
    // still points into the mesh under test.
    features.SetMesh(1, new msh_Mesh(*mesh));
    // Current version: found by index, left on its coedge.
    ASSERT_TRUE(mesh->Rewire(&features, 1));
    EXPECT_EQ(chain->GCoedge(), coedge);
    // Outdated: found by point, then bound to the coedge whose face's discrete face holds its
    // first element.
    chain->SetAcisVersion(true);
    ASSERT_TRUE(mesh->Rewire(&features, 1));
    EXPECT_EQ(chain->GCoedge(), partner);
    // Rebinding has to change the stored index along with the pointer, or a later lookup by index
    // would lead back to the old coedge.
    EXPECT_EQ(chain->GCId(), partner->GetGCIndex());
    EXPECT_EQ(mesh->Dfl()->GetDiscreteFace(0u)->GFace(), model->GetFace(mesh->Dfl()->GetDiscreteFace(0u)->GCId()));

    // Back pointers of an unchanged model keep every component; ids follow the pointers.
    EXPECT_TRUE(mesh->UpdateBackPointers());
    EXPECT_EQ(chain->GCoedge(), partner);
    // Works in the other direction from a rewire: the pointers are taken as right and the stored
    // indices are derived from them.
    mesh->UpdateIdsFromPtrs();
    EXPECT_EQ(chain->GCId(), partner->GetGCIndex());
    // An unknown state: the first array fails.
    EXPECT_FALSE(mesh->Rewire(&features, 5));
}

TEST_F(MshMesh, MovingInterfacesReFindsTheFacesInThisMesh) {
    auto source = Assemble(msh_fixtures::HexGrid(*m_Block, 1));
    msh_DiscreteFaceArray* dfl = source->Dfl();
    const msh_DiscreteFace* b = dfl->GetDiscreteFace(3u);
    // Appended as face 6, on the same geometric face as face 3 but with 2 nodes against 4.
    dfl->Append(new msh_DiscreteFace(b->GFace(), 2, 1, b->NodesIndices(), b->ElementsIndices()));
    auto* list = new msh_InterfaceList(1u);
    list->AddInterface(dfl->GetDiscreteFace(6u), dfl->GetDiscreteFace(3u));  // fewer nodes first
    source->SetIncompatibleFaces(list);

    // The copy has its own seven faces. Its interfaces are removed next, so what it holds later
    // can only come from the move.
    auto target = std::make_unique<msh_Mesh>(*source);
    target->SetIncompatibleFaces(nullptr);
    msh_Mesh empty(*msh_fixtures::HexGrid(*m_Block, 1).mesh);
    target->MoveIncompatibleFaces(empty);  // nothing to move: nothing made
    EXPECT_EQ(target->IncompatibleFaces(), nullptr);
    target->MoveIncompatibleFaces(*source);
    ASSERT_EQ(target->NumIncompatibleFaces(), 1u);
    // The source's interfaces point at the source's faces, so each face has to be found again in
    // the target's array. The order changes as well: face 3 with its 4 nodes now comes before face
    // 6.
    EXPECT_EQ(target->GetIncompatibleFace(0)->First(), target->Dfl()->GetDiscreteFace(3u));
    EXPECT_EQ(target->GetIncompatibleFace(0)->Second(), target->Dfl()->GetDiscreteFace(6u));
    target->MoveIncompatibleFaces(*source);  // replaces, does not add
    EXPECT_EQ(target->NumIncompatibleFaces(), 1u);
}

}  // namespace

}  // namespace CAE_TEST_FILE
