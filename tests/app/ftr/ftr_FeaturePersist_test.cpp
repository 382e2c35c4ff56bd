/*
 * Writes feature lists and datum stores to a database file in the temporary directory, reads them
 * back and compares the copy with the original. The fixture supplies the file path, and its
 * SaveAndRead does the round trip for a whole list. The list test then goes on working with the
 * copy, adding, deleting and regenerating, to show that it is a live list and not just equal data.
 * The datum test uses the same fixture from inside another namespace and saves its store directly.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "app/bas/bas_Mdb.h"
#include "app/ftr/ftr_PartInstance.h"
#include "ftr_TestFeature.h"

namespace {

class FeaturePersistTest : public ::testing::Test {
protected:
    void SetUp() override {
        tst_Feature::Register();
        // The process id keeps test programs running side by side from sharing a file. Tests
        // within one process do share the path, so it is cleared both before and after each test.
        m_Path = ::testing::TempDir() + "cae_ftr_" + std::to_string(::getpid()) + ".mdb";
        std::filesystem::remove(m_Path);
    }
    void TearDown() override { std::filesystem::remove(m_Path); }

    // Saves the list as the root "features" and loads that root as a new object, which the caller
    // owns. The original stays untouched for comparison.
    std::unique_ptr<ftr_FeatureList> SaveAndRead(const ftr_FeatureList& list) {
        bas_Mdb::Create(m_Path)->Save("features", list);
        return std::unique_ptr<ftr_FeatureList>(bas_Mdb::Open(m_Path)->LoadRoot<ftr_FeatureList>("features"));
    }
    std::string m_Path;
};

TEST_F(FeaturePersistTest, AListReadBackKeepsEveryFieldAndRegeneratesAlike) {
    ftr_FeatureList list;
    list.GetTheory(1000).SetSpace(bdo_SPACE_TWO_D_PLANAR);
    tst_Feature* a = tst_Add(list, "Top", "!!Set!!");
    tst_Feature* b = tst_Add(list, "Top", "!!Surface!!");
    tst_Feature* off = tst_Add(list, "off");
    a->AddParam("size", "Size", 2.5, 1);
    b->AddParam("size", "Size", -1.0, 1);
    b->AddParam("angle", "Angle", 30.0, 2);
    // One permanent and one non-permanent parent, so both values of the flag go through the file.
    b->AppendParentID(a->GetID(), true);
    b->AppendParentID(1000, false);
    off->Suppress(true);
    auto* inst = static_cast<ftr_PartInstance*>(
        list.Insert(new ftr_PartInstance(&list, gsl_Matrix::Translation(gsl_Vector(0, 0, 5)))));
    inst->SetLockBits(4);
    // Needed before the save: the checks below expect state 1 and no pending creation for every
    // feature, the suppressed one included.
    list.Regenerate();
    // These updates come after the run, so that the saved stamps are not just those the run left
    // behind.
    b->UpdateTimeStamp(3);
    list.UpdateTimeStamp(4);
    b->SetFlags(0x21);
    // Uses up an id just after inst's and deletes its feature, so the file holds no feature with
    // that id. The fresh-id check below depends on it.
    list.Delete(tst_Add(list, "gone")->GetID());

    std::unique_ptr<ftr_FeatureList> read = SaveAndRead(list);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetIds(), list.GetIds());
    EXPECT_EQ(read->GetTime(), list.GetTime());
    EXPECT_EQ(read->GetTimeStamp(4), list.GetTimeStamp(4));
    EXPECT_EQ(read->GetTheory(1000).GetSpace(), bdo_SPACE_TWO_D_PLANAR);
    for (unsigned id : list.GetIds()) {
        SCOPED_TRACE(id);
        const ftr_Feature* was = list.Get(id);
        const ftr_Feature* now = read->Get(id);
        ASSERT_NE(now, nullptr);
        EXPECT_EQ(now->DynTypeId(), was->DynTypeId());
        EXPECT_EQ(now->GetName(), was->GetName());
        EXPECT_EQ(now->GetFeatureType(), was->GetFeatureType());
        EXPECT_EQ(now->IsSuppressed(), was->IsSuppressed());
        EXPECT_EQ(now->GetFlags(), was->GetFlags());
        EXPECT_EQ(now->GetState(), 1);
        EXPECT_FALSE(now->CreatePending());
        // The back pointer must lead to the new list; one still pointing to the old list would
        // break once that list is gone.
        EXPECT_EQ(now->GetFeatureList(), read.get());
        ASSERT_EQ(now->NmrParentIDs(), was->NmrParentIDs());
        for (int n = 1; n <= was->NmrParentIDs(); ++n) {
            EXPECT_EQ(now->GetNthParentID(n), was->GetNthParentID(n));
            EXPECT_EQ(now->IsNthParentPermanent(n), was->IsNthParentPermanent(n));
        }
        // Compares the parameters' names, labels and values as one text. The kind does not appear
        // in that text, so it is checked on its own below.
        EXPECT_EQ(now->DisplayParams(), was->DisplayParams());
        for (int s = 0; s < 5; ++s) {
            EXPECT_EQ(now->GetTimeStamp(s), was->GetTimeStamp(s));
            EXPECT_EQ(now->GetInstanceTimestamp(s), was->GetInstanceTimestamp(s));
        }
    }
    EXPECT_EQ(read->FindId("Top", "!!Set!!"), a->GetID());
    EXPECT_EQ(read->FindId("Top", "!!Surface!!"), b->GetID());
    EXPECT_EQ(read->Get(b->GetID())->GetParamByName("angle").kind, 2);
    EXPECT_TRUE(read->IsLocked(inst->GetID(), 4));

    // A fresh id never repeats one given before the save, the deleted one included.
    tst_Feature* next = tst_Add(*read, "next");
    // The id after inst's went to "gone". If inst has 4 and "gone" had 5, the next id must be at
    // least 6, which works only if the counter itself is restored.
    EXPECT_GT(next->GetID(), inst->GetID() + 1);
    read->Delete(next->GetID());

    read->Regenerate();
    // The results are twice the stored sizes: 5 for a and -2 for b.
    for (unsigned id : {a->GetID(), b->GetID()})
        EXPECT_EQ(static_cast<tst_Feature*>(read->Get(id))->result, static_cast<tst_Feature*>(list.Get(id))->result);
    EXPECT_EQ(read->EvaluatedRep().GetTransform(inst->GetID()), inst->Transform());
}

}  // namespace

#include "app/dtu/dtu_DatumPlane.h"
#include "app/ftr/ftr_EvaluatedDatum.h"

namespace CAE_TEST_FILE {

namespace {

TEST_F(FeaturePersistTest, DatumStoresAreFoundPerInstanceAndStored) {
    ftr_EvaluatedRep rep;
    // An empty representation gives null for an instance, as does one that holds data only for
    // another instance.
    EXPECT_EQ(ftr_GetEvalDatum(1000, rep), nullptr);
    auto* store = new ftr_EvaluatedDatum(1000);
    // The normal has length 3; after the round trip its z is expected to be 1, so the plane keeps
    // a unit normal.
    store->SetDatum(new dtu_DatumPlane(6, 1000, gsl_Point(0, 0, 1), gsl_Vector(0, 0, 3)));
    rep.SetData(1000, store);
    EXPECT_EQ(ftr_GetEvalDatum(1000, rep), store);
    EXPECT_EQ(ftr_GetEvalDatum(5, rep), nullptr);
    ASSERT_NE(store->GetDatum(6), nullptr);
    EXPECT_EQ(store->GetDatum(7), nullptr);

    bas_Mdb::Create(m_Path)->Save("store", *store);
    std::unique_ptr<ftr_EvaluatedDatum> read(bas_Mdb::Open(m_Path)->LoadRoot<ftr_EvaluatedDatum>("store"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->InstanceId(), 1000u);
    // The dynamic cast checks that the datum came back as a plane, not merely as some datum with
    // id 6.
    const auto* plane = dynamic_cast<const dtu_DatumPlane*>(read->GetDatum(6));
    ASSERT_NE(plane, nullptr);
    EXPECT_NEAR(plane->Normal().GetZ(), 1.0, 1e-12);
}

}  // namespace

}  // namespace CAE_TEST_FILE
