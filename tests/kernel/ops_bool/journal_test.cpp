// The kernel journal: a journalled Boolean writes its step and replayable operands; nothing is
// written before the journal starts or after it ends.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "fixtures/kernel_fixtures.h"
#include "kernel/io/save_restore.h"
#include "kernel/journal.h"
#include "kernel/kernel_api.h"
#include "kernel/ops_bool/bool_api.h"

namespace CAE_TEST_FILE {

namespace {

// Checks the kernel journal by the files it leaves on disk. Journal files are named relative to
// the working directory, so the fixture moves each test into a scratch directory and back again
// afterwards. One test follows a journal through naming, starting, a Boolean, ending and
// restarting, with a single options object carrying the state between calls. The other checks that
// naming a journal without starting it leaves the directory empty.
class KernelJournal : public ::testing::Test {
protected:
    void SetUp() override {
        kernel_fixtures::start_modeller();
        old_ = std::filesystem::current_path();
        // The process id keeps test processes running at the same time out of each other's files.
        dir_ = std::filesystem::temp_directory_path() / ("kernel_journal_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        std::filesystem::current_path(dir_);
    }
    void TearDown() override {
        // Leave the directory before deleting it, since some platforms refuse to remove the
        // current one.
        std::filesystem::current_path(old_);
        std::error_code ec;
        // With the error code, a failed removal does not throw out of the teardown.
        std::filesystem::remove_all(dir_, ec);
    }
    // A file that cannot be opened reads as an empty string, not as an error.
    static std::string Read(const std::string& file) {
        std::ifstream in(file);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::filesystem::path old_, dir_;
};

TEST_F(KernelJournal, JournalledBooleanWritesItsStepAndOperands) {
    BODY* blank = kernel_fixtures::make_block(0, 10);
    BODY* tool = kernel_fixtures::make_block(5, 15);
    AcisOptions ao;
    ASSERT_TRUE(api_set_journal_name("JT", &ao).ok());
    EXPECT_EQ(journal_file_name(ao), "JT.jrl");
    ASSERT_TRUE(api_start_journal(&ao).ok());
    EXPECT_TRUE(ao.journal_on());
    ASSERT_TRUE(api_boolean(tool, blank, UNION, NDBOOL_KEEP_NEITHER, &ao).ok());
    ASSERT_TRUE(api_end_journal(&ao).ok());
    EXPECT_FALSE(ao.journal_on());

    // The whole text is compared, so an extra line fails too. Operand files take journal name,
    // call number and operand number: JT_1_2.sat is operand 2 of call 1.
    EXPECT_EQ(Read("JT.jrl"),
              "journal \"JT\"\ncall 1 api_boolean type 0 keep 0\n  operand 1 JT_1_1.sat\n  operand 2 JT_1_2.sat\nend journal\n");
    // each operand is a save file holding the body as it was before the call
    for (const char* f : {"JT_1_1.sat", "JT_1_2.sat"}) {
        FILE* fp = std::fopen(f, "r");
        ASSERT_NE(fp, nullptr) << f;
        ENTITY_LIST restored;
        EXPECT_TRUE(api_restore_entity_list(fp, TRUE, restored).ok()) << f;
        std::fclose(fp);
        ASSERT_EQ(restored.iteration_count(), 1);
        ENTITY_LIST faces;
        api_get_faces(restored[0], faces);
        EXPECT_EQ(faces.iteration_count(), 6);
        api_del_entity(restored[0]);
    }

    // a call after the end is not journalled; starting again starts the file afresh
    BODY* other = kernel_fixtures::make_block(20, 30);
    ASSERT_TRUE(api_boolean(other, blank, UNION, NDBOOL_KEEP_NEITHER, &ao).ok());
    // Finding the end line first shows the file was read; the search for "call 2" would also pass
    // on an empty string.
    EXPECT_NE(Read("JT.jrl").find("end journal\n"), std::string::npos);
    EXPECT_EQ(Read("JT.jrl").find("call 2"), std::string::npos);
    ASSERT_TRUE(api_start_journal(&ao).ok());
    // Read while the journal is still open, so the header must already be on disk when the start
    // returns.
    EXPECT_EQ(Read("JT.jrl"), "journal \"JT\"\n");
    api_end_journal(&ao);
    api_del_entity(blank);
}

TEST_F(KernelJournal, NothingIsWrittenWithoutAStartedJournal) {
    BODY* blank = kernel_fixtures::make_block(0, 10);
    BODY* tool = kernel_fixtures::make_block(5, 15);
    AcisOptions ao;
    api_set_journal_name("QUIET", &ao);
    ASSERT_TRUE(api_boolean(tool, blank, UNION, NDBOOL_KEEP_NEITHER, &ao).ok());
    EXPECT_TRUE(std::filesystem::is_empty(dir_));
    EXPECT_FALSE(api_set_journal_name("", &ao).ok());
    EXPECT_FALSE(api_set_journal_name("X", nullptr).ok());
    EXPECT_FALSE(api_start_journal(nullptr).ok());
    AcisOptions unnamed;   // the default name
    EXPECT_EQ(journal_file_name(unnamed), "acis_journal.jrl");
    api_del_entity(blank);
}

}  // namespace

}  // namespace CAE_TEST_FILE
