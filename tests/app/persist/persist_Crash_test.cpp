#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/dbm/dbm_DatabaseException.h"
#include "app/dbm/dbm_RecordStore.h"
#include "persist_TestUtil.h"

namespace CAE_TEST_FILE {

namespace {

class CrashTest : public PersistTest {};

// A save killed part-way (SIGKILL while it is inside its transaction) leaves the earlier model
// readable and intact, and the file can be saved to again.
TEST_F(CrashTest, ASaveKilledPartWayLeavesTheEarlierModel) {
    const auto earlier = tst_MakeModel(50);
    const std::string path = tst_TempPath("crash");
    bas_Mdb::Create(path)->Save("model", *earlier);

    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(fds[0]);
        try {
            auto mdb = bas_Mdb::Open(path);
            bool told = false;
            mdb->SetSaveProgressHook([&](std::size_t) {
                if (told) return;
                told = true;
                const char c = 'x';
                if (::write(fds[1], &c, 1) != 1) ::_exit(3);
                for (;;) ::pause();  // wait to be killed in the middle of the save
            });
            // Deep enough to pass the progress hook (every 1024 records; a child is two records),
            // shallow enough for the recursive writers in a sanitizer build's stack.
            const auto later = tst_MakeModel(1500);
            mdb->Save("model", *later);
        } catch (...) {
            ::_exit(2);
        }
        ::_exit(1);  // the save finished: the hook never ran
    }
    ::close(fds[1]);
    char c = 0;
    const ssize_t got = ::read(fds[0], &c, 1);
    ::close(fds[0]);
    ASSERT_EQ(got, 1) << "the child did not reach the middle of its save";
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));

    // The interrupted save left its journal behind; opening the file rolls it back.
    EXPECT_TRUE(std::filesystem::exists(path + "-journal"));
    {
        auto mdb = bas_Mdb::Open(path);
        std::unique_ptr<tst_Node> read(mdb->LoadRoot<tst_Node>("model"));
        ASSERT_NE(read, nullptr);
        EXPECT_TRUE(tst_SameNode(*earlier, *read));
        const auto next = tst_MakeModel(2);
        mdb->Save("model", *next);
    }
    std::unique_ptr<tst_Node> again(bas_Mdb::Open(path)->LoadRoot<tst_Node>("model"));
    EXPECT_TRUE(tst_SameNode(*tst_MakeModel(2), *again));
}

TEST_F(CrashTest, AFailedSaveLeavesTheEarlierModel) {
    const auto earlier = tst_MakeModel(3);
    const std::string path = tst_TempPath("failedsave");
    auto mdb = bas_Mdb::Create(path);
    mdb->Save("model", *earlier);
    const auto later = tst_MakeModel(9);
    EXPECT_THROW(mdb->Save({{"model", [&](const cls_WriteVisitor& v) { later->DBWrite(v); }},
                            {"broken", [](const cls_WriteVisitor&) { throw dbm_DatabaseException("writer failed"); }}}),
                 dbm_DatabaseException);
    std::unique_ptr<tst_Node> read(bas_Mdb::Open(path)->LoadRoot<tst_Node>("model"));
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(tst_SameNode(*earlier, *read));
}

// A save larger than the page cache a save keeps writes pages to the file before it commits: one
// that fails after that still leaves the earlier records, and a whole one reads back equal.
TEST_F(CrashTest, ASaveLargerThanItsCacheRollsBackAndCommitsWhole) {
    const std::string path = tst_TempPath("largesave");
    // 2500 records of 8 KB and five of 3 MB (rows written in pieces): about 35 MB, many times
    // the save's cache.
    auto records = [](char fill) {
        std::vector<cls_Record> out(2500);
        for (std::size_t i = 0; i < out.size(); ++i) {
            out[i].uid = i + 1;
            out[i].typeId = cls_NoTypeId;
            std::string bytes(i % 500 == 7 ? (3u << 20) + 17 : 8192, static_cast<char>(fill + i % 7));
            for (std::size_t at = 0; at < bytes.size(); at += 4093) bytes[at] = static_cast<char>(at / 4093 + i);
            out[i].Set("bytes", cls_Value::MakeBlob(std::move(bytes)));
        }
        return out;
    };
    auto pointers = [](const std::vector<cls_Record>& rs) {
        std::vector<const cls_Record*> out;
        for (const cls_Record& r : rs) out.push_back(&r);
        return out;
    };
    const std::vector<cls_Record> earlier = records('a');
    const std::vector<cls_Record> later = records('k');
    auto same = [&](dbm_RecordStore& store, const std::vector<cls_Record>& expected) {
        ASSERT_EQ(store.RecordCount(), expected.size());
        for (const cls_Record& r : expected) {
            const std::shared_ptr<const cls_Record> back = store.Fetch(r.uid);
            ASSERT_NE(back, nullptr) << r.uid;
            ASSERT_EQ(back->Encode(), r.Encode()) << r.uid;
        }
    };
    {
        dbm_RecordStore store(path, dbm_RecordStore::Mode::Create);
        store.ReplaceAll(pointers(earlier), {{"model", cls_NoTypeId, 1}});
        // Past 2048 records (16 MB written) the save fails.
        store.SetSaveProgressHook([](std::size_t n) {
            if (n >= 2048) throw dbm_DatabaseException("writer failed");
        });
        EXPECT_THROW(store.ReplaceAll(pointers(later), {{"model", cls_NoTypeId, 2}}), dbm_DatabaseException);
        same(store, earlier);
        store.SetSaveProgressHook(nullptr);
        store.ReplaceAll(pointers(later), {{"model", cls_NoTypeId, 2}});
    }
    dbm_RecordStore again(path, dbm_RecordStore::Mode::Open);
    same(again, later);
    ASSERT_EQ(again.Roots().size(), 1u);
    EXPECT_EQ(again.Roots()[0].uid, 2u);
}

// A staged database (a new file its writer flushes and moves into place itself) keeps no journal
// on disk while a save runs, yet a save that fails after its pages went to the file still rolls
// back to the earlier records, and a whole one reads back equal through an ordinary open. The
// ordinary mode, beside it, does keep its journal on disk: what the check tells apart.
TEST_F(CrashTest, AStagedSaveKeepsNoJournalOnDiskAndStillRollsBack) {
    // 3000 records of 8 KB: 24 MB, past the pages a save keeps in memory.
    auto records = [](char fill) {
        std::vector<cls_Record> out(3000);
        for (std::size_t i = 0; i < out.size(); ++i) {
            out[i].uid = i + 1;
            out[i].typeId = cls_NoTypeId;
            out[i].Set("bytes", cls_Value::MakeBlob(std::string(8192, static_cast<char>(fill + i % 7))));
        }
        return out;
    };
    auto pointers = [](const std::vector<cls_Record>& rs) {
        std::vector<const cls_Record*> out;
        for (const cls_Record& r : rs) out.push_back(&r);
        return out;
    };
    const std::vector<cls_Record> earlier = records('a'), later = records('k');
    auto same = [](dbm_RecordStore& store, const std::vector<cls_Record>& expected) {
        ASSERT_EQ(store.RecordCount(), expected.size());
        for (const cls_Record& r : expected) {
            const std::shared_ptr<const cls_Record> back = store.Fetch(r.uid);
            ASSERT_NE(back, nullptr) << r.uid;
            ASSERT_EQ(back->Encode(), r.Encode()) << r.uid;
        }
    };
    for (const auto mode : {dbm_RecordStore::Mode::CreateStaged, dbm_RecordStore::Mode::Create}) {
        const bool staged = mode == dbm_RecordStore::Mode::CreateStaged;
        const std::string path = tst_TempPath(staged ? "stagedsave" : "plainsave");
        {
            dbm_RecordStore store(path, mode);
            store.ReplaceAll(pointers(earlier), {{"model", cls_NoTypeId, 1}});
            bool journal = false;
            store.SetSaveProgressHook([&](std::size_t n) {
                journal = journal || std::filesystem::exists(path + "-journal");
                if (n >= 2048) throw dbm_DatabaseException("writer failed");
            });
            EXPECT_THROW(store.ReplaceAll(pointers(later), {{"model", cls_NoTypeId, 2}}), dbm_DatabaseException);
            EXPECT_EQ(journal, !staged);
            same(store, earlier);
            store.SetSaveProgressHook(nullptr);
            store.ReplaceAll(pointers(later), {{"model", cls_NoTypeId, 2}});
        }
        EXPECT_FALSE(std::filesystem::exists(path + "-journal"));
        // Read again by an ordinary open, and by its writer's staged one.
        for (const auto reading : {dbm_RecordStore::Mode::Open, dbm_RecordStore::Mode::OpenStaged}) {
            dbm_RecordStore again(path, reading);
            same(again, later);
            ASSERT_EQ(again.Roots().size(), 1u);
            EXPECT_EQ(again.Roots()[0].uid, 2u);
        }
    }
    // A staged open makes no file.
    const std::string missing = tst_TempPath("stagedmissing");
    EXPECT_THROW(dbm_RecordStore(missing, dbm_RecordStore::Mode::OpenStaged), dbm_DatabaseException);
    EXPECT_FALSE(std::filesystem::exists(missing));
}

}  // namespace

}  // namespace CAE_TEST_FILE
