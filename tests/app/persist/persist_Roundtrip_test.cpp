#include "app/cls/cls_WriteSession.h"
#include "app/ddb/DDB_DeepCopy.h"
#include "app/dbm/dbm_DatabaseException.h"
#include "persist_TestUtil.h"

namespace CAE_TEST_FILE {

namespace {

class RoundTripTest : public PersistTest {};

TEST_F(RoundTripTest, AModelComesBackWithEveryValue) {
    const auto model = tst_MakeModel();
    const std::string path = tst_TempPath("graph");
    bas_Mdb::Create(path)->Save("model", *model);

    auto mdb = bas_Mdb::Open(path);
    std::unique_ptr<tst_Node> read(mdb->LoadRoot<tst_Node>("model"));
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->DynTypeId(), tst_Derived::TypeId());
    EXPECT_TRUE(tst_SameNode(*model, *read));
    // Every class level keeps its own id.
    const auto& d = static_cast<const tst_Derived&>(*read);
    EXPECT_EQ(d.uid, model->uid);
    EXPECT_EQ(d.tst_Node::uid, model->tst_Node::uid);
    EXPECT_EQ(d.list.Uid(), model->list.Uid());
    EXPECT_EQ(d.blobUid, model->blobUid);
    EXPECT_EQ(d.points.Items()[1].uid, model->points.Items()[1].uid);
}

TEST_F(RoundTripTest, TwoReferencesToOneObjectComeBackAsOneObject) {
    const auto model = tst_MakeModel();
    const std::string path = tst_TempPath("shared");
    bas_Mdb::Create(path)->Save("model", *model);

    auto mdb = bas_Mdb::Open(path);
    std::unique_ptr<tst_Node> read(mdb->LoadRoot<tst_Node>("model"));
    ASSERT_TRUE(read->shared);
    EXPECT_EQ(read->shared.Get(), read->owned->shared.Get());
    EXPECT_EQ(read->shared.UseCount(), 3);  // two owners and the database's session
    // A later fetch of the same stored object gives it again.
    read->shared->name = "changed in memory";
    EXPECT_EQ(read->owned->shared->name, "changed in memory");
}

TEST_F(RoundTripTest, AnObjectOrListReferencedTwiceIsStoredOnce) {
    const auto model = tst_MakeModel(0);
    cls_WriteSession session;
    {
        cls_WriteVisitor v = session.RootVisitor("model");
        model->DBWrite(v);
    }
    int lists = 0, sharedNodes = 0;
    for (const cls_Record* r : session.Records()) {
        if (r->typeId == cls_ListTypeId && r->uid == model->list.Uid().Value()) ++lists;
        if (r->uid == model->shared->uid.Value()) ++sharedNodes;
    }
    EXPECT_EQ(lists, 1);
    EXPECT_EQ(sharedNodes, 1);
    // Both holders of the list refer to that one record.
    const cls_Record* owned = session.Find(model->owned->uid.Value());
    const cls_Record* rootNode = session.Find(model->tst_Node::uid.Value());
    ASSERT_TRUE(owned && rootNode);
    EXPECT_EQ(owned->Find("list")->GetRef().oid, rootNode->Find("list")->GetRef().oid);
    EXPECT_NO_THROW(session.CheckReferences());
}

TEST_F(RoundTripTest, DeepCopyIsIndependentWithNewIds) {
    const auto model = tst_MakeModel();
    std::unique_ptr<tst_Derived> copy(DDB_DeepCopy(*model));
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(tst_SameNode(*model, *copy));
    EXPECT_NE(copy->uid, model->uid);
    EXPECT_NE(copy->shared->uid, model->shared->uid);
    EXPECT_NE(copy->shared.Get(), model->shared.Get());
    EXPECT_EQ(copy->shared.Get(), copy->owned->shared.Get());
    // Ids stay consistent inside the copy: the list held twice keeps one id.
    EXPECT_EQ(copy->list.Uid(), copy->owned->list.Uid());
    copy->shared->name = "copy only";
    EXPECT_EQ(model->shared->name, "shared");
}

TEST_F(RoundTripTest, ALazyObjectIsReadOnFirstUseAndPassedThroughUnread) {
    tst_Holder holder;
    holder.tag = 5;
    holder.big = new tst_Big(9, 1000);
    const std::string path = tst_TempPath("lazy");
    const std::string copyPath = tst_TempPath("lazy_copy");
    bas_Mdb::Create(path)->Save("holder", holder);

    // Read the holder, leave its object unread, and save it back.
    tst_Big::s_Reads = 0;
    {
        auto mdb = bas_Mdb::Open(path);
        std::unique_ptr<tst_Holder> read(mdb->LoadRoot<tst_Holder>("holder"));
        EXPECT_EQ(read->tag, 5);
        EXPECT_TRUE(read->big.HasValue());
        EXPECT_FALSE(read->big.IsLoaded());
        EXPECT_EQ(read->big.Uid(), holder.big.Uid());
        mdb->Save("holder", *read);
        // ... also into another database file (save as).
        bas_Mdb::Create(copyPath)->Save("holder", *read);
        EXPECT_FALSE(read->big.IsLoaded());
    }
    EXPECT_EQ(tst_Big::s_Reads, 0);

    for (const std::string& file : {path, copyPath}) {
        auto mdb = bas_Mdb::Open(file);
        std::unique_ptr<tst_Holder> read(mdb->LoadRoot<tst_Holder>("holder"));
        tst_Big::s_Reads = 0;
        tst_Big* big = read->big.Pointer();
        ASSERT_NE(big, nullptr);
        EXPECT_EQ(tst_Big::s_Reads, 1);
        EXPECT_TRUE(read->big.IsLoaded());
        EXPECT_EQ(big->tag, 9);
        EXPECT_EQ(big->data.Items(), holder.big.Pointer()->data.Items());
        EXPECT_EQ(read->big.Pointer(), big);  // read once
        EXPECT_EQ(tst_Big::s_Reads, 1);
    }
}

TEST_F(RoundTripTest, ALoadedLazyObjectIsWrittenWithItsChanges) {
    tst_Holder holder;
    holder.big = new tst_Big(1, 3);
    const std::string path = tst_TempPath("lazy_changed");
    bas_Mdb::Create(path)->Save("holder", holder);
    {
        auto mdb = bas_Mdb::Open(path);
        std::unique_ptr<tst_Holder> read(mdb->LoadRoot<tst_Holder>("holder"));
        read->big.Pointer()->tag = 77;
        mdb->Save("holder", *read);
    }
    std::unique_ptr<tst_Holder> again(bas_Mdb::Open(path)->LoadRoot<tst_Holder>("holder"));
    EXPECT_EQ(again->big.Pointer()->tag, 77);
}

TEST_F(RoundTripTest, SharedObjectsWithUnreadHandlesOutliveTheirDatabase) {
    tst_Holder holder;
    holder.big = new tst_Big(3, 10);
    const std::string path = tst_TempPath("outlive");
    bas_Mdb::Create(path)->Save("holder", holder);

    auto mdb = bas_Mdb::Open(path);
    cow_CountedHld<tst_Holder> shared = mdb->LoadSharedRoot<cow_CountedHld<tst_Holder>>("holder", tst_Holder::TypeId());
    ASSERT_TRUE(shared);
    EXPECT_EQ(shared.UseCount(), 2);
    mdb.reset();  // the database lets go of its objects
    EXPECT_EQ(shared.UseCount(), 1);
    EXPECT_FALSE(shared->big.IsLoaded());
    ASSERT_NE(shared->big.Pointer(), nullptr);  // still readable through its handle
    EXPECT_EQ(shared->big.Pointer()->data.Items(), holder.big.Pointer()->data.Items());
}

TEST_F(RoundTripTest, SavingOneRootKeepsTheOthersUnlessDropped) {
    const std::string path = tst_TempPath("roots");
    const auto a = tst_MakeModel(1);
    const auto b = tst_MakeModel(4);
    auto mdb = bas_Mdb::Create(path);
    mdb->Save({{"a", [&](const cls_WriteVisitor& v) { a->DBWrite(v); }}, {"b", [&](const cls_WriteVisitor& v) { b->DBWrite(v); }}});
    a->name = "a, second save";
    mdb->Save("a", *a);
    EXPECT_EQ(mdb->RootNames(), (std::vector<std::string>{"a", "b"}));
    std::unique_ptr<tst_Node> readB(bas_Mdb::Open(path)->LoadRoot<tst_Node>("b"));
    EXPECT_TRUE(tst_SameNode(*b, *readB));
    std::unique_ptr<tst_Node> readA(bas_Mdb::Open(path)->LoadRoot<tst_Node>("a"));
    EXPECT_EQ(readA->name, "a, second save");

    const std::size_t withB = mdb->Store().RecordCount();
    mdb->Save({}, {"b"});
    EXPECT_EQ(mdb->RootNames(), std::vector<std::string>{"a"});
    EXPECT_LT(mdb->Store().RecordCount(), withB);  // b's records went with it
}

// A save stores its records root by root over the earlier content: a root's objects shared with
// a root written before are stored once, rows no root reaches any longer go, and the file holds
// what a save into a new file holds.
TEST_F(RoundTripTest, ASaveRootByRootLeavesWhatASaveIntoANewFileLeaves) {
    const std::string path = tst_TempPath("pieces"), fresh = tst_TempPath("pieces-fresh");
    const auto a = tst_MakeModel(5);
    const auto b = tst_MakeModel(2);
    b->shared = a->shared;  // b reaches an object written under a
    auto mdb = bas_Mdb::Create(path);
    mdb->Save({{"a", [&](const cls_WriteVisitor& v) { a->DBWrite(v); }}, {"b", [&](const cls_WriteVisitor& v) { b->DBWrite(v); }}});
    // The second save writes fewer children: their rows go; b is kept as stored.
    const auto smaller = tst_MakeModel(1);
    smaller->shared = a->shared;
    mdb->Save("a", *smaller);
    auto other = bas_Mdb::Create(fresh);
    other->Save({{"a", [&](const cls_WriteVisitor& v) { smaller->DBWrite(v); }}, {"b", [&](const cls_WriteVisitor& v) { b->DBWrite(v); }}});
    EXPECT_EQ(mdb->Store().RecordCount(), other->Store().RecordCount());
    auto back = bas_Mdb::Open(path);
    std::unique_ptr<tst_Node> readA(back->LoadRoot<tst_Node>("a"));
    std::unique_ptr<tst_Node> readB(back->LoadRoot<tst_Node>("b"));
    EXPECT_TRUE(tst_SameNode(*smaller, *readA));
    EXPECT_TRUE(tst_SameNode(*b, *readB));
    EXPECT_EQ(readA->shared.Get(), readB->shared.Get());  // one object, stored once
}

// A root that refers to an object no root writes fails the save when its records were already
// stored before the next root: the file keeps the earlier model.
TEST_F(RoundTripTest, AReferenceToAnObjectNotWrittenFailsTheSaveAfterItsRowsWereStored) {
    const std::string path = tst_TempPath("dangling");
    const auto a = tst_MakeModel(2);
    auto mdb = bas_Mdb::Create(path);
    mdb->Save("a", *a);
    const std::size_t before = mdb->Store().RecordCount();
    const auto dangling = [](const cls_WriteVisitor& v) {
        if (!v.StartWrite(tst_Node::TypeId(), cls_Uid::FromValue(987654321))) return;
        v.CurrentRecord()->Set("m_Shared", cls_Value::MakeRef(tst_Node::TypeId(), 123456789));
    };
    const auto later = tst_MakeModel(4);
    EXPECT_THROW(mdb->Save({{"dangling", dangling}, {"a", [&](const cls_WriteVisitor& v) { later->DBWrite(v); }}}),
                 dbm_DatabaseException);
    EXPECT_EQ(mdb->RootNames(), std::vector<std::string>{"a"});
    EXPECT_EQ(before, mdb->Store().RecordCount());
    std::unique_ptr<tst_Node> readA(bas_Mdb::Open(path)->LoadRoot<tst_Node>("a"));
    EXPECT_TRUE(tst_SameNode(*a, *readA));
}

// Rows of a megabyte and more are written in pieces from the record's values and read back
// into bytes the record takes over: a blob of a few megabytes and a long list come back whole.
TEST_F(RoundTripTest, LargeRowsComeBackWhole) {
    const std::string path = tst_TempPath("large");
    auto model = tst_MakeModel(1);
    model->blob.assign(3u << 20, '\0');
    for (std::size_t i = 0; i < model->blob.size(); ++i) model->blob[i] = static_cast<char>((i * 7919) >> 3);
    model->list.Items().clear();
    for (int i = 0; i < 400000; ++i) model->list.Items().push_back(i * 37 - 1000000);
    model->owned->list = model->list;  // one list, stored once
    bas_Mdb::Create(path)->Save("model", *model);
    std::unique_ptr<tst_Node> back(bas_Mdb::Open(path)->LoadRoot<tst_Node>("model"));
    EXPECT_TRUE(tst_SameNode(*model, *back));
    // Saved again over itself, with the row kept: the same.
    auto mdb = bas_Mdb::Open(path);
    mdb->Save("other", tst_Point(1, 2, 3));
    std::unique_ptr<tst_Node> kept(bas_Mdb::Open(path)->LoadRoot<tst_Node>("model"));
    EXPECT_TRUE(tst_SameNode(*model, *kept));
}

TEST_F(RoundTripTest, ARootOfAnotherClassIsRefused) {
    const std::string path = tst_TempPath("wrongroot");
    tst_Point p(1, 2, 3);
    bas_Mdb::Create(path)->Save("point", p);
    auto mdb = bas_Mdb::Open(path);
    EXPECT_THROW(mdb->LoadRoot<tst_Node>("point"), dbm_DatabaseException);
    EXPECT_EQ(mdb->LoadRoot<tst_Node>("no such root"), nullptr);
}

}  // namespace

}  // namespace CAE_TEST_FILE
