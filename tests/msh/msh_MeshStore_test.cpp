/*
 * Writes meshes through DBWrite and reads them back, either through a model database file or
 * through in-memory records, and checks what survives. FullMesh builds a mesh with its arrays,
 * interfaces and reinforcements. WriteToRecords turns a mesh into a vector of record copies plus
 * its root reference, the damage tests change single values in those copies, and ReadBack rebuilds
 * a mesh from them. A read must either throw or give a mesh whose node and element indices stay
 * inside its own counts.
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
#include "app/cls/cls_MemoryRecordSource.h"
#include "app/cls/cls_MetadataRegistrar.h"
#include "app/cls/cls_ReadSession.h"
#include "app/cls/cls_WriteSession.h"
#include "app/cow/cow_String.h"
#include "app/dbm/dbm_DatabaseException.h"
#include "app/nex/nex_Exception.h"
#include "app/omu/omu_ValueErrorException.h"
#include "cae/impl/CAE_Module.h"
#include "fixtures/msh_grid_meshes.h"
#include "fixtures/vtp_models.h"
#include "gme/impl/gme_ReinforcementData.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "msh/impl/msh_DiscreteCellArray.h"
#include "msh/impl/msh_DiscreteCoedge.h"
#include "msh/impl/msh_DiscreteCoedgeArray.h"
#include "msh/impl/msh_DiscreteFace.h"
#include "msh/impl/msh_DiscreteFaceArray.h"
#include "msh/impl/msh_DiscreteVertexArray.h"
#include "msh/impl/msh_Interface.h"
#include "msh/impl/msh_InterfaceList.h"
#include "msh/impl/msh_Mesh.h"
#include "msh/impl/msh_Reinforcement.h"
#include "msh_test_support.h"

namespace CAE_TEST_FILE {

namespace {

using U = std::vector<unsigned>;

// Brackets the base fixture with gme_initialize and gme_finalize. The two pairs nest: gme is up
// before BlockStoreTest::SetUp runs and goes down after BlockStoreTest::TearDown, so the base
// fixture does its work while gme is initialized.
class MshMeshStore : public msh_test::BlockStoreTest {
protected:
    void SetUp() override {
        gme_initialize(m_GmeCounter);
        BlockStoreTest::SetUp();
    }
    void TearDown() override {
        BlockStoreTest::TearDown();
        gme_finalize(m_GmeCounter);
    }
    // Handed to both gme calls, so the finalize sees the same counter that the initialize was
    // given.
    int m_GmeCounter = 0;

    // A hexahedral grid mesh with all four arrays, two interfaces and two reinforcements.
    std::unique_ptr<msh_Mesh> FullMesh(int n) {
        // HexGrid returns the mesh and its arrays as separate owners. Each release() below passes
        // one array to the mesh, which owns it from then on.
        msh_fixtures::GridMesh g = msh_fixtures::HexGrid(*m_Block, n);
        std::unique_ptr<msh_Mesh> mesh = std::move(g.mesh);
        mesh->SetDvl(g.vertices.release());
        mesh->SetDfl(g.faces.release());
        mesh->SetDcl(g.cells.release());
        // Needs the face array in place, so it follows SetDfl. The domain faces it adds come after
        // the six boundary faces: interface 0 pairs faces 0 and 6, interface 1 pairs faces 1 and
        // 7.
        msh_test::PairWithDomainFaces(*mesh, 2);
        const msh_DiscreteFaceArray* dfl = mesh->Dfl();
        auto* dcel = new msh_DiscreteCoedgeArray();
        const gml_CoedgeGI* coedge = m_Block->GetCoedge(1);
        U nodes = {0, 1}, elements = {0};
        // The two coedges differ in their edge codes alone: this one has none and the next has
        // one. That lets the round trip tell missing codes from stored ones.
        dcel->Append(new msh_DiscreteCoedge(coedge, 2, 1, nodes.data(), elements.data(), true));
        signed char code = 1;
        dcel->Append(new msh_DiscreteCoedge(coedge, 2, 1, nodes.data(), elements.data(), &code, true));
        mesh->SetDcel(dcel);
        auto* data = new gme_ReinforcementData(2u);
        // First and last element: {0, 7} for the 8 elements of n = 2, and {0, 0} for the single
        // element of n = 1. The second reinforcement has a count of 1 and so uses the first entry
        // alone.
        const unsigned e[2] = {0, mesh->GetNumElems() - 1};
        data->AppendReinforcement(new msh_Reinforcement(dfl->GetDiscreteFace(0u)->GFace(), 4, 2, e));
        data->AppendReinforcement(new msh_Reinforcement(coedge, 5, 1, e));
        mesh->SetReinforcements(data);
        return mesh;
    }

};

TEST_F(MshMeshStore, FiveOwnedFieldsAnEmptyFieldForAnAbsentMember) {
    const cls_ClassMetadata* md = cls_MetadataRegistrar::ClassRegistrar().Find(msh_Mesh::TypeId());
    ASSERT_NE(md, nullptr);
    EXPECT_EQ(md->Name(), "msh_Mesh");
    EXPECT_EQ(md->Version(), 800u);
    EXPECT_EQ(md->BaseTypeId(), gme_Mesh::TypeId());
    // Listed in attribute order, in step with kinds below. The same names serve again at the end
    // of the test to look the fields up in a written record.
    const char* names[] = {"dvl", "dcel", "dfl", "dcl", "incompatibleFaces"};
    const std::uint32_t kinds[] = {msh_DiscreteVertexArray::TypeId(), msh_DiscreteCoedgeArray::TypeId(),
                                   msh_DiscreteFaceArray::TypeId(), msh_DiscreteCellArray::TypeId(),
                                   msh_InterfaceList::TypeId()};
    // An ASSERT, because the loop below indexes five attributes.
    ASSERT_EQ(md->Attributes().size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(md->Attributes()[i].handle.Index(), i);
        EXPECT_EQ(md->Attributes()[i].handle.Name(), names[i]);
        EXPECT_EQ(md->Attributes()[i].typeArgument, kinds[i]);
    }
    for (std::uint32_t type : {msh_Interface::TypeId(), msh_InterfaceList::TypeId(), msh_Reinforcement::TypeId()})
        EXPECT_NE(cls_MetadataRegistrar::ClassRegistrar().Find(type), nullptr) << type;
    EXPECT_EQ(cls_MetadataRegistrar::ClassRegistrar().Find(msh_Reinforcement::TypeId())->BaseTypeId(),
              gme_Reinforcement::TypeId());

    // A mesh with a vertex array only: the other four fields are empty references.
    msh_fixtures::GridMesh g = msh_fixtures::HexGrid(*m_Block, 1);
    g.mesh->SetDvl(g.vertices.release());
    cls_WriteSession session;
    g.mesh->DBWrite(session.RootVisitor("mesh"));
    // The session also holds records of the nested objects, so the mesh's own record is picked by
    // type id. The pointer leads into the session, which has to stay alive while it is used.
    const cls_Record* record = nullptr;
    for (const cls_Record* r : session.Records())
        if (r->typeId == msh_Mesh::TypeId()) record = r;
    ASSERT_NE(record, nullptr);
    for (int i = 0; i < 5; ++i) {
        const cls_Value* v = record->Find(names[i]);
        // An absent member still has its field in the record. Find must succeed for all five
        // names, and the null reference inside the value marks the absence; here just field 0, the
        // vertex array, refers to something.
        ASSERT_NE(v, nullptr) << names[i];
        EXPECT_EQ(v->GetRef().IsNull(), i != 0) << names[i];
    }
}

TEST_F(MshMeshStore, AFullMeshRoundTripsThroughAModelDatabaseFile) {
    std::unique_ptr<msh_Mesh> mesh = FullMesh(2);
    {
        // The inner block ends the life of db, so the file is opened below with no writing handle
        // left in this test.
        auto db = bas_Mdb::Create(m_Path);
        db->Save({bas_Mdb::RootWrite{"mesh", [&](const cls_WriteVisitor& v) { mesh->DBWrite(v); }}});
    }
    // The handle from Open is a temporary that ends with this statement. The checks below
    // therefore use the mesh with no database handle held here. LoadRoot's raw pointer passes into
    // the unique_ptr.
    std::unique_ptr<msh_Mesh> back(bas_Mdb::Open(m_Path)->LoadRoot<msh_Mesh>("mesh"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->MshUid(), mesh->MshUid());
    EXPECT_EQ(back->GetNumNodes(), mesh->GetNumNodes());
    EXPECT_EQ(back->GetNumElems(), mesh->GetNumElems());
    ASSERT_TRUE(back->Dvl() && back->Dcel() && back->Dfl() && back->Dcl());
    // The casts choose the comparison defined for msh_DiscreteEntityArray, which is used in the
    // same way for all four kinds of array.
    EXPECT_TRUE(static_cast<const msh_DiscreteEntityArray&>(*back->Dvl()) == *mesh->Dvl());
    EXPECT_TRUE(static_cast<const msh_DiscreteEntityArray&>(*back->Dcl()) == *mesh->Dcl());
    EXPECT_TRUE(static_cast<const msh_DiscreteEntityArray&>(*back->Dfl()) == *mesh->Dfl());
    EXPECT_TRUE(static_cast<const msh_DiscreteEntityArray&>(*back->Dcel()) == *mesh->Dcel());
    // A coedge without codes reads back without codes; the other keeps its code.
    EXPECT_EQ(back->Dcel()->GetDiscreteCoedge(0u)->EdgeCodes(), nullptr);
    ASSERT_NE(back->Dcel()->GetDiscreteCoedge(1u)->EdgeCodes(), nullptr);
    EXPECT_EQ(back->Dcel()->GetDiscreteCoedge(1u)->EdgeCodes()[0], 1);
    // The interfaces are relinked to the faces just read.
    ASSERT_EQ(back->NumIncompatibleFaces(), 2u);
    for (unsigned i = 0; i < 2; ++i) {
        const msh_Interface* item = back->GetIncompatibleFace(i);
        // Compares addresses, not contents: the interface has to point at the very face objects in
        // the array of the mesh just read, such as faces 1 and 7 for interface 1.
        EXPECT_EQ(item->First(), back->Dfl()->GetDiscreteFace(i));
        EXPECT_EQ(item->Second(), back->Dfl()->GetDiscreteFace(6 + i));
        EXPECT_EQ(item->FaceId(), mesh->GetIncompatibleFace(i)->FaceId());
        EXPECT_DOUBLE_EQ(item->AdjustDistance(), mesh->GetIncompatibleFace(i)->AdjustDistance());
    }
    EXPECT_EQ(back->IncompatibleFaces()->GetNumValidInterfaces(), 2u);
    // Reinforcements of the mesh module's kind, their component waiting for Rewire.
    ASSERT_NE(back->Reinforcements(), nullptr);
    ASSERT_EQ(back->Reinforcements()->GetNumReinforcements(), 2u);
    for (unsigned i = 0; i < 2; ++i) {
        const auto* a = dynamic_cast<const msh_Reinforcement*>(back->Reinforcements()->GetReinforcement(i));
        const auto* b = dynamic_cast<const msh_Reinforcement*>(mesh->Reinforcements()->GetReinforcement(i));
        // A null here would mean that the read made a reinforcement of some other class than
        // msh_Reinforcement.
        ASSERT_NE(a, nullptr);
        EXPECT_TRUE(*a == *b);
        EXPECT_EQ(a->GcType(), b->GcType());
        EXPECT_EQ(a->GcId(), b->GcId());
        EXPECT_EQ(a->AcisVersion(), b->AcisVersion());
        EXPECT_EQ(a->GcPoint().PersistentId(), b->GcPoint().PersistentId());
        EXPECT_EQ(a->Component(), nullptr);
    }
    EXPECT_EQ(back->QualityEvaluator(), nullptr);
}

// --- damaged records

std::vector<cls_Record> WriteToRecords(const msh_Mesh& mesh, cls_Ref& root) {
    // The records belong to the session, which ends with this function, so they are copied out by
    // value. The copies also give the callers something they can alter. The root reference goes
    // back through the parameter, since ReadBack needs it to know where to start.
    cls_WriteSession session;
    mesh.DBWrite(session.RootVisitor("mesh"));
    root = session.Roots().at(0).ref;
    std::vector<cls_Record> out;
    for (const cls_Record* r : session.Records()) out.push_back(*r);
    return out;
}

// Reads the mesh from the records; an accepted mesh must hold only indices inside itself.
void ReadBack(const std::vector<cls_Record>& records, const cls_Ref& root) {
    auto source = std::make_shared<cls_MemoryRecordSource>();
    // Each record is copied once more into the source, so a read leaves the caller's vector as it
    // was and the next read starts from fresh objects.
    for (const cls_Record& r : records) source->Put(std::make_shared<cls_Record>(r));
    auto session = std::make_shared<cls_ReadSession>(source);
    // The static_cast relies on the type id passed to CreateObject. The unique_ptr takes ownership
    // of the result.
    std::unique_ptr<msh_Mesh> mesh(
        static_cast<msh_Mesh*>(session->CreateObject(root, msh_Mesh::TypeId(), 0, "mesh")));
    if (!mesh) return;
    const msh_DiscreteEntityArray* arrays[] = {mesh->Dvl(), mesh->Dcel(), mesh->Dfl(), mesh->Dcl()};
    for (const msh_DiscreteEntityArray* array : arrays) {
        if (!array) continue;
        for (unsigned i = 0; i < array->NumDEntities(); ++i) {
            const msh_DiscreteEntity* e = array->DEntity(i);
            if (!e) continue;
            // ASSERT macros return from the enclosing function, which is why ReadBack has to
            // return void. A valid index is strictly below the count: with 8 nodes, 7 passes and 8
            // fails.
            for (unsigned k = 0; k < e->NumNodes(); ++k) ASSERT_LT(e->NodesIndices()[k], mesh->GetNumNodes());
            for (unsigned k = 0; k < e->NumElements(); ++k) ASSERT_LT(e->ElementsIndices()[k], mesh->GetNumElems());
        }
    }
}

TEST_F(MshMeshStore, IndicesOutsideTheMeshFailTheRead) {
    std::unique_ptr<msh_Mesh> mesh = FullMesh(1);
    cls_Ref root;
    const std::vector<cls_Record> pristine = WriteToRecords(*mesh, root);
    // The undamaged records must read without an exception first; otherwise the throws expected
    // below would not show that the damage caused them.
    ReadBack(pristine, root);
    // A list entry of the given entity record (its node list, element list or codes) replaced.
    auto damaged = [&](std::uint32_t typeId, const char* field, std::int64_t value) {
        std::vector<cls_Record> records = pristine;
        for (cls_Record& r : records) {
            if (r.typeId != typeId) continue;
            // The field holds a reference, not the list itself. The list is the record whose uid
            // equals the reference's oid, and its entry 0 gets replaced. Entities without such a
            // list, or with an empty one, are passed over, so for edgeCodes the coedge that has no
            // codes does not stop the search.
            const cls_Value* list = r.Find(field);
            if (!list) continue;
            for (cls_Record& l : records)
                if (l.uid == list->GetRef().oid && !l.Find(cls_ItemsField)->Items().empty()) {
                    l.Find(cls_ItemsField)->Items()[0] = cls_Value::MakeInt(value);
                    return records;
                }
        }
        // Reached when no record matched. Without this failure a misspelled field would hand back
        // intact records unnoticed.
        ADD_FAILURE() << field;
        return records;
    };
    // The type is that of the record carrying the field. Node and element lists are looked up in
    // msh_DiscreteEntity records, the codes in records of the face or coedge class.
    struct Case {
        std::uint32_t type;
        const char* field;
        std::int64_t value;
    };
    const Case cases[] = {
        {msh_DiscreteEntity::TypeId(), "nodesIndices", 8},       // 8 nodes: 0 .. 7
        {msh_DiscreteEntity::TypeId(), "elementsIndices", 1},    // one element
        {msh_DiscreteFace::TypeId(), "faceCodes", 7},            // a hexahedron has 6 faces
        {msh_DiscreteCoedge::TypeId(), "edgeCodes", 13},         // edge codes run to 12
    };
    for (const Case& c : cases)
        EXPECT_THROW(ReadBack(damaged(c.type, c.field, c.value), root), dbm_DatabaseException) << c.field;
    // The other side of the limit: 6 is still accepted as a face code where 7 was refused above.
    EXPECT_NO_THROW(ReadBack(damaged(msh_DiscreteFace::TypeId(), "faceCodes", 6), root));

    // A component kind outside the table fails the reinforcement's read.
    std::vector<cls_Record> records = pristine;
    // Guards against a test that proves nothing: if no reinforcement record were found, the
    // records would still be intact.
    bool changed = false;
    for (cls_Record& r : records)
        if (r.typeId == msh_Reinforcement::TypeId()) {
            r.Set("gcType", cls_Value::MakeText("EDGE_TYPE"));
            changed = true;
        }
    ASSERT_TRUE(changed);
    // A bad kind name surfaces as a value error, not as the database exception that the bad
    // indices give.
    EXPECT_THROW(ReadBack(records, root), omu_ValueErrorException);
}

TEST_F(MshMeshStore, MutatedMeshRecordsFailCleanly) {
    std::unique_ptr<msh_Mesh> mesh = FullMesh(1);
    cls_Ref root;
    const std::vector<cls_Record> pristine = WriteToRecords(*mesh, root);
    // ReadBack is the reader applied to the altered records, always with the root of the intact
    // mesh. It either throws or checks the indices of the mesh it got.
    const msh_test::FuzzCounts counts = msh_test::FuzzRecords(
        pristine, "NOT_A_NAME", 4711u, 400, [&](const std::vector<cls_Record>& records) { ReadBack(records, root); });
    // Both outcomes have to occur. With no rejections the changes would have tested no check, and
    // with no acceptances the index checks in ReadBack would never have seen an altered mesh.
    EXPECT_GT(counts.rejected, 0);
    EXPECT_GT(counts.accepted, 0);
}

}  // namespace

}  // namespace CAE_TEST_FILE
