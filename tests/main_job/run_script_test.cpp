// scripts/run on a built tree: a part given runs the part job alone, and its answers to a wrong
// option or a missing file come from the job at once, with the job's statuses.
#include <gtest/gtest.h>

#include "main_job/command_output.h"

#include <cstdio>
#include <filesystem>
#include <string>


namespace CAE_TEST_FILE {

namespace {

namespace fs = std::filesystem;

const fs::path kTop = fs::path(CAE_TEST_SOURCE_DIR).parent_path().parent_path();

std::pair<std::string, int> RunScript(const std::string& args) {
    const fs::path build = fs::read_symlink("/proc/self/exe").parent_path();
    const std::string command =
        "BUILD_DIR='" + build.string() + "' bash '" + (kTop / "scripts" / "run").string() + "' " + args + " 2>&1";
    return CommandOutput(command);
}

TEST(RunScript, APartOrAnOptionGoesToThePartJobAlone) {
    struct Case {
        const char* args;
        int status;
        const char* says;
    };
    for (const Case& c : {Case{"--no-such-option", 2, "usage: part_mesh"},
                          Case{"/nonexistent/part.step", 1, "/nonexistent/part.step does not exist"},
                          Case{"--help", 0, "usage: part_mesh"}}) {
        const auto [out, status] = RunScript(c.args);
        EXPECT_EQ(status, c.status) << c.args << "\n" << out;
        EXPECT_NE(out.find(c.says), std::string::npos) << c.args << "\n" << out;
        // The kernel demonstration runs only when nothing is given.
        EXPECT_EQ(out.find("library started"), std::string::npos) << c.args << "\n" << out;
        EXPECT_EQ(out.find("building the library"), std::string::npos) << c.args << "\n" << out;
    }
}

}  // namespace

}  // namespace CAE_TEST_FILE
