// Part-level controls: the global seed of an instance's body and its deletion, locks, the stored
// records, copies and time stamps.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "acm/impl/acm_MeshPropUtils.h"
#include "app/bas/bas_Mdb.h"
#include "app/cls/cls_Record.h"
#include "app/dbm/dbm_RecordStore.h"
#include "app/omu/omu_ValueErrorException.h"
#include "fixtures/rgn_part_list.h"
#include "gml/impl/gml_GeometricModel.h"
#include "rgn/ftr/impl/rgnF_DelPartSeedProp.h"
#include "rgn/ftr/impl/rgnF_PartSeedProp.h"
#include "rgn_test_support.h"

namespace CAE_TEST_FILE {

namespace {

// The query works through a pointer to a body, so a local one is taken from the model. The flag
// starts at 0 and any other value counts as a seed.
bool HasPartSeed(const gml_GeometricModel* model) {
    cax_BODY body = model->GetCaxBody();
    int has = 0;
    cax_MeshPropUtils_GcHasPartSeedProp(&body, &has);
    return has != 0;
}

// The query fills nine outputs at once, of which the size alone is used. It starts at 0.0, so an
// output left unwritten cannot be mistaken for the sizes 2.5 and 4.0 tested below.
double PartSeedSize(const gml_GeometricModel* model) {
    cax_BODY body = model->GetCaxBody();
    int status = 0, type = 0, creator = 0, n = 0;
    double size = 0.0, ratio = 0.0, sag = 0.0, minSize = 0.0, factor = 0.0;
    cax_MeshPropUtils_GetPartSeedControlData(&body, &status, &type, &creator, &n, &size, &ratio, &sag, &minSize,
                                             &factor);
    return size;
}

class PartSeedTest : public rgn_test::PlateTest {
protected:
    // Fixes the values the tests do not vary: 0.1 is the maximum relative sag and 0.25 the minimum
    // element size factor, which the copy test reads back.
    rgnF_PartSeedProp* Seed(unsigned instance, double size) {
        return static_cast<rgnF_PartSeedProp*>(list->Insert(
            new rgnF_PartSeedProp(list, instance, size, 0.1, 0.25, SEED_FREE, PART_PROPERTY_SEED)));
    }
    rgnF_DelPartSeedProp* Deletion(unsigned instance) {
        return static_cast<rgnF_DelPartSeedProp*>(
            list->Insert(new rgnF_DelPartSeedProp(list, instance, DEL_PART_PROPERTY_SEED)));
    }

};

TEST_F(PartSeedTest, TheSeedGoesOnTheInstancesBodyUnlessItIsLocked) {
    rgnF_PartSeedProp* own = Seed(1000, 2.5);
    bool permanent = false;
    // Parents are numbered from 1 up to and including NmrParentIDs. The flag stays false if 1000
    // is not among them, so the one check below covers both that the instance is a parent and that
    // it is permanent.
    for (int n = 1; n <= own->NmrParentIDs(); ++n)
        if (own->GetNthParentID(n) == 1000u) permanent = own->IsNthParentPermanent(n);
    EXPECT_TRUE(permanent);
    // With true the answer is the largest signed 32-bit number, 2^31 - 1, in place of an instance
    // id; with false it is the instance the seed was made for.
    EXPECT_EQ(own->GetEditedInstance(true), 2147483647u);
    EXPECT_EQ(own->GetEditedInstance(false), 1000u);
    EXPECT_EQ(own->GetFeatureType(), 52);
    EXPECT_TRUE(own->Regenerate(list, false));
    EXPECT_TRUE(HasPartSeed(p.part));
    EXPECT_DOUBLE_EQ(PartSeedSize(p.part), 2.5);
    EXPECT_FALSE(HasPartSeed(p.moved));

    p.Lock(true);
    rgnF_PartSeedProp* locked = Seed(p.lockableId, 3.0);
    // Regeneration reports success although the locked instance gets no seed. The same control is
    // run again after unlocking and then attaches it, so a lock delays the seed without spoiling
    // the control.
    EXPECT_TRUE(locked->Regenerate(list, false));
    EXPECT_FALSE(HasPartSeed(p.lockable));
    p.Lock(false);
    EXPECT_TRUE(locked->Regenerate(list, false));
    EXPECT_TRUE(HasPartSeed(p.lockable));

    // A later seed replaces the one there; a deletion removes it, and on a body without one it
    // removes nothing.
    EXPECT_TRUE(Seed(1000, 4.0)->Regenerate(list, false));
    EXPECT_DOUBLE_EQ(PartSeedSize(p.part), 4.0);
    // p.moved never had a seed, so this deletion finds nothing, must still succeed, and must leave
    // the seed on p.part alone.
    rgnF_DelPartSeedProp* none = Deletion(p.movedId);
    EXPECT_TRUE(none->Regenerate(list, false));
    EXPECT_FALSE(HasPartSeed(p.moved));
    EXPECT_TRUE(HasPartSeed(p.part));
    EXPECT_TRUE(Deletion(1000)->Regenerate(list, false));
    EXPECT_FALSE(HasPartSeed(p.part));
    // The deletion for instance 1000 must not reach the seed of another instance.
    EXPECT_TRUE(HasPartSeed(p.lockable));
    unsigned occluded = 0;
    EXPECT_TRUE(none->IsOccludeProp(occluded));
    EXPECT_EQ(occluded, 599u * 65536u + 15u);
    // Preset to a number of no meaning, to show that a control which occludes nothing answers
    // false and leaves the argument as it was.
    occluded = 3;
    EXPECT_FALSE(own->IsOccludeProp(occluded));
    EXPECT_EQ(occluded, 3u);
}

TEST_F(PartSeedTest, CopiesAssignmentAndTimeStamps) {
    rgnF_PartSeedProp* a = Seed(1000, 2.5);
    std::unique_ptr<rgnF_PartSeedProp> copy(static_cast<rgnF_PartSeedProp*>(a->Copy()));
    // A part seed has two uids, one for each of the two records it is stored in, and a copy keeps
    // both.
    EXPECT_EQ(copy->PartSeedUid(), a->PartSeedUid());
    EXPECT_EQ(copy->PartPropertyUid(), a->PartPropertyUid());
    EXPECT_DOUBLE_EQ(copy->Size(), 2.5);
    // Differs from the source in instance, size, status and factor, so each equality below can
    // hold only if the assignment carried the value over.
    rgnF_PartSeedProp b(list, p.movedId, 1.0, 0.0, 0.0, SEED_FIXED, PART_PROPERTY_SEED);
    const cls_Uid own = b.PartSeedUid();
    b = *a;
    EXPECT_EQ(b.PartSeedUid(), own);
    EXPECT_EQ(b.InstanceId(), 1000u);
    EXPECT_EQ(b.Status(), SEED_FREE);
    EXPECT_DOUBLE_EQ(b.MinElemSizeFactor(), 0.25);
    // Self-assignment must leave the values in place.
    b = b;
    EXPECT_DOUBLE_EQ(b.Size(), 2.5);

    // The stamps are read from the list, not the control: updating the control advances them
    // there. Stamp 3 must come out strictly later than stamp 0, so the order in which they are
    // taken counts.
    const double t0 = list->GetTimeStamp(0);
    a->UpdateTimeStamps();
    EXPECT_GT(list->GetTimeStamp(0), t0);
    EXPECT_GT(list->GetTimeStamp(3), list->GetTimeStamp(0));   // 3 after 0
}

TEST_F(PartSeedTest, TheStoredRecords) {
    rgnF_PartSeedProp seed(list, p.movedId, 2.5, 0.1, 0.25, SEED_FINER, PART_PROPERTY_SEED);
    rgnF_DelPartSeedProp del(list, p.movedId, DEL_PART_PROPERTY_SEED);
    const std::string path = Path("partseed");
    // Saves two named roots in one file, each through its own writer, so that both can be loaded
    // from the same database.
    bas_Mdb::Create(path)->Save({{"seed", [&](const cls_WriteVisitor& v) { seed.DBWrite(v); }},
                                 {"del", [&](const cls_WriteVisitor& v) { del.DBWrite(v); }}});
    {
        auto mdb = bas_Mdb::Open(path);
        std::unique_ptr<rgnF_PartSeedProp> back(mdb->LoadRoot<rgnF_PartSeedProp>("seed"));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->InstanceId(), p.movedId);
        EXPECT_EQ(back->Kind(), PART_PROPERTY_SEED);
        EXPECT_EQ(back->Status(), SEED_FINER);
        EXPECT_DOUBLE_EQ(back->MaxRelativeSag(), 0.1);
        EXPECT_EQ(back->PartSeedUid(), seed.PartSeedUid());
        std::unique_ptr<rgnF_DelPartSeedProp> delBack(mdb->LoadRoot<rgnF_DelPartSeedProp>("del"));
        ASSERT_NE(delBack, nullptr);
        EXPECT_EQ(delBack->Kind(), DEL_PART_PROPERTY_SEED);
    }
    // Makes a copy of the saved file that lacks one field, leaving the original whole for the next
    // case. The uid selects which of the seed's records is changed. The field name also names the
    // copy, and copy_file throws if its target exists, so a field can be erased once per test.
    auto erased = [&](const char* field, const cls_Uid& uid) {
        const std::string copy = Path(field);
        std::filesystem::copy_file(path, copy);
        auto mdb = bas_Mdb::Open(copy);
        cls_Record record = *mdb->Store().Fetch(uid.Value());
        record.Erase(field);
        mdb->Store().PutEncoded(record.uid, record.typeId, record.version, record.Encode());
        return copy;
    };
    {
        std::unique_ptr<rgnF_PartSeedProp> back(
            bas_Mdb::Open(erased("_max_relative_sag", seed.PartSeedUid()))->LoadRoot<rgnF_PartSeedProp>("seed"));
        ASSERT_NE(back, nullptr);
        // A missing sag is tolerated and reads as 0.0, while the other values of the record still
        // load.
        EXPECT_DOUBLE_EQ(back->MaxRelativeSag(), 0.0);
        EXPECT_DOUBLE_EQ(back->Size(), 2.5);
    }
    // The status has no such fallback: loading without it throws. The unique_ptr takes ownership
    // should the load return after all.
    EXPECT_THROW(std::unique_ptr<rgnF_PartSeedProp>(
                     bas_Mdb::Open(erased("_seed_status", seed.PartSeedUid()))->LoadRoot<rgnF_PartSeedProp>("seed")),
                 omu_ValueErrorException);
    // The kind is just as necessary, but it sits in the other record, hence the part property uid.
    EXPECT_THROW(std::unique_ptr<rgnF_PartSeedProp>(bas_Mdb::Open(erased("_part_prop_kind", seed.PartPropertyUid()))
                                                        ->LoadRoot<rgnF_PartSeedProp>("seed")),
                 omu_ValueErrorException);
    // The constructor accepts the status 9; it is saving that rejects it, so a bad value never
    // gets as far as a finished save.
    rgnF_PartSeedProp bad(list, p.movedId, 2.5, 0.1, 0.25, static_cast<cax_SeedStatus>(9), PART_PROPERTY_SEED);
    EXPECT_THROW(bas_Mdb::Create(Path("badpart"))->Save("seed", bad), omu_ValueErrorException);
}

}  // namespace

}  // namespace CAE_TEST_FILE
