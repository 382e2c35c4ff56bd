// Geometry-set records of the older stored versions 800 and 1012 read as current sets.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/bas/bas_Mdb.h"
#include "app/cls/cls_Record.h"
#include "app/dbm/dbm_RecordStore.h"
#include "app/ftr/ftr_Feature.h"
#include "fixtures/rgn_part_list.h"
#include "rgn/ftr/impl/rgnF_GeomSet.h"
#include "rgn_test_support.h"

namespace CAE_TEST_FILE {

namespace {

// Writes old records by hand into a database file of its own, then loads them through the current
// classes. Store lays down the rows, and Read opens the file again and loads the set.
class GeomSetUpgradeTest : public ::testing::Test {
protected:
    void SetUp() override {
        rgn_fixtures::Start();
        m_Path = rgn_test::DbPath("geomset_old");
        // Clears a file left over from an interrupted run before a new one is created.
        std::filesystem::remove(m_Path);
        m_Mdb = bas_Mdb::Create(m_Path);
    }
    void TearDown() override {
        // The database is released before its file is removed, since some platforms refuse to
        // delete an open file.
        m_Mdb.reset();
        std::filesystem::remove(m_Path);
    }
    // Stores the row under the version it carries, so the reader meets the old layout and has to
    // convert it.
    void Put(cls_Record& r) { m_Mdb->Store().PutEncoded(r.uid, r.typeId, r.version, r.Encode()); }

    // A geometry set of the version over a region row of the region version, under the root.
    void Store(const std::string& root, std::uint64_t uid, std::uint32_t version, std::uint32_t regionVersion) {
        cls_Record feature;
        feature.uid = uid;
        feature.typeId = ftr_Feature::TypeId();
        feature.version = 800;
        feature.Set("_id", cls_Value::MakeUint(12));
        feature.Set("_name", cls_Value::MakeText(root));
        Put(feature);
        cls_Record region;
        region.uid = uid + 1;
        region.typeId = rgnF_Set::TypeId();
        region.version = regionVersion;
        region.Set(cls_BaseField, cls_Value::MakeRef(ftr_Feature::TypeId(), feature.uid));
        region.Set("_setTypeBits", cls_Value::MakeInt(1));
        region.Set("_space", cls_Value::MakeInt(1));
        region.Set("_internal", cls_Value::MakeBool(false));
        // Region rows below 1012 are written without this field; their flag comes from the set
        // row.
        if (regionVersion >= 1012) region.Set("_is_reinforcement", cls_Value::MakeBool(false));
        Put(region);
        cls_Record set;
        set.uid = uid + 2;
        set.typeId = rgnF_GeomSet::TypeId();
        set.version = version;
        set.Set(cls_BaseField, cls_Value::MakeRef(rgnF_Set::TypeId(), region.uid));
        set.Set("_how_to_split", cls_Value::MakeText("SPLIT_COPY"));
        set.Set("_how_to_merge", cls_Value::MakeText("MERGE_STABLE"));
        set.Set("_is_bodySet", cls_Value::MakeBool(true));
        // Stored as true only here, so a true flag after loading must have come from this field.
        if (version == 800) set.Set("_is_reinforcement", cls_Value::MakeBool(true));
        if (version == 1012) set.Set("_is_Mapped", cls_Value::MakeBool(false));
        Put(set);
        // The root names the set row, from which the other two are reached through the references.
        m_Mdb->Store().PutRoot({root, set.typeId, set.uid});
    }
    std::unique_ptr<rgnF_GeomSet> Read(const std::string& root) {
        return std::unique_ptr<rgnF_GeomSet>(bas_Mdb::Open(m_Path)->LoadRoot<rgnF_GeomSet>(root));
    }

    std::string m_Path;
    std::shared_ptr<bas_Mdb> m_Mdb;
};

TEST_F(GeomSetUpgradeTest, OlderVersionsReadUnmappedWithoutNames) {
    Store("v800", 100, 800, 800);
    // The region row may be newer than its set row, as each class has its own version.
    Store("v1012", 200, 1012, 1034);
    // Lets go of the writing database before Read opens the same file.
    m_Mdb.reset();
    for (const char* root : {"v800", "v1012"}) {
        SCOPED_TRACE(root);
        std::unique_ptr<rgnF_GeomSet> set = Read(root);
        ASSERT_NE(set, nullptr);
        // The 800 row has no such field and must fall back to false; the 1012 row stores false.
        EXPECT_FALSE(set->IsMapped());
        EXPECT_TRUE(set->ReinforcementNames().IsEmpty());
        EXPECT_EQ(set->HowToSplit(), SPLIT_COPY);
        EXPECT_EQ(set->HowToMerge(), MERGE_STABLE);
        EXPECT_TRUE(set->IsBodySetFlag());
        // No descriptor rows were written, so the sets load empty.
        EXPECT_EQ(set->NumberOfEntities(), 0);
        EXPECT_TRUE(set->IsWriteable());
        // The 800 set's "_is_reinforcement" moves into its region record.
        EXPECT_EQ(set->IsReinforcement(), std::string(root) == "v800");
    }
}

}  // namespace

}  // namespace CAE_TEST_FILE
