/*
 * Writes region records under older version numbers by hand and reads them back to check how
 * loading brings them up to date. A region is a chain of three rows, the base feature, the
 * rgnF_Set row and a tst_OldRegion row, and only the middle one carries the version under test.
 * Extra rows that refer to a region by uid or by feature id supply what the old record lacks. A
 * test must store its rows before it calls Read, which opens the same file anew.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "app/bas/bas_Mdb.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_MetadataRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/cls/cls_Record.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/ftr/ftr_FeatureList.h"
#include "cae/impl/CAE_Module.h"
#include "rgn/ftr/impl/rgnF_Set.h"

namespace CAE_TEST_FILE {

namespace {

// The smallest concrete region: stored records of older versions are read as its base part.
class tst_OldRegion : public rgnF_Set {
public:
    // Adds no stored data of its own, so whatever a test sees after loading comes from the
    // rgnF_Set row and the feature row beneath it.
    explicit tst_OldRegion(const cls_ReadVisitor& v) : rgnF_Set(cls_ReadVisitor(v)) {}
    // This and the following overrides return fixed answers; they are here to make the class
    // concrete and take no part in loading.
    bool Regenerate(ftr_FeatureList*, bool) override { return true; }
    bool IsGeomElemSet() const override { return true; }
    cow_List<int> InstanceIds() const override { return {}; }
    int Dim() const override { return 0; }
    bool IsPointSet() const override { return false; }
    bool IsRefPointSet() const override { return false; }
    bool IsContinuumRegion() const override { return false; }
    bool IsBodySet() const override { return false; }
    int NumberOfEntities() const override { return 0; }
    static constexpr std::uint32_t TypeId() { return 0x7F310002u; }
    static void Build(cls_ClassRegistrar& r) {
        r.AddClassMD(new cls_TypeAdapter<tst_OldRegion>("tst_OldRegion", 800u, rgnF_Set::TypeId()));
    }
};

// Type ids combine two numbers as high * 65536 + low, so this one is 599 * 65536 + 5 = 39256069.
// The rows are built by id alone, without the classes behind them.
constexpr std::uint32_t kGeometrySet = 599u * 65536u + 5u;
constexpr std::uint32_t kSetNames = 830u * 65536u + 1u;

class RegionUpgradeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes before the test class is registered, because that registration names rgnF_Set as
        // its base.
        rgnF_initialize(m_Counter);
        omi_Singleton<cls_MetadataRegistrar>::Instance().initClassMetadata(&tst_OldRegion::Build, 3);
        // The process id in the name keeps test processes that run at the same time out of each
        // other's file.
        m_Path = ::testing::TempDir() + "cae_rgn_old_" + std::to_string(::getpid()) + ".mdb";
        std::filesystem::remove(m_Path);
        m_Mdb = bas_Mdb::Create(m_Path);
    }
    void TearDown() override {
        // The handle is released before the file it belongs to is removed.
        m_Mdb.reset();
        std::filesystem::remove(m_Path);
        rgnF_finalize(m_Counter);
    }

    void Put(cls_Record& r) { m_Mdb->Store().PutEncoded(r.uid, r.typeId, r.version, r.Encode()); }

    // Stores one region of the version (feature id, kind bits) with its base-feature row and
    // a concrete record over it under the root; answers the uid of the region's own row.
    std::uint64_t StoreRegion(const std::string& root, std::uint64_t uid, std::uint32_t version, unsigned featureId,
                              int bits, bool withReinforcementAttr = false) {
        // One call uses three uids in a row: 100 gives the feature 100, the region 101 and the top
        // row 102, and 101 is returned. Callers leave gaps of 100 so that chains do not overlap.
        cls_Record feature;
        feature.uid = uid;
        feature.typeId = ftr_Feature::TypeId();
        feature.version = 800;
        feature.Set("_id", cls_Value::MakeUint(featureId));
        feature.Set("_name", cls_Value::MakeText(root));
        Put(feature);
        cls_Record set;
        set.uid = uid + 1;
        set.typeId = rgnF_Set::TypeId();
        set.version = version;
        set.Set(cls_BaseField, cls_Value::MakeRef(ftr_Feature::TypeId(), feature.uid));
        set.Set("_setTypeBits", cls_Value::MakeInt(bits));
        set.Set("_space", cls_Value::MakeInt(1));
        set.Set("_internal", cls_Value::MakeBool(false));
        // Added only on request, since the older records under test do not carry the flag in this
        // row.
        if (withReinforcementAttr) set.Set("_is_reinforcement", cls_Value::MakeBool(true));
        Put(set);
        cls_Record top;
        top.uid = uid + 2;
        top.typeId = tst_OldRegion::TypeId();
        top.version = 800;
        top.Set(cls_BaseField, cls_Value::MakeRef(rgnF_Set::TypeId(), set.uid));
        Put(top);
        m_Mdb->Store().PutRoot({root, top.typeId, top.uid});
        return set.uid;
    }
    // Points to the region through the uid of its rgnF_Set row, so regionUid has to be the value
    // returned by StoreRegion.
    void StoreGeometrySet(std::uint64_t uid, std::uint64_t regionUid, bool reinforcement, std::uint32_t version = 800) {
        cls_Record g;
        g.uid = uid;
        g.typeId = kGeometrySet;
        g.version = version;
        g.Set(cls_BaseField, cls_Value::MakeRef(rgnF_Set::TypeId(), regionUid));
        g.Set("_is_reinforcement", cls_Value::MakeBool(reinforcement));
        Put(g);
    }
    // Points to a region by feature id, not by uid: setId 7 matches the region stored with feature
    // id 7.
    void StoreSetName(std::uint64_t uid, int setId) {
        cls_Record n;
        n.uid = uid;
        n.typeId = kSetNames;
        n.version = 1;
        n.Set("setId", cls_Value::MakeInt(setId));
        Put(n);
    }
    std::unique_ptr<tst_OldRegion> Read(const std::string& root) {
        return std::unique_ptr<tst_OldRegion>(bas_Mdb::Open(m_Path)->LoadRoot<tst_OldRegion>(root));
    }

    int m_Counter = 0;
    std::string m_Path;
    std::shared_ptr<bas_Mdb> m_Mdb;
};

// At this version the flag is read from the region's own row, and no geometry set row is needed.
TEST_F(RegionUpgradeTest, Version1034ReadsWriteable) {
    StoreRegion("r", 100, 1034, 7, 1, true);
    auto r = Read("r");
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->IsWriteable());
    EXPECT_TRUE(r->IsReinforcement());
    EXPECT_EQ(r->SetTypeBits(), 1);
    EXPECT_EQ(r->GetID(), 7u);
    EXPECT_EQ(r->GetState(), 1);
}

// The flag comes from a row of another type that refers back to the region. Four cases cover a
// true flag, a false flag, a true flag in a row of version 1012, which is ignored, and no row at
// all, which reads as false.
TEST_F(RegionUpgradeTest, Version800TakesReinforcementFromItsGeometrySetRow) {
    const std::uint64_t named = StoreRegion("named", 100, 800, 7, 1);
    const std::uint64_t other = StoreRegion("other", 200, 800, 8, 1);
    const std::uint64_t plain = StoreRegion("plain", 300, 800, 9, 1);
    StoreRegion("orphan", 400, 800, 10, 1);
    StoreGeometrySet(500, named, true);
    StoreGeometrySet(501, other, false);
    StoreGeometrySet(502, plain, true, 1012);   // a later version: no longer carries the flag
    struct Case {
        const char* root;
        bool reinforcement;
    };
    for (const Case& c : {Case{"named", true}, Case{"other", false}, Case{"plain", false}, Case{"orphan", false}}) {
        SCOPED_TRACE(c.root);
        auto r = Read(c.root);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->IsReinforcement(), c.reinforcement);
        EXPECT_TRUE(r->IsWriteable());   // every later step applied
    }
}

// Here the file has no row of the geometry set type whatsoever; the lookup must accept that and
// leave bits 4 unchanged.
TEST_F(RegionUpgradeTest, Version800WithoutGeometrySetRowsReadsNotReinforcement) {
    StoreRegion("r", 100, 800, 7, 4);
    auto r = Read("r");
    ASSERT_NE(r, nullptr);
    EXPECT_FALSE(r->IsReinforcement());
    EXPECT_EQ(r->SetTypeBits(), 4);
}

// Bit 16 is added when a set name row matches the feature id. Bits 1 become 17, 2 | 16 stays 18
// because the bit is already there, and the unnamed 1 | 4 stays 5.
TEST_F(RegionUpgradeTest, Version1012OrsSixteenOnlyIntoNamedSets) {
    StoreRegion("named", 100, 1012, 7, 1);
    StoreRegion("namedWithBits", 200, 1012, 8, 2 | 16);
    StoreRegion("unnamed", 300, 1012, 9, 1 | 4);
    // Starts at version 800, so it must pass the earlier step and still reach this one: 8 becomes
    // 24.
    StoreRegion("fromOld", 400, 800, 11, 8);
    StoreSetName(900, 7);
    StoreSetName(901, 8);
    StoreSetName(902, 11);
    // Matches no stored region; such a leftover name must not disturb loading.
    StoreSetName(903, 12345);
    struct Case {
        const char* root;
        int bits;
    };
    for (const Case& c : {Case{"named", 1 | 16}, Case{"namedWithBits", 2 | 16}, Case{"unnamed", 1 | 4},
                          Case{"fromOld", 8 | 16}}) {
        SCOPED_TRACE(c.root);
        auto r = Read(c.root);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->SetTypeBits(), c.bits);
    }
}

}  // namespace

}  // namespace CAE_TEST_FILE
