// Class ids after the library has started: each names one class, a clash is refused, and classes
// that once shared an id (the point reference and the persistent matrix) store side by side.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "app/bas/bas_Mdb.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_MetadataRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/dbm/dbm_DatabaseException.h"
#include "app/gsl/gsl_PersistentVector.h"
#include "app/gsl/gsl_References.h"
#include "cae/impl/CAE_Module.h"
#include "fixtures/scratch_folder.h"

namespace CAE_TEST_FILE {

namespace {

// Starts the library for each test and finishes it with the same counter, so that every start has
// its finish even when a test fails.
class LibraryStarted : public ::testing::Test {
protected:
    void SetUp() override { CAE_Module_initialize(m_Counter); }
    void TearDown() override { CAE_Module_finalize(m_Counter); }

private:
    int m_Counter = 0;
};

TEST_F(LibraryStarted, EveryRegisteredClassIsFoundByItsIdAndItsName) {
    const cls_ClassRegistrar& registrar = cls_MetadataRegistrar::ClassRegistrar();
    // A lower bound, so that the loop below cannot pass merely because nothing was registered.
    ASSERT_GT(registrar.Size(), 20u);
    std::set<std::string> names;
    for (std::uint32_t id : registrar.TypeIds()) {
        const cls_ClassMetadata* md = registrar.Find(id);
        ASSERT_NE(md, nullptr) << id;
        EXPECT_EQ(md->TypeId(), id);
        // The insertion fails when the name was already met under another id. With the lookups by
        // id and by name this shows that ids and names match one to one.
        EXPECT_TRUE(names.insert(md->Name()).second) << md->Name() << " holds two type ids";
        const cls_ClassMetadata* byName = registrar.FindByName(md->Name());
        ASSERT_NE(byName, nullptr) << md->Name();
        EXPECT_EQ(byName->TypeId(), id) << md->Name();
    }
    struct Known {
        const char* name;
        std::uint32_t id;
    };
    // The loop above compares the registrar with itself; these entries compare it with the ids
    // that the classes themselves report.
    for (const Known& k : {Known{"gsl_Dot", gsl_Dot::TypeId()}, Known{"gsl_PersistentMatrix", gsl_PersistentMatrix::TypeId()},
                           Known{"gsl_Point", gsl_Point::TypeId()}, Known{"gsl_StLine", gsl_StLine::TypeId()},
                           Known{"gsl_Plane", gsl_Plane::TypeId()}}) {
        const cls_ClassMetadata* md = registrar.Find(k.id);
        ASSERT_NE(md, nullptr) << k.name;
        EXPECT_EQ(md->Name(), k.name);
    }
}

TEST_F(LibraryStarted, DotAndMatrixRoundTripInOneDatabase) {
    // Comes first, because refs.db is a relative name in both places below.
    InScratchFolder scratch("cae_class_ids");
    gsl_Dot dot;
    dot.SetPoint(gsl_Point(1.0, -2.0, 3.5));
    dot.SetMethod(gsl_DOT_MESH_NODE);
    dot.SetOwnerId(1000);
    dot.SetEntityId(17);
    // The values are not symmetric, so a matrix read back transposed would show: values[1] is -1
    // while values[4] is 1.
    double values[16] = {0, -1, 0, 5, 1, 0, 0, 6, 0, 0, 1, 7, 0, 0, 0, 1};
    const gsl_PersistentMatrix matrix{gsl_Matrix(values)};
    {
        // The inner scope lets go of the writing database before the file is opened again, so the
        // checks read what was stored and not objects still in memory.
        auto db = bas_Mdb::Create("refs.db");
        db->Save({bas_Mdb::RootWrite{"dot", [&](const cls_WriteVisitor& v) { dot.DBWrite(v); }},
                  bas_Mdb::RootWrite{"matrix", [&](const cls_WriteVisitor& v) { matrix.DBWrite(v); }}});
    }
    auto db = bas_Mdb::Open("refs.db");
    std::unique_ptr<gsl_Dot> dotBack(db->LoadRoot<gsl_Dot>("dot"));
    ASSERT_NE(dotBack, nullptr);
    // Compared exactly, since 1.0, -2.0 and 3.5 have exact binary forms and storing should not
    // alter them.
    EXPECT_EQ(dotBack->GetPoint().X(), 1.0);
    EXPECT_EQ(dotBack->GetPoint().Y(), -2.0);
    EXPECT_EQ(dotBack->GetPoint().Z(), 3.5);
    EXPECT_EQ(dotBack->GetMethod(), gsl_DOT_MESH_NODE);
    EXPECT_EQ(dotBack->OwnerId(), 1000u);
    EXPECT_EQ(dotBack->GetEntityId(), 17u);
    EXPECT_EQ(dotBack->BaseUid(), dot.BaseUid());

    // Read through its persistent id and not through the root name, so this also checks that the
    // id held by the saved object leads to its own record.
    const gsl_PersistentMatrix matrixBack(cls_ReadVisitor(db->Session(), db->Session()->Stored(matrix.PersistentId().Value())));
    const double* back = matrixBack.AsArray();
    for (int i = 0; i < 16; ++i) EXPECT_EQ(back[i], values[i]) << i;
    EXPECT_EQ(matrixBack.PersistentId(), matrix.PersistentId());
}

TEST(ClassRegistrar, RefusesAnotherClassUnderATakenIdAndKeepsTheFirst) {
    // A registrar of its own, so the clash provoked here leaves the library's registrations alone.
    cls_ClassRegistrar registrar;
    // The message shows an id as its upper and lower 16 bits: 0x7F10 is 32528, hence the "32528:5"
    // expected below.
    const std::uint32_t id = (0x7F10u << 16) | 5u;
    registrar.CreateClassMD("tst_First", id, 800, nullptr, cls_NoTypeId);
    // Caught by hand and not with EXPECT_THROW, because the message is checked too: it has to name
    // both classes and the id they clash over.
    try {
        registrar.CreateClassMD("tst_Second", id, 800, nullptr, cls_NoTypeId);
        FAIL() << "a second class under a taken id was accepted";
    } catch (const dbm_DatabaseException& e) {
        const std::string text = e.what();
        EXPECT_NE(text.find("tst_Second"), std::string::npos) << text;
        EXPECT_NE(text.find("tst_First"), std::string::npos) << text;
        EXPECT_NE(text.find("32528:5"), std::string::npos) << text;
    }
    // Another version of another class is refused too; the first class stays registered.
    EXPECT_THROW(registrar.CreateClassMD("tst_Second", id, 801, nullptr, cls_NoTypeId), dbm_DatabaseException);
    ASSERT_NE(registrar.Find(id), nullptr);
    EXPECT_EQ(registrar.Find(id)->Name(), "tst_First");
    // Neither refused call left an entry behind.
    EXPECT_EQ(registrar.Size(), 1u);
    // The same class again (a module started twice, an older version's schema) is accepted.
    registrar.CreateClassMD("tst_First", id, 800, nullptr, cls_NoTypeId);
    // The older version 700 is added beside 800 under the same id and can be looked up by its
    // number, while a lookup without a version still gives the same class.
    registrar.CreateClassMD("tst_First", id, 700, nullptr, cls_NoTypeId);
    EXPECT_NE(registrar.Find(id, 700), nullptr);
    EXPECT_EQ(registrar.Find(id)->Name(), "tst_First");
}

}  // namespace

}  // namespace CAE_TEST_FILE
