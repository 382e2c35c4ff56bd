// scripts/run on a built tree: a part given runs the part job alone, and its answers to a wrong
// option or a missing file come from the job at once, with the job's statuses.
#include <gtest/gtest.h>

#include "main_job/command_output.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include <unistd.h>


namespace CAE_TEST_FILE {

namespace {

namespace fs = std::filesystem;

const fs::path kTop = fs::path(CAE_TEST_SOURCE_DIR).parent_path().parent_path();

fs::path Build() { return fs::read_symlink("/proc/self/exe").parent_path(); }

std::pair<std::string, int> RunScript(const std::string& args, const std::string& env = "") {
    const std::string command = env + " BUILD_DIR='" + Build().string() + "' bash '" +
                                (kTop / "scripts" / "run").string() + "' " + args + " 2>&1";
    return CommandOutput(command);
}

// The settings scripts/build configured the tree with, as scripts/run's environment: run with
// them, the script only brings the tree up to date. Without them (a tree configured by hand) it
// would configure and build the tree again under the suite's running tests; empty then.
std::string TreeSettings() {
    std::string settings;
    if (FILE* f = std::fopen((Build() / ".configured-with").c_str(), "r")) {
        char buf[512] = {};
        settings.assign(buf, std::fread(buf, 1, sizeof buf - 1, f));
        std::fclose(f);
    }
    if (settings.empty()) return "";
    const std::size_t space = settings.find(' ');
    const std::string type = settings.substr(0, space);
    const std::string args = space == std::string::npos ? "" : settings.substr(space + 1);
    return "BUILD_TYPE='" + type + "' CMAKE_ARGS='" + args + "'";
}

TEST(RunScript, APartOrAnOptionGoesToThePartJobAlone) {
    const std::string settings = TreeSettings();
    if (settings.empty()) GTEST_SKIP() << "the build was not configured by scripts/build (no .configured-with)";
    struct Case {
        const char* args;
        int status;
        const char* says;
    };
    for (const Case& c : {Case{"--no-such-option", 2, "usage: part_mesh"},
                          Case{"/nonexistent/part.step", 1, "/nonexistent/part.step does not exist"},
                          Case{"--help", 0, "usage: part_mesh"}}) {
        const auto [out, status] = RunScript(c.args, settings);
        EXPECT_EQ(status, c.status) << c.args << "\n" << out;
        EXPECT_NE(out.find(c.says), std::string::npos) << c.args << "\n" << out;
        // The kernel demonstration runs only when nothing is given.
        EXPECT_EQ(out.find("library started"), std::string::npos) << c.args << "\n" << out;
        EXPECT_EQ(out.find("building the library"), std::string::npos) << c.args << "\n" << out;
    }
}

// On a tree scripts/build made with the same settings, scripts/run leaves the set-up (its package
// queries take a second a call) to scripts/build: a user meshing parts one after another pays
// only ninja's look at the tree. Package queries that leave a mark show whether it ran.
TEST(RunScript, ABuiltTreeRunsWithoutTheSetUp) {
    const std::string settings = TreeSettings();
    if (settings.empty()) GTEST_SKIP() << "the build was not configured by scripts/build (no .configured-with)";
    const fs::path bin = fs::temp_directory_path() / ("run_script_test_" + std::to_string(::getpid()));
    fs::create_directories(bin);
    const fs::path mark = bin / "queried";
    for (const char* tool : {"dpkg-query", "apt-cache", "apt-get"}) {
        const fs::path script = bin / tool;
        FILE* f = std::fopen(script.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fprintf(f, "#!/bin/sh\necho %s >> '%s'\nexit 1\n", tool, mark.c_str());
        std::fclose(f);
        fs::permissions(script, fs::perms::owner_all);
    }
    const auto [out, status] = RunScript("--help", "PATH='" + bin.string() + "':\"$PATH\" " + settings);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("usage: part_mesh"), std::string::npos) << out;
    EXPECT_FALSE(fs::exists(mark)) << "the set-up ran:\n" << out;
    fs::remove_all(bin);
}

}  // namespace

}  // namespace CAE_TEST_FILE
