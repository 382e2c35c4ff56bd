/*
 * Checks how mut_MesException is stored, copied, rethrown and registered. Most tests write an
 * exception through a database or a bare write session, then compare what comes back, or what the
 * session holds, with the source. The object's uid ties the tests together: a copy shares it, so
 * the session treats the copy as already written. The last test pins the type ids, version and
 * attribute layout that stored records depend on.
 */
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_MetadataRegistrar.h"
#include "app/cls/cls_WriteSession.h"
#include "app/dbm/dbm_DatabaseException.h"
#include "app/typ/typ_ArchCompTable.h"
#include "mut/impl/mut_MesException.h"
#include "mut/impl/mut_Startup.h"
#include "persist_TestUtil.h"

namespace CAE_TEST_FILE {

namespace {

class MesExceptionTest : public PersistTest {};

TEST_F(MesExceptionTest, RoundTripsReasonFlagAndUidThroughAFile) {
    struct Case {
        const char* reason;
        bool flag;
    };
    // The texts cover plain ASCII, an empty reason, and a two-byte UTF-8 character next to a
    // backslash. The flag takes both values, so a default cannot pass for a stored one.
    const Case cases[] = {{"Bad size of matrix", false}, {"", true}, {"Mid-point \xC3\xBC location\\@mesher", true}};
    const std::string path = tst_TempPath("mes");
    for (const Case& c : cases) {
        const mut_MesException original(atr_String(c.reason), c.flag);
        // The handle from Create lasts only for this statement; the read below goes through a
        // second one opened on the same path.
        bas_Mdb::Create(path)->Save("failure", original);

        auto mdb = bas_Mdb::Open(path);
        std::unique_ptr<mut_MesException> read(mdb->LoadRoot<mut_MesException>("failure"));
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->Reason(), original.Reason());
        EXPECT_EQ(read->AsString(), atr_String(c.reason));
        EXPECT_EQ(read->MidpointLocationFailed(), c.flag);
        EXPECT_EQ(read->Uid(), original.Uid());
        EXPECT_EQ(read->DynTypeId(), 0x03210001u);
    }
}

TEST_F(MesExceptionTest, CopiesKeepTheIdAndNewExceptionsDrawFreshOnes) {
    const mut_MesException a("a", false);
    const mut_MesException b("b", false);
    const mut_MesException copy(a);
    EXPECT_NE(a.Uid(), b.Uid());
    EXPECT_EQ(copy.Uid(), a.Uid());
    std::unique_ptr<nex_Exception> heap(a.Copy());
    EXPECT_EQ(static_cast<mut_MesException*>(heap.get())->Uid(), a.Uid());
}

TEST_F(MesExceptionTest, AnObjectAlreadyWrittenIsNotWrittenAgain) {
    const mut_MesException e("first", true);
    cls_WriteSession session;
    {
        cls_WriteVisitor v = session.RootVisitor("one");
        e.DBWrite(v);
    }
    const std::size_t records = session.Size();
    ASSERT_EQ(records, 1u);
    // The encoded bytes are kept so that the later writes can be shown to change nothing in the
    // record, not merely to add none.
    const std::string stored = session.Find(e.Uid().Value())->Encode();

    // A copy carries the same id: it is the same stored object.
    const mut_MesException copy(e);
    {
        cls_WriteVisitor v = session.RootVisitor("two");
        copy.DBWrite(v);
        // DBWrite met an id the session already holds, so the visitor never opened a record, and a
        // field write on it has to throw.
        EXPECT_FALSE(v.IsWriting());
        EXPECT_THROW(v.Write(cls_FieldHandle(0, "m_Reason"), atr_String("x")), dbm_DatabaseException);
    }
    {
        cls_WriteVisitor v = session.RootVisitor("three");
        EXPECT_EQ(v.StartWrite(mut_MesException::TypeId(), e.Uid()), 0);
    }
    EXPECT_EQ(session.Size(), records);
    EXPECT_EQ(session.Find(e.Uid().Value())->Encode(), stored);
    // Each RootVisitor call still adds a root entry, so three names point at one record.
    ASSERT_EQ(session.Roots().size(), 3u);
    EXPECT_EQ(session.Roots()[0].ref.oid, session.Roots()[1].ref.oid);
    EXPECT_EQ(session.Roots()[0].ref.oid, session.Roots()[2].ref.oid);
}

TEST_F(MesExceptionTest, ARecordWithoutReasonReadsTheEmptyText) {
    const std::string path = tst_TempPath("mes_noreason");
    auto mdb = bas_Mdb::Create(path);
    // The record is built by hand with m_Reason left out and put straight into the store, because
    // saving a real exception would write that field too.
    cls_Record r;
    r.uid = 4242;
    r.typeId = mut_MesException::TypeId();
    r.version = 800;
    r.Set("m_MidpointLocationFailed", cls_Value::MakeBool(true));
    mdb->Store().PutEncoded(r.uid, r.typeId, r.version, r.Encode());
    mdb->Store().PutRoot({"failure", r.typeId, r.uid});

    std::unique_ptr<mut_MesException> read(bas_Mdb::Open(path)->LoadRoot<mut_MesException>("failure"));
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->Reason().IsEmpty());
    EXPECT_TRUE(read->MidpointLocationFailed());
    EXPECT_EQ(read->Uid().Value(), 4242u);
}

TEST_F(MesExceptionTest, PropagateThroughTheBaseThrowsTheMesherException) {
    const mut_MesException e("Faces cannot be matched", false);
    const nex_Exception& base = e;
    try {
        // The call goes through a base reference, yet the object's own class must be thrown. A
        // plain nex_Exception would miss the handler below and fail the test.
        base.Propagate();
        FAIL() << "Propagate returned";
    } catch (const mut_MesException& caught) {
        EXPECT_EQ(caught.Reason(), atr_String("Faces cannot be matched"));
        EXPECT_EQ(caught.Uid(), e.Uid());
    }
}

TEST_F(MesExceptionTest, StartUpRegistersTheTypeTableAndTheMetadataOnce) {
    mut_StartUp();
    // SetUp has already run mut_StartUp through tst_RegisterClasses, so only the change in the
    // count is checked, not its absolute value.
    const std::size_t builders = omi_Singleton<cls_MetadataRegistrar>::Instance().BuilderCount();
    mut_StartUp();
    EXPECT_EQ(omi_Singleton<cls_MetadataRegistrar>::Instance().BuilderCount(), builders);

    EXPECT_STREQ(typ_ArchCompTable::ClassName(0x03210001u), "mut_MesException");
    EXPECT_EQ(typ_ArchCompTable::BaseTypeId(0x03210001u), 0x001F0001u);

    const cls_ClassMetadata* md = cls_MetadataRegistrar::ClassRegistrar().Find(0x03210001u);
    ASSERT_NE(md, nullptr);
    EXPECT_EQ(md->Name(), "mut_MesException");
    EXPECT_EQ(md->Version(), 800u);
    EXPECT_EQ(md->BaseTypeId(), 0x001F0001u);
    ASSERT_EQ(md->Attributes().size(), 2u);
    EXPECT_EQ(md->Attributes()[0].handle.Name(), "m_Reason");
    EXPECT_EQ(md->Attributes()[0].type, 12);
    EXPECT_EQ(md->Attributes()[1].handle.Name(), "m_MidpointLocationFailed");
    EXPECT_EQ(md->Attributes()[1].handle.Index(), 1);
    EXPECT_EQ(md->Attributes()[1].type, 13);
    EXPECT_TRUE(cls_MetadataRegistrar::ClassRegistrar().InheritanceCheck(0x03210001u, 0x001F0001u));
}

}  // namespace

}  // namespace CAE_TEST_FILE
