// Several programs and handles on one model database: concurrent saves, write failures of the
// system and a model changed under a lazily loaded handle.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/cow/cow_CountedHld.h"
#include "app/dbm/dbm_DatabaseException.h"
#include "persist_TestUtil.h"

namespace CAE_TEST_FILE {

namespace {

class ConcurrentTest : public PersistTest {
protected:
    static std::string Text(const dbm_DatabaseException& e) { return e.AsString().AsStdString(); }
};

// Two processes each save their own root 150 times into one file: every save keeps the root the
// other process committed before it, so both roots end at their last values.
TEST_F(ConcurrentTest, TwoProcessesSavingTheirOwnRootsLoseNoSave) {
    const std::string path = tst_TempPath("twowriters");
    bas_Mdb::Create(path)->Save("seed", tst_Node(1, "seed"));
    constexpr int kSaves = 150;

    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    std::vector<pid_t> children;
    for (const char* root : {"first", "second"}) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(go[1]);
            char c = 0;
            if (::read(go[0], &c, 1) != 0) ::_exit(4);   // start together when the pipe closes
            // A forked child goes on with its parent's id generator: the second one skips ahead,
            // so that the two make different object ids, as two programs started apart do.
            if (root[0] == 's')
                for (int k = 0; k < 100000; ++k) cls_Uid::NewValue();
            try {
                auto mdb = bas_Mdb::Open(path);
                for (int i = 1; i <= kSaves; ++i) mdb->Save(root, tst_Node(i, root));
            } catch (const dbm_DatabaseException& e) {
                std::fprintf(stderr, "%s: %s\n", root, e.AsString().AsStdString().c_str());
                ::_exit(2);
            } catch (...) {
                ::_exit(3);
            }
            ::_exit(0);
        }
        children.push_back(child);
    }
    ::close(go[0]);
    ::close(go[1]);
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "a writer failed";
    }
    auto mdb = bas_Mdb::Open(path);
    EXPECT_EQ(mdb->RootNames(), (std::vector<std::string>{"first", "second", "seed"}));
    for (const char* root : {"first", "second"}) {
        std::unique_ptr<tst_Node> read(mdb->LoadRoot<tst_Node>(root));
        ASSERT_NE(read, nullptr) << root;
        EXPECT_EQ(read->id, kSaves) << root;
        EXPECT_EQ(read->name, root);
    }
}

// A save stopped by the file-size limit says so (not "damaged") and keeps the earlier model.
TEST_F(ConcurrentTest, ASaveOverTheFileSizeLimitSaysSoAndKeepsTheEarlierModel) {
    const auto earlier = tst_MakeModel(3);
    const std::string path = tst_TempPath("fsize");
    bas_Mdb::Create(path)->Save("model", *earlier);
    const auto size = static_cast<rlim_t>(std::filesystem::file_size(path));

    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(fds[0]);
        ::signal(SIGXFSZ, SIG_IGN);   // the write fails with EFBIG instead of ending the process
        std::string text = "no error";
        try {
            auto mdb = bas_Mdb::Open(path);
            const rlimit limit{size + 4096, size + 4096};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(3);
            mdb->Save("model", *tst_MakeModel(3000));
        } catch (const dbm_DatabaseException& e) {
            text = e.AsString().AsStdString();
        }
        const ssize_t n = ::write(fds[1], text.data(), text.size());
        ::_exit(n == static_cast<ssize_t>(text.size()) ? 0 : 3);
    }
    ::close(fds[1]);
    std::string text;
    char buf[512];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(text.find("file size limit"), std::string::npos) << text;
    EXPECT_EQ(text.find("damaged"), std::string::npos) << text;

    std::unique_ptr<tst_Node> read(bas_Mdb::Open(path)->LoadRoot<tst_Node>("model"));
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(tst_SameNode(*earlier, *read));
}

// A lazily loaded handle whose record another handle's save replaced says that the model changed
// under it; a missing record in an unchanged file is still damage.
TEST_F(ConcurrentTest, AHandleWhoseRecordAnotherSaveReplacedSaysTheModelChanged) {
    const std::string path = tst_TempPath("changed");
    bas_Mdb::Create(path)->Save("model", *tst_MakeModel(2));
    auto first = bas_Mdb::Open(path);
    const cls_AgentProxy agent = first->RootAgent("model", tst_Node::TypeId());

    bas_Mdb::Open(path)->Save("model", *tst_MakeModel(4));   // new objects: new uids

    try {
        agent.Load<cow_CountedHld<tst_Node>>();
        ADD_FAILURE() << "the replaced object was read";
    } catch (const dbm_DatabaseException& e) {
        EXPECT_NE(Text(e).find("model changed"), std::string::npos) << Text(e);
        EXPECT_EQ(Text(e).find("damaged"), std::string::npos) << Text(e);
    }
    // The handle of an unchanged file that names a missing record is still damage.
    const std::string other = tst_TempPath("missing");
    auto mdb = bas_Mdb::Create(other);
    const cls_AgentProxy dangling(mdb->Session(), cls_Ref{tst_Node::TypeId(), 424242}, tst_Node::TypeId());
    try {
        dangling.Load<cow_CountedHld<tst_Node>>();
        ADD_FAILURE() << "a missing object was read";
    } catch (const dbm_DatabaseException& e) {
        EXPECT_NE(Text(e).find("damaged"), std::string::npos) << Text(e);
    }
}

}  // namespace

}  // namespace CAE_TEST_FILE
