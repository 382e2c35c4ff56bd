#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/dbm/dbm_DatabaseException.h"
#include "persist_TestUtil.h"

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

}  // namespace
