// The README's example of a host program (examples/library_use: its CMake project and source):
// it is the program the build compiles, and it starts the library, reads a part, meshes it with
// the one call and stops with the mesh's counts.
#include <gtest/gtest.h>

#include "main_job/command_output.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>


namespace CAE_TEST_FILE {

namespace {

namespace fs = std::filesystem;

const fs::path kTop = fs::path(CAE_TEST_SOURCE_DIR).parent_path().parent_path();

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Output and exit status of the example with the arguments (standard error dropped).
std::pair<std::string, int> RunExample(const std::string& args) {
    const fs::path program = fs::read_symlink("/proc/self/exe").parent_path() / "library_use";
    return CommandOutput(program.string() + " " + args + " 2>/dev/null");
}

// The file as the README shows it: indented four spaces, from its first include (or its first
// line, for the CMake project) on.
std::string Indented(const fs::path& file, bool fromIncludes) {
    std::istringstream source(ReadAll(file));
    std::string block;
    bool in = !fromIncludes;
    for (std::string line; std::getline(source, line);) {
        if (line.rfind("#include", 0) == 0 || line.rfind("int main", 0) == 0) in = true;
        if (in) block += (line.empty() ? "" : "    " + line) + "\n";
    }
    return block;
}

TEST(LibraryUse, TheReadmeShowsTheProjectTheBuildCompiles) {
    const std::string readme = ReadAll(kTop / "README.md");
    for (const auto& [file, fromIncludes] : {std::pair{"CMakeLists.txt", false}, std::pair{"library_use.cpp", true}}) {
        const std::string block = Indented(kTop / "examples" / "library_use" / file, fromIncludes);
        ASSERT_FALSE(block.empty()) << file;
        EXPECT_NE(readme.find(block), std::string::npos)
            << "README.md does not show examples/library_use/" << file << "; it should read:\n" << block;
    }
}

// The number before `word` in the example's line ("..., 8191 tetrahedra, ...").
int CountBefore(const std::string& text, const std::string& word) {
    const auto at = text.find(" " + word);
    if (at == std::string::npos) return -1;
    const auto start = text.rfind(' ', at - 1);
    return std::atoi(text.c_str() + start + 1);
}

TEST(LibraryUse, MeshesThePartWithTheOneCall) {
    const std::string part = (kTop / "examples" / "parts" / "s11o_cube_cyl.stp").string();
    const auto [out, status] = RunExample(part + " 2");
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("s11o_cube_cyl.stp: 8 faces, "), std::string::npos) << out;
    EXPECT_GT(CountBefore(out, "triangles"), 0) << out;
    EXPECT_GT(CountBefore(out, "tetrahedra"), 0) << out;
    // A finer size gives more tetrahedra in the same part.
    const auto [fine, fineStatus] = RunExample(part + " 1");
    EXPECT_EQ(fineStatus, 0) << fine;
    EXPECT_GT(CountBefore(fine, "tetrahedra"), CountBefore(out, "tetrahedra")) << out << fine;
}

TEST(LibraryUse, AMissingFileEndsWithStatusOneAndNoPartWithTwo) {
    const auto [out, status] = RunExample("/nonexistent/part.step");
    EXPECT_EQ(status, 1) << out;
    EXPECT_TRUE(out.empty()) << out;
    EXPECT_EQ(RunExample("").second, 2);
}

}  // namespace

}  // namespace CAE_TEST_FILE
