// The include rules of dependency_rules.txt hold for the whole tree, and the checker catches
// what they forbid.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "include_rules.h"

namespace CAE_TEST_FILE {

namespace {

namespace fs = std::filesystem;

// Two parent_path() steps turn the folder of this test's source, such as <top>/tests/deps, into
// <top>. A trailing slash in CAE_TEST_SOURCE_DIR would use up one step and leave the path one
// folder too low.
const fs::path kTop = fs::path(CAE_TEST_SOURCE_DIR).parent_path().parent_path();

using include_rules::Joined;

// The name passed here becomes the place in each message, so the expected texts below start with
// `rules.txt:`.
include_rules::Rules RulesOf(const std::string& text) {
    std::istringstream in(text);
    return include_rules::Parse(in, "rules.txt");
}

TEST(IncludeRules, TheTreeKeepsItsRules) {
    std::ifstream in(kTop / "dependency_rules.txt");
    ASSERT_TRUE(in) << "dependency_rules.txt not found at " << kTop;
    const include_rules::Rules rules = include_rules::Parse(in, "dependency_rules.txt");
    // Giving just the top keeps the Tree defaults for the checked folders and the include roots.
    const std::vector<std::string> broken = include_rules::Check(include_rules::Tree{kTop}, rules);
    EXPECT_TRUE(broken.empty()) << Joined(broken);
}

TEST(IncludeRules, EveryModuleHasALineInTheModuleMap) {
    std::ifstream in(kTop / "module" / "README.md");
    ASSERT_TRUE(in);
    std::stringstream text;
    text << in.rdbuf();
    for (const auto& dir : fs::directory_iterator(kTop / "module")) {
        if (!dir.is_directory()) continue;
        // The backticks and bars are part of the searched text, so a module whose name is the
        // start of another one's cannot pass on the longer name's row.
        const std::string row = "| `" + dir.path().filename().string() + "` |";
        EXPECT_NE(text.str().find(row), std::string::npos) << "module/README.md has no line for module/"
                                                           << dir.path().filename().string();
    }
}

// A small tree in a temporary folder.
class RuleCheck : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder carries the test's name, so different tests run at the same time do not
        // delete each other's files.
        top = fs::temp_directory_path() /
              ("cae_include_rules_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what an aborted run may have left, since stray files would add findings; removing
        // a missing folder is no error.
        fs::remove_all(top);
    }
    void TearDown() override { fs::remove_all(top); }
    void Write(const std::string& path, const std::string& text) {
        // An ofstream creates no folders, so they must exist first. The temporary stream closes at
        // the end of its statement, which puts the text on disk before a check reads it.
        fs::create_directories((top / path).parent_path());
        std::ofstream(top / path) << text;
    }
    std::vector<std::string> Check(const std::string& rules) { return include_rules::Check({top}, RulesOf(rules)); }
    fs::path top;
};

const char* kRules =
    "# layers\n"
    "platform/app: platform/app/*\n"
    "platform/kernel: platform/kernel/occ\n"
    "platform/kernel/occ: platform/kernel\n"
    "private platform/kernel: bulletin.h\n"
    "    occ\n"
    "module/low: platform/app\n"
    "module/high: module/low platform/kernel/*\n"
    "  platform/app/mem/mem_Alloc.h\n";

// The fixture's rules with one more line (appended in place: gcc 12 warns falsely about the
// temporary of a `std::string + literal` at -O1).
std::string WithRule(const char* line) {
    std::string rules(kRules);
    rules.append(line);
    return rules;
}

TEST_F(RuleCheck, AllowedIncludesPass) {
    Write("platform/app/mem/mem_Alloc.h", "");
    Write("platform/app/nex/nex_Exception.h", "#include \"app/mem/mem_Alloc.h\"\n");
    Write("platform/kernel/topology.h", "#include \"kernel/bulletin.h\"\n");
    Write("platform/kernel/bulletin.h", "");
    Write("platform/kernel/occ/occ_convert.h", "#include \"kernel/topology.h\"\n#include <vector>\n");
    Write("module/low/impl/low_A.h", "#include \"app/nex/nex_Exception.h\"\n#include \"low_B.h\"\n");
    Write("module/low/impl/low_B.h", "#include \"not/in/the/tree.h\"\n");
    Write("module/high/impl/high_A.cpp",
          "#include \"low/impl/low_A.h\"\n#include \"kernel/topology.h\"\n#include \"app/mem/mem_Alloc.h\"\n");
    EXPECT_TRUE(Check(kRules).empty()) << Joined(Check(kRules));
}

TEST_F(RuleCheck, AForbiddenIncludeNamesTheFileAndTheRule) {
    Write("platform/app/nex/nex_Exception.h", "");
    Write("module/high/impl/high_A.h", "");
    Write("module/low/impl/low_A.cpp", "// up a layer\n#include \"high/impl/high_A.h\"\n");
    Write("module/high/impl/high_B.cpp", "#include \"app/nex/nex_Exception.h\"\n");
    const std::vector<std::string> broken = Check(kRules);
    ASSERT_EQ(broken.size(), 2u) << Joined(broken);
    // The module/high finding comes first although its file was written last, so the order does
    // not follow creation. The rule is quoted with its continuation joined by one space and is
    // placed at its first line, 8.
    EXPECT_EQ(broken[0], "module/high/impl/high_B.cpp:1: includes \"app/nex/nex_Exception.h\" (platform/app), which "
                         "the rule `module/high: module/low platform/kernel/* platform/app/mem/mem_Alloc.h` "
                         "(rules.txt:8) does not allow");
    EXPECT_EQ(broken[1], "module/low/impl/low_A.cpp:2: includes \"high/impl/high_A.h\" (module/high), which the "
                         "rule `module/low: platform/app` (rules.txt:7) does not allow");
}

TEST_F(RuleCheck, PrivateHeadersStayInsideTheirFolder) {
    Write("platform/kernel/bulletin.h", "");
    Write("platform/kernel/occ/occ_convert.h", "#include \"kernel/bulletin.h\"\n");
    Write("platform/kernel/topology.h", "");
    Write("module/high/impl/high_A.cpp",
          "#include \"kernel/topology.h\"\n#include \"kernel/bulletin.h\"\n#include \"kernel/occ/occ_convert.h\"\n");
    const std::vector<std::string> broken = Check(kRules);
    ASSERT_EQ(broken.size(), 2u) << Joined(broken);
    EXPECT_EQ(broken[0], "module/high/impl/high_A.cpp:2: includes \"kernel/bulletin.h\", which is private to "
                         "platform/kernel by the rule `private platform/kernel: bulletin.h occ` (rules.txt:5)");
    EXPECT_NE(broken[1].find("high_A.cpp:3: includes \"kernel/occ/occ_convert.h\", which is private"), std::string::npos);
}

TEST_F(RuleCheck, AFolderWithoutARuleAndABadRuleAreReported) {
    Write("module/new/impl/new_A.cpp", "");
    // Without a colon the added line is no rule. Its error is expected ahead of the finding from
    // the tree, and the empty new_A.cpp shows that a file needs a covering rule even when it
    // includes nothing.
    const std::vector<std::string> broken = Check(WithRule("module/low platform/app\n"));
    ASSERT_EQ(broken.size(), 2u) << Joined(broken);
    EXPECT_NE(broken[0].find("rules.txt:10: expected"), std::string::npos) << broken[0];
    EXPECT_NE(broken[1].find("module/new/impl/new_A.cpp: no rule"), std::string::npos) << broken[1];
}

TEST_F(RuleCheck, ASecondRuleForOneFolderIsReported) {
    // No file is written and SetUp removed the folder, so the single finding comes from the rule
    // text; a missing tree must add none.
    const std::vector<std::string> broken = Check(WithRule("module/low: module/high\n"));
    ASSERT_EQ(broken.size(), 1u) << Joined(broken);
    EXPECT_NE(broken[0].find("rules.txt:10: a second rule for module/low"), std::string::npos) << broken[0];
}

}  // namespace

}  // namespace CAE_TEST_FILE
