/*
 * Saves the discrete vertices, cells and faces of grid meshes, reads them back and compares the
 * result with what was written. One path goes through a model database file, the other through
 * WriteToRecords and ReadBack, which keep the records in memory so that tests can damage them
 * between write and read. Entities come back with ids and index lists but null geometry pointers,
 * and Rewire restores those from a feature list that holds the model. The grids are built on the
 * fixture's block model, which two tests release into a feature list and then reach through a
 * plain pointer.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/bas/bas_Mdb.h"
#include "app/cls/cls_ClassMetadata.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_MemoryRecordSource.h"
#include "app/cls/cls_MetadataRegistrar.h"
#include "app/cls/cls_ReadSession.h"
#include "app/cls/cls_WriteSession.h"
#include "app/dbm/dbm_DatabaseException.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/nex/nex_Exception.h"
#include "brp/impl/brp_EvaluatedGeom.h"
#include "cae/impl/CAE_Module.h"
#include "fixtures/msh_grid_meshes.h"
#include "fixtures/vtp_models.h"
#include "gml/impl/gml_CellGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "msh/impl/msh_DiscreteCell.h"
#include "msh/impl/msh_DiscreteCellArray.h"
#include "msh/impl/msh_DiscreteEntity.h"
#include "msh/impl/msh_DiscreteEntityArray.h"
#include "msh/impl/msh_DiscreteFace.h"
#include "msh/impl/msh_DiscreteFaceArray.h"
#include "msh/impl/msh_DiscreteVertex.h"
#include "msh/impl/msh_DiscreteVertexArray.h"
#include "msh/impl/msh_Mesh.h"
#include "msh_test_support.h"

namespace CAE_TEST_FILE {

namespace {

// The base supplies m_Block, the model the grids are built on, and m_Path, the file the round trip
// writes and reopens.
class MshStore : public msh_test::BlockStoreTest {};

// The result can be null for an id that is not registered, so callers assert on it before they
// dereference it.
const cls_ClassMetadata* Metadata(std::uint32_t typeId) {
    return cls_MetadataRegistrar::ClassRegistrar().Find(typeId);
}

TEST_F(MshStore, ClassMetadataOfTheEntitiesAndArrays) {
    const cls_ClassMetadata* entity = Metadata(msh_DiscreteEntity::TypeId());
    ASSERT_NE(entity, nullptr);
    EXPECT_EQ(entity->Name(), "msh_DiscreteEntity");
    EXPECT_EQ(entity->Version(), 1018u);
    EXPECT_EQ(entity->BaseTypeId(), 1u);
    EXPECT_FALSE(entity->HasCreateFunction());
    struct Attr {
        const char* name;
        int type;
        unsigned arg;
        int collection;
    };
    // The rows stand in attribute order, because the loop uses i both as the row and as the
    // expected handle index. 0x230001 is 35 * 65536 + 1, the same form as the 778 * 65536 + 1 of
    // _point.
    const Attr want[] = {{"nodesIndices", 15, 0x230001u, 57}, {"elementsIndices", 15, 0x230001u, 57},
                         {"gmPid", 7, 1, 0},                  {"_point", 15, 778u * 65536u + 1u, 0},
                         {"_acisVersion", 5, 1, 0},           {"manuallyCreated", 5, 1, 0}};
    // This has to be fatal: with fewer than six attributes the loop below would index past the
    // end.
    ASSERT_EQ(entity->Attributes().size(), 6u);
    for (int i = 0; i < 6; ++i) {
        const cls_AttributeInfo& a = entity->Attributes()[i];
        EXPECT_EQ(a.handle.Index(), i);
        EXPECT_EQ(a.handle.Name(), want[i].name);
        EXPECT_EQ(a.type, want[i].type) << want[i].name;
        EXPECT_EQ(a.typeArgument, want[i].arg) << want[i].name;
        EXPECT_EQ(a.collection, want[i].collection) << want[i].name;
    }
    const cls_ClassMetadata* array = Metadata(msh_DiscreteEntityArray::TypeId());
    ASSERT_NE(array, nullptr);
    ASSERT_EQ(array->Attributes().size(), 1u);
    // The handle index is 1 although this is the first entry of Attributes(), so an index must not
    // be taken for a position in that list. For the entity above the two happen to agree.
    EXPECT_EQ(array->Attributes()[0].handle.Index(), 1);
    EXPECT_EQ(array->Attributes()[0].handle.Name(), "dEntities");
    EXPECT_EQ(array->Version(), 800u);
    const std::pair<std::uint32_t, std::uint32_t> bases[] = {
        {msh_DiscreteVertex::TypeId(), msh_DiscreteEntity::TypeId()},
        {msh_DiscreteCell::TypeId(), msh_DiscreteEntity::TypeId()},
        {msh_DiscreteFace::TypeId(), msh_DiscreteEntity::TypeId()},
        {msh_DiscreteVertexArray::TypeId(), msh_DiscreteEntityArray::TypeId()},
        {msh_DiscreteCellArray::TypeId(), msh_DiscreteEntityArray::TypeId()},
        {msh_DiscreteFaceArray::TypeId(), msh_DiscreteEntityArray::TypeId()},
    };
    // Versions belong to the single class: the derived entities stay at 800 while their base
    // msh_DiscreteEntity is at 1018.
    for (const auto& [type, base] : bases) {
        const cls_ClassMetadata* md = Metadata(type);
        ASSERT_NE(md, nullptr) << type;
        EXPECT_EQ(md->BaseTypeId(), base);
        EXPECT_EQ(md->Version(), 800u);
    }
    // The pointer needs no check of its own here, since the loop above has already asserted that
    // msh_DiscreteFace is registered.
    EXPECT_NE(Metadata(msh_DiscreteFace::TypeId())->FindAttribute("dFType"), nullptr);
}

TEST_F(MshStore, EntitiesAndArraysRoundTripThroughAModelDatabaseFile) {
    msh_fixtures::GridMesh g = msh_fixtures::HexGrid(*m_Block, 2);
    msh_DiscreteFace* special = g.faces->GetDiscreteFace(1u);
    // The opposite pairs are 4 and 4, and 6 and 7. One difference is 0 and the other 1, which
    // gives DFQUASI_UNIFORM, the type expected again after the read.
    special->SetClassification(4, 6, 4, 7);
    special->SetElemGeomSense(false);
    special->SetManuallyCreated(true);
    // (A copy keeps the persistent ids of its original: a fresh face goes into the same save.)
    const msh_DiscreteFace* side = g.faces->GetDiscreteFace(2u);
    auto* preview = new msh_DiscreteFace(side->GFace(), side->GCell(), side->NumNodes(), side->NumElements(),
                                         side->NodesIndices(), side->ElementsIndices(), side->ElementCodes());
    preview->SetPreview(true);
    g.faces->Append(preview);
    // A face without cell, elements or codes covers the null lists in the stored form. The vector
    // returned by Nodes dies at the end of this statement, so the constructor has to copy the two
    // indices. It lands at position 7, behind the six grid faces and the preview face.
    auto* domain = new msh_DiscreteFace(m_Block->GetFace(1), 2, 0, msh_test::Nodes(*special).data(), nullptr);
    g.faces->Append(domain);
    {
        // The inner scope ends the life of the writing handle before the file is opened again. The
        // root names given here are the keys that LoadRoot has to repeat below.
        auto db = bas_Mdb::Create(m_Path);
        db->Save({bas_Mdb::RootWrite{"dvl", [&](const cls_WriteVisitor& v) { g.vertices->DBWrite(v); }},
                  bas_Mdb::RootWrite{"dcl", [&](const cls_WriteVisitor& v) { g.cells->DBWrite(v); }},
                  bas_Mdb::RootWrite{"dfl", [&](const cls_WriteVisitor& v) { g.faces->DBWrite(v); }}});
    }
    auto db = bas_Mdb::Open(m_Path);
    std::unique_ptr<msh_DiscreteVertexArray> dvl(db->LoadRoot<msh_DiscreteVertexArray>("dvl"));
    std::unique_ptr<msh_DiscreteCellArray> dcl(db->LoadRoot<msh_DiscreteCellArray>("dcl"));
    std::unique_ptr<msh_DiscreteFaceArray> dfl(db->LoadRoot<msh_DiscreteFaceArray>("dfl"));
    ASSERT_TRUE(dvl && dcl && dfl);
    ASSERT_EQ(dvl->NumDEntities(), 8u);
    ASSERT_EQ(dfl->NumDEntities(), 8u);
    // The lists compare equal; the component pointers wait for Rewire.
    EXPECT_TRUE(static_cast<const msh_DiscreteEntityArray&>(*dvl) == *g.vertices);
    // The cast selects the comparison of the base class, which looks at the lists and not at the
    // components. That is why it can hold while the faces just read still have null geometry
    // pointers.
    EXPECT_TRUE(static_cast<const msh_DiscreteEntityArray&>(*dfl) == *g.faces);
    EXPECT_TRUE(static_cast<const msh_DiscreteEntityArray&>(*dcl) == *g.cells);
    for (unsigned i = 0; i < 8; ++i) {
        const msh_DiscreteVertex* v = dvl->GetDiscreteVertex(i);
        // Only the id of the vertex comes back from the file. The pointer stays null until Rewire,
        // while GCId already has its final value.
        EXPECT_EQ(v->GVertex(), nullptr);
        EXPECT_EQ(v->NodeIndex(), g.vertices->GetDiscreteVertex(i)->NodeIndex());
        EXPECT_EQ(v->GCId(), g.vertices->GetDiscreteVertex(i)->GCId());
        EXPECT_EQ(v->RecordUid(), g.vertices->GetDiscreteVertex(i)->RecordUid());
        EXPECT_TRUE(v->IsPointSet());
    }
    EXPECT_EQ(dcl->GetDiscreteCell(0u)->GCell(), nullptr);
    EXPECT_EQ(dcl->GetDiscreteCell(0u)->GCId(), 1);
    for (unsigned i = 0; i < dfl->NumDEntities(); ++i) {
        const msh_DiscreteFace* a = dfl->GetDiscreteFace(i);
        const msh_DiscreteFace* b = g.faces->GetDiscreteFace(i);
        SCOPED_TRACE(i);
        EXPECT_EQ(a->GFace(), nullptr);
        EXPECT_EQ(a->GCell(), nullptr);
        EXPECT_EQ(a->GCId(), b->GCId());
        EXPECT_EQ(a->GCellId(), b->GCellId());
        EXPECT_EQ(a->IsBoundary(), b->IsBoundary());
        EXPECT_EQ(a->IsPreview(), b->IsPreview());
        EXPECT_EQ(a->ElemGeomSense(), b->ElemGeomSense());
        EXPECT_EQ(a->DFType(), b->DFType());
        EXPECT_EQ(a->ManuallyCreated(), b->ManuallyCreated());
        EXPECT_EQ(a->AcisVersion(), b->AcisVersion());
        // Fatal, because the loop that follows indexes both code arrays whenever the first one
        // exists. The element count of one face serves for both, as the lists were compared above.
        ASSERT_EQ(a->ElementCodes() == nullptr, b->ElementCodes() == nullptr);
        for (unsigned k = 0; a->ElementCodes() && k < a->NumElements(); ++k)
            EXPECT_EQ(a->ElementCodes()[k], b->ElementCodes()[k]);
        unsigned s[4], t[4];
        a->GetBndrSeeds(s[0], s[1], s[2], s[3]);
        b->GetBndrSeeds(t[0], t[1], t[2], t[3]);
        EXPECT_EQ(std::vector<unsigned>(s, s + 4), std::vector<unsigned>(t, t + 4));
        gsl_Point p, q;
        a->GetCellPoint(p);
        b->GetCellPoint(q);
        EXPECT_DOUBLE_EQ(p.X(), q.X());
        EXPECT_EQ(a->RefPoint().PersistentId(), b->RefPoint().PersistentId());
    }
    EXPECT_EQ(dfl->GetDiscreteFace(1u)->DFType(), DFQUASI_UNIFORM);
    // Position 7 is the face appended without elements; its missing code list must come back as
    // null.
    EXPECT_EQ(dfl->GetDiscreteFace(7u)->ElementCodes(), nullptr);

    // Re-associated with the model, the read arrays compare equal as a whole.
    const gml_GeometricModel* model = m_Block.get();
    ftr_FeatureList features;
    // After release m_Block is null, so the model is reached through the pointer saved above. The
    // grid still refers to this same model object, which makes the pointer comparisons below
    // meaningful. The key 1 given to SetGeom is the one each Rewire call has to name.
    features.GetEvaluatedRep().SetGeom(1, new brp_EvaluatedGeom(1, m_Block.release()));
    ASSERT_TRUE(dvl->Rewire(&features, 1));
    ASSERT_TRUE(dcl->Rewire(&features, 1));
    ASSERT_TRUE(dfl->Rewire(&features, 1));
    // Without the cast the comparison of the derived array runs, which needs the components to
    // match as well and therefore has to come after Rewire.
    EXPECT_TRUE(*dvl == *g.vertices);
    EXPECT_TRUE(*dcl == *g.cells);
    for (unsigned i = 0; i < dfl->NumDEntities(); ++i) {
        EXPECT_EQ(dfl->GetDiscreteFace(i)->GFace(), g.faces->GetDiscreteFace(i)->GFace());
        EXPECT_EQ(dfl->GetDiscreteFace(i)->GCell(), g.faces->GetDiscreteFace(i)->GCell());
    }
    EXPECT_EQ(dcl->GetDiscreteCell(0u)->GCell(), model->GetCell(1));
}

TEST_F(MshStore, AFaceRewiresByItsPointsWhenTheVersionChanged) {
    msh_fixtures::GridMesh g = msh_fixtures::HexGrid(*m_Block, 1);
    msh_DiscreteFace face(*g.faces->GetDiscreteFace(0u));
    const gml_FaceGI* target = face.GFace();
    ASSERT_NE(target, nullptr);
    face.SetPoint(target->GetArbitraryPointIn());
    face.SetCellPointFromGC();
    face.SetGFace(target);  // the points count as unset: the write takes them from the geometry
    // SetGFace has just discarded the point set earlier, so it is set once more. Done before
    // SetGFace alone, it would not count.
    face.SetPoint(target->GetArbitraryPointIn());
    // True marks the version as outdated, which sends Rewire to the stored points instead of
    // leaving it to the ids.
    face.SetAcisVersion(true);
    const gml_GeometricModel* model = m_Block.get();
    ftr_FeatureList features;
    features.GetEvaluatedRep().SetGeom(3, new brp_EvaluatedGeom(3, m_Block.release()));
    // The feature list gets a copy of the mesh, and the grid keeps its own.
    features.SetMesh(3, new msh_Mesh(*g.mesh));
    EXPECT_TRUE(face.Rewire(&features, 3));
    EXPECT_EQ(face.GFace(), target);
    EXPECT_EQ(face.GCell(), model->GetCell(1));
    EXPECT_EQ(face.GCId(), target->GetGCIndex());

    // With its cell point outside the cell, a boundary face is not found again.
    msh_DiscreteFace lost;
    // The face point is a good one and only the cell point is wrong, so the failure below can be
    // put down to the cell point.
    lost.SetDataMembers(target, target->GetArbitraryPointIn(), model->GetCell(1), gsl_Point(50, 50, 50), 0, 0, nullptr,
                        nullptr, nullptr);
    lost.SetAcisVersion(true);
    EXPECT_FALSE(lost.Rewire(&features, 3));
    // Back pointers of an unchanged model name the same face and cell.
    EXPECT_TRUE(face.UpdateBackPointer());
    EXPECT_EQ(face.GFace(), target);
    // A default face has no geometry to look up, and the update reports that by returning false.
    msh_DiscreteFace none;
    EXPECT_FALSE(none.UpdateBackPointer());
}

// --- damaged records

std::vector<cls_Record> WriteToRecords(const msh_DiscreteFaceArray& faces, cls_Ref& root) {
    cls_WriteSession session;
    faces.DBWrite(session.RootVisitor("dfl"));
    // at() throws if the write produced no root, so a failed write does not hand back an unset
    // reference.
    root = session.Roots().at(0).ref;
    std::vector<cls_Record> out;
    // The records are copied by value because the session is local to this function. The copies
    // can then be altered without touching the written objects.
    for (const cls_Record* r : session.Records()) out.push_back(*r);
    return out;
}

// Reads the root from the records; true when accepted. Every accepted face is walked over its
// lists so that a list shorter than its count would read past the data (seen by the sanitizers).
bool ReadBack(const std::vector<cls_Record>& records, const cls_Ref& root) {
    auto source = std::make_shared<cls_MemoryRecordSource>();
    // Each call fills a new source with its own copies, so one read of damaged records cannot
    // influence the next.
    for (const cls_Record& r : records) source->Put(std::make_shared<cls_Record>(r));
    auto session = std::make_shared<cls_ReadSession>(source);
    std::unique_ptr<msh_DiscreteFaceArray> faces(static_cast<msh_DiscreteFaceArray*>(
        session->CreateObject(root, msh_DiscreteFaceArray::TypeId(), 0, "dfl")));
    // A null root is a legal outcome and counts as accepted, as does a null entry in the array,
    // which the loop skips.
    if (!faces) return true;
    long sum = 0;
    for (unsigned i = 0; i < faces->NumDEntities(); ++i) {
        const msh_DiscreteEntity* e = faces->DEntity(i);
        if (!e) continue;
        for (unsigned k = 0; k < e->NumNodes(); ++k) sum += e->NodesIndices()[k];
        // Codes are optional, so a missing list adds 0 instead of being read.
        for (unsigned k = 0; k < e->NumElements(); ++k)
            sum += e->ElementsIndices()[k] + (e->ElementCodes() ? e->ElementCodes()[k] : 0);
    }
    // True for every sum. Refusal shows as an exception leaving this function, not as a false
    // result.
    return sum >= 0 || sum < 0;
}

TEST_F(MshStore, FaceCodesOfAnotherLengthFailTheRead) {
    msh_fixtures::GridMesh g = msh_fixtures::HexGrid(*m_Block, 2);
    cls_Ref root;
    std::vector<cls_Record> records = WriteToRecords(*g.faces, root);
    // The untouched records must read first; otherwise the exception expected below could have
    // another cause than the longer list.
    EXPECT_TRUE(ReadBack(records, root));
    // The code list of a face gets one entry more.
    ASSERT_TRUE(msh_test::GrowStoredList(records, msh_DiscreteFace::TypeId(), "faceCodes"));
    // Each side of this grid has 4 elements, so the grown list holds 5 codes for 4 elements, and
    // the read has to refuse it.
    EXPECT_THROW(ReadBack(records, root), dbm_DatabaseException);
}

TEST_F(MshStore, MutatedRecordsFailCleanly) {
    msh_fixtures::GridMesh g = msh_fixtures::HexGrid(*m_Block, 1);
    g.faces->GetDiscreteFace(0u)->SetClassification(1, 2, 1, 2);
    const msh_DiscreteFace* first = g.faces->GetDiscreteFace(0u);
    // A domain face joins the boundary faces, so that both kinds are among the records being
    // mutated.
    g.faces->Append(new msh_DiscreteFace(m_Block->GetFace(1), 2, 1, msh_test::Nodes(*first).data(),
                                         msh_test::Elements(*first).data()));
    cls_Ref root;
    const std::vector<cls_Record> pristine = WriteToRecords(*g.faces, root);
    // The callback drops the result of ReadBack, which leaves an exception as the only sign of a
    // rejected set.
    const msh_test::FuzzCounts counts = msh_test::FuzzRecords(
        pristine, "DFNOT_A_TYPE", 12345u, 400, [&](const std::vector<cls_Record>& records) { ReadBack(records, root); });
    // Both counts matter: with no rejection the damage went unnoticed, and with no acceptance the
    // reader may be refusing everything, which would prove nothing about the walk over the lists.
    EXPECT_GT(counts.rejected, 0);
    EXPECT_GT(counts.accepted, 0);
}

// A deep copy goes through the stored form: an independent object of the same class, equal in
// content, with a record id of its own; through the base it keeps the object's class.
TEST_F(MshStore, DeepCopiesAreTypedIndependentAndEqual) {
    msh_fixtures::GridMesh g = msh_fixtures::HexGrid(*m_Block, 2);
    const msh_DiscreteFace* face = g.faces->GetDiscreteFace(1u);
    std::unique_ptr<msh_DiscreteFace> faceCopy(face->DeepCopy());
    ASSERT_NE(faceCopy, nullptr);
    EXPECT_NE(faceCopy.get(), face);
    EXPECT_TRUE(*faceCopy == *face);
    // Here a deep copy differs from plain assignment, which takes over the Uid of its source.
    EXPECT_FALSE(faceCopy->Uid() == face->Uid());

    const msh_DiscreteEntity& asBase = *g.vertices->GetDiscreteVertex(3u);
    std::unique_ptr<msh_DiscreteEntity> vertexCopy(asBase.DeepCopy());
    ASSERT_NE(vertexCopy, nullptr);
    // The call went through a base reference, so the type id shows that the copy was not cut down
    // to msh_DiscreteEntity.
    EXPECT_EQ(vertexCopy->DynTypeId(), msh_DiscreteVertex::TypeId());
    EXPECT_EQ(static_cast<msh_DiscreteVertex*>(vertexCopy.get())->NodeIndex(),
              g.vertices->GetDiscreteVertex(3u)->NodeIndex());

    std::unique_ptr<msh_DiscreteFaceArray> faces(g.faces->DeepCopy());
    ASSERT_NE(faces, nullptr);
    EXPECT_TRUE(static_cast<const msh_DiscreteEntityArray&>(*faces) == *g.faces);
    ASSERT_EQ(faces->NumDEntities(), g.faces->NumDEntities());
    // Different addresses show that the entries were copied too and are not shared between the two
    // arrays.
    EXPECT_NE(faces->GetDiscreteFace(0u), g.faces->GetDiscreteFace(0u));
    const msh_DiscreteEntityArray& cellsAsBase = *g.cells;
    std::unique_ptr<msh_DiscreteEntityArray> cells(cellsAsBase.DeepCopy());
    ASSERT_NE(cells, nullptr);
    EXPECT_EQ(cells->DynTypeId(), msh_DiscreteCellArray::TypeId());
    EXPECT_TRUE(*cells == *g.cells);
}

}  // namespace

}  // namespace CAE_TEST_FILE
