/*
 * Stores records under older, current and newer version numbers and reads them back as objects,
 * then checks field access by name on a single record. The upgrade tests go through a database
 * file: the fixture writes encoded bytes and a root entry, opens the same path again and loads the
 * root. The last test needs no file, since its rows work directly on records in memory.
 */
#include "app/dbc/dbc_Row.h"
#include "app/dbm/dbm_DatabaseException.h"
#include "persist_TestUtil.h"

namespace CAE_TEST_FILE {

namespace {

class UpgradeTest : public PersistTest {
protected:
    // Stores one tst_Versioned row of the given version by hand and reads it back.
    std::unique_ptr<tst_Versioned> StoreAndRead(std::uint32_t version, std::vector<std::pair<const char*, int>> fields) {
        // The row goes straight into the store as encoded bytes, so its version and fields are the
        // caller's choice and not what the class would write today. The caller owns the object
        // returned.
        const std::string path = tst_TempPath("versioned");
        auto mdb = bas_Mdb::Create(path);
        cls_Record r;
        r.uid = 777;
        r.typeId = tst_Versioned::TypeId();
        r.version = version;
        for (const auto& f : fields) r.Set(f.first, cls_Value::MakeInt(f.second));
        mdb->Store().PutEncoded(r.uid, r.typeId, r.version, r.Encode());
        // LoadRoot finds the object by this name, so it must match the one asked for below.
        mdb->Store().PutRoot({"v", r.typeId, r.uid});
        return std::unique_ptr<tst_Versioned>(bas_Mdb::Open(path)->LoadRoot<tst_Versioned>("v"));
    }
};

TEST_F(UpgradeTest, OlderRecordsAreUpgradedThroughTheChainOfConverters) {
    struct Case {
        std::uint32_t version;
        std::vector<std::pair<const char*, int>> stored;
        int a, b, c;
    };
    // From version 1 with a = 4, the first step supplies b = 7 and the second c = 4 * 10 = 40. A
    // version 2 row keeps its stored b = 9. At version 3 a missing c stays 0, where a converter
    // run by mistake would give 60.
    const Case cases[] = {
        {1, {{"a", 4}}, 4, 7, 40},           // 1 -> 2 -> 3
        {2, {{"a", 5}, {"b", 9}}, 5, 9, 50},  // 2 -> 3
        {3, {{"a", 6}, {"b", 1}}, 6, 1, 0},   // current: read as stored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        auto v = StoreAndRead(c.version, c.stored);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->a, c.a);
        EXPECT_EQ(v->b, c.b);
        EXPECT_EQ(v->c, c.c);
        EXPECT_EQ(v->uid.Value(), 777u);
    }
}

TEST_F(UpgradeTest, ARecordOfANewerVersionIsRefused) {
    // The current version is 3, so 4 has no way back and must throw instead of loading in part.
    EXPECT_THROW(StoreAndRead(4, {{"a", 1}}), dbm_DatabaseException);
}

TEST_F(UpgradeTest, RowsReachReferencesAndTheBaseLinkByName) {
    cls_Record r;
    r.uid = 10;
    r.typeId = 0x7F000001u;
    r.version = 1;
    // One reference field answers under two names: "#ClassID" gives its type id and "#OID" its
    // object id.
    r.Set("_meshAdo", cls_Value::MakeRef(0x7F000005u, 99));
    r.Set(cls_BaseField, cls_Value::MakeRef(0x7F000002u, 55));
    r.Set("count", cls_Value::MakeUint(3));
    dbc_Row old(r);
    EXPECT_EQ(old.GetInt(rfm_FieldHandle("_meshAdo#ClassID")), 0x7F000005);
    EXPECT_EQ(old.GetInt(rfm_FieldHandle("_meshAdo#OID")), 99);
    EXPECT_EQ(old.GetInt(rfm_FieldHandle("##BaseClassOID")), 55);
    EXPECT_EQ(old.GetInt(rfm_FieldHandle("##BaseClassID")), 0x7F000002);
    EXPECT_EQ(old.GetInt(rfm_FieldHandle("count")), 3);
    EXPECT_EQ(old.GetInt(rfm_FieldHandle("absent"), -5), -5);

    // The row works on n itself, not on a copy, so what it sets is checked through n.Find. The
    // source r stays as it was.
    cls_Record n = r;
    dbc_Row row(n);
    // Neither half exists in n yet. The first copy creates the reference field and the second
    // completes it, so both halves must end up in one value.
    row.Copy(rfm_FieldHandle("_meshAdoHld#ClassID"), old, rfm_FieldHandle("_meshAdo#ClassID"));
    row.Copy(rfm_FieldHandle("_meshAdoHld#OID"), old, rfm_FieldHandle("_meshAdo#OID"));
    ASSERT_NE(n.Find("_meshAdoHld"), nullptr);
    EXPECT_EQ(n.Find("_meshAdoHld")->GetRef().oid, 99u);
    EXPECT_EQ(n.Find("_meshAdoHld")->GetRef().typeId, 0x7F000005u);
    // A null reference: class id 1, object id -1.
    row.SetInt(rfm_FieldHandle("_meshAdoHld#ClassID"), 1);
    // Reading gives -1 back as well, so null looks the same in both directions.
    row.SetInt(rfm_FieldHandle("_meshAdoHld#OID"), -1);
    EXPECT_TRUE(n.Find("_meshAdoHld")->GetRef().IsNull());
    EXPECT_EQ(row.GetInt(rfm_FieldHandle("_meshAdoHld#OID")), -1);
    row.SetString(rfm_FieldHandle("name"), "x");
    // A text field throws when read as an integer; the default is for absent fields only.
    EXPECT_THROW(row.GetInt(rfm_FieldHandle("name")), dbm_DatabaseException);
}

}  // namespace

}  // namespace CAE_TEST_FILE
